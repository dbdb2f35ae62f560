// The helper workstation process of the sharing and crash tests (see table_helper.cpp).
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tabletest {

class HelperProcess
{
public:
    HelperProcess()
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            std::string exe = std::string(MARDIAN_BINARY_DIR) + "/bin/xbase_table_helper";
            ::execl(exe.c_str(), exe.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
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
