// Files as bytes for the tests of outputs that are FIFOs and devices: a FIFO's reader, a file's
// type, a folder's names.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Reads a FIFO, in a thread of its own, from a writer's open to its close; gives up after half
// a minute, so that a writer that never comes fails the test instead of hanging it.
class CFifoReader {
public:
    explicit CFifoReader(const QByteArray& path)
        : m_nFd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
          m_thread([this] { Read(); }) {}
    ~CFifoReader() { Take(); }
    CFifoReader(const CFifoReader&) = delete;
    CFifoReader& operator=(const CFifoReader&) = delete;
    QByteArray Take() {
        if (m_thread.joinable())
            m_thread.join();
        return m_data;
    }

private:
    void Read() {
        if (m_nFd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd pfd = {m_nFd, POLLIN, 0};
            if (::poll(&pfd, 1, 100) <= 0)
                continue;
            char buf[65536];
            const ssize_t n = ::read(m_nFd, buf, sizeof(buf));
            if (n > 0)
                m_data.append(buf, n);
            // Linux tells a hang-up only once a writer has come and gone.
            else if (n == 0 && (pfd.revents & POLLHUP))
                break;
        }
        ::close(m_nFd);
    }

    int m_nFd;
    QByteArray m_data;
    std::thread m_thread;
};

// S_IFREG, S_IFIFO, S_IFCHR …, of the name itself (a link is a link); 0 when there is none.
inline mode_t FileType(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// The names in a directory as bytes, sorted.
inline QByteArrayList Entries(const QByteArray& dir) {
    QByteArrayList names;
    if (DIR* pDir = ::opendir(dir.constData())) {
        while (const dirent* pEntry = ::readdir(pDir)) {
            const QByteArray name(pEntry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(pDir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
