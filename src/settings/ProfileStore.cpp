#include "ProfileStore.h"

#include "Cp932.h"
#include "FdIo.h"
#include "LeadingInt.h"
#include "ProfileKeys.h"
#include "ProfileLock.h"
#include "ProfileText.h"
#include "ProfileWriteQueue.h"

#include <QDir>
#include <QFile>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

// How many times a write starts again when another program changed the file under it.
constexpr int kMaxRetries = 5;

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
    void Reset(int fd) {
        Close();
        m_nFd = fd;
    }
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

QString ErrnoText(int nErr) {
    return QString::fromLocal8Bit(strerror(nErr));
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
        for (auto it = m_dirs.rbegin(); it != m_dirs.rend(); ++it)
            ::rmdir(it->constData());
    }
    std::vector<QByteArray>* Dirs() { return &m_dirs; }
    void Keep() { m_bKeep = true; }

private:
    std::vector<QByteArray> m_dirs;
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

// How long a file changed by a program that does not take the lock must have stayed as it is
// before a write starts from it: an editor saving in place truncates and writes in pieces, and
// a write must not start from the pieces. A file that shrank to a fraction of the last one, or
// lost its last line break, is most likely caught halfway and must stay so for longer.
constexpr std::chrono::milliseconds kQuiet{20};
constexpr std::chrono::milliseconds kCutQuiet{1000};
// How long a write waits for such a file to settle before it gives up and says why.
constexpr std::chrono::milliseconds kSettleLimit{5000};

// Reads the file in one go; 1 read, 0 missing, -1 not readable or not a regular file (errno
// says why, 0 for not a regular file), 2 it changed while it was read.
// The file opened for reading, never blocking and never through a link: 1 a regular file, 0
// missing, -1 not readable or not a regular file (errno says why, 0 for the kind).
int OpenRegularAt(int nDirFd, const QByteArray& base, CFd* pFd, struct stat* pSt) {
    pFd->Reset(::openat(nDirFd, base.constData(),
                        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    if (!pFd->IsOpen())
        return errno == ENOENT ? 0 : -1;
    if (::fstat(pFd->Get(), pSt) != 0)
        return -1;
    if (!S_ISREG(pSt->st_mode)) {
        errno = 0;
        return -1;
    }
    return 1;
}

int ReadFileAt(int nDirFd, const QByteArray& base, QByteArray* pBytes, struct stat* pSt) {
    CFd fd;
    if (const int nOpen = OpenRegularAt(nDirFd, base, &fd, pSt); nOpen != 1)
        return nOpen;
    pBytes->clear();
    if (!ReadWhole(fd.Get(), pBytes, pSt->st_size))
        return -1;
    struct stat stAfter;
    if (::fstat(fd.Get(), &stAfter) != 0)
        return -1;
    return CFileId::Of(stAfter) == CFileId::Of(*pSt) && stAfter.st_size == pBytes->size() ? 1 : 2;
}

enum class ECompare { Same, Differs, Failed };

// Whether what is left to read of fd is exactly these bytes; read a piece at a time, so that a
// check of a big file holds no second copy of it.
ECompare CompareWhole(int fd, const QByteArray& bytes) {
    char buf[65536];
    qsizetype nAt = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ECompare::Failed;
        }
        if (n == 0)
            return nAt == bytes.size() ? ECompare::Same : ECompare::Differs;
        if (nAt + n > bytes.size() || memcmp(buf, bytes.constData() + nAt, size_t(n)) != 0)
            return ECompare::Differs;
        nAt += n;
    }
}

// As ReadFileAt, but the file is compared with the bytes rather than read: 1 it holds them and
// did not change while it was read, 2 it holds others or changed.
int CompareFileAt(int nDirFd, const QByteArray& base, const QByteArray& bytes, struct stat* pSt) {
    CFd fd;
    if (const int nOpen = OpenRegularAt(nDirFd, base, &fd, pSt); nOpen != 1)
        return nOpen;
    const ECompare eCompare = CompareWhole(fd.Get(), bytes);
    if (eCompare == ECompare::Failed)
        return -1;
    struct stat stAfter;
    if (::fstat(fd.Get(), &stAfter) != 0)
        return -1;
    return eCompare == ECompare::Same && CFileId::Of(stAfter) == CFileId::Of(*pSt) ? 1 : 2;
}

// What the file was when a Zarvok writer last left it, to tell a file caught halfway through
// another program's save.
struct CBaseline {
    qsizetype nSize = -1;
    bool bEndsWithBreak = false;
};

bool LooksCut(const QByteArray& bytes, const CBaseline& baseline) {
    if (baseline.nSize <= 0)
        return false;
    if (bytes.size() < baseline.nSize / 4)
        return true;
    return baseline.bEndsWithBreak && !bytes.endsWith('\n');
}

bool IsStamped(const CProfileLock::CStamp& stamp, const struct stat& st, const QByteArray& bytes) {
    return stamp.bValid && stamp.nDev == st.st_dev && stamp.nIno == st.st_ino &&
           stamp.nSize == st.st_size && stamp.nMtimeSec == st.st_mtim.tv_sec &&
           stamp.nMtimeNsec == st.st_mtim.tv_nsec && stamp.nHash == ProfileBytesHash(bytes);
}

CProfileLock::CStamp StampOf(const struct stat& st, const QByteArray& bytes) {
    CProfileLock::CStamp stamp;
    stamp.bValid = true;
    stamp.nDev = st.st_dev;
    stamp.nIno = st.st_ino;
    stamp.nSize = st.st_size;
    stamp.nMtimeSec = st.st_mtim.tv_sec;
    stamp.nMtimeNsec = st.st_mtim.tv_nsec;
    stamp.nHash = ProfileBytesHash(bytes);
    stamp.bEndsWithBreak = bytes.endsWith('\n');
    return stamp;
}

