// The profile file: an INI store that reads like the Windows private-profile functions and
// writes in place, keeping every byte it does not change.
#pragma once

#include "settings/WriteFailure.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <utility>
#include <vector>

class CProfileWriteQueue;

class CProfileStore {
public:
    explicit CProfileStore(const QString& strPath);
    ~CProfileStore();
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    // ${XDG_CONFIG_HOME:-$HOME/.config}/zarvok.ini (a relative XDG_CONFIG_HOME is ignored, as the
    // XDG base directory rules say), as the file system spells it: a directory whose name is not
    // UTF-8 is still the one the user named. DefaultPath is that path as text.
    static QByteArray DefaultFilePath();
    static QString DefaultPath();

    QString GetPath() const { return m_strPath; }
    // The path the store opens; GetPath is its text for messages.
    QByteArray GetFilePath() const { return m_path; }
    void SetPath(const QString& strPath);
    void SetFilePath(const QByteArray& path);

    // The stored value, or strDefault when the key is missing; at most 259 bytes of CP932.
    // Section and key names are compared without blanks around them and ignoring ASCII case.
    QString GetProfileString(const QString& strSection, const QString& strKey,
                             const QString& strDefault);
    // The whole stored value, however long (for values that the program itself keeps long, such
    // as the title list), or strDefault when the key is missing.
    QString GetProfileStringWhole(const QString& strSection, const QString& strKey,
                                  const QString& strDefault);
    // The stored value by the leading-decimal-integer rule (16-bit), or nDefault when the key is
    // missing or its value is empty.
    int GetProfileInt(const QString& strSection, const QString& strKey, int nDefault);
    // True when the section holds the key (even with an empty value).
    bool HasKey(const QString& strSection, const QString& strKey);

    // Create the file, section and key as needed. False when the value cannot be stored (a line
    // break in it, an impossible key) or the file cannot be written; GetLastError says why.
    // Each write replaces the file atomically under a lock on its directory that every writer
    // takes; a symbolic link is followed, one that points nowhere is an error.
    bool WriteProfileString(const QString& strSection, const QString& strKey,
                            const QString& strValue);
    bool WriteProfileInt(const QString& strSection, const QString& strKey, int nValue);
    // Several keys of one section in one locked, atomic replace: each value is as durable as
    // with its own write. A value that cannot be stored is refused (false, the reason as for
    // one write) and the others are still written.
    bool WriteProfileStrings(const QString& strSection,
                             const std::vector<std::pair<QString, QString>>& entries);

    // A store opened read-only refuses every write (eKind ReadOnly) without touching the file:
    // a profile the user opened to look at stays as it is, for root too. A new path starts
    // writable.
    void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // One key of an accepted write: what the store read for it just before (queued writes
    // included) and what it is given.
    struct CChange {
        QString strKey;
        bool bHadValue = false;
        QString strOld;
        QString strNew;
    };
    // Called on the writer's thread for each write the store accepts, before it is made, with
    // the keys of one section it changes; an edit history keeps them. Unset, writes read
    // nothing for it.
    void SetChangeObserver(
        std::function<void(const QString& strSection, const std::vector<CChange>&)> fn) {
        m_fnChangeObserver = std::move(fn);
    }

