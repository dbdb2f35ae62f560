/*
 * Converts between QDate, printed Russian dates, YYYYMMDD or YYYYMM keys and day numbers, and does
 * the arithmetic on pay months, periods and lengths of service. Unreadable input throws
 * ConversionError where it reaches makeDate, splitMonthKey or the digit checks, while other
 * functions answer with empty text, 0 or EmptyDate, so a caller must know which kind it uses.
 * Periods are compared as key text, which works because a zero-padded year stands before the
 * month. The one shared state is the pay-month provider, which CurrentPayMonth asks and the other
 * pay-month functions build on.
 */
#include "common/dates.h"

#include "common/conversion_error.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "common/text_routines.h"

#include <QStringList>

namespace common {
namespace {

const char *const kMonthNames[12] = {"Январь",   "Февраль", "Март",   "Апрель",
                                     "Май",      "Июнь",    "Июль",   "Август",
                                     "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char *const kMonthGenitive[12] = {"января",   "февраля", "марта",  "апреля",
                                        "мая",      "июня",    "июля",   "августа",
                                        "сентября", "октября", "ноября", "декабря"};
// The weekday names are stored programs' vocabulary: "Субота" stays as it is.
const char *const kWeekdays[7] = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                  "Пятница",     "Субота",  "Воскресенье"};
// Three letters per month with no separators; abbreviation cuts at (month - 1) * 3, so March
// starts at 6 and each entry must stay three letters long.
const QString kMonthAbbreviations = QStringLiteral("ЯнвФевМарАпрМайИюнИюлАвгСенОктНояДек");
// The text of a date mask with nothing typed in. Its dots keep it from trimming to empty, so
// TextToDate compares with it separately.
const QString kBlankMask = QStringLiteral("  .  .    ");

std::function<QString()> &payMonthProvider()
{
    // Built on the first call, so it is ready even if another static object asks for the pay month
    // during start-up. The reference returned lets SetPayMonthProvider assign through it.
    static std::function<QString()> provider;
    return provider;
}

QString two(int n)
{
    return IntToZeroStr(n, 2);
}
QString year4(const QDate &d)
{
    return IntToZeroStr(d.year(), 4);
}
QString year2(const QDate &d)
{
    return year4(d).mid(2, 2);
}
QString abbreviation(const QDate &d)
{
    return kMonthAbbreviations.mid((d.month() - 1) * 3, 3);
}

[[noreturn]] void badDate(const QString &text)
{
    throw ConversionError(QStringLiteral("«%1» не является правильной датой").arg(text));
}

[[noreturn]] void badMonthKey(const QString &key)
{
    throw ConversionError(
        QStringLiteral("«%1» не является правильным месяцем (ожидается ГГГГММ)").arg(key));
}

bool allDigits(const QString &s)
{
    // Empty text must fail here, because callers pass what succeeds straight to toInt.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// Year and month of a month key; throws when the key has no real month in its first six places.
void splitMonthKey(const QString &key, int &year, int &month)
{
    // Only the first six places count, so an eight-digit key is accepted and its day ignored. Year
    // 0000 passes this check; a caller that does arithmetic has to refuse it itself.
    if (key.size() < 6 || !allDigits(key.left(6)))
        badMonthKey(key);
    year = key.left(4).toInt();
    month = key.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        badMonthKey(key);
}

QDate makeDate(int year, int month, int day, const QString &source)
{
    const QDate d(year, month, day);
    // QDate accepts years before 1, so they are refused here. The source text serves only for the
    // error message.
    if (!d.isValid() || year < 1)
        badDate(source);
    return d;
}

// A two-digit year falls within 50 years before today and 49 after.
int expandYear(int year, int digits)
{
    // The number of digits typed decides, not the value: "24" is expanded, "0024" is taken as
    // written.
    if (digits > 2)
        return year;
    const int current = QDate::currentDate().year();
    // The window spans exactly 100 years, so each two-digit year has one meaning. In 2024 it runs
    // from 1974 to 2073: 73 stays 2073, while 74 first becomes 2074 and then drops to 1974.
    int full = current / 100 * 100 + year;
    if (full < current - 50)
        full += 100;
    else if (full > current + 49)
        full -= 100;
    return full;
}

QDate parseShortDate(const QString &original)
{
    const QStringList parts = TrimText(original).split(QLatin1Char('.'));
    if (parts.size() < 2 || parts.size() > 3)
        badDate(original);
    QList<int> values;
    for (const QString &p : parts) {
        const QString t = TrimText(p);
        // Four digits at most, which also keeps toInt from overflowing.
        if (!allDigits(t) || t.size() > 4)
            badDate(original);
        values << t.toInt();
    }
    // Day and month without a year mean the current year. The digit count is taken after trimming,
    // so blanks around the year do not alter its reading.
    const int year = parts.size() == 3 ? expandYear(values[2], TrimText(parts[2]).size())
                                       : QDate::currentDate().year();
    return makeDate(year, values[1], values[0], original);
}

QString wordForm(qint64 n, const char *many, const char *one, const char *few)
{
    n = n < 0 ? -n : n;
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    // 11 to 14 must be caught before the last digit is looked at: 12 gives лет, 22 gives года. The
    // forms are passed in the order many, one, few.
    if (lastTwo >= 11 && lastTwo <= 19)
        return QString::fromUtf8(many);
    if (last == 1)
        return QString::fromUtf8(one);
    if (last >= 2 && last <= 4)
        return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

QDate payMonthFirstDay()
{
    // TextToDate reads six digits as the first day of that month, so a provider has to return its
    // month as YYYYMM.
    return TextToDate(CurrentPayMonth());
}

} // namespace

QDate EmptyDate()
{
    // This is day number 1, an ordinary valid QDate. The isValid checks let it through, and
    // ShortDateText prints it as 31.12.1899, so compare with EmptyDate to detect it.
    return QDate(1899, 12, 31);
}

QDate DateFromDayNumber(qint64 day)
{
    // Day 0 is 30.12.1899, which makes 1.1.1900 day 2. DayNumber counts from the same date, so the
    // two undo each other and the origin must change in both.
    return QDate(1899, 12, 30).addDays(day);
}

qint64 DayNumber(const QDate &date)
{
    return QDate(1899, 12, 30).daysTo(date);
}

QString ShortDateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return two(date.day()) + QLatin1Char('.') + two(date.month()) + QLatin1Char('.') + year4(date);
}

QString DateLongText(bool withDay, const QDate &date)
{
    if (!date.isValid())
        return {};
    QString text = withDay ? two(date.day()) + QLatin1Char(' ') : QString();
    return text + MonthGenitive(date.month()) + QLatin1Char(' ') + year4(date) +
           QStringLiteral(" года");
}

QString MonthYearText(int style, const QDate &date)
{
    if (!date.isValid())
        return {};
    const QString name = MonthName(date.month());
    if (style == 0)
        return name + QLatin1Char(' ') + year4(date) + QStringLiteral(" года");
    // Each style other than 0 puts the year first and drops "года": "2024 Март" against "Март 2024
    // года".
    return year4(date) + QLatin1Char(' ') + name;
}

QString WeekdayName(const QDate &date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the shift by one.
    return date.isValid() ? QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]) : QString();
}

