// What stopped a profile write, in a form the program words for its user; the store's own text
// (CProfileStore::GetLastError) is for the batch tools and logs.
#pragma once

#include <QString>

struct CWriteFailure {
    enum EKind {
        None,
        LineBreak,             // the value, section or key holds a line break or a NUL
        BadKey,                // an empty key, or one with '=' or starting with '[' or ';'
        LoneSurrogate,         // half of a UTF-16 surrogate pair, which no encoding can hold
        NoFile,                // no profile file is set
        DanglingLink,          // a symbolic link to a file that does not exist
        NotRegularFile,        // a directory, device or FIFO where the file should be
        ReadOnly,              // the file is read-only
        Locked,                // another process keeps the profile locked
        NotConvertible,        // the file must become UTF-8 and one of its lines is not Shift-JIS
        UnknownEncoding,       // the file is neither Shift-JIS nor UTF-8 (UTF-16, say)
        MarkedUtf8ButShiftJis, // a UTF-8 byte-order mark in front of Shift-JIS text
        Changed,               // another program kept changing the file while it was written
        AttributesNotKept,     // its access lists or extended attributes cannot go to the new file
        System,                // the system refused a step: nErrno says why
    };
    EKind eKind = None;
    int nErrno = 0;   // System (and the checks that found one)
    QString strPath;  // the file the write went to
    QString strWhere; // "[section] key"
    int nLine = 0;    // NotConvertible: the line that is not Shift-JIS
};
