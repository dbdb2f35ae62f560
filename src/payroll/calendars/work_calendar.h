// The work calendars of KALEN as the calendar window keeps them: one month of one calendar at a
// time, its days laid out on a grid of 42 slots (six weeks of seven days, Monday first), the
// month's working days and hours, and the writes of a day's hours and of a calendar's day length.
//
// The rules of a day are the algorithm language's (lang/payroll/cal_calendar.h): this class reads
// months through them and forgets the language's cached months after every write, so what the
// window shows is what a pay calculation counts.
//
// A day gets its own row only when the hours typed differ from what the rules give it now, so
// looking at a month, or tabbing through its fields, writes nothing, and a later change of the
// day length still reaches every day the user did not set. A write the engine refuses (a row
// locked by another workstation, a read-only file) is reported with the engine's message and
// leaves the stored hours as they were.
#pragma once

#include "lang/payroll/cal_calendar.h"

#include <QDate>
#include <QString>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

// Where the days of a month lie on the grid. Slot n (1 to 42) is in column (n - 1) / 7 (the
// week) and row (n - 1) % 7 (the weekday); day d is in slot firstSlot + d - 1.
struct MonthGrid
{
    static constexpr int kSlots = 42;

    int firstSlot = 1; // the weekday of the 1st, Monday 1
    int days = 30;

    static MonthGrid Of(const QDate &month);
    static int Column(int slot) { return (slot - 1) / 7; }
    static int Row(int slot) { return (slot - 1) % 7; }
    int SlotOfDay(int day) const { return firstSlot + day - 1; }
    // The day shown in the slot, 0 for a hidden slot.
    int DayOfSlot(int slot) const;
};

class WorkCalendar
{
public:
    static constexpr int kFirstCalendar = 1;
    static constexpr int kLastCalendar = 999;
    static constexpr double kMaxHours = 24;

    WorkCalendar(data::TDMform &dm, common::Messenger &messenger);

    // Opens KALEN in its key order; false (with the data module's message shown) when it cannot.
    bool Open();

    int calendar() const { return calendar_; }
    double dayLength() const { return dayLength_; }
    QDate month() const { return month_; } // its first day
    const MonthGrid &grid() const { return grid_; }
    // "Рабочие календари за Январь 2026 года".
    QString Caption() const;

    // Shows the month of `day` in the current calendar: its day length (the calendar's
    // "--------" row made with 8 hours when it has none), its days and totals.
    void ShowMonth(const QDate &day);
    // Another calendar (kept within 1 to 999), in the same month.
    void SetCalendar(int number);
    void MonthDec() { ShowMonth(month_.addMonths(-1)); }
    void MonthInc() { ShowMonth(month_.addMonths(1)); }
    void YearDec() { ShowMonth(month_.addMonths(-12)); }
    void YearInc() { ShowMonth(month_.addMonths(12)); }
    // The first month of the pay month.
    void ShowPayMonth();

    // The hours of a day of the shown month (0 for a day the month lacks).
    double Hours(int day) const;
    QDate DateOf(int day) const { return QDate(month_.year(), month_.month(), day); }
    // The month's working days and hours, counted as the language counts them.
    const lang::MonthTotals &totals() const { return totals_; }

    enum class SaveResult
    {
        Unchanged, // the hours equal what the day has: nothing written
        Saved,
        Refused, // more than 24 hours: the message was shown
        Failed,  // the engine refused the write: its message was shown
    };
    // Sets a day's hours (SaveDay). Messages point at `control`.
    SaveResult SaveDay(int day, double hours, QObject *control);

    // Sets the calendar's day length, after the question at `control`, asked only when the
    // value differs from the stored length. True when written; false when unchanged, declined
    // or failed (the stored length stays).
    bool ChangeDayLength(double hours, QObject *control);

    // The message of an hour value above 24.
    static QString TooManyHoursMessage();
    // Hours as a field shows them: the general number format ("8", "7.5").
    static QString HoursText(double hours);
    // The hours typed in a field: digits, an optional '.' and up to two decimals, blanks
    // ignored; an empty field is 0. Nothing for any other text.
    static std::optional<double> ParseHours(const QString &text);

private:
    // The calendar's day length; the "--------" row is made (8 hours) when missing.
    double DayLength();
    // Writes CHAS of the row with the key's MES, appending the row when missing; false with the
    // engine's message at `control`.
    bool writeRow(const QString &mes, double hours, QObject *control);
    void readMonth();

    data::TDMform &dm_;
    common::Messenger &messenger_;
    int calendar_ = kFirstCalendar;
    double dayLength_ = 0;
    QDate month_;
    MonthGrid grid_;
    lang::CalendarMonth rows_;
    lang::MonthTotals totals_;
};

} // namespace payroll
