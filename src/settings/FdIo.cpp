/*
 * Loops over read and write until the end of the file or the last byte, so that a caller sees
 * neither an interrupted call nor a short count.
 */
#include "settings/FdIo.h"

#include <cerrno>
#include <unistd.h>

bool ReadWhole(int fd, QByteArray* pBytes, off_t nSizeHint) {
    pBytes->reserve(pBytes->size() + qsizetype(nSizeHint) + 1);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        pBytes->append(buf, qsizetype(n));
    }
}

bool WriteWhole(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    size_t nLeft = size_t(bytes.size());
    while (nLeft > 0) {
        const ssize_t n = ::write(fd, p, nLeft);
        if (n < 0 && errno == EINTR)
            continue;
        // A count of 0 ends it as well, since repeating a write that takes nothing could go on for
        // ever.
        if (n <= 0)
            return false;
        p += n;
        nLeft -= size_t(n);
    }
    return true;
}