    QString GetLastError() const { return m_strLastError; }
    // How long a write waits for another writer of this user's (10 s by default); a window
    // waits only a moment.
    void SetLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }
    // The last write's failure; eKind None after a write that succeeded.
    const CWriteFailure& GetLastFailure() const { return m_lastFailure; }

    // Called with the reason (GetLastFailure is set by then) when a write fails after a write that
    // succeeded (or the first write of the run), so a run of failures is reported once, not once
    // per keystroke.
    void SetWriteFailureHandler(std::function<void(const QString&)> fn) {
        m_fnWriteFailure = std::move(fn);
    }

    // For the window, which never waits for the disk: every write is taken at once into what
    // reads give back and queued for a thread of its own, which makes it as a write of the
    // batch tools would (locked, atomic, flushed to disk), waiting its turn in the kernel's
    // queue for another writer. Values that follow closely (keystrokes) are merged into one
    // write, made soon after the last of them. Failures of queued writes reach the failure
    // handler on this thread, once per run as ever. Turning it off writes what is queued
    // first. The batch tools leave it off: their writes wait and say at once.
    void SetWriteBehind(bool bOn);
    // Waits until every queued write is made (or has failed): before a dialog closes, a job
    // starts or the program ends.
    void WaitForQueuedWrites();
    bool HasQueuedWrites() const;
    // Number of writes the queue's thread made, for tests and benchmarks.
    int GetQueuedWriteCount() const;

    // Called when a write's new file is ready, just before it replaces the old one; tests change
    // the file there as another program would.
    static void SetBeforeReplaceHook(std::function<void(const QString& strTarget)> fn);

    // What a path holds, as a watcher of it sees it: no file, or which file (device, inode) with
    // its size and modification time in ns.
    struct CFileStamp {
        bool bExists = false;
        dev_t nDev = 0;
        ino_t nIno = 0;
        qint64 nSize = 0;
        qint64 nMtimeNs = 0;
        bool operator==(const CFileStamp&) const = default;
    };
    // True when writes of this process alone took the file from `from` to `to`, each replacing
    // the one the last left: a watcher of the profile tells the program's own writes, which
    // repaint as they are made, from another program's, also one made between two of ours.
    // Every store of the process counts, the write queue's thread's too.
    static bool IsOwnChange(const CFileStamp& from, const CFileStamp& to);

    // Number of times the file has been parsed; lets tests and benchmarks see the cache work.
    int GetParseCount() const;

    // While one is held, reads take the file as the first read under it found it and do not
    // look at the file again (the store's own writes still show): a paint draws from one
    // version of the profile, checking the file once rather than once for every value.
    class CSnapshot {
    public:
        explicit CSnapshot(CProfileStore& store) : m_store(store) { ++m_store.m_nSnapshots; }
        ~CSnapshot() {
            if (--m_store.m_nSnapshots == 0)
                m_store.m_bSnapshotTaken = false;
        }
        CSnapshot(const CSnapshot&) = delete;
        CSnapshot& operator=(const CSnapshot&) = delete;

    private:
        CProfileStore& m_store;
    };

private:
    friend class CProfileWriteQueue;
    // The parse of the file and which file it was. The window's store and its writer share
    // one (neither changes one the other holds), so that a write leaves nothing to parse again.
    struct CParsed;
    const CParsed& Current();
    std::shared_ptr<CParsed> Parse(const QByteArray& bytes);
    // The writer's store takes the window's parse when it is of the file as it is now.
    void Adopt(const std::shared_ptr<CParsed>& pParsed);
    bool Fail(const CWriteFailure& failure, const QString& strReason);
    bool RefuseReadOnly();
    // A write in its steps, each returning what it came to; WriteNow runs them in turn.
    struct CWrite;
    struct CWriteTry;
    struct CWriteStep;
    bool WriteNow(const QString& strSection, const std::vector<std::pair<QString, QString>>& valid,
                  const CWriteFailure& refusal, const QString& strRefusal);
    CWriteStep Resolve(CWrite& w) const;
    bool Precheck(const QString& strSection, const std::vector<std::pair<QString, QString>>& valid);
    CWriteStep Lock(CWrite& w) const;
    CWriteStep ReadAndCheck(CWrite& w, CWriteTry& t) const;
    CWriteStep Compose(CWrite& w, CWriteTry& t);
    CWriteStep WriteAside(CWrite& w, CWriteTry& t) const;
    CWriteStep Replace(CWrite& w, CWriteTry& t) const;
    void Remember(CWrite& w, CWriteTry& t, bool bWritten);
    bool Report(const CWriteStep& step, const CWriteFailure& refusal, const QString& strRefusal);
    void OnQueuedWriteDone(const CWriteFailure& failure, const QString& strReason);
    bool FindQueued(const QString& strSection, const QString& strKey, QString* pstrValue) const;
    void TellChanges(const QString& strSection,
                     const std::vector<std::pair<QString, QString>>& valid);

    QString m_strPath;
    QByteArray m_path;
    std::shared_ptr<CParsed> m_pParsed;
    int m_nParseCount = 0;
    QString m_strLastError;
    CWriteFailure m_lastFailure;
    std::chrono::milliseconds m_lockTimeout{10000};
    bool m_bInFailureRun = false;
    bool m_bReadOnly = false;
    int m_nSnapshots = 0;
    bool m_bSnapshotTaken = false; // the file was checked since the outermost snapshot began
    std::function<void(const QString&)> m_fnWriteFailure;
    std::function<void(const QString&, const std::vector<CChange>&)> m_fnChangeObserver;
    std::unique_ptr<CProfileWriteQueue> m_pQueue;
};

// The one profile of this program. Its path starts at CProfileStore::DefaultPath().
CProfileStore& GetAppProfile();

// The program's current title ("Option"/"CurTitle", "Default" when none is stored): the
// section that holds the design shown and printed.
QString CurrentTitle();
