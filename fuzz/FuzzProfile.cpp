// Parse a profile, write one key, parse again. The key reads back as written; every line the
// write did not touch keeps its bytes (re-encoded, line by line, when the write had to turn the
// file into UTF-8); the file changes only by the shapes a write can take; every key that read
// before reads the same after; no temporary file stays; the same write again changes nothing.
// A write the store must refuse (one that could not read back, or a turn to UTF-8 that would
// change how a kept line reads) fails with a reason and leaves the file as it was.
//
// Input: the file's bytes. With three or more NUL bytes, the text after the last three is the
// section, the key and the value to write (UTF-8; a part that starts with 0xFF is raw UTF-16LE
// code units instead). Without, a fixed set of writes derived from the file is tried in turn.
#include "FuzzCommon.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"
#include "settings/ProfileText.h"

#include <QStringDecoder>
#include <vector>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

struct CLine {
    QByteArray content;
    QByteArray ending; // "", "\n" or "\r\n"; a lone CR belongs to the content
    bool operator==(const CLine& o) const { return content == o.content && ending == o.ending; }
};

std::vector<CLine> SplitLines(const QByteArray& bytes) {
    std::vector<CLine> lines;
    qsizetype nPos = 0;
    while (nPos < bytes.size()) {
        const qsizetype nLf = bytes.indexOf('\n', nPos);
        if (nLf < 0) {
            lines.push_back({bytes.mid(nPos), {}});
            break;
        }
        qsizetype nEnd = nLf;
        if (nEnd > nPos && bytes[nEnd - 1] == '\r')
            --nEnd;
        lines.push_back({bytes.mid(nPos, nEnd - nPos), bytes.mid(nEnd, nLf + 1 - nEnd)});
        nPos = nLf + 1;
    }
    return lines;
}

bool DecodeLine(const QByteArray& content, bool bUtf8, QString* pText) {
    if (bUtf8) {
        // A byte-order mark inside the file is a character like any other.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        *pText = decoder(content);
        return !decoder.hasError();
    }
    bool bOk = false;
    *pText = Cp932::Decode(content, &bOk);
    return bOk;
}

// What the store turns a Shift-JIS file into when it must hold a character Shift-JIS cannot.
QByteArray ToUtf8(const QByteArray& bytes) {
    QByteArray out = kBom;
    for (const CLine& line : SplitLines(bytes)) {
        QString str;
        out += DecodeLine(line.content, false, &str) ? str.toUtf8() : line.content;
        out += line.ending;
    }
    return out;
}

QString TrimBlanks(const QString& str) {
    qsizetype b = 0;
    qsizetype e = str.size();
    while (b < e && (str[b] == u' ' || str[b] == u'\t'))
        ++b;
    while (e > b && (str[e - 1] == u' ' || str[e - 1] == u'\t'))
        --e;
    return str.mid(b, e - b);
}

// Names match without their blanks and ignoring the case of ASCII letters only.
QString FoldName(const QString& str) {
    QString out = TrimBlanks(str);
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

bool HasBreakOrNul(const QString& str) {
    return str.contains(u'\r') || str.contains(u'\n') || str.contains(QChar(0));
}

bool HasLoneSurrogate(const QString& str) {
    for (qsizetype i = 0; i < str.size(); ++i) {
        if (str[i].isHighSurrogate() && i + 1 < str.size() && str[i + 1].isLowSurrogate())
            ++i;
        else if (str[i].isSurrogate())
            return true;
    }
    return false;
}

bool NeedsUtf8(const QByteArray& bytes, const QString& strSection, const QString& strKey,
               const QString& strValue) {
    return !bytes.startsWith(kBom) && (!Cp932::CanEncode(strSection) || !Cp932::CanEncode(strKey) ||
                                       !Cp932::CanEncode(strValue));
}

// A line that is junk in Shift-JIS but a section or a key in UTF-8.
bool HasLineThatUtf8WouldRead(const QByteArray& bytes) {
    for (const CLine& line : SplitLines(bytes)) {
        QString str;
        if (DecodeLine(line.content, false, &str) || line.content.contains('\0') ||
            !DecodeLine(line.content, true, &str))
            continue;
        const QString strTrimmed = TrimBlanks(str);
        if (!strTrimmed.isEmpty() && !strTrimmed.startsWith(u';') &&
            (strTrimmed.startsWith(u'[') || strTrimmed.contains(u'=')))
            return true;
    }
    return false;
}

// A file in neither of the profile's encodings: UTF-16, or Shift-JIS behind a UTF-8 mark (no
// line UTF-8 beyond ASCII, some line Shift-JIS).
bool IsForeignText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    if (!bytes.startsWith(kBom))
        return false;
    bool bUtf8Line = false;
    bool bCp932Line = false;
    for (const CLine& line : SplitLines(bytes.mid(kBom.size()))) {
        bool bAscii = true;
        for (char c : line.content)
            bAscii = bAscii && static_cast<unsigned char>(c) < 0x80;
        if (bAscii)
            continue;
        QString str;
        if (DecodeLine(line.content, true, &str))
            bUtf8Line = true;
        else if (DecodeLine(line.content, false, &str))
            bCp932Line = true;
    }
    return bCp932Line && !bUtf8Line;
}

