// The icons of a list's leading column: 0 an accrual, 1 a deduction (payment types), 2 a group,
// 3 the group being shown (grouped lists). Drawn here, so they need no picture files.
#pragma once

#include <QIcon>

namespace lists {

constexpr int kAccrualIcon = 0;
constexpr int kDeductionIcon = 1;
constexpr int kGroupIcon = 2;
constexpr int kOpenGroupIcon = 3;

// The icon of that number; a null icon for any other number.
QIcon ListIcon(int number);

} // namespace lists
