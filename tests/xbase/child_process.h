// Starting a second workstation for the tests that need two processes on the same files: the
// child's standard input and output are pipes the test writes commands to and reads answers from.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testproc {

struct ChildPipes
{
    pid_t pid = -1;
    FILE *toChild = nullptr;   // the child's standard input
    FILE *fromChild = nullptr; // the child's standard output
};

// Runs `exe` with `args`; pid stays -1 (and both streams null) when the pipes cannot be made.
inline ChildPipes startChild(const std::string &exe, const std::vector<std::string> &args = {})
{
    ChildPipes child;
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        return child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        std::vector<char *> argv{const_cast<char *>(exe.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    child.toChild = ::fdopen(toChild[1], "w");
    child.fromChild = ::fdopen(fromChild[0], "r");
    return child;
}

} // namespace testproc
