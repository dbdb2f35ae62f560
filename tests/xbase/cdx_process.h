// The helper workstation of the index tests (cdx_helper.cpp) as a child process: one command
// line in, one answer line out.
#pragma once

#include "child_process.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace cdxtest {

class Station
{
public:
    Station()
    {
        testproc::ChildPipes child =
            testproc::startChild(std::string(MARDIAN_BINARY_DIR) + "/bin/xbase_cdx_helper");
        pid_ = child.pid;
        in_ = child.toChild;
        out_ = child.fromChild;
    }
    ~Station()
    {
        if (in_)
            std::fclose(in_);
        kill();
        if (out_)
            std::fclose(out_);
    }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    // Sends one command and returns the answer line ("" when the helper died).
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
    // The record number of an "ok N" answer, or -1.
    long askRecno(const std::string &command)
    {
        std::string a = ask(command);
        return a.rfind("ok ", 0) == 0 ? std::stol(a.substr(3)) : -1;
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

} // namespace cdxtest
