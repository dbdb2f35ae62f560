#include "common/progress_sink.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

TEST(ProgressSinkTest, TimeEstimateFromThePaceSoFar)
{
    struct Case
    {
        qint64 elapsed;
        int maximum, progress;
        const char *shownElapsed, *shownRemaining;
    } cases[] = {
        {60, 100, 25, "00:01:00", "00:03:00"},
        {10, 3, 1, "00:00:10", "00:00:20"},
        {7, 7, 3, "00:00:07", "00:00:09"}, // 9.33 seconds, rounded
        {3725, 10, 10, "01:02:05", "00:00:00"},
        {5, 10, 0, "00:00:05", ""},          // nothing done yet: no estimate
        {5, 10, 20, "00:00:05", "00:00:00"}, // past the end: nothing left
        {-3, 10, 5, "00:00:00", "00:00:00"}, // a clock set back never shows a negative time
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        const common::TimeEstimate t = common::EstimateTime(c.elapsed, c.maximum, c.progress);
        EXPECT_EQ(t.elapsed, c.shownElapsed);
        EXPECT_EQ(t.remaining, c.shownRemaining);
    }
}
