// Shared by the fuzz targets: a Qt application, a scratch directory, file bytes, and checks
// that stop the run with a message (libFuzzer saves the input that did it).
#pragma once

#include <QByteArray>
#include <QString>

// Starts the Qt application once: widgets and fonts need a GUI application (offscreen).
void FuzzInitApp(bool bGui);

// A private directory for the run, on a memory file system when there is one.
const QString& FuzzScratchDir();

// Replaces the file with the bytes; empty bytes with bRemoveIfEmpty remove it instead.
void FuzzWriteFile(const QString& strPath, const QByteArray& bytes, bool bRemoveIfEmpty = false);
// The bytes of the file; *pExists (if given) tells a missing file from an empty one.
QByteArray FuzzReadFile(const QString& strPath, bool* pExists = nullptr);
// How many entries of the directory have a name that starts with the prefix.
int FuzzCountFiles(const QString& strDir, const QByteArray& prefix);

// Prints what went wrong and aborts.
[[noreturn]] void FuzzFail(const char* pszWhat, const QString& strDetail = QString());

inline void FuzzCheck(bool bOk, const char* pszWhat, const QString& strDetail = QString()) {
    if (!bOk)
        FuzzFail(pszWhat, strDetail);
}

// The same, with the detail made only when it is needed (escaping a whole input is slow).
template <typename F> void FuzzCheckWith(bool bOk, const char* pszWhat, F fnDetail) {
    if (!bOk)
        FuzzFail(pszWhat, fnDetail());
}

// Readable form of bytes for messages: printable ASCII as it is, the rest as \xNN.
QString FuzzEscape(const QByteArray& bytes);
QString FuzzEscape(const QString& str);