enum class ESettle { Stable, Changed, TimedOut };

// Waits until the file has stayed as read for the quiet time (by its modification time and by
// its bytes), updating *pBytes and *pSt as it changes. Changed: it went away or could no longer
// be read; the caller starts again.
ESettle Settle(int nDirFd, const QByteArray& base, const CBaseline& baseline, QByteArray* pBytes,
               struct stat* pSt) {
    using namespace std::chrono;
    const auto tDeadline = steady_clock::now() + kSettleLimit;
    bool bSameAfterSleep = false;
    for (;;) {
        const milliseconds quiet = LooksCut(*pBytes, baseline) ? kCutQuiet : kQuiet;
        timespec tNow = {};
        ::clock_gettime(CLOCK_REALTIME, &tNow);
        const auto age = seconds(tNow.tv_sec - pSt->st_mtim.tv_sec) +
                         nanoseconds(tNow.tv_nsec - pSt->st_mtim.tv_nsec);
        // A time in the future says nothing: then the bytes must stay the same over a pause.
        const bool bQuiet = age >= quiet || (age < nanoseconds(0) && bSameAfterSleep);
        if (!bQuiet) {
            if (steady_clock::now() >= tDeadline)
                return ESettle::TimedOut;
            const auto pause = age < nanoseconds(0) ? nanoseconds(kQuiet)
                                                    : std::min<nanoseconds>(quiet - age, kQuiet);
            std::this_thread::sleep_for(pause);
        }
        QByteArray again;
        struct stat stAgain;
        const int nRead = ReadFileAt(nDirFd, base, &again, &stAgain);
        if (nRead == 2) {
            bSameAfterSleep = false;
            continue;
        }
        if (nRead != 1)
            return ESettle::Changed;
        const bool bSame = again == *pBytes && CFileId::Of(stAgain) == CFileId::Of(*pSt);
        if (bSame && bQuiet)
            return ESettle::Stable;
        bSameAfterSleep = bSame;
        *pBytes = std::move(again);
        *pSt = stAgain;
    }
}

// Keeps the file about to be replaced as the previous generation: a second name for it, which
// costs no copy, or a copy where a link cannot be made (or would also be another name's).
// Made under a temporary name and renamed, so that a backup is always whole.
bool MakeBackup(int nDirFd, const QByteArray& dir, const QByteArray& base,
                const QByteArray& tempPrefix, const struct stat& stOld, const QByteArray& bytes,
                bool* pbLinked) {
    *pbLinked = false;
    QByteArray tempPath = dir + "/" + tempPrefix + "XXXXXX";
    CFd tempFd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!tempFd.IsOpen())
        return false;
    const QByteArray tempName = tempPath.mid(tempPath.lastIndexOf('/') + 1);
    const QByteArray backupName = "." + base + "~";
    if (stOld.st_nlink == 1) {
        ::unlinkat(nDirFd, tempName.constData(), 0);
        if (::linkat(nDirFd, base.constData(), nDirFd, tempName.constData(), 0) == 0) {
            // The link must be to the file that was read, not to one put there since.
            struct stat stLinked;
            if (::fstatat(nDirFd, tempName.constData(), &stLinked, AT_SYMLINK_NOFOLLOW) == 0 &&
                stLinked.st_dev == stOld.st_dev && stLinked.st_ino == stOld.st_ino) {
                if (::renameat(nDirFd, tempName.constData(), nDirFd, backupName.constData()) == 0) {
                    *pbLinked = true;
                    return true;
                }
            }
            ::unlinkat(nDirFd, tempName.constData(), 0);
            return false;
        }
        // No links here: a copy instead, under a fresh temporary name.
        tempFd.Close();
        tempPath = dir + "/" + tempPrefix + "XXXXXX";
        tempFd.Reset(::mkostemp(tempPath.data(), O_CLOEXEC));
        if (!tempFd.IsOpen())
            return false;
    }
    const int nErr = [&] {
        if (!WriteWhole(tempFd.Get(), bytes) || ::fsync(tempFd.Get()) != 0 || tempFd.Close() != 0)
            return errno;
        if (::rename(tempPath.constData(), (dir + "/" + backupName).constData()) != 0)
            return errno;
        return 0;
    }();
    if (nErr != 0) {
        tempFd.Close();
        ::unlink(tempPath.constData());
        errno = nErr;
        return false;
    }
    return true;
}

// The backup that was the profile's own file until now becomes the owner's alone.
void MakeBackupPrivate(int nDirFd, const QByteArray& base, const struct stat& stOld) {
    const QByteArray backupName = "." + base + "~";
    CFd fd(::openat(nDirFd, backupName.constData(),
                    O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || st.st_dev != stOld.st_dev ||
        st.st_ino != stOld.st_ino || st.st_nlink != 1 || (st.st_mode & 07777) == 0600)
        return;
    [[maybe_unused]] const int nIgnored = ::fchmod(fd.Get(), 0600);
}

} // namespace

// The parse of the file and which file it was.
struct CProfileStore::CParsed : CProfileText {
    bool m_bHaveId = false;
    CFileId m_id;
};

std::shared_ptr<CProfileStore::CParsed> CProfileStore::Parse(const QByteArray& bytes) {
    ++m_nParseCount;
    auto pParsed = std::make_shared<CParsed>();
    pParsed->Load(bytes);
    return pParsed;
}

namespace {

std::function<void(const QString&)>& BeforeReplaceHook() {
    static std::function<void(const QString&)> s_fn;
    return s_fn;
}

} // namespace

namespace {

// The last few writes of this process, each as the file it replaced and the file it left: the
// window's store and its queue's thread may take turns.
class COwnWrites {
public:
    using CStamp = CProfileStore::CFileStamp;

