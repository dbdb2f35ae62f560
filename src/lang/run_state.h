// Process-wide state of the language that outlives one program: the current work area of the
// table functions and the code page of the text files they write, and the cancel flag of runs.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace lang {

struct LanguageState
{
    std::string currentWorkArea = "SR";    // changed by SELECT; a new analyzer sets it back
    std::string textFileCodePage = "ANSI"; // changed by SETCODIR
};
LanguageState &languageState();

// The cancel flag that a run polls on every backward jump. The run's host sets it (Esc, the
// runner's "Отменить"); a run that sees it ends with ERunError. An outermost run clears it when
// it starts, so a request left from an earlier run never stops a new one.
std::atomic<bool> &cancelFlag();
// Whether a program is running in this process (a compile from inside it leaves the flag alone).
bool RunInProgress();
inline void requestCancel()
{
    cancelFlag().store(true, std::memory_order_relaxed);
}

// The poll hook: an optional callback that a running program calls from its cancel check, at
// most about every 50 ms (the clock is read only every few thousand backward jumps), so that
// the host of a long run lets events through and a stop reaches a program caught in an endless
// loop. The hook may set the cancel flag (requestCancel) to end the program. It is never
// entered again while it runs (a program started from inside it does not call it).
using PollHook = std::function<void()>;
// Sets the hook (empty: none) and returns the one set before.
PollHook setPollHook(PollHook hook);
// The hook for a scope: set on construction, the previous one back on destruction.
class PollHookScope
{
public:
    explicit PollHookScope(PollHook hook) : previous_(setPollHook(std::move(hook))) {}
    ~PollHookScope() { setPollHook(std::move(previous_)); }
    PollHookScope(const PollHookScope &) = delete;
    PollHookScope &operator=(const PollHookScope &) = delete;

private:
    PollHook previous_;
};

// How often the hook is called, in milliseconds, and after how many backward jumps the clock
// is read; the interpreter calls pollTick() on each backward jump.
inline constexpr int kPollIntervalMs = 50;
inline constexpr unsigned kPollJumpsPerClockRead = 4096;
// Counts a backward jump; every kPollJumpsPerClockRead jumps reads the clock and calls the hook
// when kPollIntervalMs have passed since the last call. One decrement on the common path.
namespace detail {
extern unsigned pollCountdown;
void pollClock();
} // namespace detail
inline void pollTick()
{
    if (--detail::pollCountdown == 0)
        detail::pollClock();
}

} // namespace lang
