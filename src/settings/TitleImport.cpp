/*
 * Lists the titles of a source profile and copies one of them into a target profile. Key names
 * come from scanning raw bytes with KeysOf, while values are read through a CProfileStore. The
 * source's bytes are read once, in the constructor; the target's are read again for each question,
 * after its queued writes are finished. Import gathers the entries, copies the pictures, writes
 * the section and only then extends the title list, so a failed step leaves the title unlisted.
 */
#include "settings/TitleImport.h"

#include "settings/Cp932.h"
#include "settings/ItemNames.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileFileCheck.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"

#include <QFile>
#include <QSet>
#include <vector>

using namespace ProfileKeys;

namespace {

const QString kListSection = QStringLiteral("CurSetting");
const QString kListKey = QStringLiteral("Titles");
constexpr qint64 kMaxProfileBytesToScan = kMaxProfileFileBytes;

// A file that cannot be opened gives empty bytes, which KeysOf turns into an empty key list.
// Anything past the limit is not scanned.
QByteArray ReadBytes(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMaxProfileBytesToScan);
}

// Characters from 0x80 up are left alone, so names differing only in the case of such letters
// remain distinct.
QString Fold(const QString& str) {
    QString out = str;
    for (QChar& c : out) {
        if (c.unicode() < 0x80)
            c = c.toLower();
    }
    return out;
}

// The default of a title's key as the schema has it; empty for a key it does not know.
QString DefaultOfTitleKey(const QString& strKey) {
    // The schema holds patterns for some keys, so the numbered and per-item names are spelled out
    // one by one and compared folded. The first match wins.
    const QString strFolded = Fold(strKey);
    for (const CKey* pKey : WholeKeys()) {
        if (pKey->eSection == ESection::Title && Fold(pKey->strName) == strFolded)
            return pKey->strDefault;
    }
    for (const QString& strItem : ItemNames()) {
        for (const CKey* pKey : ItemKeys()) {
            if (Fold(pKey->ForItem(strItem)) == strFolded)
                return pKey->strDefault;
        }
    }
    for (int n = 1; n <= 3; ++n) {
        for (const CKey* pKey : LineKeys()) {
            if (Fold(pKey->ForLine(n)) == strFolded)
                return pKey->strDefault;
        }
    }
    for (int n = 1; n <= kPictureCount; ++n) {
        for (const CKey* pKey : PictureKeys()) {
            if (Fold(pKey->ForPicture(n)) == strFolded)
                return pKey->strDefault;
        }
    }
    return {};
}

bool HasListed(CProfileStore& target, const QString& strTitle) {
    // Names are separated by bars and the list may end in one: "A|B|" gives A and B, the empty
    // last part being skipped.
    const QStringList listed =
        target.GetProfileStringWhole(kListSection, kListKey, {}).split(u'|', Qt::SkipEmptyParts);
    for (const QString& strName : listed) {
        if (Fold(strName) == Fold(strTitle))
            return true;
    }
    return false;
}

// Target's own bytes, with what it has queued written first.
QByteArray TargetBytes(CProfileStore& target) {
    // The file is read directly, past the store, so values still in the queue would be missed
    // without this wait.
    target.WaitForQueuedWrites();
    return ReadBytes(target.GetFilePath());
}

} // namespace

CTitleImport::CTitleImport(const QByteArray& sourcePath)
    : m_path(sourcePath), m_bytes(ReadBytes(sourcePath)),
      m_pSource(std::make_unique<CProfileStore>(QString())) {
    m_pSource->SetFilePath(sourcePath);
    m_pSource->SetReadOnly(true);
}

// Defined here, where CProfileStore is a complete type, as the unique_ptr needs to delete it; the
// header only declares the class.
CTitleImport::~CTitleImport() = default;

QStringList CTitleImport::KeysOf(const QByteArray& bytesIn, const QString& strSection) {
    QByteArray bytes = bytesIn;
    const bool bUtf8 = bytes.startsWith("\xef\xbb\xbf");
    if (bUtf8)
        bytes.remove(0, 3);
    const QString strText = bUtf8 ? QString::fromUtf8(bytes) : Cp932::Decode(bytes);
    const QString strWanted = Fold(strSection.trimmed());
    QStringList keys;
    QSet<QString> seen;
    bool bIn = false;
    // Splitting at the line feed is enough, since trimming also removes the carriage return of a
    // CRLF ending.
    for (const QString& strRawLine : strText.split(u'\n')) {
        const QString strLine = strRawLine.trimmed();
        if (strLine.startsWith(u'[')) {
            const qsizetype nEnd = strLine.indexOf(u']');
            // Every closed header decides anew whether the lines after it count, so a section that
            // appears twice gives the keys of both places.
            if (nEnd > 0)
                bIn = Fold(strLine.mid(1, nEnd - 1).trimmed()) == strWanted;
            continue;
        }
        if (!bIn || strLine.startsWith(u';'))
            continue;
        const qsizetype nEq = strLine.indexOf(u'=');
        // This drops lines without '=' (-1) and lines that start with it (0). The first '=' ends
        // the name: "Gap = 3=4" gives "Gap".
        if (nEq <= 0)
            continue;
        const QString strKey = strLine.left(nEq).trimmed();
        // U+FFFD stands for bytes that did not decode, so a name holding it is not the file's real
        // spelling.
        if (strKey.isEmpty() || strKey.contains(QChar(0xfffd)) || seen.contains(Fold(strKey)))
            continue;
        seen.insert(Fold(strKey));
        keys << strKey;
    }
    return keys;
}

