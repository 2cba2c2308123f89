/*
 * Turns a failed profile write into one message from the string resources. WriteFailureText
 * chooses by the kind of failure and fills in what that kind has to show: the place in the
 * profile, the file's path, or the path with a line number. The System kind goes on to SystemText,
 * which chooses by errno instead. The placeholders in each string must match the arguments given
 * here.
 */
#include "app/WriteFailureText.h"

#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"

#include <QDir>
#include <cerrno>
#include <cstring>

namespace {

// Errno values that come to the same thing for the user share a text: a full disk and a used-up
// quota, or the two permission errors.
QString SystemText(int nErrno, const QString& strPath) {
    switch (nErrno) {
    case ENOSPC:
    case EDQUOT:
        return LoadResString(IDS_PROFILE_DISK_FULL).arg(strPath);
    case EACCES:
    case EPERM:
        return LoadResString(IDS_PROFILE_NO_PERMISSION).arg(strPath);
    case EROFS:
        return LoadResString(IDS_PROFILE_READ_ONLY_DISK).arg(strPath);
    case EISDIR:
        return LoadResString(IDS_PROFILE_NOT_A_FILE).arg(strPath);
    case ENOTDIR:
        return LoadResString(IDS_PROFILE_NOT_A_DIRECTORY).arg(strPath);
    case ENOENT:
        return LoadResString(IDS_PROFILE_NO_DIRECTORY).arg(strPath);
    case EIO:
        return LoadResString(IDS_PROFILE_IO_ERROR).arg(strPath);
    case ELOOP:
        return LoadResString(IDS_PROFILE_LINK_LOOP).arg(strPath);
    case ENAMETOOLONG:
        return LoadResString(IDS_PROFILE_NAME_TOO_LONG).arg(strPath);
    case EFBIG:
        return LoadResString(IDS_PROFILE_TOO_BIG).arg(strPath);
    default:
        // Both values go in through one arg call, which replaces the markers in a single pass.
        // With two chained calls, a path containing "%2" would itself be filled with the error
        // text.
        return LoadResString(IDS_PROFILE_SYSTEM_ERROR)
            .arg(strPath, QString::fromLocal8Bit(std::strerror(nErrno)));
    }
}

} // namespace

QString WriteFailureText(const CWriteFailure& failure) {
    const QString strPath = QDir::toNativeSeparators(failure.strPath);
    switch (failure.eKind) {
    case CWriteFailure::LineBreak:
        return LoadResString(IDS_PROFILE_LINE_BREAK).arg(failure.strWhere);
    case CWriteFailure::BadKey:
        return LoadResString(IDS_PROFILE_BAD_KEY).arg(failure.strWhere);
    case CWriteFailure::LoneSurrogate:
        return LoadResString(IDS_PROFILE_BAD_TEXT).arg(failure.strWhere);
    case CWriteFailure::NoFile:
        return LoadResString(IDS_PROFILE_NO_FILE);
    case CWriteFailure::DanglingLink:
        return LoadResString(IDS_PROFILE_DANGLING_LINK).arg(strPath);
    case CWriteFailure::NotRegularFile:
        return LoadResString(IDS_PROFILE_NOT_A_FILE).arg(strPath);
    // EROFS means that the whole file system is read-only, not just this file; it gets the same
    // text as in SystemText.
    case CWriteFailure::ReadOnly:
        return failure.nErrno == EROFS ? LoadResString(IDS_PROFILE_READ_ONLY_DISK).arg(strPath)
                                       : LoadResString(IDS_PROFILE_READ_ONLY).arg(strPath);
    case CWriteFailure::Locked:
        return LoadResString(IDS_PROFILE_LOCKED).arg(strPath);
    case CWriteFailure::NotConvertible:
        return LoadResString(IDS_PROFILE_NOT_CONVERTIBLE)
            .arg(strPath, QString::number(failure.nLine));
    case CWriteFailure::UnknownEncoding:
        return LoadResString(IDS_PROFILE_UNKNOWN_ENCODING).arg(strPath);
    case CWriteFailure::MarkedUtf8ButShiftJis:
        return LoadResString(IDS_PROFILE_MARKED_UTF8).arg(strPath);
    case CWriteFailure::Changed:
        return LoadResString(IDS_PROFILE_CHANGED).arg(strPath);
    case CWriteFailure::AttributesNotKept:
        return LoadResString(IDS_PROFILE_ATTRIBUTES).arg(strPath);
    case CWriteFailure::System:
        return SystemText(failure.nErrno, strPath);
    // No failure has no text: the switch is left and the result is empty. As there is no default
    // label, a compiler that checks switches over enums can point out a kind added without a text.
    case CWriteFailure::None:
        break;
    }
    return {};
}
