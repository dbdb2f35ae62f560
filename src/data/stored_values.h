// Small helpers of the readers of stored key-value descriptions (list layouts, colour rules).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace data::detail {

// The n-th value (from 0) of a key on a line read by common::KeyValuesByKey; empty when the
// line has fewer. n = 0 is what GetKeyValue reads.
inline QString NthValue(const QHash<QString, QStringList> &values, const char *key, int n = 0)
{
    const QStringList found = values.value(QLatin1String(key));
    return n < found.size() ? found[n] : QString();
}

// A 64-bit number held to the 32-bit range.
inline int ClampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace data::detail
