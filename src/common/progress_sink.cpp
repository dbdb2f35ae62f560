#include "common/progress_sink.h"

#include "common/dates.h"

#include <cmath>

namespace common {

TimeEstimate EstimateTime(qint64 elapsedSeconds, int maximum, int progress)
{
    TimeEstimate t;
    t.elapsed = SecondsToTimeText(std::max<qint64>(0, elapsedSeconds));
    if (progress > 0) {
        const double rest = (double(maximum) / progress - 1.0) * double(elapsedSeconds);
        t.remaining = SecondsToTimeText(qint64(std::llround(std::max(0.0, rest))));
    }
    return t;
}

} // namespace common
