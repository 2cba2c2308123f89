// The program's command line: --help and --version, which print and end before any window, and
// the one profile file to open. Exit codes as the batch tools': 0 done, 1 a file that cannot be
// opened, 2 a command line that is wrong.
#pragma once

#include <QByteArray>

class CCommandLine {
public:
    // Before the application exists (no display is needed): true when --help or --version was
    // given, printed, and the program is done with *pnExit.
    static bool HandleEarly(int argc, char** argv, int* pnExit);
    // What is left after Qt took its own options out; false with *pnExit when the program must
    // end (the reason on stderr).
    bool Parse(int argc, char** argv, int* pnExit);
    // The file given, as an absolute path; empty for none.
    const QByteArray& GetFile() const { return m_file; }

private:
    QByteArray m_file;
};
