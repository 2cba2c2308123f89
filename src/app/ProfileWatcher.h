// Tells when the profile file changes on disk: written in place (an editor) or replaced by a new
// file renamed over it (zarvok-profile, the program's own store, most editors). A burst of
// changes is told once, when it has settled.
#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>
#include <functional>
#include <sys/types.h>

class CProfileWatcher {
public:
    CProfileWatcher();
    ~CProfileWatcher();
    CProfileWatcher(const CProfileWatcher&) = delete;
    CProfileWatcher& operator=(const CProfileWatcher&) = delete;

    // Watches strPath, which need not exist yet; fnChanged runs after each settled change of what
    // the path holds (and not for changes of other files beside it, nor when it holds the file
    // a write of this program left).
    void Watch(const QString& strPath, std::function<void()> fnChanged);
    // The same for the path's bytes. A folder whose name text cannot spell is watched through a
    // descriptor on it, which the watcher keeps open.
    void Watch(const QByteArray& path, std::function<void()> fnChanged);
    QString GetPath() const { return m_strPath; }
    // How long the file must stay quiet before the change is told.
    static constexpr int kSettleMs = 50;

private:
    // What the path holds: a replaced file has another inode, an edited one another size or time.
    struct CStamp {
        bool bExists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        qint64 nSize = 0;
        qint64 nMtimeNs = 0;
        bool operator==(const CStamp&) const = default;
    };
    static CStamp StampOf(const QString& strPath);
    void OnEvent();
    void OnSettled();
    void Rewatch(const CStamp& stamp);

    QFileSystemWatcher m_watcher;
    QTimer m_timerSettle;
    QString m_strPath;
    CStamp m_stamp;
    // The inode the file watch is on: a watch stays with the inode, not the name.
    dev_t m_devWatched = 0;
    ino_t m_inoWatched = 0;
    std::function<void()> m_fnChanged;
    int m_nFolderFd = -1;
};
