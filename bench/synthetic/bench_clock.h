// Processor and wall time of a step, for the benchmarks that print their figures: the targets
// are for one core, and the wall time beside shows a machine that is busy.
#pragma once

#include <chrono>
#include <ctime>

namespace benchclock {

struct Clock
{
    double wall = 0, cpu = 0;

    static Clock now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count(),
                double(ts.tv_sec) + double(ts.tv_nsec) / 1e9};
    }
    Clock operator-(const Clock &o) const { return {wall - o.wall, cpu - o.cpu}; }
};

} // namespace benchclock