int WeekdayNumber(const QDate &date)
{
    return date.isValid() ? date.dayOfWeek() : 0;
}

QString DateRangeText(const QDate &from, const QDate &to)
{
    if (from == to)
        return ShortDateText(from);
    return ShortDateText(from) + QStringLiteral(" - ") + ShortDateText(to);
}

int DatePart(const QString &part, const QDate &date)
{
    if (part == QLatin1String("y"))
        return date.year();
    if (part == QLatin1String("m"))
        return date.month();
    if (part == QLatin1String("d"))
        return date.day();
    return 0;
}

QString DateToText(int style, const QDate &date)
{
    if (!date.isValid())
        return {};
    const QString dd = two(date.day()), mm = two(date.month());
    switch (style) {
    case 0:
        return ShortDateText(date);
    case 1:
        return WeekdayName(date) + QStringLiteral(", ") + DateLongText(true, date);
    case 2:
        return DateLongText(true, date);
    case 3:
        return dd + QLatin1Char('.') + mm + QLatin1Char('.') + year2(date);
    case 4:
        return year4(date) + QLatin1Char('-') + mm + QLatin1Char('-') + dd;
    case 5:
        // The one style whose day is not padded: 5 March 2024 gives "5-Мар-24".
        return QString::number(date.day()) + QLatin1Char('-') + abbreviation(date) +
               QLatin1Char('-') + year2(date);
    case 6:
        return dd + QLatin1Char('/') + mm + QLatin1Char('/') + year4(date);
    case 7:
        return MonthYearText(0, date);
    case 8:
        return MonthYearText(1, date);
    case 9:
        return abbreviation(date) + QLatin1Char('-') + year2(date);
    case 10:
        return year2(date) + QLatin1Char('-') + abbreviation(date);
    case 11:
        return year4(date) + QLatin1Char('-') + mm;
    case 12:
        return mm + QLatin1Char('-') + year4(date);
    case 13:
        // The day stands in quotes before the long text: "05" марта 2024 года.
        return QLatin1Char('"') + dd + QStringLiteral("\" ") + DateLongText(false, date);
    default:
        return {};
    }
}