    void Note(const CStamp& from, const CStamp& to) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_writes[m_nNext] = {from, to};
        m_nNext = (m_nNext + 1) % kCount;
    }
    // Back from `to`, one write at a time, to `from`.
    bool Chains(const CStamp& from, const CStamp& to) {
        std::lock_guard<std::mutex> guard(m_mutex);
        CStamp now = to;
        for (int nStep = 0; nStep < kCount && now.bExists; ++nStep) {
            const auto it = std::find_if(std::begin(m_writes), std::end(m_writes),
                                         [&now](const CWrite& write) { return write.to == now; });
            if (it == std::end(m_writes))
                return false;
            if (it->from == from)
                return true;
            now = it->from;
        }
        return false;
    }

private:
    struct CWrite {
        CStamp from;
        CStamp to; // no file until a write is noted
    };
    static constexpr int kCount = 8;
    std::mutex m_mutex;
    CWrite m_writes[kCount];
    int m_nNext = 0;
};

COwnWrites& OwnWrites() {
    static COwnWrites s_writes;
    return s_writes;
}

CProfileStore::CFileStamp StampOfFile(const struct stat& st) {
    CProfileStore::CFileStamp stamp;
    stamp.bExists = true;
    stamp.nDev = st.st_dev;
    stamp.nIno = st.st_ino;
    stamp.nSize = st.st_size;
    stamp.nMtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

bool CProfileStore::IsOwnChange(const CFileStamp& from, const CFileStamp& to) {
    return to.bExists && !(from == to) && OwnWrites().Chains(from, to);
}

void CProfileStore::SetBeforeReplaceHook(std::function<void(const QString&)> fn) {
    BeforeReplaceHook() = std::move(fn);
}

CProfileStore::CProfileStore(const QString& strPath)
    : m_strPath(strPath), m_path(QFile::encodeName(strPath)) {}

CProfileStore::~CProfileStore() = default;

void CProfileStore::SetWriteBehind(bool bOn) {
    if (!bOn) {
        m_pQueue.reset();
        return;
    }
    if (!m_pQueue)
        m_pQueue = std::make_unique<CProfileWriteQueue>(
            m_path, m_lockTimeout, [this](const CWriteFailure& failure, const QString& strReason) {
                OnQueuedWriteDone(failure, strReason);
            });
}

void CProfileStore::Adopt(const std::shared_ptr<CParsed>& pParsed) {
    if (!pParsed || !pParsed->m_bHaveId || pParsed == m_pParsed ||
        (m_pParsed && m_pParsed->m_bHaveId && m_pParsed->m_id == pParsed->m_id))
        return;
    struct stat st;
    if (::stat(m_path.constData(), &st) == 0 && CFileId::Of(st) == pParsed->m_id)
        m_pParsed = pParsed;
}

void CProfileStore::WaitForQueuedWrites() {
    if (m_pQueue)
        m_pQueue->WaitUntilWritten();
}

bool CProfileStore::HasQueuedWrites() const {
    return m_pQueue && !m_pQueue->IsEmpty();
}

int CProfileStore::GetQueuedWriteCount() const {
    return m_pQueue ? m_pQueue->GetWriteCount() : 0;
}

void CProfileStore::OnQueuedWriteDone(const CWriteFailure& failure, const QString& strReason) {
    // Whatever the file holds now, the next read looks again.
    m_bSnapshotTaken = false;
    if (failure.eKind == CWriteFailure::None) {
        m_bInFailureRun = false;
        m_strLastError.clear();
        m_lastFailure = {};
        return;
    }
    Fail(failure, strReason);
}

bool CProfileStore::FindQueued(const QString& strSection, const QString& strKey,
                               QString* pstrValue) const {
    return m_pQueue &&
           m_pQueue->Find(TrimProfileBlanks(strSection), TrimProfileBlanks(strKey), pstrValue);
}

QByteArray CProfileStore::DefaultFilePath() {
    // The bytes of the environment, never decoded: decoding is lossy for names that are not
    // UTF-8.
    QByteArray base = qgetenv("XDG_CONFIG_HOME");
    if (!base.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        base = (home.startsWith('/') ? home : QFile::encodeName(QDir::homePath())) + "/.config";
    }
    while (base.endsWith('/'))
        base.chop(1);
    return base + "/zarvok.ini";
}

QString CProfileStore::DefaultPath() {
    return QFile::decodeName(DefaultFilePath());
}

void CProfileStore::SetPath(const QString& strPath) {
    SetFilePath(QFile::encodeName(strPath));
    m_strPath = strPath;
}

void CProfileStore::SetFilePath(const QByteArray& path) {
    // What is queued goes to the file it was typed for.
    const bool bWriteBehind = m_pQueue != nullptr;
    m_pQueue.reset();
    m_path = path;
    m_strPath = QFile::decodeName(path);
    m_pParsed.reset();
    m_bSnapshotTaken = false;
    m_strLastError.clear();
    m_bInFailureRun = false;
    m_bReadOnly = false;
    SetWriteBehind(bWriteBehind);
}

int CProfileStore::GetParseCount() const {
    return m_nParseCount;
}

const CProfileStore::CParsed& CProfileStore::Current() {
    // The file as the writer left it, what was typed in it: it needs no parse here. Taken in
    // a snapshot too, as the values it wrote are no longer queued.
    if (m_pQueue) {
        bool bWriting = false;
        if (std::shared_ptr<CParsed> pWritten = m_pQueue->TakeWritten(&bWriting))
            m_pParsed = std::move(pWritten);
        // While the writer replaces the file, the change is its own, and the values it writes
        // are still queued: the file is looked at again once it is done.
        if (bWriting && m_pParsed)
            return *m_pParsed;
    }
    if (m_nSnapshots > 0) {
        if (m_bSnapshotTaken && m_pParsed)
            return *m_pParsed;
        m_bSnapshotTaken = true;
    }
    const QByteArray path = m_path;
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Missing (or no file at all, such as a directory): every read takes its default.
        if (!m_pParsed || m_pParsed->m_bHaveId || !m_pParsed->m_bytes.isEmpty())
            m_pParsed = std::make_shared<CParsed>();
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
        m_pParsed = std::make_shared<CParsed>();
        return *m_pParsed;
    }
    m_pParsed = Parse(bytes);
    m_pParsed->m_bHaveId = true;
    m_pParsed->m_id = CFileId::Of(stRead);
    return *m_pParsed;
}

