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
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Windows returns at most this many bytes of a value (a 260-byte buffer with its zero).
constexpr int kMaxValueBytes = 259;
// How long a write waits for another Zarvok process to finish its write.
constexpr auto kLockTimeout = std::chrono::seconds(10);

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

// ASCII letters fold to lower case; the bytes of a CP932 double-byte character never do (its
// trail byte may look like an ASCII letter). UTF-8 has no ASCII bytes inside a character.
QByteArray Fold(const char* p, qsizetype n, bool bUtf8) {
    QByteArray out(p, n);
    char* q = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(q[i]);
        if (!bUtf8 && Cp932::IsLeadByte(c)) {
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
// for a configuration directory).
bool MakeDirs(const QByteArray& dir) {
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
    if (nSlash > 0 && !MakeDirs(dir.left(nSlash)))
        return false;
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return true;
}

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

// Temporary files are made only under the lock, so one found while holding it belongs to a writer
// that was killed before its rename.
void RemoveLeftoverTemps(int nDirFd, const QByteArray& prefix) {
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
    for (const QByteArray& name : names) {
        struct stat st;
        if (::fstatat(nDirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            ::unlinkat(nDirFd, name.constData(), 0);
    }
}

bool LockExclusive(int fd, bool* pTimedOut) {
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
        if (std::chrono::steady_clock::now() - tStart > kLockTimeout) {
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

    // A symbolic link is followed, so that its target is replaced and the link stays.
    QByteArray target;
    struct stat stLink;
    if (::lstat(path.constData(), &stLink) == 0) {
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
    if (!MakeDirs(dir))
        return Fail(why(CWriteFailure::System, errno),
                    strCannot.arg(strTarget, QStringLiteral("cannot create the directory %1: %2")
                                                 .arg(QFile::decodeName(dir), ErrnoText(errno))));

    // The file itself is replaced by each write, so the lock lives on its directory.
    CFd dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.IsOpen())
        return Fail(
            why(CWriteFailure::System, errno),
            strCannot.arg(strTarget,
                          QStringLiteral("cannot open its directory: %1").arg(ErrnoText(errno))));
    bool bTimedOut = false;
    if (!LockExclusive(dirFd.Get(), &bTimedOut))
        return Fail(
            bTimedOut ? why(CWriteFailure::Locked) : why(CWriteFailure::System, errno),
            strCannot.arg(strTarget,
                          bTimedOut ? QStringLiteral("another process keeps it locked")
                                    : QStringLiteral("cannot lock it: %1").arg(ErrnoText(errno))));
    const QByteArray tempPrefix = "." + base + ".";
    RemoveLeftoverTemps(dirFd.Get(), tempPrefix);

    // Read afresh under the lock: another process may have written since our last read.
    QByteArray bytes;
    struct stat stOld;
    bool bExists = false;
    {
        CFd fd(::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd.IsOpen()) {
            if (::fstat(fd.Get(), &stOld) != 0)
                return Fail(why(CWriteFailure::System, errno),
                            strCannot.arg(strTarget, ErrnoText(errno)));
            if (!S_ISREG(stOld.st_mode))
                return Fail(why(CWriteFailure::NotRegularFile),
                            strCannot.arg(strTarget, QStringLiteral("not a regular file")));
            if (!ReadWhole(fd.Get(), &bytes, stOld.st_size))
                return Fail(why(CWriteFailure::System, errno),
                            strCannot.arg(strTarget, ErrnoText(errno)));
            // The rename would succeed anyway; a file made read-only is meant to stay as it is.
            if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
                return Fail(why(CWriteFailure::ReadOnly, errno),
                            strCannot.arg(strTarget, QStringLiteral("the file is read-only (%1)")
                                                         .arg(ErrnoText(errno))));
            bExists = true;
        } else if (errno != ENOENT) {
            return Fail(errno == EISDIR ? why(CWriteFailure::NotRegularFile, errno)
                                        : why(CWriteFailure::System, errno),
                        strCannot.arg(strTarget, ErrnoText(errno)));
        }
    }

    // The cache serves when the file is as we last saw it; it stays intact if the write fails.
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
                        strCannot.arg(
                            strTarget,
                            QStringLiteral("%1 needs the file in UTF-8, and its line %2, which is "
                                           "not Shift-JIS, would then read differently")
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
            out.insert(sec.nInsertAt,
                       sec.bNeedsNewline ? EndingAfter(out, sec.nInsertAt, nl) + keyLine : keyLine);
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
        return true;
    }

    QByteArray tempPath = dir + "/" + tempPrefix + "XXXXXX";
    CFd tempFd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!tempFd.IsOpen())
        return Fail(why(CWriteFailure::System, errno),
                    strCannot.arg(strTarget, QStringLiteral("cannot create a temporary file: %1")
                                                 .arg(ErrnoText(errno))));
    auto failTemp = [&](const QString& strWhat) {
        const int nErr = errno;
        tempFd.Close();
        ::unlink(tempPath.constData());
        return Fail(why(CWriteFailure::System, nErr),
                    strCannot.arg(strTarget, strWhat + ErrnoText(nErr)));
    };
    // It holds names, addresses and phone numbers: a new file is the owner's alone.
    const mode_t mode = bExists ? (stOld.st_mode & 07777) : 0600;
    if (::fchmod(tempFd.Get(), mode) != 0)
        return failTemp(QStringLiteral("cannot set permissions: "));
    if (bExists && (stOld.st_uid != ::geteuid() || stOld.st_gid != ::getegid())) {
        // Only possible for a privileged user; keep the file its owner's. Best effort.
        [[maybe_unused]] const int nIgnored = ::fchown(tempFd.Get(), stOld.st_uid, stOld.st_gid);
    }
    if (!WriteWhole(tempFd.Get(), out))
        return failTemp(QString());
    if (::fsync(tempFd.Get()) != 0)
        return failTemp(QStringLiteral("cannot flush: "));
    struct stat stNew;
    if (::fstat(tempFd.Get(), &stNew) != 0)
        return failTemp(QString());
    if (tempFd.Close() != 0)
        return failTemp(QString());
    if (::rename(tempPath.constData(), target.constData()) != 0)
        return failTemp(QStringLiteral("cannot replace it: "));
    // Without this the rename itself may not survive a power cut. Some file systems cannot sync
    // a directory (EINVAL); the rename is then as durable as they allow.
    const bool bDirSynced = ::fsync(dirFd.Get()) == 0 || errno == EINVAL;
    const int nDirErr = errno;

    m_pParsed = Parse(out);
    m_pParsed->m_bHaveId = true;
    m_pParsed->m_id = CFileId::Of(stNew);
    if (!bDirSynced)
        return Fail(why(CWriteFailure::System, nDirErr),
                    strCannot.arg(
                        strTarget,
                        QStringLiteral("cannot flush its directory: %1").arg(ErrnoText(nDirErr))));
    m_bInFailureRun = false;
    m_strLastError.clear();
    m_lastFailure = {};
    return true;
}

CProfileStore& GetAppProfile() {
    static CProfileStore s_store(CProfileStore::DefaultPath());
    return s_store;
}