QString DateToKey(bool month, const QDate &date)
{
    if (!date.isValid())
        return {};
    // A calculation sets its period for every employee, several times: the usual years are
    // written digit by digit into one string.
    int year = 0, monthOfYear = 0, day = 0;
    date.getDate(&year, &monthOfYear, &day); // one conversion from the day number, not three
    if (year >= 0 && year <= 9999) {
        // Century, year within it, month and day are each below 100, so each fills two places: 5
        // March 2024 splits into 20, 24, 3, 5 and gives "20240305", or its first six characters
        // for a month key. The year range tested above is what keeps the first pair to two digits.
        const int parts[] = {year / 100, year % 100, monthOfYear, day};
        char key[8];
        for (int i = 0; i < 4; ++i) {
            key[2 * i] = char('0' + parts[i] / 10);
            key[2 * i + 1] = char('0' + parts[i] % 10);
        }
        return QString::fromLatin1(key, month ? 6 : 8);
    }
    const QString key = year4(date) + two(date.month());
    return month ? key : key + two(date.day());
}

QDate KeyToDate(const QString &key, const QString &kind)
{
    const qint64 year = TextToInt(key.mid(0, 4));
    const qint64 month = TextToInt(key.mid(4, 2));
    qint64 day = 0;
    // "min" keeps a day present in the key and raises a missing one to 1; "max" ignores the key's
    // day and takes the last of the month. For 20240315 they give the 15th and the 31st. A
    // different kind leaves day at 0 and so ends in EmptyDate.
    if (kind == QLatin1String("min"))
        day = std::max<qint64>(TextToInt(key.mid(6, 2)), 1);
    else if (kind == QLatin1String("max"))
        day = DaysInMonth(int(month), int(year));
    if (year == 0 || month == 0 || day == 0)
        return EmptyDate();
    // Zero parts have left by now, but a month such as 13 has not, and it throws here.
    return makeDate(int(year), int(month), int(day), key);
}

QDate TextToDate(const QString &text)
{
    // Blank input means today, not an error; test with IsBlankDateText first where blank has to
    // stay blank.
    if (TrimText(text).isEmpty() || text == kBlankMask)
        return QDate::currentDate();
    // Length alone selects the month-key reading, which then allows nothing but digits.
    if (text.size() == 6) {
        if (!allDigits(text))
            badDate(text);
        return makeDate(text.left(4).toInt(), text.mid(4, 2).toInt(), 1, text);
    }
    return parseShortDate(text);
}

QDate MonthYearTextToDate(const QString &text)
{
    const int month = MonthNumber(GetToken(text, 1, QStringLiteral(" ")));
    const qint64 year = TextToInt(GetToken(text, 2, QStringLiteral(" ")));
    // An unknown month name or a year outside 1..9999 gives EmptyDate rather than an exception.
    if (month == 0 || year <= 0 || year > 9999)
        return EmptyDate();
    return QDate(int(year), month, 1);
}

bool IsBlankDateText(const QString &text)
{
    // The places tested below would hold dots in this short form, so it needs its own test.
    if (text == QLatin1String(".."))
        return true;
    // Reads the fixed places of dd.mm.yyyy and skips the separators without checking them; text
    // too short to reach a place counts as blank there.
    return TrimText(text.mid(0, 2)).isEmpty() && TrimText(text.mid(3, 2)).isEmpty() &&
           TrimText(text.mid(6, 4)).isEmpty();
}

QString DateTextOrEmpty(const QString &text)
{
    return IsBlankDateText(text) ? QString() : text;
}

bool IsDateText(const QString &text)
{
    QString part[3];
    int which = 0;
    for (QChar c : text) {
        // The first two dots move on to the next part. Other characters that are not digits are
        // skipped, so blanks left by a mask do no harm.
        if (c == QLatin1Char('.') && which < 2)
            ++which;
        else if (c.unicode() >= '0' && c.unicode() <= '9')
            part[which] += c;
    }
    // The year needs four digits here, so "5.3.24" is refused although TextToDate can read it.
    if (part[0].isEmpty() || part[1].isEmpty() || part[2].size() < 4 || TextToInt(part[2]) == 0)
        return false;
    const qint64 day = TextToInt(part[0]), month = TextToInt(part[1]);
    const qint64 year = TextToInt(part[2]);
    if (month < 1 || month > 12 || year > 9999)
        return false;
    return day >= 1 && day <= DaysInMonth(int(month), int(year));
}

