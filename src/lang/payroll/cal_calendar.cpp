// Reading work calendars from KALEN and counting their days.
#include "lang/payroll/cal_calendar.h"

#include "lang/payroll/hr_tables.h"
#include "lang/payroll/pay_tables.h"

#include "common/dates.h"

#include <QFileInfo>

#include <cstdint>
#include <map>

#include <sys/stat.h>

namespace lang {

namespace {

constexpr const char *kDayLengthKey = "--------";

// What the cached maps were read from: a change of data module or of the KALEN file (another
// window or workstation saved a calendar) makes them stale.
struct CacheStamp
{
    const data::TDMform *dm = nullptr;
    std::string path;
    int64_t writtenNs = 0; // modification time in nanoseconds
    int64_t size = 0;
    bool operator==(const CacheStamp &) const = default;
};

struct CalendarCache
{
    CacheStamp stamp;
    // Inside a main calculation the file was looked at since RevalidateCalendars: the months
    // serve the calculation's employees without a look per employee.
    bool checkedInRun = false;
    std::map<int, double> dayLengths;
    std::map<std::pair<int, int>, CalendarMonth> months; // (calendar, yyyymm)
};

CalendarCache &cache()
{
    static CalendarCache c;
    return c;
}

xbase::Table &kalen(data::TDMform &dm)
{
    xbase::Table &t = hr::openDbf(dm, dm.TableDiary, QStringLiteral("KALEN"), "Kl_1");
    const bool inRun = pay::inCalculationRun(dm);
    if (inRun && cache().checkedInRun && cache().stamp.dm == &dm && cache().stamp.path == t.path())
        return t;
    CacheStamp stamp;
    stamp.dm = &dm;
    stamp.path = t.path();
    struct stat st
    {
    };
    if (::stat(t.path().c_str(), &st) == 0) { // one look at the file for both values
        stamp.writtenNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.size = int64_t(st.st_size);
    }
    CalendarCache &c = cache();
    if (!(c.stamp == stamp)) {
        c = CalendarCache();
        c.stamp = stamp;
    }
    c.checkedInRun = inRun;
    return t;
}

double readDayLength(xbase::Table &t, int calendar)
{
    if (!hr::seekExact(t, hr::strN(calendar, 3) + kDayLengthKey))
        return 8.0;
    return t.number(hr::fieldOf(t, "CHAS"));
}

CalendarMonth readMonth(xbase::Table &t, int calendar, const QDate &day, double dayLength)
{
    CalendarMonth month;
    month.dayLength = dayLength;
    const std::string prefix = hr::strN(calendar, 3) + common::DateToKey(true, day).toStdString();
    const int mes = hr::fieldOf(t, "MES");
    const int chas = hr::fieldOf(t, "CHAS");
    hr::ScopeGuard scope(t, prefix, prefix);
    for (t.goTop(); !t.eof(); t.skip()) {
        const std::string key = t.text(mes);
        const int d = key.size() >= 8 ? std::atoi(key.substr(6, 2).c_str()) : 0;
        if (d >= 1 && d <= day.daysInMonth())
            month.dayRows[size_t(d - 1)] = t.number(chas);
    }
    return month;
}

bool isWeekend(const QDate &day)
{
    return common::WeekdayNumber(day) >= 6;
}

} // namespace

double DayHours(const CalendarMonth &month, const QDate &day)
{
    if (const auto &row = month.dayRows[size_t(day.day() - 1)])
        return *row;
    return isWeekend(day) ? 0.0 : month.dayLength;
}

MonthTotals CountMonth(const CalendarMonth &month, int year, int monthNumber)
{
    MonthTotals t;
    const int days = common::DaysInMonth(monthNumber, year);
    const QDate first(year, monthNumber, 1);
    if (!first.isValid())
        return t;
    // Every employee's calculation counts its month: the weekday is worked out once and moves
    // on by one a day (1 Monday ... 7 Sunday), as DayHours would find it for each day.
    int weekday = common::WeekdayNumber(first);
    for (int d = 1; d <= days; ++d, weekday = weekday % 7 + 1) {
        const std::optional<double> &row = month.dayRows[size_t(d - 1)];
        const bool weekend = weekday >= 6;
        t.hours += row ? *row : (weekend ? 0.0 : month.dayLength);
        // A weekday is a working day unless its row says 0 hours (a holiday); a weekend day
        // only when its row gives it hours (a working Saturday).
        if (weekend ? (row && *row > 0) : !(row && *row == 0))
            ++t.days;
    }
    return t;
}

MonthTotals CountInterval(data::TDMform &dm, int calendar, const QDate &from, const QDate &to,
                          int mode)
{
    MonthTotals t;
    if (!from.isValid() || !to.isValid())
        return t;
    const CalendarMonth *month = nullptr;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        if (!month || day.day() == 1)
            month = &CalendarMonthOf(dm, calendar, day);
        const double hours = DayHours(*month, day);
        const int weekday = common::WeekdayNumber(day);
        const bool counted =
            mode == 3 || hours > 0 || (weekday == 6 && mode >= 1) || (weekday == 7 && mode >= 2);
        if (counted) {
            ++t.days;
            t.hours += hours;
        }
    }
    return t;
}

DatesTimesheet TimesheetByDates(data::TDMform &dm, int calendar, const QDate &hired,
                                const QDate &dismissed, const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    const QDate from = hired.isValid() && hired > first ? hired : first;
    const QDate to = dismissed.isValid() && dismissed < last ? dismissed : last;
    if (to < first)
        return {false, 0, 0};
    const MonthTotals t = CountInterval(dm, calendar == 0 ? 1 : calendar, from, to, 0);
    return {true, t.days, t.hours};
}

double CalendarDayLength(data::TDMform &dm, int calendar)
{
    xbase::Table &t = kalen(dm);
    auto &lengths = cache().dayLengths;
    const auto it = lengths.find(calendar);
    if (it != lengths.end())
        return it->second;
    const double length = readDayLength(t, calendar);
    lengths.emplace(calendar, length);
    return length;
}

const CalendarMonth &CalendarMonthOf(data::TDMform &dm, int calendar, const QDate &day)
{
    const double length = CalendarDayLength(dm, calendar);
    auto &months = cache().months;
    const std::pair<int, int> key(calendar, day.year() * 100 + day.month());
    auto it = months.find(key);
    if (it == months.end())
        it = months.emplace(key, readMonth(kalen(dm), calendar, day, length)).first;
    return it->second;
}

void ForgetCalendarMonths()
{
    cache() = CalendarCache();
}

void RevalidateCalendars()
{
    cache().checkedInRun = false;
}

void CalendarRunStarted(const void *run)
{
    static const void *current = nullptr;
    if (run != current)
        ForgetCalendarMonths();
    current = run;
}

} // namespace lang