QString CProfileStore::GetProfileString(const QString& strSection, const QString& strKey,
                                        const QString& strDefault) {
    if (QString strQueued; FindQueued(strSection, strKey, &strQueued))
        return Cp932::Truncate(strQueued, kMaxProfileValueBytes);
    const CParsed& parsed = Current();
    if (const std::optional<CProfileText::CEntry> pEntry = parsed.Find(strSection, strKey))
        return parsed.Text(*pEntry);
    // No UTF-16 unit takes more than two bytes, so a short default needs no measuring.
    if (strDefault.size() * 2 <= kMaxProfileValueBytes)
        return strDefault;
    return Cp932::Truncate(strDefault, kMaxProfileValueBytes);
}

QString CProfileStore::GetProfileStringWhole(const QString& strSection, const QString& strKey,
                                             const QString& strDefault) {
    if (QString strQueued; FindQueued(strSection, strKey, &strQueued))
        return strQueued;
    const CParsed& parsed = Current();
    if (const std::optional<CProfileText::CEntry> pEntry = parsed.Find(strSection, strKey))
        return parsed.WholeText(*pEntry);
    return strDefault;
}

int CProfileStore::GetProfileInt(const QString& strSection, const QString& strKey, int nDefault) {
    if (QString strQueued; FindQueued(strSection, strKey, &strQueued))
        return strQueued.isEmpty() ? nDefault : LeadingDecimalInt(strQueued);
    const CParsed& parsed = Current();
    const std::optional<CProfileText::CEntry> pEntry = parsed.Find(strSection, strKey);
    if (!pEntry)
        return nDefault;
    const CProfileText::CValueRange value = parsed.Value(*pEntry);
    if (value.nLen == 0)
        return nDefault;
    return LeadingDecimalInt(
        QByteArray::fromRawData(parsed.m_bytes.constData() + value.nStart, value.nLen));
}