// Writes the store refuses: what would not read back, a file in another encoding, and a
// conversion to UTF-8 that would change how a line reads.
bool IsRefused(const QByteArray& bytes, const QString& strSection, const QString& strKey,
               const QString& strValue) {
    const QString strTrimmedKey = TrimBlanks(strKey);
    return IsForeignText(bytes) || HasBreakOrNul(strValue) || HasBreakOrNul(strSection) ||
           strTrimmedKey.isEmpty() || HasBreakOrNul(strTrimmedKey) ||
           strTrimmedKey.contains(u'=') || strTrimmedKey.startsWith(u'[') ||
           strTrimmedKey.startsWith(u';') || HasLoneSurrogate(strSection) ||
           HasLoneSurrogate(strKey) || HasLoneSurrogate(strValue) ||
           (NeedsUtf8(bytes, strSection, strKey, strValue) && HasLineThatUtf8WouldRead(bytes));
}

struct CName {
    QString strSection;
    QString strKey;
};

// Keys that the file spells in the one way the store would spell them (Shift-JIS has a few
// characters with two spellings; those are looked up by the other). *pOtherSpelling (if given)
// tells whether a section or key is spelled the other way.
std::vector<CName> KeysOf(const QByteArray& bytes, bool* pOtherSpelling = nullptr) {
    if (pOtherSpelling)
        *pOtherSpelling = false;
    const bool bUtf8 = bytes.startsWith(kBom);
    std::vector<CName> names;
    QString strSection;
    bool bSection = false;
    const std::vector<CLine> lines = SplitLines(bUtf8 ? bytes.mid(kBom.size()) : bytes);
    for (const CLine& line : lines) {
        QString str;
        if (line.content.contains('\0') || !DecodeLine(line.content, bUtf8, &str))
            continue;
        const bool bExact = bUtf8 || Cp932::Encode(str) == line.content;
        const QString strTrimmed = TrimBlanks(str);
        if (strTrimmed.isEmpty() || strTrimmed.startsWith(u';'))
            continue;
        if (!bExact && pOtherSpelling && (strTrimmed.startsWith(u'[') || strTrimmed.contains(u'=')))
            *pOtherSpelling = true;
        if (strTrimmed.startsWith(u'[')) {
            const qsizetype nClose = strTrimmed.lastIndexOf(u']');
            strSection = TrimBlanks(strTrimmed.mid(1, nClose > 0 ? nClose - 1 : -1));
            bSection = bExact;
            continue;
        }
        const qsizetype nEq = strTrimmed.indexOf(u'=');
        if (nEq <= 0 || !bSection || !bExact)
            continue;
        const QString strKey = TrimBlanks(strTrimmed.left(nEq));
        if (!strKey.isEmpty() && names.size() < 200)
            names.push_back({strSection, strKey});
    }
    return names;
}

