// The calendar functions of the language (ДЕНЬКАЛ, ДЕНЬРАБ, КАЛЕНДАРЬ, РАБДНИ, РАБЧАСЫ, ИНФКАЛ,
// ДНИКАЛ), the hours and days worked over the calculation period (ИНФОТРЧАСЫ, ИНФОТРДНИ) and
// the date of the pay records being listed (RASDATE).
#include "lang/payroll/cal_calendar.h"

#include "lang/function_bodies.h"
#include "lang/payroll/hr_tables.h"
#include "lang/text_format.h"

#include "common/dates.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace lang {

namespace {

// A date argument: a date value, or a text such as "01.03.2024".
QDate dateArg(const CallContext &c, int i)
{
    const Value &v = c.arg(i);
    if (v.isText())
        return common::TextToDate(fromCp1251(v.rawText()));
    return common::DateFromDayNumber(qint64(std::floor(v.toDate())));
}

Value dateValue(const QDate &d)
{
    return Value::date(double(common::DayNumber(d)));
}

// The module for a calendar function; a new run forgets the months an earlier run read.
data::TDMform &calendarModule(const CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    CalendarRunStarted(c.analyzer);
    return dm;
}

// The calendar argument i, or the current calendar when the call passed fewer arguments.
int calendarArg(const CallContext &c, const data::TDMform &dm, int i)
{
    return c.argc > i ? c.arg(i).toInteger() : dm.DefaultCalendar;
}

Value dayHoursBody(CallContext &c)
{
    data::TDMform &dm = calendarModule(c);
    const QDate day = dateArg(c, 0);
    if (!day.isValid())
        return Value::number(0);
    return Value::number(DayHours(CalendarMonthOf(dm, calendarArg(c, dm, 1), day), day));
}

Value dayLengthBody(CallContext &c)
{
    data::TDMform &dm = calendarModule(c);
    return Value::number(CalendarDayLength(dm, calendarArg(c, dm, 0)));
}

Value currentCalendarBody(CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    if (c.argc >= 1)
        dm.DefaultCalendar = c.arg(0).toInteger();
    return Value::integer(dm.DefaultCalendar);
}

MonthTotals monthTotals(CallContext &c)
{
    data::TDMform &dm = calendarModule(c);
    const QDate day = c.argc >= 2 ? dateArg(c, 1) : dm.PeriodFromDate;
    if (!day.isValid())
        return {};
    const CalendarMonth &month = CalendarMonthOf(dm, calendarArg(c, dm, 0), day);
    return CountMonth(month, day.year(), day.month());
}

Value workDaysBody(CallContext &c)
{
    return Value::integer(monthTotals(c).days);
}

Value workHoursBody(CallContext &c)
{
    return Value::number(monthTotals(c).hours);
}

// ИНФКАЛ(calendar, from, to, mode, what [, m]): a sixth argument clips the interval to its
// m-th month.
Value intervalBody(CallContext &c)
{
    data::TDMform &dm = calendarModule(c);
    QDate from = dateArg(c, 1);
    QDate to = dateArg(c, 2);
    if (!from.isValid() || !to.isValid())
        return Value::number(0);
    if (c.argc >= 6) {
        const int k = std::max(c.arg(5).toInteger(), 1);
        const QDate first = QDate(from.year(), from.month(), 1).addMonths(k - 1);
        from = std::max(from, first);
        to = std::min(to, first.addDays(first.daysInMonth() - 1));
    }
    if (to < from)
        return Value::number(0);
    const MonthTotals t = CountInterval(dm, c.arg(0).toInteger(), from, to, c.arg(3).toInteger());
    return Value::number(c.arg(4).toNumber() != 0 ? t.hours : double(t.days));
}

// ДНИКАЛ(date, n [, calendar [, x]]): the calendar days at the end of the date's month that
// cover its last n working days.
Value coveringDaysBody(CallContext &c)
{
    data::TDMform &dm = calendarModule(c);
    const QDate day = dateArg(c, 0);
    int n = c.arg(1).toInteger();
    if (n == 0 || !day.isValid())
        return Value::integer(0);
    const int calendar = c.argc >= 3 ? c.arg(2).toInteger() : 1;
    const CalendarMonth &month = CalendarMonthOf(dm, calendar, day);
    int count = 0;
    for (int d = day.daysInMonth(); d >= 1; --d) {
        if (DayHours(month, QDate(day.year(), day.month(), d)) > 0)
            --n;
        ++count;
        if (n == 0)
            break;
    }
    return Value::integer(count);
}

// Hours and days of the employee's pay rows over the period, of every row or only of the given
// payment types (a type given twice counts twice).
struct Worked
{
    double hours = 0;
    int days = 0;
};

void addWorked(xbase::Table &t, const CallContext &c, Worked &w)
{
    const int vopField = hr::fieldOf(t, "VOP");
    const int chasField = hr::fieldOf(t, "CHAS");
    const int denField = hr::fieldOf(t, "DEN");
    for (t.goTop(); !t.eof(); t.skip()) {
        int times = 1;
        if (c.argc > 0) {
            const double vop = t.number(vopField);
            times = 0;
            for (int i = 0; i < c.argc; ++i)
                times += c.arg(i).toNumber() == vop ? 1 : 0;
        }
        w.hours += times * t.number(chasField);
        w.days += times * int(std::llround(t.number(denField)));
    }
}

Worked worked(const CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    const QString month = common::CurrentPayMonth();
    const std::string employee = hr::employeeKey(dm);
    Worked w;
    if (dm.PeriodFrom < month) {
        xbase::Table &arc = hr::openDbf(dm, dm.TableZarArc, QStringLiteral("ZARARC"), "NK_1");
        hr::ScopeGuard scope(arc, employee + dm.PeriodFrom.toStdString(),
                             employee + dm.PeriodTo.toStdString());
        addWorked(arc, c, w);
    }
    if (dm.PeriodFrom <= month && month <= dm.PeriodTo) {
        xbase::Table &zar = hr::openDbf(dm, dm.TableZarRas, QStringLiteral("ZARVX"), "ZAR_1");
        zar.clearFilter();
        hr::ScopeGuard scope(zar, employee, employee);
        addWorked(zar, c, w);
    }
    return w;
}

Value workedHoursBody(CallContext &c)
{
    return Value::number(worked(c).hours);
}

Value workedDaysBody(CallContext &c)
{
    return Value::integer(worked(c).days);
}

// The first day of the month of the pay records being listed: the pay month for ZARVX, the
// current row's month for ZARARC, today outside a listing.
Value listingDateBody(CallContext &)
{
    data::TDMform &dm = hr::dataModule();
    const data::TableObject *table = dm.PayRecordTable;
    if (!table)
        return dateValue(QDate::currentDate());
    const QString name = QFileInfo(table->tableName()).baseName().toUpper();
    if (name == QLatin1String("ZARVX"))
        return dateValue(common::PayMonthBound(QStringLiteral("min")));
    if (name != QLatin1String("ZARARC") || !table->isOpen() || (*table)->eof())
        return Value::date(0);
    const xbase::Table &t = *table->get();
    const QString mes = QString::fromStdString(t.text(hr::fieldOf(t, "MES")));
    const QDate d = common::KeyToDate(mes.left(6), QStringLiteral("min"));
    return d.isValid() ? dateValue(d) : Value::date(0);
}

} // namespace

void registerCalendarFunctions(BodyTable &t)
{
    t.payroll("ДЕНЬКАЛ", dayHoursBody);
    t.payroll("ДЕНЬРАБ", dayLengthBody);
    t.payroll("КАЛЕНДАРЬ", currentCalendarBody);
    t.payroll("РАБДНИ", workDaysBody);
    t.payroll("РАБЧАСЫ", workHoursBody);
    t.payroll("ИНФКАЛ", intervalBody);
    t.payroll("ДНИКАЛ", coveringDaysBody);
    t.payroll("ИНФОТРЧАСЫ", workedHoursBody);
    t.payroll("ИНФОТРДНИ", workedDaysBody);
    t.payroll("RASDATE", listingDateBody);
}

} // namespace lang
