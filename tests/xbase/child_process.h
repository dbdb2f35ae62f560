// Starting a second workstation for the tests that need two processes on the same files: the
// child's standard input and output are pipes the test writes commands to and reads answers from.
#pragma once

#include <csignal>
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

// A second workstation run as a child process: one command line in, one answer line out. The
// child is killed when the session ends.
class LineSession
{
public:
    explicit LineSession(const std::string &exe)
    {
        ChildPipes child = startChild(exe);
        pid_ = child.pid;
        in_ = child.toChild;
        out_ = child.fromChild;
    }
    ~LineSession()
    {
        if (in_)
            std::fclose(in_);
        kill();
        if (out_)
            std::fclose(out_);
    }
    LineSession(const LineSession &) = delete;
    LineSession &operator=(const LineSession &) = delete;

    // Sends one command and returns the answer line ("" when the child died).
    std::string ask(const std::string &command)
    {
        std::fprintf(in_, "%s\n", command.c_str());
        std::fflush(in_);
        char line[4096];
        if (!std::fgets(line, sizeof line, out_))
            return "";
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }
    void kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
};

} // namespace testproc