// The file after the write against the file before it (re-encoded when it had to be).
template <typename F>
void CheckShape(const QByteArray& before, const QByteArray& after, F context) {
    const bool bUtf8 = before.startsWith(kBom);
    FuzzCheckWith(after.startsWith(kBom) == bUtf8, "the byte-order mark came or went", context);
    const std::vector<CLine> old = SplitLines(bUtf8 ? before.mid(kBom.size()) : before);
    const std::vector<CLine> now = SplitLines(bUtf8 ? after.mid(kBom.size()) : after);
    const QByteArray nl =
        old.empty() || old.front().ending.isEmpty() ? QByteArray("\r\n") : old.front().ending;
    size_t p = 0;
    while (p < old.size() && p < now.size() && old[p] == now[p])
        ++p;
    size_t s = 0;
    while (s < old.size() - p && s < now.size() - p &&
           old[old.size() - 1 - s] == now[now.size() - 1 - s])
        ++s;
    if (p == old.size() && p == now.size())
        return; // the key held the value already
    std::vector<CLine> removed(old.begin() + long(p), old.end() - long(s));
    std::vector<CLine> added(now.begin() + long(p), now.end() - long(s));
    auto diff = [&] {
        return context() +
               QStringLiteral("\nremoved %1 lines, added %2: ")
                   .arg(removed.size())
                   .arg(added.size()) +
               (added.empty() ? QString() : FuzzEscape(added.front().content));
    };

    if (removed.size() == 1 && added.size() == 1) {
        // A value replaced in place: the key part and the line ending stay.
        const qsizetype nEq = removed[0].content.indexOf('=');
        FuzzCheckWith(nEq >= 0 &&
                          added[0].content.left(nEq + 1) == removed[0].content.left(nEq + 1) &&
                          added[0].ending == removed[0].ending,
                      "a replaced line lost its key or its ending", diff);
        return;
    }
    // A last line without an ending gets one before anything is added after it.
    size_t nFirst = 0;
    if (removed.size() == 1) {
        // A CR that ends its text stays text: the ending is then a whole CRLF.
        const QByteArray ending = removed[0].content.endsWith('\r') ? QByteArray("\r\n") : nl;
        FuzzCheckWith(p + 1 == old.size() && removed[0].ending.isEmpty() && !added.empty() &&
                          added[0].content == removed[0].content && added[0].ending == ending,
                      "a line other than the last unended one changed", diff);
        nFirst = 1;
    } else {
        FuzzCheckWith(removed.empty(), "more than one line changed", diff);
    }
    const size_t nNew = added.size() - nFirst;
    FuzzCheckWith(nNew == 1 || nNew == 2, "not one key line or one section with its key added",
                  diff);
    for (size_t i = nFirst; i < added.size(); ++i)
        FuzzCheckWith(added[i].ending == nl, "an added line does not end like the file's lines",
                      diff);
    if (nNew == 2)
        FuzzCheckWith(added[nFirst].content.startsWith('['), "an added section has no header",
                      diff);
    FuzzCheckWith(added.back().content.contains('='), "an added key line has no '='", diff);
}

void TryWrite(const QString& strPath, const QByteArray& bytes, const QString& strSection,
              const QString& strKey, const QString& strValue) {
    FuzzWriteFile(strPath, bytes, true);
    auto context = [&] {
        return QStringLiteral("file: %1\nwrite [%2] %3 = %4")
            .arg(FuzzEscape(bytes), FuzzEscape(strSection), FuzzEscape(strKey),
                 FuzzEscape(strValue));
    };
    const QString strMissing = QStringLiteral("\x01missing");
    bool bOtherSpelling = false;
    const std::vector<CName> names = KeysOf(bytes, &bOtherSpelling);

    CProfileStore store(strPath);
    std::vector<QString> valuesBefore;
    valuesBefore.reserve(names.size());
    for (const CName& name : names)
        valuesBefore.push_back(
            store.GetProfileStringWhole(name.strSection, name.strKey, strMissing));

    // The edit as the pure function makes it, which the store must write as it is.
    CProfileText text;
    text.Load(bytes);
    const CProfileEdit edit = ComposeProfileEdit(text, strSection, strKey, strValue);

    const bool bWritten = store.WriteProfileString(strSection, strKey, strValue);
    bool bExists = false;
    const QByteArray after = FuzzReadFile(strPath, &bExists);
    FuzzCheckWith((edit.eRefusal == CWriteFailure::None) == bWritten,
                  "the store and the edit disagree on refusing", context);
    if (bWritten)
        FuzzCheckWith(after == edit.bytes, "the store wrote other bytes than the edit", context);
    FuzzCheckWith(FuzzCountFiles(FuzzScratchDir(), ".zarvok.ini.zarvok-writing-") == 0,
                  "a temporary file was left", context);
    // Shift-JIS behind a UTF-8 mark refuses what would change it: the edit knows whether this
    // write does.
    const bool bUtf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool bRefused = !bUtf16 && IsForeignText(bytes)
                              ? edit.eRefusal != CWriteFailure::None
                              : IsRefused(bytes, strSection, strKey, strValue);
    if (bRefused) {
        FuzzCheckWith(!bWritten && !store.GetLastError().isEmpty(),
                      "a write that cannot read back was accepted", context);
        FuzzCheckWith(after == bytes && bExists == !bytes.isEmpty(),
                      "a refused write changed the file", context);
        return;
    }
    FuzzCheckWith(bWritten, "a write failed",
                  [&] { return context() + "\n" + store.GetLastError(); });
    FuzzCheckWith(bExists, "the file is gone", context);

    CProfileStore fresh(strPath);
    const QString strBack = fresh.GetProfileStringWhole(strSection, strKey, strMissing);
    FuzzCheckWith(strBack == strValue, "the value does not read back", [&] {
        return context() + "\nread: " + FuzzEscape(strBack) + "\nfile after: " + FuzzEscape(after);
    });
    FuzzCheckWith(fresh.GetProfileString(strSection, strKey, strMissing) ==
                      Cp932::Truncate(strValue, 259),
                  "the value does not read back cut to 259 bytes", context);
    FuzzCheckWith(store.GetProfileStringWhole(strSection, strKey, strMissing) == strValue,
                  "the writer's own cache does not hold the value", context);

    const bool bConverted = after.startsWith(kBom) && !bytes.startsWith(kBom);
    if (bConverted)
        FuzzCheckWith(!Cp932::CanEncode(strSection) || !Cp932::CanEncode(strKey) ||
                          !Cp932::CanEncode(strValue),
                      "the file was turned into UTF-8 without need", context);
    CheckShape(bConverted ? ToUtf8(bytes) : bytes, after,
               [&] { return context() + "\nfile after: " + FuzzEscape(after); });

    // Every other key reads as it did. Not checked when Shift-JIS spelled a name one of two ways
    // that UTF-8 makes one: which of the two names is found first can then change.
    const QString strFoldedSection = FoldName(strSection);
    const QString strFoldedKey = FoldName(strKey);
    for (size_t i = 0; i < (bConverted && bOtherSpelling ? 0 : names.size()); ++i) {
        if (FoldName(names[i].strSection) == strFoldedSection &&
            FoldName(names[i].strKey) == strFoldedKey)
            continue;
        const QString strNow =
            fresh.GetProfileStringWhole(names[i].strSection, names[i].strKey, strMissing);
        FuzzCheckWith(strNow == valuesBefore[i], "another key changed its value", [&] {
            return context() +
                   QStringLiteral("\n[%1] %2: %3 -> %4")
                       .arg(FuzzEscape(names[i].strSection), FuzzEscape(names[i].strKey),
                            FuzzEscape(valuesBefore[i]), FuzzEscape(strNow)) +
                   "\nfile after: " + FuzzEscape(after);
        });
    }

    // The same write again changes nothing.
    FuzzCheckWith(fresh.WriteProfileString(strSection, strKey, strValue), "the second write failed",
                  context);
    FuzzCheckWith(FuzzReadFile(strPath) == after, "writing the same value again changed the file",
                  context);
}

