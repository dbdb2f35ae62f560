/*
 * Keeps one month of one calendar in memory and writes its changes to the table KALEN. ShowMonth
 * is the centre: it sets the month and grid, gets the day length, then reads rows and totals, and
 * the navigation methods all come down to it. Both kinds of write, a day's hours and the day
 * length, go through writeRow, which finds its row by the key from keyOf. After a write the month
 * is read again, so the state in memory follows the table and not the typed value.
 */
#include "payroll/calendars/work_calendar.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QRegularExpression>

#include <cmath>

namespace payroll {

namespace {

// Stands in MES where a day's row has its date key, so one row format and one writeRow serve both
// the days and the day length.
const QString kDayLengthMes = QStringLiteral("--------");

// Hours are kept with two decimals (CHAS N(5,2)); values are compared at that precision.
double rounded(double hours)
{
    return common::RoundValue(2, hours);
}

bool sameHours(double a, double b)
{
    // Two rounded values are either equal or at least 0.01 apart; half of that step absorbs
    // floating-point noise. 7.5 and 7.504 are the same hours, 7.5 and 7.51 are not.
    return std::fabs(rounded(a) - rounded(b)) < 0.005;
}

std::string keyOf(int calendar, const QString &mes)
{
    // The number is padded with blanks to three characters, so calendar 7 has the day-length key "
    // 7--------". The limit of 999 for calendar numbers keeps this width.
    return (QStringLiteral("%1").arg(calendar, 3) + mes).toStdString();
}

xbase::SeekOptions exactSeek()
{
    // A miss has to be reported as a miss: writeRow edits the row the seek finds and appends one
    // only when there is none.
    xbase::SeekOptions o;
    o.soft = false;
    o.exact = true;
    return o;
}

} // namespace

MonthGrid MonthGrid::Of(const QDate &month)
{
    MonthGrid g;
    const QDate first(month.year(), month.month(), 1);
    g.firstSlot = common::WeekdayNumber(first);
    g.days = first.daysInMonth();
    return g;
}

int MonthGrid::DayOfSlot(int slot) const
{
    // In January 2026 the 1st is a Thursday, so firstSlot is 4: slot 3 gives 0, slot 4 gives day
    // 1, slot 34 gives day 31, and slot 35 gives 32, which is past the end and becomes 0.
    const int day = slot - firstSlot + 1;
    return day >= 1 && day <= days ? day : 0;
}

WorkCalendar::WorkCalendar(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), month_(common::PayMonthBound(QStringLiteral("min")))
{
    // Only the month and its grid are ready after construction; day length, rows and totals wait
    // for the first ShowMonth.
    grid_ = MonthGrid::Of(month_);
}

bool WorkCalendar::Open()
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("KALEN");
    // The seeks with keyOf rely on this index being the active one.
    r.tag = QStringLiteral("Kl_1");
    return dm_.OpenApDBF(dm_.TableDiary, r).ok();
}

QString WorkCalendar::Caption() const
{
    return QStringLiteral("Рабочие календари за ") + common::DateToText(7, month_);
}

void WorkCalendar::ShowMonth(const QDate &day)
{
    // Kept on the 1st, so moving by months never has to shorten a day such as the 31st.
    month_ = QDate(day.year(), day.month(), 1);
    grid_ = MonthGrid::Of(month_);
    // Comes before readMonth for two reasons: it may add the day-length row that the month is then
    // read with, and readMonth falls back on dayLength_ when reading fails.
    dayLength_ = DayLength();
    readMonth();
}

void WorkCalendar::SetCalendar(int number)
{
    calendar_ = std::clamp(number, kFirstCalendar, kLastCalendar);
    ShowMonth(month_);
}

void WorkCalendar::ShowPayMonth()
{
    ShowMonth(common::PayMonthBound(QStringLiteral("min")));
}

double WorkCalendar::Hours(int day) const
{
    // DateOf would give an invalid date for such a day, for example the 31st of April.
    if (day < 1 || day > grid_.days)
        return 0;
    return lang::DayHours(rows_, DateOf(day));
}

void WorkCalendar::readMonth()
{
    try {
        rows_ = lang::CalendarMonthOf(dm_, calendar_, month_);
    } catch (const std::exception &e) {
        // KALEN could not be read (gone, damaged): the month shows the weekday rule.
        rows_ = lang::CalendarMonth();
        rows_.dayLength = dayLength_;
        messenger_.ErrorBox(nullptr, QString::fromUtf8(e.what()));
    }
    // Counted from rows_ after a failed read too, so the totals agree with the days on the screen.
    totals_ = lang::CountMonth(rows_, month_.year(), month_.month());
}

