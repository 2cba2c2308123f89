/*
 * Runs a program by fork and execve, collects its two output streams with poll until both close or
 * the deadline passes, then reaps it and turns its status into nExit.
 */
#include "ToolRun.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

CRun ExecBytes(const QByteArrayList& command, int nStdout, int nTimeoutMs) {
    // argv points into these copies, so they must live until execve.
    QByteArrayList argv8 = command;
    std::vector<char*> argv;
    for (QByteArray& arg : argv8)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    CRun run;
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the pipe ends out of the program; the dup2 copies lack the flag and stay
    // open. With nStdout given, outPipe therefore ends at once and run.out stays empty.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(nStdout >= 0 ? nStdout : outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    QByteArray* targets[2] = {&run.out, &run.err};
    int nOpen = 2;
    bool bTimedOut = false;
    while (nOpen > 0) {
        // Counts towards one fixed deadline, so steady output cannot extend the time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(fds, 2, int(left.count())) == 0) {
            bTimedOut = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[65536];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof(buf));
            if (n > 0) {
                targets[i]->append(buf, n);
            } else {
                ::close(fds[i].fd);
                // poll skips negative descriptors.
                fds[i].fd = -1;
                --nOpen;
            }
        }
    }
    if (bTimedOut)
        ::kill(pid, SIGKILL);
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    // 127 can also mean that execve failed; -1 means a signal ended the program.
    run.nExit = bTimedOut ? -2 : WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}
