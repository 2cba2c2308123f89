#include "ProfileStore.h"

#include "Cp932.h"
#include "LeadingInt.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <vector>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

// Windows returns at most this many bytes of a value (a 260-byte buffer with its zero).
constexpr int kMaxValueBytes = 259;
// How many times a write starts again when another program changed the file under it.
constexpr int kMaxRetries = 5;

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

struct CFileId {
    dev_t nDev = 0;
    ino_t nIno = 0;
    off_t nSize = 0;
    timespec tMtime = {};

    static CFileId Of(const struct stat& st) {
        return CFileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }
    bool operator==(const CFileId& o) const {
        return nDev == o.nDev && nIno == o.nIno && nSize == o.nSize &&
               tMtime.tv_sec == o.tMtime.tv_sec && tMtime.tv_nsec == o.tMtime.tv_nsec;
    }
};

// Closes a descriptor when it goes out of scope (which also drops a flock on it).
class CFd {
public:
    explicit CFd(int fd = -1) : m_nFd(fd) {}
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_nFd; }
    bool IsOpen() const { return m_nFd >= 0; }
    int Close() {
        int nRet = 0;
        if (m_nFd >= 0)
            nRet = ::close(m_nFd);
        m_nFd = -1;
        return nRet;
    }

private:
    int m_nFd;
};

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QString ErrnoText(int nErr) {
    return QString::fromLocal8Bit(strerror(nErr));
}

// Calls fn(contentStart, contentEnd, lineEnd) for each line; the ending (LF or CRLF) lies
// between contentEnd and lineEnd. A lone CR is part of the content.
template <typename F> void ForEachLine(const QByteArray& bytes, qsizetype nStart, F fn) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype nPos = nStart;
    while (nPos < n) {
        const char* pLf = static_cast<const char*>(memchr(p + nPos, '\n', size_t(n - nPos)));
        qsizetype nContentEnd = pLf ? pLf - p : n;
        const qsizetype nLineEnd = pLf ? nContentEnd + 1 : n;
        if (pLf && nContentEnd > nPos && p[nContentEnd - 1] == '\r')
            --nContentEnd;
        fn(nPos, nContentEnd, nLineEnd);
        nPos = nLineEnd;
    }
}

bool IsValidUtf8(const unsigned char* p, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int nTrail = 0;
        char32_t cp = 0;
        char32_t cpMin = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            nTrail = 1;
            cp = c & 0x1F;
            cpMin = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nTrail = 2;
            cp = c & 0x0F;
            cpMin = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nTrail = 3;
            cp = c & 0x07;
            cpMin = 0x10000;
        } else {
            return false;
        }
        if (i + nTrail >= n)
            return false;
        for (int k = 1; k <= nTrail; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < cpMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += nTrail + 1;
    }
    return true;
}

// 398 CP932 codes (NEC row 13, the NEC-selected and the IBM extensions) decode to a character
// that another code also stands for: 髙 is EE E0 in files from NEC-era machines and FB FC as
// encoded here. Names match as the characters they decode to, so each such code folds to the
// code the character encodes to. Indexed by (lead - 0x80) * 256 + trail; 0 where the code is
// its own.
const std::vector<quint16>& DuplicateCodes() {
    static const std::vector<quint16> s_table = [] {
        std::vector<quint16> table(size_t(0x80) * 256, 0);
        for (int nLead : {0x87, 0xED, 0xEE, 0xFA}) {
            for (int nTrail = 0x40; nTrail <= 0xFC; ++nTrail) {
                if (nTrail == 0x7F)
                    continue;
                const char code[2] = {char(nLead), char(nTrail)};
                bool bOk = false;
                const QString str = Cp932::Decode(QByteArray(code, 2), &bOk);
                if (!bOk)
                    continue;
                const QByteArray canonical = Cp932::Encode(str, &bOk);
                if (bOk && canonical.size() == 2 && canonical != QByteArray(code, 2))
                    table[size_t(nLead - 0x80) * 256 + size_t(nTrail)] =
                        quint16((static_cast<unsigned char>(canonical[0]) << 8) |
                                static_cast<unsigned char>(canonical[1]));
            }
        }
        return table;
    }();
    return s_table;
}

// ASCII letters fold to lower case; the bytes of a CP932 double-byte character never do (its
// trail byte may look like an ASCII letter), but a duplicate code folds to its character's
// code. UTF-8 has no ASCII bytes inside a character.
QByteArray Fold(const char* p, qsizetype n, bool bUtf8) {
    QByteArray out(p, n);
    char* q = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(q[i]);
        if (!bUtf8 && Cp932::IsLeadByte(c)) {
            if (i + 1 < n && (c == 0x87 || c == 0xED || c == 0xEE || c == 0xFA)) {
                const quint16 nCanonical =
                    DuplicateCodes()[size_t(c - 0x80) * 256 + static_cast<unsigned char>(q[i + 1])];
                if (nCanonical) {
                    q[i] = char(nCanonical >> 8);
                    q[i + 1] = char(nCanonical & 0xFF);
                }
            }
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            q[i] = char(c - 'A' + 'a');
    }
    return out;
}

QByteArray IndexKey(const QByteArray& foldedSection, const QByteArray& foldedKey) {
    // Neither name can hold a NUL byte: lines with one are ignored.
    QByteArray key;
    key.reserve(foldedSection.size() + 1 + foldedKey.size());
    key.append(foldedSection);
    key.append('\0');
    key.append(foldedKey);
    return key;
}

