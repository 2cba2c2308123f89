// Helpers for the profile tests: byte-level file access and child processes.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>
#include <string>

// Readable failure messages for Qt strings; long ones are cut.
inline void PrintTo(const QString& str, std::ostream* pOs) {
    *pOs << '"' << str.left(300).toStdString() << (str.size() > 300 ? "\"..." : "\"") << " ("
         << str.size() << " chars)";
}
inline void PrintTo(const QByteArray& bytes, std::ostream* pOs) {
    *pOs << '"';
    for (char c : bytes.left(300)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\' && u != '"') {
            *pOs << c;
        } else {
            const char* pszHex = "0123456789abcdef";
            *pOs << "\\x" << pszHex[u >> 4] << pszHex[u & 15];
        }
    }
    *pOs << (bytes.size() > 300 ? "\"..." : "\"") << " (" << bytes.size() << " bytes)";
}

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
