// The current employee's pay records of the run's period, as the column formulas and the
// accrual condition see them: the pay month's rows in ZARVX (tag ZAR_1, the work area ZAR) and
// the closed months' rows in ZARARC (tag NK_1, read through ZAR in the analyzer's archive
// mode). While a table is walked the data module's PayRecordTable names it.
//
// Whatever way a walk ends (also by an error of a formula), the table's scope is cleared, its
// order before the walk is put back, archive mode is off and PayRecordTable is empty again.
#pragma once

#include <QString>

#include <functional>

namespace xbase {
class Table;
}

namespace reports {

struct RunContext;

// The month keys (yyyymm) of a period of month or day keys.
QString MonthKeyOf(const QString &key);

// The pay records of the current employee (SPRRAB's current row) in the months from..to
// (month keys): first the closed months when the period starts in one, then the pay month when
// the period holds it. `archiveFirst` false takes the pay month first. Each record is handed
// to `each` while the table stands on it.
void WalkPeriodPayRecords(RunContext &ctx, const QString &fromMonth, const QString &toMonth,
                          bool archiveFirst, const std::function<void(xbase::Table &)> &each);

} // namespace reports
