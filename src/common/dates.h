// Dates, month keys, the pay month and lengths of service.
//
// A date is a QDate. The algorithm language counts days from 30.12.1899 (`DayNumber`); the
// system's empty date is 31.12.1899 (day 1). Dates are shown "dd.mm.yyyy"; a day key is
// "yyyymmdd" and a month key (`MonthKey`) "yyyymm", both compared as texts.
//
// Routines that read a date from text throw ConversionError (with a Russian message) when the
// text is no real date; the Is... routines never throw.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

class QObject;

namespace common {

class Messenger;

QDate EmptyDate();                   // 31.12.1899
QDate DateFromDayNumber(qint64 day); // day 0 is 30.12.1899
qint64 DayNumber(const QDate &date);

// The fourteen display styles (0 "05.01.2005", 1 "Среда, 05 января 2005 года", 2 "05 января 2005
// года", 3 "05.01.05", 4 "2005-01-05", 5 "5-Янв-05", 6 "05/01/2005", 7 "Январь 2005 года",
// 8 "2005 Январь", 9 "Янв-05", 10 "05-Янв", 11 "2005-01", 12 "01-2005", 13 "\"05\" января 2005
// года"); any other style, or an invalid date, gives empty text.
QString DateToText(int style, const QDate &date);
QString ShortDateText(const QDate &date); // dd.mm.yyyy
QString DateLongText(bool withDay, const QDate &date);
QString MonthYearText(int style, const QDate &date);
QString WeekdayName(const QDate &date);
int WeekdayNumber(const QDate &date); // Monday 1 .. Sunday 7
QString DateRangeText(const QDate &from, const QDate &to);
// "y", "m" or "d" exactly; 0 for anything else.
int DatePart(const QString &part, const QDate &date);

// Month key (yyyymm) when `month`, else day key (yyyymmdd).
QString DateToKey(bool month, const QDate &date);
// Year from 1-4, month from 5-6; kind "min" the day from 7-8 (at least 1), "max" the month's
// last day, any other kind day 0. A zero year, month or day gives the empty date.
QDate KeyToDate(const QString &key, const QString &kind);
// Blank text or the blank mask "  .  .    ": today; six characters yyyymm: the 1st of that
// month; otherwise "d.m.yyyy" (a two-digit year falls within 50 years of today, a missing one
// is this year).
QDate TextToDate(const QString &text);
// "Январь 2005" -> 01.01.2005; the empty date for an unknown month name or year 0.
QDate MonthYearTextToDate(const QString &text);
bool IsBlankDateText(const QString &text);
QString DateTextOrEmpty(const QString &text);
// Day, month and year digits split at '.', the year with at least four digits and not 0000.
bool IsDateText(const QString &text);

// The current pay month as a month key. It lives in the settings table of the open base; until
// the data module installs its provider, the month of today's date stands in.
QString CurrentPayMonth();
void SetPayMonthProvider(std::function<QString()> provider);
// "min" the 1st, "15" the 15th, "max" the last day; any other kind day 0 (30.12.1899).
QDate PayMonthDate(const QString &kind);
// "max" the last day, anything else the 1st.
QDate PayMonthBound(const QString &kind);
int PayMonthYear();
int PayMonthNumber();
bool PayMonthInPeriod(const QString &from, const QString &to);
bool IsArchivedMonth(const QString &month);

QString AddMonthsToKey(const QString &key, int n);
int DaysInMonth(int month, int year);
QDate MonthEndDate(int month, int year);
QString MonthName(int month);     // nominative, 1..12; empty otherwise
QString MonthGenitive(int month); // "января", 1..12; empty otherwise
QString PeriodMonthName(int month);
int MonthNumber(const QString &name);
// "Январь 2005", "Январь-Март 2005" or "Январь 2005-Март 2006".
QString PeriodShortText(const QString &from, const QString &to);
// Headings of month intervals: quarters, half-year, 9 months, a year, a month, or two months.
QString PeriodText(const QString &from, const QString &to);
// The message of a period whose start is after its end.
QString PeriodOrderMessage();
// True when the month key `from` is not after `to` (compared as texts); otherwise an error
// callout with sound at `control` (PeriodOrderMessage) and false. Windows call
// gui::CheckPeriodOrder, which also puts the focus on the control.
bool CheckPeriodOrder(Messenger &messenger, const QString &from, const QString &to,
                      QObject *control);
// Moves one end of an interval of month keys by n months (which 1: the start, else the end)
// and pulls the other end along so that from <= to.
void ShiftPeriod(int which, int n, QString &from, QString &to);

int TimeToSeconds(const QTime &time);
QString SecondsToTimeText(qint64 seconds); // HH:MM:SS, hours modulo 256

// A length of service.
struct StajPeriod
{
    int years = 0;
    int months = 0;
    int days = 0;
    bool operator==(const StajPeriod &) const = default;
};

// Whole months counted as start + k months (each step from the start, so 31.01 steps to 28.02
// and then to 31.03), days as the end minus the last step not after it. The end day is not
// counted in. The dates may come in either order.
StajPeriod CalcStaj(const QDate &date1, const QDate &date2);
// 30 days make a month, 12 months a year.
StajPeriod AddStaj(const StajPeriod &a, const StajPeriod &b);
QString StajText(const StajPeriod &p); // "5 лет, 3 месяца, 12 дней"
QString WordYears(qint64 n);
QString WordMonths(qint64 n);
QString WordDays(qint64 n);

} // namespace common
