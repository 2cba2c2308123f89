// A profile written under another name, as 名前を付けて保存 makes it: the file's bytes as they
// are, and the pictures of its picture folder in the new one's. The profile copied from is only
// read.
#pragma once

#include <QByteArray>
#include <QString>

class CProfileCopy {
public:
    enum class EResult {
        Ok,
        // The target is the file copied from (by another name, or a link to it).
        SameFile,
        // The folder of the target does not exist or cannot take a new file: nErrno says why.
        FolderNotWritable,
        // The target exists and is no regular file.
        NotAFile,
        // The profile copied from cannot be read: nErrno.
        SourceUnreadable,
        // Writing the copy or a picture failed: nErrno.
        WriteFailed,
    };
    struct CResult {
        EResult eResult = EResult::Ok;
        int nErrno = 0;
        // Pictures that could not be copied (the profile is copied all the same).
        int nPicturesMissed = 0;
    };

    // Writes the profile at from (absent: an empty profile) to to, replacing what is there in
    // one step (0600, as the store makes a profile), then its pictures.
    static CResult Copy(const QByteArray& from, const QByteArray& to);
    // An empty profile at to, replacing what is there in one step.
    static CResult CreateEmpty(const QByteArray& to, const QByteArray& current);
    // Whether a and b are the one file (b need not exist).
    static bool IsSameFile(const QByteArray& a, const QByteArray& b);
    // Copies every picture of from's folder into to's; the number that could not be copied.
    static int CopyPictures(const QByteArray& from, const QByteArray& to);

private:
    static CResult CheckTarget(const QByteArray& to, const QByteArray& from);
    static CResult WriteFile(const QByteArray& to, const QByteArray& bytes);
};
