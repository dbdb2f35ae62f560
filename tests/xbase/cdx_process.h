// The helper workstation of the index tests (cdx_helper.cpp) as a child process: one command
// line in, one answer line out.
#pragma once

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
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            std::string exe = std::string(MARDIAN_BINARY_DIR) + "/bin/xbase_cdx_helper";
            ::execl(exe.c_str(), exe.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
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
