// The month presets the period choosers offer (the runner's period button, the month-interval
// dialog): four quarters, "Полугодие", "9 месяцев", "Год", then the twelve months.
#pragma once

#include <QStringList>

#include <utility>

namespace common {

// The captions in menu order.
const QStringList &MonthPresetCaptions();
inline constexpr int kMonthPresetCount = 19;
// The first and last month (1..12) of a preset; an item out of range gives {0, 0}.
std::pair<int, int> MonthPresetSpan(int item);

} // namespace common