QString CurrentPayMonth()
{
    // Without a provider the calendar month is used; setting an empty function returns to that.
    if (payMonthProvider())
        return payMonthProvider()();
    return DateToKey(true, QDate::currentDate());
}

void SetPayMonthProvider(std::function<QString()> provider)
{
    payMonthProvider() = std::move(provider);
}

QDate PayMonthDate(const QString &kind)
{
    const QDate first = payMonthFirstDay();
    if (kind == QLatin1String("min"))
        return first;
    if (kind == QLatin1String("15"))
        return first.addDays(14);
    if (kind == QLatin1String("max"))
        return QDate(first.year(), first.month(), first.daysInMonth());
    // An unknown kind gives day 0, 30.12.1899, which is not equal to EmptyDate.
    return DateFromDayNumber(0);
}

QDate PayMonthBound(const QString &kind)
{
    // Whatever is not "max" counts as "min", "15" included.
    return PayMonthDate(kind == QLatin1String("max") ? kind : QStringLiteral("min"));
}

int PayMonthYear()
{
    return payMonthFirstDay().year();
}
int PayMonthNumber()
{
    return payMonthFirstDay().month();
}

bool PayMonthInPeriod(const QString &from, const QString &to)
{
    const QString month = CurrentPayMonth();
    // Both ends are included. The bounds should be six-digit keys: as text "20240301" is greater
    // than "202403", so an eight-digit start would shut out its own month.
    return from <= month && month <= to;
}

bool IsArchivedMonth(const QString &month)
{
    return month < CurrentPayMonth();
}

QString AddMonthsToKey(const QString &key, int n)
{
    int year = 0, month = 0;
    splitMonthKey(key, year, month);
    // splitMonthKey lets year 0 through, but QDate has no such year and could not count from it.
    if (year < 1)
        badMonthKey(key);
    // Counting from day 1 keeps short months out of it, and n may be negative: 202401 with -1
    // gives 202312.
    return DateToKey(true, QDate(year, month, 1).addMonths(n));
}

int DaysInMonth(int month, int year)
{
    switch (month) {
    case 2:
        // 2000 and 2024 have 29 days, 1900 has 28.
        return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    // A month outside 1..12 lands here too, so callers must check the month themselves or pass the
    // result through makeDate.
    default:
        return 31;
    }
}

QDate MonthEndDate(int month, int year)
{
    const QString source =
        QStringLiteral("%1.%2.%3").arg(DaysInMonth(month, year)).arg(month).arg(year);
    return makeDate(year, month, DaysInMonth(month, year), source);
}

QString MonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonthNames[month - 1]) : QString();
}

QString MonthGenitive(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonthGenitive[month - 1]) : QString();
}

QString PeriodMonthName(int month)
{
    return MonthName(month);
}

int MonthNumber(const QString &name)
{
    const QString t = TrimText(name);
    // The match is exact, case included, and knows only the nominative names; 0 means not found.
    for (int m = 1; m <= 12; ++m)
        if (t == QString::fromUtf8(kMonthNames[m - 1]))
            return m;
    return 0;
}

QString PeriodShortText(const QString &from, const QString &to)
{
    int y1, m1, y2, m2;
    splitMonthKey(from, y1, m1);
    splitMonthKey(to, y2, m2);
    const QString year1 = from.left(4), year2 = to.left(4);
    // Comparing six places lets eight-digit keys of one month print as a single month. Otherwise a
    // shared year is written once, as in "Январь-Март 2024", and differing years are written at
    // both ends.
    if (from.left(6) == to.left(6))
        return MonthName(m1) + QLatin1Char(' ') + year1;
    if (y1 == y2)
        return MonthName(m1) + QLatin1Char('-') + MonthName(m2) + QLatin1Char(' ') + year1;
    return MonthName(m1) + QLatin1Char(' ') + year1 + QLatin1Char('-') + MonthName(m2) +
           QLatin1Char(' ') + year2;
}

