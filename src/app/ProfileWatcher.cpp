#include "app/ProfileWatcher.h"

#include "gdi/OutputFile.h"
#include "settings/ProfileStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

CProfileWatcher::CProfileWatcher() {
    m_timerSettle.setSingleShot(true);
    m_timerSettle.setInterval(kSettleMs);
    QObject::connect(&m_timerSettle, &QTimer::timeout, &m_watcher, [this] { OnSettled(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_watcher,
                     [this] { OnEvent(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher,
                     [this] { OnEvent(); });
}

CProfileWatcher::~CProfileWatcher() {
    if (m_nFolderFd >= 0)
        ::close(m_nFolderFd);
}

void CProfileWatcher::Watch(const QByteArray& path, std::function<void()> fnChanged) {
    if (m_nFolderFd >= 0) {
        ::close(m_nFolderFd);
        m_nFolderFd = -1;
    }
    const qsizetype nSlash = path.lastIndexOf('/');
    if (nSlash > 0) {
        // The folder, not the file, which may not exist yet. A /proc/self/fd/N name is followed
        // by the kernel to the folder itself, for stat and for the watch.
        const QString strFolder = TextPathOf(path.left(nSlash), &m_nFolderFd);
        if (!strFolder.isEmpty()) {
            Watch(strFolder + QLatin1Char('/') + QFile::decodeName(path.mid(nSlash + 1)),
                  std::move(fnChanged));
            return;
        }
    }
    Watch(QFile::decodeName(path), std::move(fnChanged));
}

void CProfileWatcher::Watch(const QString& strPath, std::function<void()> fnChanged) {
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_devWatched = 0;
    m_inoWatched = 0;
    m_strPath = QFileInfo(strPath).absoluteFilePath();
    m_fnChanged = std::move(fnChanged);
    m_stamp = StampOf(m_strPath);
    Rewatch(m_stamp);
}

CProfileWatcher::CStamp CProfileWatcher::StampOf(const QString& strPath) {
    CStamp stamp;
    struct stat st;
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return stamp;
    stamp.bExists = true;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.nSize = st.st_size;
    stamp.nMtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// Not restarted by later events: a folder that never stops changing (other programs' files
// beside the profile) must not hold the check off for ever.
void CProfileWatcher::OnEvent() {
    if (!m_timerSettle.isActive())
        m_timerSettle.start();
}

void CProfileWatcher::OnSettled() {
    const CStamp stamp = StampOf(m_strPath);
    Rewatch(stamp);
    if (stamp == m_stamp)
        return;
    auto fileStamp = [](const CStamp& from) {
        return CProfileStore::CFileStamp{from.bExists, from.dev, from.ino, from.nSize,
                                         from.nMtimeNs};
    };
    // The program's own writes alone: the code that made them repaints what they changed, at
    // once.
    const bool bOwn = CProfileStore::IsOwnChange(fileStamp(m_stamp), fileStamp(stamp));
    m_stamp = stamp;
    if (bOwn)
        return;
    if (m_fnChanged)
        m_fnChanged();
}

void CProfileWatcher::Rewatch(const CStamp& stamp) {
    // The nearest folder that exists sees the file appear and a new file renamed over it; a
    // symbolic link's target is replaced in the target's folder.
    auto existingFolder = [](QString strDir) {
        while (!QFileInfo(strDir).isDir() && strDir != QStringLiteral("/"))
            strDir = QFileInfo(strDir).absolutePath();
        return strDir;
    };
    const QFileInfo info(m_strPath);
    QStringList folders{existingFolder(info.absolutePath())};
    if (info.isSymLink()) {
        const QString strTarget =
            info.canonicalFilePath().isEmpty() ? info.symLinkTarget() : info.canonicalFilePath();
        const QString strFolder = existingFolder(QFileInfo(strTarget).absolutePath());
        if (!folders.contains(strFolder))
            folders << strFolder;
    }
    const QStringList watchedFolders = m_watcher.directories();
    for (const QString& strFolder : watchedFolders) {
        if (!folders.contains(strFolder))
            m_watcher.removePath(strFolder);
    }
    for (const QString& strFolder : folders) {
        if (!watchedFolders.contains(strFolder))
            m_watcher.addPath(strFolder);
    }

    // A watch on a file that was replaced stays on the old inode, which lives on while anyone
    // holds it open: move it to the file the path names now.
    bool bWatched = m_watcher.files().contains(m_strPath);
    if (bWatched && (!stamp.bExists || stamp.dev != m_devWatched || stamp.ino != m_inoWatched)) {
        m_watcher.removePath(m_strPath);
        bWatched = false;
    }
    if (!bWatched && stamp.bExists && m_watcher.addPath(m_strPath)) {
        m_devWatched = stamp.dev;
        m_inoWatched = stamp.ino;
    }
}
