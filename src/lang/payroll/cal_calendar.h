// Work calendars kept in KALEN: per calendar a day-length row ("--------") and day rows
// ("yyyymmdd") that override the weekday rule (Monday to Friday the day length, Saturday and
// Sunday 0). A calendar without a day-length row works 8 hours a day.
//
// Month maps are read once per program run and forgotten when the run changes or the KALEN file
// is written, so an algorithm run over many employees reads each month of a calendar once.
#pragma once

#include <QDate>

#include <array>
#include <optional>

namespace data {
class TDMform;
}

namespace lang {

// The rows of one calendar month: the calendar's day length and the days that have a row.
struct CalendarMonth
{
    double dayLength = 8.0;
    std::array<std::optional<double>, 31> dayRows; // index day - 1
};

// The hours of a day by the weekday rule and the month's day rows.
double DayHours(const CalendarMonth &month, const QDate &day);

// Working days and hours of a month: weekdays at the day length, corrected by the day rows.
struct MonthTotals
{
    int days = 0;
    double hours = 0;
};
MonthTotals CountMonth(const CalendarMonth &month, int year, int monthNumber);

// Counted days and their hours of [from, to] by mode: 0 working days only, 1 also every
// Saturday, 2 also every Sunday, 3 every day.
MonthTotals CountInterval(data::TDMform &dm, int calendar, const QDate &from, const QDate &to,
                          int mode);

// An employee's timesheet of a month by his hiring and dismissal dates, as the base's closing
// algorithm fills the new month's: the calendar's working days and their hours from the later of
// the hiring date and the month's first day to the earlier of the dismissal date and the month's
// last day. Dismissed before the month, he works none of it (`works` false: the closing no longer
// calculates him). An invalid date is none; calendar 0 is calendar 1.
struct DatesTimesheet
{
    bool works = true;
    int days = 0;
    double hours = 0;
    bool operator==(const DatesTimesheet &) const = default;
};
DatesTimesheet TimesheetByDates(data::TDMform &dm, int calendar, const QDate &hired,
                                const QDate &dismissed, const QDate &month);

// The month of calendar `calendar` containing `day`, read from KALEN (TableDiary) or the cache.
// The reference is valid until the next look-up finds KALEN changed. A missing KALEN ends the
// run ("Не нахожу файл KALEN").
const CalendarMonth &CalendarMonthOf(data::TDMform &dm, int calendar, const QDate &day);

// The calendar's day length (8 without a day-length row).
double CalendarDayLength(data::TDMform &dm, int calendar);

// Forgets every month read; the next look-up reads KALEN again.
void ForgetCalendarMonths();
// The main calculation's batches of employees: the next look-up inside a calculation looks at
// KALEN again (within a batch the file is looked at once).
void RevalidateCalendars();
// Called by every calendar function with its run (the analyzer): a new run reads KALEN afresh.
void CalendarRunStarted(const void *run);

} // namespace lang