QString PeriodText(const QString &from, const QString &to)
{
    int y1, m1, y2, m2;
    splitMonthKey(from, y1, m1);
    splitMonthKey(to, y2, m2);
    // Spans over two years leave first, so the named periods below need only the months.
    if (y1 != y2)
        return MonthYearText(0, QDate(y1, m1, 1)) + QStringLiteral(" - ") +
               MonthYearText(0, QDate(y2, m2, 1));
    const QString year = from.left(4);
    const QString ofYear = QLatin1Char(' ') + year + QStringLiteral(" года");
    struct Named
    {
        int first, last;
        const char *text;
    };
    static const Named named[] = {{1, 3, "I квартал"},   {1, 6, "I полугодие"},
                                  {1, 9, "9 месяцев"},   {4, 6, "II квартал"},
                                  {7, 9, "III квартал"}, {10, 12, "IV квартал"}};
    if (m1 == 1 && m2 == 12)
        return year + QStringLiteral(" год");
    // Only exact spans have names: 1 to 6 gives "I полугодие 2024 года", while 7 to 12 is not
    // listed and becomes "Июль - Декабрь 2024 года".
    for (const Named &n : named)
        if (n.first == m1 && n.last == m2)
            return QString::fromUtf8(n.text) + ofYear;
    if (m1 == m2)
        return MonthName(m1) + ofYear;
    return MonthName(m1) + QStringLiteral(" - ") + MonthName(m2) + ofYear;
}

void ShiftPeriod(int which, int n, QString &from, QString &to)
{
    // Moves one end and drags the other along when they would cross, so from never ends up after
    // to. With 202401 to 202403, moving the start by 5 gives 202406 for both.
    if (which == 1) {
        from = AddMonthsToKey(from, n);
        if (to < from)
            to = from;
    } else {
        to = AddMonthsToKey(to, n);
        if (to < from)
            from = to;
    }
}

int TimeToSeconds(const QTime &time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

QString PeriodOrderMessage()
{
    return QStringLiteral("Неправильно задан интервал дат !!!\nДата начала больше, чем дата конца");
}

bool CheckPeriodOrder(Messenger &messenger, const QString &from, const QString &to,
                      QObject *control)
{
    // Compares text, so both ends must be keys of the same length with the year first. Equal ends
    // pass, and the message appears only on failure.
    if (from <= to)
        return true;
    messenger.ErrorBox(control, PeriodOrderMessage());
    return false;
}

QString SecondsToTimeText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    // Hours run past 24, so 90000 seconds give "25:00:00", and start again from 00 at 256 hours.
    // Negative input has already become zero.
    return two(int(seconds / 3600 % 256)) + QLatin1Char(':') + two(int(seconds / 60 % 60)) +
           QLatin1Char(':') + two(int(seconds % 60));
}

StajPeriod CalcStaj(const QDate &date1, const QDate &date2)
{
    if (!date1.isValid() || !date2.isValid() || date1 == date2)
        return {};
    // The dates may come in either order. The later day itself is not counted, so equal dates give
    // the default period.
    const QDate start = std::min(date1, date2), end = std::max(date1, date2);
    // Each step is taken from the start itself, so a short month does not shorten later steps.
    int steps = (end.year() - start.year()) * 12 + end.month() - start.month();
    // The month difference ignores days and can be one too high. From 31.01.2024 to 01.03.2024 it
    // is 2, but two months on is 31 March, so one step remains; that reaches 29 February and
    // leaves 1 day.
    while (steps > 0 && start.addMonths(steps) > end)
        --steps;
    StajPeriod p;
    p.years = steps / 12;
    p.months = steps % 12;
    p.days = int(start.addMonths(steps).daysTo(end));
    return p;
}

StajPeriod AddStaj(const StajPeriod &a, const StajPeriod &b)
{
    StajPeriod r;
    const int days = a.days + b.days;
    // A month counts as 30 days here, unlike the calendar months of CalcStaj. Days must carry
    // before months: 1 year 11 months 20 days plus 15 days makes 35 days, so 12 months, and ends
    // as 2 years 0 months 5 days.
    const int months = a.months + b.months + days / 30;
    r.years = a.years + b.years + months / 12;
    r.months = months % 12;
    r.days = days % 30;
    return r;
}

QString StajText(const StajPeriod &p)
{
    // Each arg fills the lowest marker still left, so the calls must follow the order of the
    // markers, number before word.
    return QStringLiteral("%1 %2, %3 %4, %5 %6")
        .arg(p.years)
        .arg(WordYears(p.years))
        .arg(p.months)
        .arg(WordMonths(p.months))
        .arg(p.days)
        .arg(WordDays(p.days));
}

QString WordYears(qint64 n)
{
    return wordForm(n, "лет", "год", "года");
}
QString WordMonths(qint64 n)
{
    return wordForm(n, "месяцев", "месяц", "месяца");
}
QString WordDays(qint64 n)
{
    return wordForm(n, "дней", "день", "дня");
}

} // namespace common
