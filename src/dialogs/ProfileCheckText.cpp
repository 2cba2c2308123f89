/*
 * Turns the result of a profile check or a profile copy into one message for the user. Both
 * functions put the path, with the platform's separators, into a text from the resources and add
 * the system's error text where the cause lies in errno. Ok gives an empty string.
 */
#include "dialogs/ProfileCheckText.h"

#include "res/Resource.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <cstring>

namespace {

// strerror answers in the locale's encoding, hence fromLocal8Bit.
QString ErrnoText(int nErrno) {
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

} // namespace

QString ProfileCheckText(const CProfileFileCheck::CResult& result, const QString& strPathIn) {
    using EResult = CProfileFileCheck::EResult;
    const QString strPath = QDir::toNativeSeparators(strPathIn);
    switch (result.eResult) {
    case EResult::Ok:
        return {};
    case EResult::ReadOnly:
        return LoadResString(IDS_FILE_READ_ONLY_OPENED).arg(strPath);
    case EResult::Missing:
        return LoadResString(IDS_FILE_MISSING).arg(strPath);
    case EResult::Directory:
        return LoadResString(IDS_FILE_IS_FOLDER).arg(strPath);
    case EResult::NotRegularFile:
        return LoadResString(IDS_FILE_NOT_REGULAR).arg(strPath);
    case EResult::Unreadable:
        // Both values go into one arg call: with two chained calls, a path holding "%2" would have
        // the error text put into it.
        return LoadResString(IDS_FILE_UNREADABLE).arg(strPath, ErrnoText(result.nErrno));
    case EResult::TooLarge:
        return LoadResString(IDS_FILE_TOO_LARGE).arg(strPath);
    case EResult::Utf16:
        return LoadResString(IDS_FILE_UTF16).arg(strPath);
    case EResult::Binary:
        return LoadResString(IDS_FILE_BINARY).arg(strPath);
    case EResult::NotProfile:
        return LoadResString(IDS_FILE_NOT_PROFILE).arg(strPath);
    case EResult::BadUtf8:
        return LoadResString(IDS_FILE_BAD_UTF8).arg(strPath);
    case EResult::OtherUsersFile:
        return LoadResString(IDS_FILE_OTHER_USER).arg(strPath);
    }
    // The switch has no default, so a compiler that warns of unhandled enumerators points here
    // when one is added.
    return {};
}

QString ProfileCopyText(const CProfileCopy::CResult& result, const QString& strPathIn) {
    using EResult = CProfileCopy::EResult;
    const QString strPath = QDir::toNativeSeparators(strPathIn);
    switch (result.eResult) {
    case EResult::Ok:
        return {};
    case EResult::SameFile:
        return LoadResString(IDS_FILE_SAME_FILE).arg(strPath);
    case EResult::FolderNotWritable:
        return LoadResString(IDS_FILE_FOLDER_NOT_WRITABLE).arg(strPath);
    case EResult::NotAFile:
        return LoadResString(IDS_FILE_TARGET_NOT_FILE).arg(strPath);
    // Both outcomes share one text; the errno text gives the cause.
    case EResult::SourceUnreadable:
    case EResult::WriteFailed:
        return LoadResString(IDS_FILE_WRITE_FAILED).arg(strPath, ErrnoText(result.nErrno));
    }
    return {};
}
