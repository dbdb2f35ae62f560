#include "lang/run_state.h"
#include "lang/tables/work_areas.h"

#include <chrono>

namespace lang {

namespace {
WorkAreas *gDefaultWorkAreas = nullptr;

struct PollState
{
    PollHook hook;
    bool inHook = false;
    std::chrono::steady_clock::time_point last;
};
PollState &pollState()
{
    static PollState state;
    return state;
}
} // namespace

WorkAreas *DefaultWorkAreas()
{
    return gDefaultWorkAreas;
}
void SetDefaultWorkAreas(WorkAreas *areas)
{
    gDefaultWorkAreas = areas;
}

LanguageState &languageState()
{
    static LanguageState state;
    return state;
}

std::atomic<bool> &cancelFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

PollHook setPollHook(PollHook hook)
{
    PollState &p = pollState();
    PollHook previous = std::move(p.hook);
    p.hook = std::move(hook);
    p.last = std::chrono::steady_clock::now();
    return previous;
}

namespace detail {
unsigned pollCountdown = kPollJumpsPerClockRead;

void pollClock()
{
    pollCountdown = kPollJumpsPerClockRead;
    PollState &p = pollState();
    if (!p.hook)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (p.inHook || now - p.last < std::chrono::milliseconds(kPollIntervalMs))
        return;
    p.inHook = true;
    struct Reset
    {
        PollState &p;
        ~Reset()
        {
            p.inHook = false;
            p.last = std::chrono::steady_clock::now();
        }
    } reset{p};
    p.hook();
}
} // namespace detail

} // namespace lang
