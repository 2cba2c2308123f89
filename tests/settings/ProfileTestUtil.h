// Helpers for the profile tests: byte-level file access and child processes.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>
#include <string>

#include "PrintTo.h"

// The bytes of a string literal, embedded NUL bytes included.
template <size_t N> QByteArray Bytes(const char (&s)[N]) {
    return QByteArray(s, qsizetype(N - 1));
}

bool WriteFileBytes(const QString& strPath, const QByteArray& bytes);
QByteArray ReadFileBytes(const QString& strPath);
bool FileExists(const QString& strPath);
// Permission bits, or -1 when the file cannot be stat'ed.
int FileMode(const QString& strPath);

// Runs fn in a forked child and returns what it returned (empty: success), or a description of
// how the child died. The child never returns into the test framework.
std::string RunInChild(const std::function<std::string()>& fn);