double WorkCalendar::DayLength()
{
    if (!Open())
        return 8;
    xbase::Table &t = *dm_.TableDiary.get();
    try {
        if (t.seek(keyOf(calendar_, kDayLengthMes), exactSeek()))
            return t.number(t.fieldIndex("CHAS"));
    } catch (const xbase::Error &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return 8;
    }
    // A calendar shown for the first time gets its day-length row, so that it is listed with
    // the others; a failed write leaves it at the rule's 8 hours.
    writeRow(kDayLengthMes, 8, nullptr);
    return 8;
}

bool WorkCalendar::writeRow(const QString &mes, double hours, QObject *control)
{
    if (!Open())
        return false;
    xbase::Table &t = *dm_.TableDiary.get();
    try {
        // An existing row only gets new hours; the calendar number and MES are set just for an
        // appended one, which keeps a single row per key.
        if (t.seek(keyOf(calendar_, mes), exactSeek())) {
            t.edit();
        } else {
            t.append();
            t.setNumber(t.fieldIndex("NKAL"), calendar_);
            t.setText(t.fieldIndex("MES"), mes.toStdString());
        }
        t.setNumber(t.fieldIndex("CHAS"), rounded(hours));
        t.post();
    } catch (const xbase::Error &e) {
        // Drops the half-made edit or append, so the table is back in browse state for the next
        // seek.
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        messenger_.ErrorBox(control, QString::fromStdString(e.what()));
        lang::ForgetCalendarMonths();
        return false;
    }
    // The language's months are stamped by the file's time and size, which an edit within the
    // same clock tick may leave as they were.
    lang::ForgetCalendarMonths();
    return true;
}

WorkCalendar::SaveResult WorkCalendar::SaveDay(int day, double hours, QObject *control)
{
    if (day < 1 || day > grid_.days)
        return SaveResult::Unchanged;
    // The rounded value is compared: 24.004 counts as 24 and passes, 24.01 is refused.
    if (rounded(hours) > kMaxHours) {
        messenger_.ErrorBox(control, TooManyHoursMessage());
        return SaveResult::Refused;
    }
    readMonth(); // another window or workstation may have changed the day meanwhile
    if (sameHours(hours, Hours(day)))
        return SaveResult::Unchanged;
    const bool written = writeRow(common::DateToKey(false, DateOf(day)), hours, control);
    // Read again after a failed write as well, so Hours and totals give the stored values to the
    // window.
    readMonth();
    return written ? SaveResult::Saved : SaveResult::Failed;
}

bool WorkCalendar::ChangeDayLength(double hours, QObject *control)
{
    hours = std::clamp(rounded(hours), 0.0, kMaxHours);
    // The stored length is read afresh, so the comparison and the question do not rest on a value
    // that another workstation has changed.
    dayLength_ = DayLength();
    if (sameHours(hours, dayLength_))
        return false;
    if (!messenger_.ConfirmBox(control, QStringLiteral("Хотите изменить продолжительность\n"
                                                       "рабочего дня для календаря № %1 ?")
                                            .arg(calendar_)))
        return false;
    const bool written = writeRow(kDayLengthMes, hours, control);
    ShowMonth(month_);
    return written;
}

QString WorkCalendar::TooManyHoursMessage()
{
    return QStringLiteral("Количество часов не может быть больше 24");
}

QString WorkCalendar::HoursText(double hours)
{
    return common::FormatGeneral15(rounded(hours));
}

std::optional<double> WorkCalendar::ParseHours(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{0,3})(?:\\.(\\d{0,2}))?$"));
    QString t = text;
    t.remove(QLatin1Char(' '));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(1), fraction = m.captured(2);
    // "7.5" gives 7 + 5/10 and "7.05" gives 7 + 5/100; the count of decimals picks the divisor.
    // Both parts may be missing, so "." is 0 like an empty field, while "7,5" does not match at
    // all.
    double hours = whole.isEmpty() ? 0 : whole.toInt();
    if (!fraction.isEmpty())
        hours += fraction.toInt() / (fraction.size() == 1 ? 10.0 : 100.0);
    return hours;
}

} // namespace payroll