QStringList CTitleImport::Titles() const {
    QStringList titles;
    QSet<QString> seen;
    QStringList candidates{kDefaultTitle};
    candidates += m_pSource->GetProfileStringWhole(kListSection, kListKey, {})
                      .split(u'|', Qt::SkipEmptyParts);
    for (const QString& strName : candidates) {
        // A candidate needs at least one key in the source. With keys present for both,
        // "Default|A|a|" yields Default and A: the first spelling is kept and repeats are dropped.
        if (seen.contains(Fold(strName)) || KeysOf(m_bytes, strName).isEmpty())
            continue;
        seen.insert(Fold(strName));
        titles << strName;
    }
    return titles;
}

bool CTitleImport::HasTitle(CProfileStore& target, const QString& strTitle) {
    // Either sign is enough: a section with keys that the list does not name, or a listed name
    // without a section.
    return !KeysOf(TargetBytes(target), strTitle).isEmpty() || HasListed(target, strTitle);
}

bool CTitleImport::Import(CProfileStore& target, const QString& strTitle,
                          int* pnPicturesMissed) const {
    *pnPicturesMissed = 0;
    // A read-only profile takes nothing, its picture folder neither; the refused write tells why.
    if (target.IsReadOnly()) {
        target.WriteProfileString(strTitle, kCurTitle, strTitle);
        return false;
    }
    const QStringList keys = KeysOf(m_bytes, strTitle);
    std::vector<std::pair<QString, QString>> entries;
    QSet<QString> copied;
    for (const QString& strKey : keys) {
        entries.emplace_back(strKey, m_pSource->GetProfileStringWhole(strTitle, strKey, {}));
        copied.insert(Fold(strKey));
    }
    // What only target had goes back to its default, so the title draws as it did there.
    for (const QString& strKey : KeysOf(TargetBytes(target), strTitle)) {
        // With A and B in the source and B and C in the target, A and B take the source's values
        // and only C gets here.
        if (copied.contains(Fold(strKey)))
            continue;
        QString strDefault = DefaultOfTitleKey(strKey);
        // The exception to the plain default: where the source lacks this key, its kGapKey value
        // is used. If that is 5, the target's kGapLRKey becomes 5 whatever it held before.
        if (Fold(strKey) == Fold(kGapLRKey.strName))
            strDefault =
                m_pSource->GetProfileStringWhole(strTitle, kGapKey.strName, kGapKey.strDefault);
        entries.emplace_back(strKey, strDefault);
    }
    // The pictures first: the design must not name a file its folder lacks.
    const CPictureFolder source(m_path);
    const CPictureFolder dest(target.GetFilePath());
    for (int n = 1; n <= kPictureCount; ++n) {
        const QString strName = m_pSource->GetProfileString(strTitle, kPictureFileKey.ForPicture(n),
                                                            kPictureFileKey.strDefault);
        // An empty slot or a name that is no picture name is not counted as missed.
        if (strName.isEmpty() || !CPictureFolder::IsPictureName(strName))
            continue;
        QByteArray bytes;
        QString strStored;
        // With one folder for both profiles the picture is already where the target looks for it.
        if (source.GetPath() == dest.GetPath())
            continue;
        // Add runs only after a successful read and is given the text after the last dot, "png"
        // for "a.b.png". A failure is counted and the import goes on.
        if (source.Read(strName, &bytes) != CPictureFolder::EResult::Ok ||
            dest.Add(bytes, strName.section(u'.', -1), &strStored) != CPictureFolder::EResult::Ok)
            ++*pnPicturesMissed;
    }
    // Nothing to write is no failure: a title without keys on either side still reaches the list.
    if (!entries.empty() && !target.WriteProfileStrings(strTitle, entries))
        return false;
    // The default title is never added to the list, since Titles offers it without being listed.
    if (HasListed(target, strTitle) || Fold(strTitle) == Fold(kDefaultTitle))
        return true;
    QString strList = target.GetProfileStringWhole(kListSection, kListKey, {});
    // The closing bar keeps the next name apart: "A|" becomes "A|B|".
    return target.WriteProfileString(kListSection, kListKey, strList + strTitle + u'|');
}
