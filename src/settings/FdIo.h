// A descriptor read or written whole: going on after a signal and after a short count.
#pragma once

#include <QByteArray>
#include <sys/types.h>

// Appends what is left to read of fd to *pBytes; nSizeHint reserves room. False on an error
// (errno says which).
bool ReadWhole(int fd, QByteArray* pBytes, off_t nSizeHint = 0);
bool WriteWhole(int fd, const QByteArray& bytes);
