// The helper workstation process of the sharing and crash tests (see table_helper.cpp).
#pragma once

#include "child_process.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tabletest {

class HelperProcess
{
public:
    HelperProcess()
    {
        testproc::ChildPipes child =
            testproc::startChild(std::string(MARDIAN_BINARY_DIR) + "/bin/xbase_table_helper");
        pid_ = child.pid;
        in_ = child.toChild;
        out_ = child.fromChild;
    }
    ~HelperProcess()
    {
        if (in_)
            std::fclose(in_);
        kill();
        if (out_)
            std::fclose(out_);
    }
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

} // namespace tabletest