QString TrimBlanks(const QString& str) {
    qsizetype nStart = 0;
    qsizetype nEnd = str.size();
    while (nStart < nEnd && (str.at(nStart) == u' ' || str.at(nStart) == u'\t'))
        ++nStart;
    while (nEnd > nStart && (str.at(nEnd - 1) == u' ' || str.at(nEnd - 1) == u'\t'))
        --nEnd;
    return str.mid(nStart, nEnd - nStart);
}

bool HasLineBreakOrNul(const QString& str) {
    for (QChar c : str) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    }
    return false;
}

bool HasLoneSurrogate(const QString& str) {
    const qsizetype n = str.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = str.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(str.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(u))
            return true;
    }
    return false;
}

// A value that reading would change (trimmed blanks, stripped quotes) goes in quotes.
bool NeedsQuotes(const QString& str) {
    if (str.isEmpty())
        return false;
    const QChar cFirst = str.front();
    const QChar cLast = str.back();
    if (cFirst == u' ' || cFirst == u'\t' || cLast == u' ' || cLast == u'\t')
        return true;
    return str.size() >= 2 && cFirst == u'"' && cLast == u'"';
}

// QString::fromUtf8 drops a byte-order mark that starts the text; in a value it is a character.
QString Utf8Text(const char* p, qsizetype n) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(p, n));
}

// The ending for a last line that has none. A CR at its end is part of its text, and an LF
// right after it would make the two one CRLF ending.
QByteArray EndingAfter(const QByteArray& bytes, qsizetype nAt, const QByteArray& nl) {
    return nAt > 0 && bytes[nAt - 1] == '\r' && nl == "\n" ? kCrLf : nl;
}

bool ReadWhole(int fd, QByteArray* pBytes, off_t nSizeHint) {
    QByteArray bytes;
    bytes.reserve(qsizetype(nSizeHint) + 1);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, qsizetype(n));
    }
    *pBytes = std::move(bytes);
    return true;
}

bool WriteWhole(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    size_t nLeft = size_t(bytes.size());
    while (nLeft > 0) {
        const ssize_t n = ::write(fd, p, nLeft);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        nLeft -= size_t(n);
    }
    return true;
}

