// Runs a piece of a test in a child process with a time limit, so that a hang on damaged files
// shows as a failed case within seconds instead of a test run that never ends. The child's
// answer is the text the piece returns, or "error <code>" for the engine error it throws.
#pragma once

#include "xbase/error.h"

#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace boundedrun {

struct Outcome
{
    bool finished = false; // false: killed at the time limit
    std::string answer;
};

inline std::string errorAnswer(xbase::ErrorCode code)
{
    return "error " + std::to_string(int(code));
}

inline Outcome run(const std::function<std::string()> &piece, int seconds = 5)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {true, "no pipe"};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string answer;
        try {
            answer = piece();
        } catch (const xbase::Error &e) {
            answer = errorAnswer(e.code);
        } catch (const std::exception &e) {
            answer = std::string("exception ") + e.what();
        }
        [[maybe_unused]] ssize_t n = ::write(fds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    Outcome out;
    pollfd p{fds[0], POLLIN, 0};
    std::string got;
    int waitedMs = 0;
    for (;;) {
        int r = ::poll(&p, 1, 100);
        if (r > 0) {
            char buf[512];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) { // the child closed its end: it has answered
                out.finished = true;
                break;
            }
            got.append(buf, size_t(n));
            continue;
        }
        waitedMs += 100;
        if (waitedMs >= seconds * 1000)
            break;
    }
    if (!out.finished)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    out.answer = got;
    return out;
}

} // namespace boundedrun