QString TextOf(const QByteArray& part) {
    if (!part.startsWith('\xFF'))
        return QString::fromUtf8(part);
    QString str;
    for (qsizetype i = 1; i + 1 < part.size(); i += 2)
        str += QChar(char16_t(quint8(part[i]) | (quint8(part[i + 1]) << 8)));
    return str;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    FuzzInitApp(false);
    const QByteArray input(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    const QString strPath = FuzzScratchDir() + "/zarvok.ini";

    qsizetype nNul[3] = {-1, -1, -1};
    qsizetype nFrom = input.size() - 1;
    int nFound = 0;
    for (; nFound < 3 && nFrom >= 0; ++nFound) {
        nNul[2 - nFound] = input.lastIndexOf('\0', nFrom);
        if (nNul[2 - nFound] < 0)
            break;
        nFrom = nNul[2 - nFound] - 1;
    }
    if (nFound == 3) {
        TryWrite(
            strPath, input.left(nNul[0]), TextOf(input.mid(nNul[0] + 1, nNul[1] - nNul[0] - 1)),
            TextOf(input.mid(nNul[1] + 1, nNul[2] - nNul[1] - 1)), TextOf(input.mid(nNul[2] + 1)));
        return 0;
    }

    const std::vector<CName> names = KeysOf(input);
    const CName first = names.empty() ? CName{"S", "k"} : names.front();
    const CName last = names.empty() ? CName{"S", "k"} : names.back();
    const CName middle = names.empty() ? CName{"S", "k"} : names[names.size() / 2];
    TryWrite(strPath, input, first.strSection, first.strKey, QStringLiteral("Zv"));
    TryWrite(strPath, input, last.strSection, last.strKey, QStringLiteral(" quoted\" "));
    TryWrite(strPath, input, middle.strSection, middle.strKey, QString());
    TryWrite(strPath, input, first.strSection, QStringLiteral("NewKey"),
             QStringLiteral("新しい値①"));
    TryWrite(strPath, input, QStringLiteral("Fuzz新"), QStringLiteral("k"), QStringLiteral("v"));
    TryWrite(strPath, input, middle.strSection, middle.strKey, QStringLiteral("\U0001F600 髙"));
    return 0;
}
