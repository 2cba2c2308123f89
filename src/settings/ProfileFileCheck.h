// Whether a file can be opened as a profile, looked at before the program works on it: what
// kind of file it is, whether its bytes are a profile's text, and whether this user may change
// it. Opening never blocks: a FIFO or a device is refused from its kind alone.
#pragma once

#include <QByteArray>
#include <QString>

// A profile larger than this is refused: the Windows profile functions read 64 KB, and a file
// this large is no profile.
constexpr qint64 kMaxProfileFileBytes = 64 * 1024 * 1024;

class CProfileFileCheck {
public:
    enum class EResult {
        Ok,
        // The user's own file that cannot be written (no write permission, or a folder the
        // store cannot replace it in): it opens read-only.
        ReadOnly,
        Missing,
        Directory,
        // A FIFO, device or socket.
        NotRegularFile,
        // The system refused to read it (permissions ...): nErrno says why.
        Unreadable,
        TooLarge,
        // UTF-16 text, which neither the Windows program nor this one reads.
        Utf16,
        // NUL bytes and control codes: a program, a picture, an archive.
        Binary,
        // A text with no section: not an INI file.
        NotProfile,
        // UTF-8 marked, yet not UTF-8.
        BadUtf8,
        // Another user's file that this user cannot write.
        OtherUsersFile,
    };
    struct CResult {
        EResult eResult = EResult::Ok;
        int nErrno = 0;
        bool IsOpenable() const { return eResult == EResult::Ok || eResult == EResult::ReadOnly; }
    };

    // Looks at the file at path (a symbolic link is followed).
    static CResult Check(const QByteArray& path);
    // Whether bytes read as a profile's text: Ok, Utf16, Binary, BadUtf8 or NotProfile. An empty
    // file is a profile with nothing in it yet.
    static EResult CheckText(const QByteArray& bytes);
    // Whether this user may change the file at path in the way the store writes (a new file
    // renamed over it): the file writable, with write bits, in a writable folder.
    static bool IsWritable(const QByteArray& path);
};
