// Runs a program of the tests and takes what it writes, without a shell or Qt's process class in
// the way: arguments are bytes (a file name need not be UTF-8), and standard output can be any
// descriptor.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

struct CRun {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

// command[0] is the program's path. nStdout, when not -1, replaces the output pipe. A program
// still running after nTimeoutMs is killed: nExit -2.
CRun ExecBytes(const QByteArrayList& command, int nStdout = -1, int nTimeoutMs = 120000);
