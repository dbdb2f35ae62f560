// Standard functions on dates and the clock. A date value is a day number counted from
// 30.12.1899 with the time as its fraction; the functions look at its day. Month and weekday
// names and the period headings come from the common date procedures (programs compare against
// the names, "Субота" included).
#include "lang/stdlib/stdlib_groups.h"

#include "common/dates.h"

#include <QDateTime>
#include <QTime>

#include <cstdio>
#include <cstdlib>

namespace lang {

namespace {

using stdlib::systemText;

// The day of a date value, checked against the calendar the program can show (years 1..9999),
// so that a day number from arithmetic gone wrong gives a message instead of a nonsense date.
struct Day
{
    int year = 0, month = 0, day = 0;
    QDate qdate() const { return QDate(year, month, day); }
};

constexpr double kFirstDay = -693593; // 01.01.0001
constexpr double kLastDay = 2958465;  // 31.12.9999

Day dayOf(double dayNumber)
{
    if (!(dayNumber >= kFirstDay && dayNumber < kLastDay + 1))
        throw ERunError::conversion(QStringLiteral("Число %1 не является допустимой датой")
                                        .arg(QString::fromStdString(formatGeneral15(dayNumber))));
    Day d;
    civilFromDayNumber(dayNumber, d.year, d.month, d.day);
    return d;
}

// Any value read as a date: a date or a number as its day number, a text "dd.mm.yyyy".
double asDayNumber(const Value &v)
{
    if (v.isText()) {
        double d = 0;
        if (!parseDate(v.rawText(), d))
            throw ERunError::conversion(
                QStringLiteral("'%1' не является датой").arg(fromCp1251(v.rawText())));
        return d;
    }
    return v.toNumber();
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

std::string keyOf(const Day &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

Value timeBody(CallContext &)
{
    return Value::text(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString());
}

Value secondsBody(CallContext &)
{
    return Value::number(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}

// dd.mm.yyyy, or yyyymmdd with a second argument of any value; empty for an empty value.
Value dtocBody(CallContext &c)
{
    const Value &v = c.arg(0);
    if (v.kindLetter() == 'U')
        return Value::text(std::string());
    const Day d = dayOf(asDayNumber(v));
    if (c.argc > 1)
        return Value::text(keyOf(d));
    return Value::text(formatDate(dayNumber(d.year, d.month, d.day)));
}

Value dtosBody(CallContext &c)
{
    if (!c.arg(0).isDate())
        return Value::text(std::string());
    return Value::text(keyOf(dayOf(c.arg(0).rawNumber())));
}

Value dowBody(CallContext &c)
{
    if (!c.arg(0).isDate())
        return Value::integer(0);
    return Value::integer(common::WeekdayNumber(dayOf(c.arg(0).rawNumber()).qdate()));
}

Value cdowBody(CallContext &c)
{
    if (!c.arg(0).isDate())
        return Value::text(std::string());
    return systemText(common::WeekdayName(dayOf(c.arg(0).rawNumber()).qdate()));
}

Value cmonthBody(CallContext &c)
{
    if (!c.arg(0).isDate())
        return Value::text(std::string());
    const int m = dayOf(c.arg(0).rawNumber()).month;
    if (c.argc == 1)
        return systemText(common::MonthName(m));
    QString genitive = common::MonthGenitive(m); // capitalised: "Января"
    genitive[0] = genitive[0].toUpper();
    return systemText(genitive);
}

// "05 января 2005".
Value dmyBody(CallContext &c)
{
    if (!c.arg(0).isDate())
        return Value::text(std::string());
    const Day d = dayOf(c.arg(0).rawNumber());
    return systemText(twoDigits(d.day) + QLatin1Char(' ') + common::MonthGenitive(d.month) +
                      QLatin1Char(' ') + QString::number(d.year));
}

// "Январь 05, 2005".
Value mdyBody(CallContext &c)
{
    if (!c.arg(0).isDate())
        return Value::text(std::string());
    const Day d = dayOf(c.arg(0).rawNumber());
    return systemText(common::MonthName(d.month) + QLatin1Char(' ') + twoDigits(d.day) +
                      QStringLiteral(", ") + QString::number(d.year));
}

// The date moved by n months; a day past the new month's end becomes its last day. The time of
// day stays.
Value gomonthBody(CallContext &c)
{
    const double from = asDayNumber(c.arg(0));
    const Day d = dayOf(from);
    const int64_t months = int64_t(d.year) * 12 + (d.month - 1) + c.arg(1).toInteger();
    const int64_t year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int month = int(months - year * 12) + 1;
    if (year < 1 || year > 9999)
        throw ERunError::conversion(QStringLiteral("Дата вне допустимого диапазона"));
    const int day = std::min(d.day, common::DaysInMonth(month, int(year)));
    const double moved = dayNumber(int(year), month, day);
    return Value::date(moved + (from - std::floor(from)));
}

Value isleapyearBody(CallContext &c)
{
    const int32_t y = c.arg(0).toInteger();
    return Value::logical((y % 4 == 0 && y % 100 != 0) || y % 400 == 0);
}

Value oldyearBody(CallContext &c)
{
    if (!c.arg(0).isDate() || !c.arg(1).isDate())
        return Value::number(0);
    return Value::number((c.arg(1).rawNumber() - c.arg(0).rawNumber()) / 365.0);
}

Value daymonthcountBody(CallContext &c)
{
    if (c.argc < 2) {
        const Day d = dayOf(asDayNumber(c.arg(0)));
        return Value::integer(common::DaysInMonth(d.month, d.year));
    }
    const int32_t month = c.arg(0).toInteger();
    if (month < 1 || month > 12)
        throw ERunError::conversion(QStringLiteral("Неверный номер месяца %1").arg(month));
    return Value::integer(common::DaysInMonth(month, c.arg(1).toInteger()));
}

// Calendar months from the earlier date's month to the later one's, both counted.
Value monthcountBody(CallContext &c)
{
    const Day a = dayOf(asDayNumber(c.arg(0)));
    const Day b = dayOf(asDayNumber(c.arg(1)));
    const int32_t ia = a.year * 12 + a.month, ib = b.year * 12 + b.month;
    return Value::integer(std::abs(ib - ia) + 1);
}

// The heading of a quarter, half-year, nine months or a year within one year.
QString periodHeading(int fromMonth, int toMonth, const QString &year)
{
    struct Period
    {
        int from, to;
        const char *prefix;
        const char *suffix;
    };
    static const Period periods[] = {
        {1, 3, "I квартал ", " года"},    {1, 6, "I полугодие ", " года"},
        {1, 9, "9 месяцев ", " года"},    {1, 12, "", " год"},
        {4, 6, "II квартал ", " года"},   {7, 9, "III квартал ", " года"},
        {10, 12, "IV квартал ", " года"},
    };
    for (const Period &p : periods)
        if (p.from == fromMonth && p.to == toMonth)
            return QString::fromUtf8(p.prefix) + year + QString::fromUtf8(p.suffix);
    return {};
}

Value lengthoftimeBody(CallContext &c)
{
    const Day a = dayOf(asDayNumber(c.arg(0)));
    const Day b = c.argc > 1 ? dayOf(asDayNumber(c.arg(1))) : a;
    if (a.year == b.year) {
        const QString heading = periodHeading(a.month, b.month, QString::number(a.year));
        if (!heading.isEmpty())
            return systemText(heading);
    }
    QString s = common::MonthYearText(0, a.qdate());
    if (a.year != b.year || a.month != b.month)
        s += QStringLiteral(" - ") + common::MonthYearText(0, b.qdate());
    return systemText(s);
}

} // namespace

void registerStdDateFunctions(BodyTable &t)
{
    t.standard("TIME", timeBody);
    t.standard("SECONDS", secondsBody);
    t.standard("DTOC", dtocBody);
    t.standard("DTOS", dtosBody);
    t.standard("DOW", dowBody);
    t.standard("CDOW", cdowBody);
    t.standard("CMONTH", cmonthBody);
    t.standard("DMY", dmyBody);
    t.standard("MDY", mdyBody);
    t.standard("GOMONTH", gomonthBody);
    t.standard("ISLEAPYEAR", isleapyearBody);
    t.standard("OLDYEAR", oldyearBody);
    t.standard("DAYMONTHCOUNT", daymonthcountBody);
    t.standard("MONTHCOUNT", monthcountBody);
    t.standard("LENGTHOFTIME", lengthoftimeBody);
}

} // namespace lang