// Creates a missing directory and its missing parents, readable by the owner only (the XDG rule
// for a configuration directory). Appends what it made to *pCreated, parents first.
bool MakeDirs(const QByteArray& dir, std::vector<QByteArray>* pCreated) {
    struct stat st;
    if (::stat(dir.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    const qsizetype nSlash = dir.lastIndexOf('/');
    if (nSlash > 0 && !MakeDirs(dir.left(nSlash), pCreated))
        return false;
    if (::mkdir(dir.constData(), 0700) != 0) {
        if (errno != EEXIST)
            return false;
    } else {
        pCreated->push_back(dir);
    }
    return true;
}

// Removes the directories a failed write made, unless something else has been put in them.
class CMadeDirs {
public:
    ~CMadeDirs() {
        if (m_bKeep)
            return;
        if (!m_lockFile.isEmpty())
            ::unlink(m_lockFile.constData());
        for (auto it = m_dirs.rbegin(); it != m_dirs.rend(); ++it)
            ::rmdir(it->constData());
    }
    std::vector<QByteArray>* Dirs() { return &m_dirs; }
    // A lock file made in a directory this write made goes with it.
    void SetLockFile(const QByteArray& path) {
        if (!m_dirs.empty())
            m_lockFile = path;
    }
    void Keep() { m_bKeep = true; }

private:
    std::vector<QByteArray> m_dirs;
    QByteArray m_lockFile;
    bool m_bKeep = false;
};

// Temporary files carry a marker no user picks for a name of their own.
const QByteArray kTempMarker = ".zarvok-writing-";

bool IsLeftoverTemp(const char* pName, const QByteArray& prefix) {
    const size_t nLen = strlen(pName);
    if (nLen != size_t(prefix.size()) + 6 || strncmp(pName, prefix.constData(), prefix.size()) != 0)
        return false;
    for (size_t i = size_t(prefix.size()); i < nLen; ++i) {
        const unsigned char c = static_cast<unsigned char>(pName[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Temporary files of ours from before the lock was taken: a writer holds the lock while it has
// one, so these are killed writers'. A user's own file of a similar name is never touched.
void RemoveLeftoverTemps(int nDirFd, const QByteArray& prefix, const timespec& tLocked) {
    const int nListFd = ::openat(nDirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nListFd < 0)
        return;
    DIR* pDir = ::fdopendir(nListFd);
    if (!pDir) {
        ::close(nListFd);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (IsLeftoverTemp(pEntry->d_name, prefix))
            names.emplace_back(pEntry->d_name);
    }
    ::closedir(pDir);
    auto before = [&tLocked](const timespec& t) {
        return t.tv_sec < tLocked.tv_sec ||
               (t.tv_sec == tLocked.tv_sec && t.tv_nsec < tLocked.tv_nsec);
    };
    for (const QByteArray& name : names) {
        struct stat st;
        if (::fstatat(nDirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && before(st.st_mtim))
            ::unlinkat(nDirFd, name.constData(), 0);
    }
}

// The extended attributes of a file, the access control lists among them.
bool ReadXattrs(int fd, std::vector<std::pair<QByteArray, QByteArray>>* pAttrs) {
    pAttrs->clear();
    ssize_t nList = ::flistxattr(fd, nullptr, 0);
    if (nList < 0)
        return errno == ENOTSUP;
    QByteArray names(qsizetype(nList), '\0');
    nList = ::flistxattr(fd, names.data(), size_t(names.size()));
    if (nList < 0)
        return false;
    for (const QByteArray& name : names.left(qsizetype(nList)).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t nValue = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (nValue < 0)
            return false;
        QByteArray value(qsizetype(nValue), '\0');
        if (nValue > 0 && ::fgetxattr(fd, name.constData(), value.data(), size_t(nValue)) != nValue)
            return false;
        pAttrs->emplace_back(name, value);
    }
    return true;
}

// Gives the new file the old one's attributes; one the new file already has as it is stays.
bool CopyXattrs(int fd, const std::vector<std::pair<QByteArray, QByteArray>>& attrs) {
    for (const auto& [name, value] : attrs) {
        const ssize_t nHave = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (nHave == value.size()) {
            QByteArray have(qsizetype(nHave), '\0');
            if (nHave == 0 ||
                ::fgetxattr(fd, name.constData(), have.data(), size_t(nHave)) == nHave)
                if (have == value)
                    continue;
        }
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

bool LockExclusive(int fd, std::chrono::milliseconds timeout, bool* pTimedOut) {
    *pTimedOut = false;
    const auto tStart = std::chrono::steady_clock::now();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        // Polled rather than blocking so that a stuck writer elsewhere cannot hang the program.
        if (std::chrono::steady_clock::now() - tStart > timeout) {
            *pTimedOut = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

struct CProfileStore::CParsed {
    struct CEntry {
        qsizetype nValueStart = 0; // the value as read: trimmed, quotes removed
        qsizetype nValueLen = 0;
        qsizetype nRawStart = 0; // everything between the '=' and the line ending
        qsizetype nRawEnd = 0;
        mutable bool bDecoded = false;
        mutable QString strText;
    };
    struct CSection {
        qsizetype nInsertAt = 0;    // after the last key line, or the header without keys
        bool bNeedsNewline = false; // that line is the last one and has no ending
    };

    QByteArray m_bytes;
    bool m_bUtf8 = false;
    qsizetype m_nBodyStart = 0;
    QByteArray m_newline = kCrLf;
    bool m_bHaveId = false;
    CFileId m_id;
    QHash<QByteArray, CEntry> m_mapEntries; // first match of (folded section, folded key)
    QHash<QByteArray, qsizetype> m_mapSectionIndex;
    std::vector<CSection> m_vSections;

    // The name as it would be spelled in this file; false when it cannot be.
    bool EncodeName(const QString& str, QByteArray* pOut) const {
        if (m_bUtf8) {
            *pOut = str.toUtf8();
            return true;
        }
        bool bOk = false;
        *pOut = Cp932::Encode(str, &bOk);
        return bOk;
    }
    QByteArray Encode(const QString& str) const {
        return m_bUtf8 ? str.toUtf8() : Cp932::Encode(str);
    }

    QByteArray FoldedName(const QByteArray& encoded) const {
        return Fold(encoded.constData(), encoded.size(), m_bUtf8);
    }

    const CEntry* Find(const QString& strSection, const QString& strKey) const {
        QByteArray section;
        QByteArray key;
        if (!EncodeName(TrimBlanks(strSection), &section) || !EncodeName(TrimBlanks(strKey), &key))
            return nullptr;
        auto it = m_mapEntries.constFind(IndexKey(FoldedName(section), FoldedName(key)));
        return it == m_mapEntries.constEnd() ? nullptr : &*it;
    }

    const QString& Text(const CEntry& entry) const {
        if (entry.bDecoded)
            return entry.strText;
        const char* p = m_bytes.constData() + entry.nValueStart;
        if (m_bUtf8) {
            entry.strText = Cp932::Truncate(Utf8Text(p, entry.nValueLen), kMaxValueBytes);
        } else {
            // Cut at a character boundary: a lead byte takes its trail byte with it.
            qsizetype nCut = 0;
            while (nCut < entry.nValueLen) {
                const qsizetype nStep =
                    Cp932::IsLeadByte(static_cast<unsigned char>(p[nCut])) ? 2 : 1;
                if (nCut + nStep > kMaxValueBytes)
                    break;
                nCut += nStep;
            }
            nCut = qMin(nCut, entry.nValueLen);
            entry.strText = Cp932::Decode(QByteArray::fromRawData(p, nCut));
        }
        entry.bDecoded = true;
        return entry.strText;
    }

    QString WholeText(const CEntry& entry) const {
        const char* p = m_bytes.constData() + entry.nValueStart;
        return m_bUtf8 ? Utf8Text(p, entry.nValueLen)
                       : Cp932::Decode(QByteArray::fromRawData(p, entry.nValueLen));
    }

    void ParseLine(qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd, qsizetype* pCurSection,
                   QByteArray* pCurFolded);
    bool LineDecodes(qsizetype nStart, qsizetype nEnd) const;
};

bool CProfileStore::CParsed::LineDecodes(qsizetype nStart, qsizetype nEnd) const {
    const char* p = m_bytes.constData();
    if (m_bUtf8)
        return IsValidUtf8(reinterpret_cast<const unsigned char*>(p + nStart), nEnd - nStart);
    bool bOk = false;
    Cp932::Decode(QByteArray::fromRawData(p + nStart, nEnd - nStart), &bOk);
    return bOk;
}

void CProfileStore::CParsed::ParseLine(qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd,
                                       qsizetype* pCurSection, QByteArray* pCurFolded) {
    const char* p = m_bytes.constData();
    qsizetype s = nStart;
    while (s < nEnd && IsBlank(p[s]))
        ++s;
    if (s == nEnd || p[s] == ';')
        return;
    bool bNonAscii = false;
    qsizetype nEq = -1;
    for (qsizetype i = s; i < nEnd; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 0)
            return; // a NUL ends a string on the platform this format comes from: junk
        if (c >= 0x80)
            bNonAscii = true;
        else if (c == '=' && nEq < 0)
            nEq = i; // never a trail byte: those start at 0x40
    }
    const bool bHeader = p[s] == '[';
    if (!bHeader && nEq < 0)
        return;
    // A line that does not decode is kept as it is and never matched.
    if (bNonAscii && !LineDecodes(s, nEnd))
        return;
    const bool bHasEnding = nLineEnd > nEnd;

    if (bHeader) {
        // The name runs to the last ']', which in CP932 must not be the trail byte of a character.
        qsizetype nNameEnd = nEnd;
        for (qsizetype i = s + 1; i < nEnd; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (!m_bUtf8 && Cp932::IsLeadByte(c))
                ++i;
            else if (c == ']')
                nNameEnd = i;
        }
        qsizetype nNameStart = s + 1;
        while (nNameStart < nNameEnd && IsBlank(p[nNameStart]))
            ++nNameStart;
        while (nNameEnd > nNameStart && IsBlank(p[nNameEnd - 1]))
            --nNameEnd;
        QByteArray folded = Fold(p + nNameStart, nNameEnd - nNameStart, m_bUtf8);
        if (m_mapSectionIndex.contains(folded)) {
            *pCurSection = -1; // a repeated section is never read or written
            return;
        }
        *pCurSection = qsizetype(m_vSections.size());
        m_vSections.push_back(CSection{nLineEnd, !bHasEnding});
        m_mapSectionIndex.insert(folded, *pCurSection);
        *pCurFolded = std::move(folded);
        return;
    }

    if (*pCurSection < 0)
        return;
    m_vSections[size_t(*pCurSection)] = CSection{nLineEnd, !bHasEnding};

    qsizetype nKeyEnd = nEq;
    while (nKeyEnd > s && IsBlank(p[nKeyEnd - 1]))
        --nKeyEnd;
    if (nKeyEnd == s)
        return;
    qsizetype nValStart = nEq + 1;
    qsizetype nValEnd = nEnd;
    while (nValStart < nValEnd && IsBlank(p[nValStart]))
        ++nValStart;
    while (nValEnd > nValStart && IsBlank(p[nValEnd - 1]))
        --nValEnd;
    if (nValEnd - nValStart >= 2 && p[nValStart] == '"' && p[nValEnd - 1] == '"') {
        ++nValStart;
        --nValEnd;
    }
    QByteArray key = IndexKey(*pCurFolded, Fold(p + s, nKeyEnd - s, m_bUtf8));
    if (m_mapEntries.contains(key))
        return;
    CEntry entry;
    entry.nValueStart = nValStart;
    entry.nValueLen = nValEnd - nValStart;
    entry.nRawStart = nEq + 1;
    entry.nRawEnd = nEnd;
    m_mapEntries.insert(key, entry);
}

std::unique_ptr<CProfileStore::CParsed> CProfileStore::Parse(const QByteArray& bytes) {
    ++m_nParseCount;
    auto pParsed = std::make_unique<CParsed>();
    pParsed->m_bytes = bytes;
    if (bytes.startsWith(kBom)) {
        pParsed->m_bUtf8 = true;
        pParsed->m_nBodyStart = kBom.size();
    }
    bool bHaveNewline = false;
    qsizetype nCurSection = -1;
    QByteArray curFolded;
    ForEachLine(bytes, pParsed->m_nBodyStart,
                [&](qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd) {
                    if (!bHaveNewline && nLineEnd > nEnd) {
                        pParsed->m_newline = bytes.mid(nEnd, nLineEnd - nEnd);
                        bHaveNewline = true;
                    }
                    pParsed->ParseLine(nStart, nEnd, nLineEnd, &nCurSection, &curFolded);
                });
    return pParsed;
}

namespace {

// True when a UTF-8 file's line would be read as a section header or a key, not as junk.
bool ReadsAsEntryInUtf8(const char* p, qsizetype n) {
    qsizetype s = 0;
    while (s < n && IsBlank(p[s]))
        ++s;
    if (s == n || p[s] == ';' || memchr(p + s, '\0', size_t(n - s)))
        return false;
    if (p[s] != '[' && !memchr(p + s, '=', size_t(n - s)))
        return false;
    return IsValidUtf8(reinterpret_cast<const unsigned char*>(p + s), n - s);
}

// The whole file as UTF-8 with a byte-order mark: every line that decodes is re-encoded, a line
// that does not is kept as its bytes, endings untouched. False (with the line's number from 1)
// when a kept line would then read as a section or a key: it would change what the file says.
bool ToUtf8(const QByteArray& bytes, QByteArray* pOut, qsizetype* pBadLine) {
    QByteArray out = kBom;
    out.reserve(bytes.size() * 3 / 2 + kBom.size());
    qsizetype nLine = 0;
    *pBadLine = 0;
    ForEachLine(bytes, 0, [&](qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd) {
        ++nLine;
        const QByteArray content =
            QByteArray::fromRawData(bytes.constData() + nStart, nEnd - nStart);
        bool bOk = false;
        const QString str = Cp932::Decode(content, &bOk);
        if (bOk) {
            out.append(str.toUtf8());
        } else {
            if (*pBadLine == 0 && ReadsAsEntryInUtf8(content.constData(), content.size()))
                *pBadLine = nLine;
            out.append(content);
        }
        out.append(bytes.constData() + nEnd, nLineEnd - nEnd);
    });
    *pOut = std::move(out);
    return *pBadLine == 0;
}

} // namespace

namespace {

std::function<void(const QString&)>& BeforeReplaceHook() {
    static std::function<void(const QString&)> s_fn;
    return s_fn;
}

} // namespace

void CProfileStore::SetBeforeReplaceHook(std::function<void(const QString&)> fn) {
    BeforeReplaceHook() = std::move(fn);
}

CProfileStore::CProfileStore(const QString& strPath) : m_strPath(strPath) {}

CProfileStore::~CProfileStore() = default;

QString CProfileStore::DefaultPath() {
    const QString strXdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString strBase = !strXdg.isEmpty() && QDir::isAbsolutePath(strXdg)
                                ? strXdg
                                : QDir::homePath() + QStringLiteral("/.config");
    return QDir(strBase).filePath(QStringLiteral("zarvok.ini"));
}

void CProfileStore::SetPath(const QString& strPath) {
    m_strPath = strPath;
    m_pParsed.reset();
    m_bSnapshotTaken = false;
    m_strLastError.clear();
    m_bInFailureRun = false;
}

int CProfileStore::GetParseCount() const {
    return m_nParseCount;
}

const CProfileStore::CParsed& CProfileStore::Current() {
    if (m_nSnapshots > 0) {
        if (m_bSnapshotTaken && m_pParsed)
            return *m_pParsed;
        m_bSnapshotTaken = true;
    }
    const QByteArray path = QFile::encodeName(m_strPath);
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Missing (or no file at all, such as a directory): every read takes its default.
        if (!m_pParsed || m_pParsed->m_bHaveId || !m_pParsed->m_bytes.isEmpty())
            m_pParsed = std::make_unique<CParsed>();
        return *m_pParsed;
    }
    if (m_pParsed && m_pParsed->m_bHaveId && m_pParsed->m_id == CFileId::Of(st))
        return *m_pParsed;

    // Non-blocking so that a file swapped for a FIFO since the stat cannot hang a paint.
    CFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    QByteArray bytes;
    struct stat stRead;
    if (!fd.IsOpen() || ::fstat(fd.Get(), &stRead) != 0 || !S_ISREG(stRead.st_mode) ||
        !ReadWhole(fd.Get(), &bytes, stRead.st_size)) {
        // Unreadable: defaults, and another try on the next read.
        m_pParsed = std::make_unique<CParsed>();
        return *m_pParsed;
    }
    m_pParsed = Parse(bytes);
    m_pParsed->m_bHaveId = true;
    m_pParsed->m_id = CFileId::Of(stRead);
    return *m_pParsed;
}

QString CProfileStore::GetProfileString(const QString& strSection, const QString& strKey,
                                        const QString& strDefault) {
    const CParsed& parsed = Current();
    if (const CParsed::CEntry* pEntry = parsed.Find(strSection, strKey))
        return parsed.Text(*pEntry);
    // No UTF-16 unit takes more than two bytes, so a short default needs no measuring.
    if (strDefault.size() * 2 <= kMaxValueBytes)
        return strDefault;
    return Cp932::Truncate(strDefault, kMaxValueBytes);
}

QString CProfileStore::GetProfileStringWhole(const QString& strSection, const QString& strKey,
                                             const QString& strDefault) {
    const CParsed& parsed = Current();
    if (const CParsed::CEntry* pEntry = parsed.Find(strSection, strKey))
        return parsed.WholeText(*pEntry);
    return strDefault;
}

int CProfileStore::GetProfileInt(const QString& strSection, const QString& strKey, int nDefault) {
    const CParsed& parsed = Current();
    const CParsed::CEntry* pEntry = parsed.Find(strSection, strKey);
    if (!pEntry || pEntry->nValueLen == 0)
        return nDefault;
    return LeadingDecimalInt(QByteArray::fromRawData(
        parsed.m_bytes.constData() + pEntry->nValueStart, pEntry->nValueLen));
}

bool CProfileStore::HasKey(const QString& strSection, const QString& strKey) {
    return Current().Find(strSection, strKey) != nullptr;
}

bool CProfileStore::WriteProfileInt(const QString& strSection, const QString& strKey, int nValue) {
    return WriteProfileString(strSection, strKey, QString::number(nValue));
}

bool CProfileStore::Fail(const CWriteFailure& failure, const QString& strReason) {
    m_strLastError = strReason;
    m_lastFailure = failure;
    if (!m_bInFailureRun) {
        m_bInFailureRun = true;
        if (m_fnWriteFailure)
            m_fnWriteFailure(strReason);
    }
    return false;
}

bool CProfileStore::WriteProfileString(const QString& strSectionIn, const QString& strKeyIn,
                                       const QString& strValue) {
    // Names are matched without their surrounding blanks, so they are written without them too.
    const QString strSection = TrimBlanks(strSectionIn);
    const QString strKey = TrimBlanks(strKeyIn);
    const QString strWhere = QStringLiteral("[%1] %2").arg(strSection, strKey);
    // Whatever this write finds on disk, the next read under a snapshot looks again.
    m_bSnapshotTaken = false;
    CWriteFailure failure;
    failure.strPath = m_strPath;
    failure.strWhere = strWhere;
    auto why = [&failure](CWriteFailure::EKind eKind, int nErr = 0) {
        failure.eKind = eKind;
        failure.nErrno = nErr;
        return failure;
    };

    // Refuse what would not read back as written.
    if (HasLineBreakOrNul(strValue))
        return Fail(why(CWriteFailure::LineBreak),
                    QStringLiteral("Cannot store %1 in the profile: the value holds a line break "
                                   "or a NUL")
                        .arg(strWhere));
    if (HasLineBreakOrNul(strSection))
        return Fail(why(CWriteFailure::LineBreak),
                    QStringLiteral("Cannot store %1 in the profile: the section name holds a line "
                                   "break or a NUL")
                        .arg(strWhere));
    if (strKey.isEmpty() || HasLineBreakOrNul(strKey) || strKey.contains(u'=') ||
        strKey.startsWith(u'[') || strKey.startsWith(u';'))
        return Fail(
            why(HasLineBreakOrNul(strKey) ? CWriteFailure::LineBreak : CWriteFailure::BadKey),
            QStringLiteral("Cannot store %1 in the profile: a key must not be empty, hold "
                           "'=', a line break or a NUL, or start with '[' or ';'")
                .arg(strWhere));
    // Neither Shift-JIS nor UTF-8 can hold half of a surrogate pair: it would come back as '?'.
    if (HasLoneSurrogate(strSection) || HasLoneSurrogate(strKey) || HasLoneSurrogate(strValue))
        return Fail(why(CWriteFailure::LoneSurrogate),
                    QStringLiteral("Cannot store %1 in the profile: the text holds half of a "
                                   "UTF-16 surrogate pair, which is no character")
                        .arg(strWhere));

    const QByteArray path = QFile::encodeName(m_strPath);
    if (path.isEmpty())
        return Fail(why(CWriteFailure::NoFile),
                    QStringLiteral("Cannot store %1: no profile file is set").arg(strWhere));
    const QString strCannot = QStringLiteral("Cannot write the profile %1: %2");

    // A symbolic link is followed, so that its target is replaced and the link stays. It is
    // opened through the kernel first, so that its rules for links (a link planted in a
    // sticky, world-writable directory) apply.
    QByteArray target;
    struct stat stLink;
    struct stat stThrough = {};
    bool bThroughLink = false;
    if (::lstat(path.constData(), &stLink) == 0) {
        if (S_ISLNK(stLink.st_mode)) {
            CFd linkFd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
            if (!linkFd.IsOpen()) {
                const int nErr = errno;
                if (nErr == ENOENT)
                    return Fail(why(CWriteFailure::DanglingLink),
                                strCannot.arg(m_strPath, QStringLiteral("it is a symbolic link to "
                                                                        "a file that does not "
                                                                        "exist")));
                return Fail(why(CWriteFailure::System, nErr),
                            strCannot.arg(m_strPath, ErrnoText(nErr)));
            }
            if (::fstat(linkFd.Get(), &stThrough) != 0)
                return Fail(why(CWriteFailure::System, errno),
                            strCannot.arg(m_strPath, ErrnoText(errno)));
            bThroughLink = true;
        }
        char* pReal = ::realpath(path.constData(), nullptr);
        if (!pReal) {
            const int nErr = errno;
            if (nErr == ENOENT && S_ISLNK(stLink.st_mode))
                return Fail(why(CWriteFailure::DanglingLink),
                            strCannot.arg(m_strPath, QStringLiteral("it is a symbolic link to a "
                                                                    "file that does not exist")));
            return Fail(why(CWriteFailure::System, nErr),
                        strCannot.arg(m_strPath, ErrnoText(nErr)));
        }
        target = pReal;
        free(pReal);
    } else if (errno == ENOENT) {
        target = path;
    } else {
        return Fail(why(CWriteFailure::System, errno), strCannot.arg(m_strPath, ErrnoText(errno)));
    }
    const qsizetype nSlash = target.lastIndexOf('/');
    const QByteArray dir = nSlash < 0    ? QByteArray(".")
                           : nSlash == 0 ? QByteArray("/")
                                         : target.left(nSlash);
    const QByteArray base = target.mid(nSlash + 1);
    const QString strTarget = QFile::decodeName(target);
    failure.strPath = strTarget;
    if (base.isEmpty() || base == "." || base == "..")
        return Fail(why(CWriteFailure::NotRegularFile, EISDIR),
                    strCannot.arg(strTarget, QStringLiteral("the name is a directory's")));
    // A write that fails leaves no directory of its own making behind.
    CMadeDirs madeDirs;
    if (!MakeDirs(dir, madeDirs.Dirs()))
        return Fail(why(CWriteFailure::System, errno),
                    strCannot.arg(strTarget, QStringLiteral("cannot create the directory %1: %2")
                                                 .arg(QFile::decodeName(dir), ErrnoText(errno))));

    CFd dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.IsOpen())
        return Fail(
            why(CWriteFailure::System, errno),
            strCannot.arg(strTarget,
                          QStringLiteral("cannot open its directory: %1").arg(ErrnoText(errno))));
    // The file itself is replaced by each write, so the lock lives on a file beside it that only
    // its owner can open: another user who can read the directory cannot hold writes up.
    const QByteArray lockName = "." + base + ".lock";
    CFd lockFd(::openat(dirFd.Get(), lockName.constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    if (!lockFd.IsOpen())
        return Fail(
            why(CWriteFailure::System, errno),
            strCannot.arg(strTarget,
                          QStringLiteral("cannot open its lock file: %1").arg(ErrnoText(errno))));
    madeDirs.SetLockFile(dir + "/" + lockName);
    bool bTimedOut = false;
    if (!LockExclusive(lockFd.Get(), m_lockTimeout, &bTimedOut))
        return Fail(
            bTimedOut ? why(CWriteFailure::Locked) : why(CWriteFailure::System, errno),
            strCannot.arg(strTarget,
                          bTimedOut ? QStringLiteral("another process keeps it locked")
                                    : QStringLiteral("cannot lock it: %1").arg(ErrnoText(errno))));
    timespec tLocked = {};
    ::clock_gettime(CLOCK_REALTIME, &tLocked);
    const QByteArray tempPrefix = "." + base + kTempMarker;
    RemoveLeftoverTemps(dirFd.Get(), tempPrefix, tLocked);

    // Programs that do not take the lock (an editor) may change the file while this write runs:
    // the file is read again and the edit made again until it stays as read.
    for (int nTry = 0;; ++nTry) {
        if (nTry == kMaxRetries)
            return Fail(why(CWriteFailure::Changed),
                        strCannot.arg(strTarget, QStringLiteral("another program keeps changing "
                                                                "it")));
        // Read afresh under the lock: another process may have written since our last read.
        QByteArray bytes;
        struct stat stOld;
        bool bExists = false;
        std::vector<std::pair<QByteArray, QByteArray>> xattrs;
        {
            CFd fd(::openat(dirFd.Get(), base.constData(),
                            O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
            if (fd.IsOpen()) {
                if (::fstat(fd.Get(), &stOld) != 0)
                    return Fail(why(CWriteFailure::System, errno),
                                strCannot.arg(strTarget, ErrnoText(errno)));
                if (!S_ISREG(stOld.st_mode))
                    return Fail(why(CWriteFailure::NotRegularFile),
                                strCannot.arg(strTarget, QStringLiteral("not a regular file")));
                // The file opened through the link must be the one found behind it.
                if (bThroughLink &&
                    (stOld.st_dev != stThrough.st_dev || stOld.st_ino != stThrough.st_ino))
                    return Fail(why(CWriteFailure::Changed),
                                strCannot.arg(strTarget, QStringLiteral("its link changed")));
                if (!ReadWhole(fd.Get(), &bytes, stOld.st_size))
                    return Fail(why(CWriteFailure::System, errno),
                                strCannot.arg(strTarget, ErrnoText(errno)));
                // The rename would succeed anyway; a file made read-only is meant to stay as it
                // is, for root too.
                if ((stOld.st_mode & 0222) == 0)
                    return Fail(why(CWriteFailure::ReadOnly, EACCES),
                                strCannot.arg(strTarget, QStringLiteral("the file is read-only")));
                if (::faccessat(dirFd.Get(), base.constData(), W_OK, AT_EACCESS) != 0)
                    return Fail(
                        why(CWriteFailure::ReadOnly, errno),
                        strCannot.arg(
                            strTarget,
                            QStringLiteral("the file is read-only (%1)").arg(ErrnoText(errno))));
                if (!ReadXattrs(fd.Get(), &xattrs))
                    return Fail(why(CWriteFailure::AttributesNotKept, errno),
                                strCannot.arg(strTarget,
                                              QStringLiteral("cannot read its extended attributes: "
                                                             "%1")
                                                  .arg(ErrnoText(errno))));
                struct stat stAfter;
                if (::fstat(fd.Get(), &stAfter) != 0 ||
                    !(CFileId::Of(stAfter) == CFileId::Of(stOld)) ||
                    stAfter.st_size != bytes.size())
                    continue; // written to while we read it
                bExists = true;
            } else if (errno != ENOENT) {
                return Fail(errno == EISDIR ? why(CWriteFailure::NotRegularFile, errno)
                                            : why(CWriteFailure::System, errno),
                            strCannot.arg(strTarget, ErrnoText(errno)));
            }
        }
        // Text in neither of the profile's encodings (UTF-16 from an editor) would be mixed with
        // the bytes of this write.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            return Fail(why(CWriteFailure::UnknownEncoding),
                        strCannot.arg(strTarget, QStringLiteral("it is neither Shift-JIS nor "
                                                                "UTF-8 (UTF-16?)")));
        // A UTF-8 mark over Shift-JIS text reads as nothing; writing UTF-8 into it would hide
        // what the user has.
        if (bytes.startsWith(kBom) &&
            !IsValidUtf8(reinterpret_cast<const unsigned char*>(bytes.constData()) + kBom.size(),
                         bytes.size() - kBom.size())) {
            bool bCp932 = false;
            Cp932::Decode(bytes.mid(kBom.size()), &bCp932);
            if (bCp932)
                return Fail(why(CWriteFailure::MarkedUtf8ButShiftJis),
                            strCannot.arg(strTarget, QStringLiteral("it starts with a UTF-8 "
                                                                    "byte-order mark but holds "
                                                                    "Shift-JIS text")));
        }

        // The cache serves when the file is as we last saw it; it stays intact if the write
        // fails.
        std::unique_ptr<CParsed> pParsed;
        const CParsed* pBase = m_pParsed.get();
        if (!pBase || pBase->m_bytes != bytes) {
            pParsed = Parse(bytes);
            pBase = pParsed.get();
        }

        // A character CP932 cannot hold turns the whole file into UTF-8 rather than being lost.
        if (!pBase->m_bUtf8 && (!Cp932::CanEncode(strSection) || !Cp932::CanEncode(strKey) ||
                                !Cp932::CanEncode(strValue))) {
            QByteArray utf8;
            qsizetype nBadLine = 0;
            if (!ToUtf8(bytes, &utf8, &nBadLine)) {
                failure.nLine = int(nBadLine);
                return Fail(why(CWriteFailure::NotConvertible),
                            strCannot.arg(strTarget,
                                          QStringLiteral("%1 needs the file in UTF-8, and its line "
                                                         "%2, which is not Shift-JIS, would then "
                                                         "read differently")
                                              .arg(strWhere)
                                              .arg(nBadLine)));
            }
            pParsed = Parse(utf8);
            pBase = pParsed.get();
        }

        const CParsed& parsed = *pBase;
        const QByteArray& nl = parsed.m_newline;
        const QByteArray value =
            parsed.Encode(NeedsQuotes(strValue) ? u'"' + strValue + u'"' : strValue);
        QByteArray out = parsed.m_bytes;
        if (const CParsed::CEntry* pEntry = parsed.Find(strSection, strKey)) {
            out.replace(pEntry->nRawStart, pEntry->nRawEnd - pEntry->nRawStart, value);
        } else {
            const QByteArray section = parsed.Encode(strSection);
            const QByteArray keyLine = parsed.Encode(strKey) + '=' + value + nl;
            auto it = parsed.m_mapSectionIndex.constFind(parsed.FoldedName(section));
            if (it != parsed.m_mapSectionIndex.constEnd()) {
                const CParsed::CSection& sec = parsed.m_vSections[size_t(*it)];
                out.insert(sec.nInsertAt, sec.bNeedsNewline
                                              ? EndingAfter(out, sec.nInsertAt, nl) + keyLine
                                              : keyLine);
            } else {
                if (out.size() > parsed.m_nBodyStart && !out.endsWith('\n'))
                    out.append(EndingAfter(out, out.size(), nl));
                out.append('[' + section + ']' + nl + keyLine);
            }
        }

        if (bExists && out == bytes) {
            // Nothing changes on disk (a conversion would have added the byte-order mark).
            if (pParsed)
                m_pParsed = std::move(pParsed);
            m_pParsed->m_bHaveId = true;
            m_pParsed->m_id = CFileId::Of(stOld);
            m_bInFailureRun = false;
            m_strLastError.clear();
            m_lastFailure = {};
            madeDirs.Keep();
            return true;
        }

        QByteArray tempPath = dir + "/" + tempPrefix + "XXXXXX";
        CFd tempFd(::mkostemp(tempPath.data(), O_CLOEXEC));
        if (!tempFd.IsOpen())
            return Fail(why(CWriteFailure::System, errno),
                        strCannot.arg(strTarget, QStringLiteral("cannot create a temporary file: "
                                                                "%1")
                                                     .arg(ErrnoText(errno))));
        auto failTemp = [&](CWriteFailure::EKind eKind, const QString& strWhat) {
            const int nErr = errno;
            tempFd.Close();
            ::unlink(tempPath.constData());
            return Fail(why(eKind, nErr), strCannot.arg(strTarget, strWhat + ErrnoText(nErr)));
        };
        if (bExists && (stOld.st_uid != ::geteuid() || stOld.st_gid != ::getegid())) {
            // Only possible for a privileged user; keep the file its owner's. Best effort.
            [[maybe_unused]] const int nIgnored =
                ::fchown(tempFd.Get(), stOld.st_uid, stOld.st_gid);
        }
        // It holds names, addresses and phone numbers: a new file is the owner's alone.
        const mode_t mode = bExists ? (stOld.st_mode & 07777) : 0600;
        if (::fchmod(tempFd.Get(), mode) != 0)
            return failTemp(CWriteFailure::System, QStringLiteral("cannot set permissions: "));
        // Access lists and other attributes go with the file; where they cannot, the old file
        // stays as it is.
        if (!CopyXattrs(tempFd.Get(), xattrs))
            return failTemp(CWriteFailure::AttributesNotKept,
                            QStringLiteral("cannot keep its extended attributes: "));
        if (!WriteWhole(tempFd.Get(), out))
            return failTemp(CWriteFailure::System, QString());
        if (::fsync(tempFd.Get()) != 0)
            return failTemp(CWriteFailure::System, QStringLiteral("cannot flush: "));
        struct stat stNew;
        if (::fstat(tempFd.Get(), &stNew) != 0)
            return failTemp(CWriteFailure::System, QString());
        if (tempFd.Close() != 0)
            return failTemp(CWriteFailure::System, QString());
        if (BeforeReplaceHook())
            BeforeReplaceHook()(strTarget);
        // The file must still be the one that was read: otherwise read it again and redo.
        struct stat stNow;
        const bool bNow =
            ::fstatat(dirFd.Get(), base.constData(), &stNow, AT_SYMLINK_NOFOLLOW) == 0;
        if (bNow != bExists || (bNow && !(CFileId::Of(stNow) == CFileId::Of(stOld)))) {
            ::unlink(tempPath.constData());
            continue;
        }
        if (::rename(tempPath.constData(), target.constData()) != 0)
            return failTemp(CWriteFailure::System, QStringLiteral("cannot replace it: "));
        madeDirs.Keep();
        // Without this the rename itself may not survive a power cut. Some file systems cannot
        // sync a directory (EINVAL); the rename is then as durable as they allow.
        const bool bDirSynced = ::fsync(dirFd.Get()) == 0 || errno == EINVAL;
        const int nDirErr = errno;

        m_pParsed = Parse(out);
        m_pParsed->m_bHaveId = true;
        m_pParsed->m_id = CFileId::Of(stNew);
        if (!bDirSynced)
            return Fail(why(CWriteFailure::System, nDirErr),
                        strCannot.arg(strTarget, QStringLiteral("cannot flush its directory: %1")
                                                     .arg(ErrnoText(nDirErr))));
        m_bInFailureRun = false;
        m_strLastError.clear();
        m_lastFailure = {};
        return true;
    }
}

CProfileStore& GetAppProfile() {
    static CProfileStore s_store(CProfileStore::DefaultPath());
    return s_store;
}