bool CProfileStore::HasKey(const QString& strSection, const QString& strKey) {
    if (QString strQueued; FindQueued(strSection, strKey, &strQueued))
        return true;
    return Current().Find(strSection, strKey).has_value();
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

bool CProfileStore::WriteProfileString(const QString& strSection, const QString& strKey,
                                       const QString& strValue) {
    return WriteProfileStrings(strSection, {{strKey, strValue}});
}

bool CProfileStore::RefuseReadOnly() {
    CWriteFailure failure;
    failure.eKind = CWriteFailure::ReadOnly;
    failure.nErrno = EACCES;
    failure.strPath = m_strPath;
    return Fail(failure,
                QStringLiteral("Cannot write the profile %1: it is open read-only").arg(m_strPath));
}

bool CProfileStore::WriteProfileStrings(const QString& strSectionIn,
                                        const std::vector<std::pair<QString, QString>>& entries) {
    // Names are matched without their surrounding blanks, so they are written without them too.
    const QString strSection = TrimProfileBlanks(strSectionIn);
    if (m_bReadOnly)
        return RefuseReadOnly();
    // Whatever this write finds on disk, the next read under a snapshot looks again.
    m_bSnapshotTaken = false;

    // Refuse what would not read back, before anything on disk is touched; the other values of
    // the call are still written.
    std::vector<std::pair<QString, QString>> valid;
    CWriteFailure refusal;
    QString strRefusal;
    for (const auto& [strKeyIn, strValue] : entries) {
        const QString strKey = TrimProfileBlanks(strKeyIn);
        const CEntryCheck check = CheckProfileEntry(strSection, strKey, strValue);
        if (check.eKind == CWriteFailure::None) {
            valid.emplace_back(strKey, strValue);
        } else if (refusal.eKind == CWriteFailure::None) {
            refusal.eKind = check.eKind;
            refusal.strPath = m_strPath;
            refusal.strWhere = QStringLiteral("[%1] %2").arg(strSection, strKey);
            strRefusal = QStringLiteral("Cannot store %1 in the profile: %2")
                             .arg(refusal.strWhere, QString::fromLatin1(check.pszWhy));
        }
    }
    if (valid.empty())
        return refusal.eKind != CWriteFailure::None ? Fail(refusal, strRefusal) : true;
    TellChanges(strSection, valid);
    if (!m_pQueue)
        return WriteNow(strSection, valid, refusal, strRefusal);
    // What a look at the path tells (a directory where the file should be, a read-only file)
    // is said at once, as a write made at once would; nothing is queued then.
    if (!Precheck(strSection, valid))
        return false;
    m_pQueue->Add(strSection, valid, m_pParsed);
    return refusal.eKind == CWriteFailure::None || Fail(refusal, strRefusal);
}

void CProfileStore::TellChanges(const QString& strSection,
                                const std::vector<std::pair<QString, QString>>& valid) {
    if (!m_fnChangeObserver)
        return;
    // No value holds a line break: the default tells a missing key. The file is looked at once
    // for all the keys, and again by the write itself.
    const QString strNone = QStringLiteral("\n");
    std::vector<CChange> changes;
    changes.reserve(valid.size());
    {
        CSnapshot snapshot(*this);
        for (const auto& [strKey, strValue] : valid) {
            const QString strOld = GetProfileStringWhole(strSection, strKey, strNone);
            const bool bHad = strOld != strNone;
            changes.push_back({strKey, bHad, bHad ? strOld : QString(), strValue});
        }
    }
    m_bSnapshotTaken = false;
    m_fnChangeObserver(strSection, changes);
}

// What one step of a write came to: go on, start the reading again (another program changed the
// file), or fail for a reason.
struct CProfileStore::CWriteStep {
    enum EOutcome { Ok, Again, Failed };
    EOutcome eOutcome = Ok;
    CWriteFailure failure;
    QString strReason;

    bool IsOk() const { return eOutcome == Ok; }
};

// One write, from the resolved path to the lock it holds; it lives until the write is done, and
// its members go in the reverse order: the lock before its directory, the directory before the
// folders a failed write removes again.
struct CProfileStore::CWrite {
    const QString& strSection;
    const std::vector<std::pair<QString, QString>>& valid;
    CWriteFailure failure; // the path and "[section] key" every failure carries
    QString strPath;       // the path as set, for the failures before it is resolved
    // Resolve: the file behind the path and the link it was found through.
    QByteArray target;
    QByteArray dir;
    QByteArray base;
    QString strTarget;
    bool bThroughLink = false;
    struct stat stThrough = {};
    // Lock.
    CMadeDirs madeDirs;
    CFd dirFd;
    CProfileLock lock;
    CProfileLock::CStamp stamp;
    CBaseline baseline;
    QByteArray tempPrefix;

    CWrite(const QString& strSectionIn, const std::vector<std::pair<QString, QString>>& validIn,
           const QString& strPathIn)
        : strSection(strSectionIn), valid(validIn), strPath(strPathIn) {
        failure.strPath = strPathIn;
        failure.strWhere = QStringLiteral("[%1] %2").arg(strSectionIn, validIn.front().first);
    }
    CWriteStep Failed(CWriteFailure::EKind eKind, int nErr, const QString& strReason) const {
        CWriteStep step;
        step.eOutcome = CWriteStep::Failed;
        step.failure = failure;
        step.failure.eKind = eKind;
        step.failure.nErrno = nErr;
        step.strReason = strReason;
        return step;
    }
    // A failure of the file once it is known by its resolved name.
    CWriteStep Cannot(CWriteFailure::EKind eKind, int nErr, const QString& strWhy) const {
        return Failed(eKind, nErr,
                      QStringLiteral("Cannot write the profile %1: %2").arg(strTarget, strWhy));
    }
};

// One reading of the file and the edit made on it; a write that starts again starts afresh.
struct CProfileStore::CWriteTry {
    QByteArray bytes;
    struct stat stOld = {};
    bool bExists = false;
    std::vector<std::pair<QByteArray, QByteArray>> xattrs;
    CProfileText edited;
    bool bReparsed = false;
    QByteArray tempPath;
    struct stat stNew = {};
    bool bDirSynced = true;
    int nDirErr = 0;
};

bool CProfileStore::WriteNow(const QString& strSection,
                             const std::vector<std::pair<QString, QString>>& valid,
                             const CWriteFailure& refusal, const QString& strRefusal) {
    CWrite w(strSection, valid, m_strPath);
    CWriteStep step = Resolve(w);
    if (step.IsOk())
        step = Lock(w);
    // Programs that do not take the lock (an editor) may change the file while this write runs:
    // the file is read again and the edit made again until it stays as read.
    for (int nTry = 0; step.IsOk(); ++nTry) {
        if (nTry == kMaxRetries) {
            step = w.Cannot(CWriteFailure::Changed, 0,
                            QStringLiteral("another program keeps changing it"));
            break;
        }
        CWriteTry t;
        step = ReadAndCheck(w, t);
        if (step.IsOk())
            step = Compose(w, t);
        if (step.IsOk() && t.bExists && t.edited.m_bytes == t.bytes) {
            // Nothing changes on disk (a conversion would have added the byte-order mark).
            Remember(w, t, false);
            break;
        }
        if (step.IsOk())
            step = WriteAside(w, t);
        if (step.IsOk())
            step = Replace(w, t);
        if (step.eOutcome == CWriteStep::Again) {
            step = CWriteStep();
            continue;
        }
        if (step.IsOk()) {
            Remember(w, t, true);
            if (!t.bDirSynced)
                step = w.Cannot(
                    CWriteFailure::System, t.nDirErr,
                    QStringLiteral("cannot flush its directory: %1").arg(ErrnoText(t.nDirErr)));
        }
        break;
    }
    return Report(step, refusal, strRefusal);
}

// The file behind the path: a symbolic link is followed, so that its target is replaced and the
// link stays. It is opened through the kernel first, so that its rules for links (a link planted
// in a sticky, world-writable directory) apply.
CProfileStore::CWriteStep CProfileStore::Resolve(CWrite& w) const {
    const QString strCannot = QStringLiteral("Cannot write the profile %1: %2");
    const QByteArray& path = m_path;
    if (path.isEmpty())
        return w.Failed(
            CWriteFailure::NoFile, 0,
            QStringLiteral("Cannot store %1: no profile file is set").arg(w.failure.strWhere));
    auto fail = [&](CWriteFailure::EKind eKind, int nErr) {
        return w.Failed(eKind, nErr, strCannot.arg(w.strPath, ErrnoText(nErr)));
    };
    auto dangling = [&] {
        return w.Failed(CWriteFailure::DanglingLink, 0,
                        strCannot.arg(w.strPath, QStringLiteral("it is a symbolic link to a file "
                                                                "that does not exist")));
    };
    struct stat stLink;
    if (::lstat(path.constData(), &stLink) == 0) {
        if (S_ISLNK(stLink.st_mode)) {
            CFd linkFd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
            if (!linkFd.IsOpen())
                return errno == ENOENT ? dangling() : fail(CWriteFailure::System, errno);
            if (::fstat(linkFd.Get(), &w.stThrough) != 0)
                return fail(CWriteFailure::System, errno);
            w.bThroughLink = true;
        }
        char* pReal = ::realpath(path.constData(), nullptr);
        if (!pReal) {
            const int nErr = errno;
            if (nErr == ENOENT && S_ISLNK(stLink.st_mode))
                return dangling();
            return fail(CWriteFailure::System, nErr);
        }
        w.target = pReal;
        free(pReal);
    } else if (errno == ENOENT) {
        w.target = path;
    } else {
        return fail(CWriteFailure::System, errno);
    }
    const qsizetype nSlash = w.target.lastIndexOf('/');
    w.dir = nSlash < 0 ? QByteArray(".") : nSlash == 0 ? QByteArray("/") : w.target.left(nSlash);
    w.base = w.target.mid(nSlash + 1);
    w.strTarget = QFile::decodeName(w.target);
    w.failure.strPath = w.strTarget;
    if (w.base.isEmpty() || w.base == "." || w.base == "..")
        return w.Cannot(CWriteFailure::NotRegularFile, EISDIR,
                        QStringLiteral("the name is a directory's"));
    return {};
}

// The checks of a write that need no more than the file's status, for a write that is queued;
// false (reported as a failed write) when one fails.
bool CProfileStore::Precheck(const QString& strSection,
                             const std::vector<std::pair<QString, QString>>& valid) {
    CWrite w(strSection, valid, m_strPath);
    CWriteStep step = Resolve(w);
    struct stat st;
    if (step.IsOk() && ::stat(w.target.constData(), &st) == 0) { // a missing file is made later
        if (!S_ISREG(st.st_mode))
            step = w.Cannot(CWriteFailure::NotRegularFile, 0, QStringLiteral("not a regular file"));
        else if ((st.st_mode & 0222) == 0)
            step =
                w.Cannot(CWriteFailure::ReadOnly, EACCES, QStringLiteral("the file is read-only"));
        else if (::faccessat(AT_FDCWD, w.target.constData(), W_OK, AT_EACCESS) != 0)
            step = w.Cannot(CWriteFailure::ReadOnly, errno,
                            QStringLiteral("the file is read-only (%1)").arg(ErrnoText(errno)));
    }
    return step.IsOk() || Fail(step.failure, step.strReason);
}

// The directory made where it is missing (a write that fails leaves none of its own making
// behind), opened, and locked.
CProfileStore::CWriteStep CProfileStore::Lock(CWrite& w) const {
    if (!MakeDirs(w.dir, w.madeDirs.Dirs())) {
        const int nErr = errno;
        return w.Cannot(CWriteFailure::System, nErr,
                        QStringLiteral("cannot create the directory %1: %2")
                            .arg(QFile::decodeName(w.dir), ErrnoText(nErr)));
    }
    w.dirFd.Reset(::open(w.dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!w.dirFd.IsOpen()) {
        const int nErr = errno;
        return w.Cannot(CWriteFailure::System, nErr,
                        QStringLiteral("cannot open its directory: %1").arg(ErrnoText(nErr)));
    }
    // The file itself is replaced by each write, so the lock lives on a file beside it that only
    // its owner can open: another user who can read the directory cannot hold writes up.
    const CProfileLock::EResult eLock = w.lock.Acquire(w.dirFd.Get(), w.base, m_lockTimeout);
    if (eLock == CProfileLock::TimedOut)
        return w.Cannot(CWriteFailure::Locked, 0, w.lock.Reason());
    if (eLock != CProfileLock::Taken)
        return w.Cannot(CWriteFailure::System, w.lock.Errno(), w.lock.Reason());
    // What the last writer left, and so whether the file was changed by another program since.
    w.stamp = w.lock.ReadStamp();
    if (w.stamp.bValid) {
        w.baseline.nSize = qsizetype(w.stamp.nSize);
        w.baseline.bEndsWithBreak = w.stamp.bEndsWithBreak;
    } else if (m_pParsed && m_pParsed->m_bHaveId) {
        w.baseline.nSize = m_pParsed->m_bytes.size();
        w.baseline.bEndsWithBreak = m_pParsed->m_bytes.endsWith('\n');
    }
    timespec tLocked = {};
    ::clock_gettime(CLOCK_REALTIME, &tLocked);
    w.tempPrefix = "." + w.base + kTempMarker;
    RemoveLeftoverTemps(w.dirFd.Get(), w.tempPrefix, tLocked);
    return {};
}

// Reads the file afresh under the lock (another process may have written since our last read)
// and checks that it may be replaced. A file changed by a program that does not take the lock
// is written from only once it stays the same.
CProfileStore::CWriteStep CProfileStore::ReadAndCheck(CWrite& w, CWriteTry& t) const {
    CFd fd(::openat(w.dirFd.Get(), w.base.constData(),
                    O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    if (!fd.IsOpen()) {
        const int nErr = errno;
        if (nErr == ENOENT)
            return {};
        return w.Cannot(nErr == EISDIR ? CWriteFailure::NotRegularFile : CWriteFailure::System,
                        nErr, ErrnoText(nErr));
    }
    if (::fstat(fd.Get(), &t.stOld) != 0)
        return w.Cannot(CWriteFailure::System, errno, ErrnoText(errno));
    if (!S_ISREG(t.stOld.st_mode))
        return w.Cannot(CWriteFailure::NotRegularFile, 0, QStringLiteral("not a regular file"));
    // The file opened through the link must be the one found behind it.
    if (w.bThroughLink &&
        (t.stOld.st_dev != w.stThrough.st_dev || t.stOld.st_ino != w.stThrough.st_ino))
        return w.Cannot(CWriteFailure::Changed, 0, QStringLiteral("its link changed"));
    // The file this store last read or wrote, unchanged since, need not be read again.
    if (m_pParsed && m_pParsed->m_bHaveId && m_pParsed->m_id == CFileId::Of(t.stOld))
        t.bytes = m_pParsed->m_bytes;
    else if (!ReadWhole(fd.Get(), &t.bytes, t.stOld.st_size))
        return w.Cannot(CWriteFailure::System, errno, ErrnoText(errno));
    // The rename would succeed anyway; a file made read-only is meant to stay as it is, for root
    // too.
    if ((t.stOld.st_mode & 0222) == 0)
        return w.Cannot(CWriteFailure::ReadOnly, EACCES, QStringLiteral("the file is read-only"));
    if (::faccessat(w.dirFd.Get(), w.base.constData(), W_OK, AT_EACCESS) != 0) {
        const int nErr = errno;
        return w.Cannot(CWriteFailure::ReadOnly, nErr,
                        QStringLiteral("the file is read-only (%1)").arg(ErrnoText(nErr)));
    }
    if (!ReadXattrs(fd.Get(), &t.xattrs)) {
        const int nErr = errno;
        return w.Cannot(
            CWriteFailure::AttributesNotKept, nErr,
            QStringLiteral("cannot read its extended attributes: %1").arg(ErrnoText(nErr)));
    }
    struct stat stAfter;
    if (::fstat(fd.Get(), &stAfter) != 0 || !(CFileId::Of(stAfter) == CFileId::Of(t.stOld)) ||
        stAfter.st_size != t.bytes.size())
        return {CWriteStep::Again, {}, {}}; // written to while we read it
    t.bExists = true;
    if (IsStamped(w.stamp, t.stOld, t.bytes))
        return {};
    switch (Settle(w.dirFd.Get(), w.base, w.baseline, &t.bytes, &t.stOld)) {
    case ESettle::Stable:
        return {};
    case ESettle::TimedOut:
        return w.Cannot(CWriteFailure::Changed, 0,
                        QStringLiteral("another program keeps changing it"));
    case ESettle::Changed:
        break;
    }
    return {CWriteStep::Again, {}, {}};
}

// The values one after the other on the text as read; a value replaced in place moves what
// follows it, any other edit is parsed afresh.
CProfileStore::CWriteStep CProfileStore::Compose(CWrite& w, CWriteTry& t) {
    // The cache serves when the file is as we last saw it; it stays intact if the write fails.
    std::shared_ptr<CParsed> pParsed;
    const CParsed* pBase = m_pParsed.get();
    // The bytes of the cache itself need no comparing.
    const bool bSameBytes =
        pBase && pBase->m_bytes.size() == t.bytes.size() &&
        (pBase->m_bytes.constData() == t.bytes.constData() || pBase->m_bytes == t.bytes);
    if (!bSameBytes) {
        pParsed = Parse(t.bytes);
        pBase = pParsed.get();
    }
    const CProfileText* pText = pBase;
    // The cache itself is edited rather than copied, unless another store reads it too; if the
    // write then fails, the cache is dropped and the file read again next time.
    if (!pParsed && m_pParsed && m_pParsed.use_count() == 1 && pBase == m_pParsed.get() &&
        !w.valid.empty()) {
        t.edited = std::move(static_cast<CProfileText&>(*m_pParsed));
        m_pParsed.reset();
        pText = &t.edited;
    }
    for (const auto& [strKey, strValue] : w.valid) {
        const CProfileEdit edit = ComposeProfileEdit(*pText, w.strSection, strKey, strValue);
        if (edit.eRefusal != CWriteFailure::None) {
            w.failure.nLine = edit.nBadLine;
            w.failure.strWhere = QStringLiteral("[%1] %2").arg(w.strSection, strKey);
            QString strWhy = QString::fromLatin1(edit.pszWhy);
            if (edit.eRefusal == CWriteFailure::NotConvertible)
                strWhy = QStringLiteral("%1 needs the file in UTF-8, and its line %2, which is not "
                                        "Shift-JIS, would then read differently")
                             .arg(w.failure.strWhere)
                             .arg(edit.nBadLine);
            return w.Cannot(edit.eRefusal, 0, strWhy);
        }
        if (edit.nValueAt >= 0) {
            if (pText != &t.edited)
                t.edited = *pText;
            t.edited.ApplyValueEdit(edit.bytes, edit.nValueAt, edit.nOldLen, edit.nNewLen);
        } else {
            t.edited.Load(edit.bytes);
            t.bReparsed = true;
        }
        pText = &t.edited;
    }
    return {};
}

// The new file beside the old one, whole and on disk, with the old one's owner, permissions and
// attributes.
CProfileStore::CWriteStep CProfileStore::WriteAside(CWrite& w, CWriteTry& t) const {
    t.tempPath = w.dir + "/" + w.tempPrefix + "XXXXXX";
    CFd tempFd(::mkostemp(t.tempPath.data(), O_CLOEXEC));
    if (!tempFd.IsOpen()) {
        const int nErr = errno;
        return w.Cannot(CWriteFailure::System, nErr,
                        QStringLiteral("cannot create a temporary file: %1").arg(ErrnoText(nErr)));
    }
    auto failTemp = [&](CWriteFailure::EKind eKind, const QString& strWhat) {
        const int nErr = errno;
        tempFd.Close();
        ::unlink(t.tempPath.constData());
        return w.Cannot(eKind, nErr, strWhat + ErrnoText(nErr));
    };
    if (t.bExists && (t.stOld.st_uid != ::geteuid() || t.stOld.st_gid != ::getegid())) {
        // Only possible for a privileged user; keep the file its owner's. Best effort.
        [[maybe_unused]] const int nIgnored =
            ::fchown(tempFd.Get(), t.stOld.st_uid, t.stOld.st_gid);
    }
    // It holds names, addresses and phone numbers: a new file is the owner's alone.
    const mode_t mode = t.bExists ? (t.stOld.st_mode & 07777) : 0600;
    if (::fchmod(tempFd.Get(), mode) != 0)
        return failTemp(CWriteFailure::System, QStringLiteral("cannot set permissions: "));
    // Access lists and other attributes go with the file; where they cannot, the old file stays
    // as it is.
    if (!CopyXattrs(tempFd.Get(), t.xattrs))
        return failTemp(CWriteFailure::AttributesNotKept,
                        QStringLiteral("cannot keep its extended attributes: "));
    if (!WriteWhole(tempFd.Get(), t.edited.m_bytes))
        return failTemp(CWriteFailure::System, QString());
    if (::fsync(tempFd.Get()) != 0)
        return failTemp(CWriteFailure::System, QStringLiteral("cannot flush: "));
    if (::fstat(tempFd.Get(), &t.stNew) != 0)
        return failTemp(CWriteFailure::System, QString());
    if (tempFd.Close() != 0)
        return failTemp(CWriteFailure::System, QString());
    return {};
}

// The new file renamed over the old one, which stays as the backup, if the old one is still the
// one that was read; then the directory flushed.
CProfileStore::CWriteStep CProfileStore::Replace(CWrite& w, CWriteTry& t) const {
    auto failTemp = [&](const QString& strWhat) {
        const int nErr = errno;
        ::unlink(t.tempPath.constData());
        return w.Cannot(CWriteFailure::System, nErr, strWhat + ErrnoText(nErr));
    };
    if (BeforeReplaceHook())
        BeforeReplaceHook()(w.strTarget);
    // The file must still be the one that was read, byte for byte (a rewrite in place can keep
    // its size and time): otherwise read it again and redo.
    struct stat stNow;
    const int nNow = CompareFileAt(w.dirFd.Get(), w.base, t.bytes, &stNow);
    const bool bSame =
        t.bExists ? nNow == 1 && CFileId::Of(stNow) == CFileId::Of(t.stOld) : nNow == 0;
    if (!bSame) {
        ::unlink(t.tempPath.constData());
        return {CWriteStep::Again, {}, {}};
    }
    bool bLinked = false;
    if (t.bExists &&
        !MakeBackup(w.dirFd.Get(), w.dir, w.base, w.tempPrefix, t.stOld, t.bytes, &bLinked))
        return failTemp(QStringLiteral("cannot keep the previous version: "));
    // The file that was read, to see whether an editor wrote into it just before the rename.
    const QByteArray backupName = "." + w.base + "~";
    CFd oldFd(bLinked ? ::openat(w.dirFd.Get(), backupName.constData(),
                                 O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)
                      : -1);
    if (::rename(t.tempPath.constData(), w.target.constData()) != 0)
        return failTemp(QStringLiteral("cannot replace it: "));
    w.madeDirs.Keep();
    if (oldFd.IsOpen()) {
        struct stat stAfter;
        if (::fstat(oldFd.Get(), &stAfter) == 0 && stAfter.st_ino == t.stOld.st_ino &&
            CompareWhole(oldFd.Get(), t.bytes) == ECompare::Differs) {
            // It did: its save is put back, and the edit made again on top of it.
            if (::renameat(w.dirFd.Get(), backupName.constData(), w.dirFd.Get(),
                           w.base.constData()) == 0)
                return {CWriteStep::Again, {}, {}};
        }
    }
    if (bLinked)
        MakeBackupPrivate(w.dirFd.Get(), w.base, t.stOld);
    // Without this the rename itself may not survive a power cut. Some file systems cannot sync
    // a directory (EINVAL); the rename is then as durable as they allow.
    t.bDirSynced = ::fsync(w.dirFd.Get()) == 0 || errno == EINVAL;
    t.nDirErr = errno;
    return {};
}

// The text as edited is the file as it now is, the new one written or the old one left as it
// was: it becomes the cache without a parse, and its stamp tells the next writer that no other
// program has changed it since.
void CProfileStore::Remember(CWrite& w, CWriteTry& t, bool bWritten) {
    const struct stat& st = bWritten ? t.stNew : t.stOld;
    auto pWritten = std::make_shared<CParsed>();
    static_cast<CProfileText&>(*pWritten) = std::move(t.edited);
    if (bWritten && t.bReparsed)
        ++m_nParseCount;
    m_pParsed = std::move(pWritten);
    m_pParsed->m_bHaveId = true;
    m_pParsed->m_id = CFileId::Of(st);
    if (bWritten)
        OwnWrites().Note(t.bExists ? StampOfFile(t.stOld) : CFileStamp(), StampOfFile(st));
    w.madeDirs.Keep();
    w.lock.WriteStamp(StampOf(st, m_pParsed->m_bytes));
    w.lock.KeepFile();
}

// The write's end as the caller and the failure handler see it; a value refused before the write
// is reported after the others were written.
bool CProfileStore::Report(const CWriteStep& step, const CWriteFailure& refusal,
                           const QString& strRefusal) {
    switch (step.eOutcome) {
    case CWriteStep::Failed:
        return Fail(step.failure, step.strReason);
    case CWriteStep::Ok:
    case CWriteStep::Again:
        break;
    }
    m_bInFailureRun = false;
    m_strLastError.clear();
    m_lastFailure = {};
    return refusal.eKind == CWriteFailure::None || Fail(refusal, strRefusal);
}

CProfileStore& GetAppProfile() {
    static CProfileStore s_store{QString()};
    static const bool s_bPathSet = [] {
        s_store.SetFilePath(CProfileStore::DefaultFilePath());
        return true;
    }();
    Q_UNUSED(s_bPathSet);
    return s_store;
}

QString CurrentTitle() {
    return GetAppProfile().GetProfileString(ProfileKeys::kOption, ProfileKeys::kCurTitle,
                                            ProfileKeys::kDefaultTitle);
}
