// File-system faults for tests: privileges given up, and a disk that is full.
#pragma once

#include <QString>

// Gives up root for the user nobody, for permission checks to apply; a no-op for any other
// user. False when that fails. Only in a child process: there is no way back.
bool DropRoot();

enum class EFullDisk {
    Tmpfs,         // a small memory file system on the directory: writes fail with ENOSPC
    FileSizeLimit, // no mount allowed here: files past a size fail with EFBIG instead
    None,
};

// Only in a child process. Mounts a 64 KiB memory file system on the (empty) directory in a
// mount namespace of the process's own, so that nothing outside sees it and it goes with the
// process; as root directly, otherwise in a user namespace. None when neither is allowed.
EFullDisk MountSmallDisk(const QString& strDir);
// Fills the file system that holds the directory until a write fails; false if none did.
bool FillDisk(const QString& strDir);
// The fallback: files this process and its children write may not grow past nBytes, -1 for
// no limit (the signal that would kill them is ignored, so the write fails with EFBIG). With 0
// every write into a file fails outright, as on a full disk; a limit above 0 would let writes
// stop short, which Qt reports without a reason.
bool LimitFileSize(long long nBytes);

// strerror's text for the reason a full disk gives.
QString FullDiskReason(EFullDisk how);
