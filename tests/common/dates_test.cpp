#include "common/conversion_error.h"
#include "common/dates.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace common;

namespace {
QDate d(int day, int month, int year)
{
    return QDate(year, month, day);
}
} // namespace

TEST(DateToText, FourteenStyles)
{
    const QDate wednesday = d(5, 1, 2005);
    const char *expected[] = {
        "05.01.2005",
        "Среда, 05 января 2005 года",
        "05 января 2005 года",
        "05.01.05",
        "2005-01-05",
        "5-Янв-05",
        "05/01/2005",
        "Январь 2005 года",
        "2005 Январь",
        "Янв-05",
        "05-Янв",
        "2005-01",
        "01-2005",
        "\"05\" января 2005 года",
    };
    for (int style = 0; style < 14; ++style)
        EXPECT_EQ(DateToText(style, wednesday), QString::fromUtf8(expected[style])) << style;
    EXPECT_EQ(DateToText(14, wednesday), "");
    EXPECT_EQ(DateToText(-1, wednesday), "");
    EXPECT_EQ(DateToText(1, d(10, 12, 2005)), "Субота, 10 декабря 2005 года");
    // The weekday list keeps its own spelling of Saturday.
    EXPECT_EQ(WeekdayName(d(8, 1, 2005)), "Субота");
    EXPECT_EQ(DateToText(5, d(25, 12, 2004)), "25-Дек-04");
}

TEST(DayNumbers, CountFromTheEndOf1899)
{
    EXPECT_EQ(DayNumber(EmptyDate()), 1);
    EXPECT_EQ(DateFromDayNumber(0), d(30, 12, 1899));
    EXPECT_EQ(DayNumber(d(1, 1, 1900)), 2);
    EXPECT_EQ(DateFromDayNumber(DayNumber(d(5, 1, 2005))), d(5, 1, 2005));
}

TEST(DateKeys, ToAndFromKeys)
{
    EXPECT_EQ(DateToKey(true, d(5, 1, 2005)), "200501");
    EXPECT_EQ(DateToKey(false, d(5, 1, 2005)), "20050105");
    struct Case
    {
        const char *key, *kind;
        QDate expected;
    } cases[] = {
        {"200502", "max", d(28, 2, 2005)},  {"200402", "max", d(29, 2, 2004)},
        {"20050300", "min", d(1, 3, 2005)}, {"000000", "min", EmptyDate()},
        {"200501", "mid", EmptyDate()},     {"20050117", "min", d(17, 1, 2005)},
        {"200500", "min", EmptyDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyToDate(c.key, c.kind), c.expected) << c.key << " " << c.kind;
    EXPECT_THROW(KeyToDate("20040431", "min"), ConversionError);
    EXPECT_THROW(KeyToDate("200513", "min"), ConversionError);
    EXPECT_THROW(KeyToDate("200513", "max"), ConversionError);
}

TEST(TextToDate, BlankSixDigitAndShortDate)
{
    EXPECT_EQ(TextToDate("  .  .    "), QDate::currentDate());
    EXPECT_EQ(TextToDate(""), QDate::currentDate());
    EXPECT_EQ(TextToDate("200412"), d(1, 12, 2004));
    EXPECT_EQ(TextToDate("05.01.2005"), d(5, 1, 2005));
    EXPECT_EQ(TextToDate(" 5.1.2005 "), d(5, 1, 2005));
    EXPECT_EQ(TextToDate("29.02.2004"), d(29, 2, 2004));
    for (const char *bad : {"29.02.2005", "32.01.2005", "abc", "05.13.2005", "200413", "1.2.3.4"}) {
        try {
            TextToDate(bad);
            ADD_FAILURE() << bad;
        } catch (const ConversionError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(bad))) << e.text().toStdString();
        }
    }
}

TEST(DateTexts, BlankMasksAndValidity)
{
    EXPECT_TRUE(IsBlankDateText("  .  .    "));
    EXPECT_TRUE(IsBlankDateText(".."));
    EXPECT_FALSE(IsBlankDateText("05.01.2005"));
    EXPECT_EQ(DateTextOrEmpty("  .  .    "), "");
    EXPECT_EQ(DateTextOrEmpty("05.01.2005"), "05.01.2005");
    EXPECT_FALSE(IsDateText("29.02.2005"));
    EXPECT_TRUE(IsDateText("29.02.2004"));
    EXPECT_FALSE(IsDateText("1.1.05"));
    EXPECT_FALSE(IsDateText("01.01.0000"));
    EXPECT_FALSE(IsDateText("01.13.2005"));
    EXPECT_FALSE(IsDateText("01.2005"));
    EXPECT_TRUE(IsDateText("1.1.2005"));
    EXPECT_EQ(MonthYearTextToDate("Март 2005"), d(1, 3, 2005));
    EXPECT_EQ(MonthYearTextToDate("март 2005"), EmptyDate());
    EXPECT_EQ(MonthYearTextToDate("Март"), EmptyDate());
}

TEST(Months, DaysNamesAndKeys)
{
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(13, 2005), 31);
    EXPECT_EQ(DaysInMonth(4, 2005), 30);
    EXPECT_EQ(MonthEndDate(2, 2004), d(29, 2, 2004));
    EXPECT_THROW(MonthEndDate(13, 2005), ConversionError);
    EXPECT_EQ(MonthNumber(" Май "), 5);
    EXPECT_EQ(MonthNumber("май"), 0);
    EXPECT_EQ(AddMonthsToKey("200411", 3), "200502");
    EXPECT_EQ(AddMonthsToKey("200501", -1), "200412");
    EXPECT_THROW(AddMonthsToKey("20x501", 1), ConversionError);
    EXPECT_EQ(DatePart("y", d(5, 1, 2005)), 2005);
    EXPECT_EQ(DatePart("Y", d(5, 1, 2005)), 0);
    EXPECT_EQ(WeekdayNumber(d(9, 1, 2005)), 7);
    EXPECT_EQ(DateRangeText(d(1, 1, 2005), d(1, 1, 2005)), "01.01.2005");
    EXPECT_EQ(DateRangeText(d(1, 1, 2005), d(31, 1, 2005)), "01.01.2005 - 31.01.2005");
}

TEST(PeriodText, NamedIntervalsAcrossAYear)
{
    struct Case
    {
        const char *from, *to, *text;
    } cases[] = {
        {"200501", "200503", "I квартал 2005 года"},
        {"200501", "200506", "I полугодие 2005 года"},
        {"200501", "200509", "9 месяцев 2005 года"},
        {"200501", "200512", "2005 год"},
        {"200504", "200506", "II квартал 2005 года"},
        {"200507", "200509", "III квартал 2005 года"},
        {"200510", "200512", "IV квартал 2005 года"},
        {"200502", "200502", "Февраль 2005 года"},
        {"200501", "200505", "Январь - Май 2005 года"},
        {"200411", "200502", "Ноябрь 2004 года - Февраль 2005 года"},
        {"200411", "200412", "Ноябрь - Декабрь 2004 года"},
        {"200412", "200501", "Декабрь 2004 года - Январь 2005 года"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PeriodText(c.from, c.to), QString::fromUtf8(c.text)) << c.from << c.to;
    EXPECT_THROW(PeriodText("2005ab", "200502"), ConversionError);
    EXPECT_THROW(PeriodText("200513", "200502"), ConversionError);

    EXPECT_EQ(PeriodShortText("200501", "200501"), "Январь 2005");
    EXPECT_EQ(PeriodShortText("200501", "200503"), "Январь-Март 2005");
    EXPECT_EQ(PeriodShortText("200501", "200603"), "Январь 2005-Март 2006");
}

TEST(ShiftPeriod, PullsTheOtherEndAlong)
{
    QString from = "200412", to = "200412";
    ShiftPeriod(1, 1, from, to);
    EXPECT_EQ(from, "200501");
    EXPECT_EQ(to, "200501");
    ShiftPeriod(2, -2, from, to);
    EXPECT_EQ(to, "200411");
    EXPECT_EQ(from, "200411");
    ShiftPeriod(2, 0, from, to);
    EXPECT_EQ(to, "200411");
}

TEST(PayMonth, ReadThroughTheProvider)
{
    SetPayMonthProvider([] { return QStringLiteral("200502"); });
    EXPECT_EQ(CurrentPayMonth(), "200502");
    EXPECT_EQ(PayMonthDate("min"), d(1, 2, 2005));
    EXPECT_EQ(PayMonthDate("15"), d(15, 2, 2005));
    EXPECT_EQ(PayMonthDate("max"), d(28, 2, 2005));
    EXPECT_EQ(PayMonthDate("other"), DateFromDayNumber(0));
    EXPECT_EQ(PayMonthBound("max"), d(28, 2, 2005));
    EXPECT_EQ(PayMonthBound("x"), d(1, 2, 2005));
    EXPECT_EQ(PayMonthYear(), 2005);
    EXPECT_EQ(PayMonthNumber(), 2);
    EXPECT_TRUE(PayMonthInPeriod("200501", "200502"));
    EXPECT_FALSE(PayMonthInPeriod("200503", "200512"));
    EXPECT_TRUE(IsArchivedMonth("200501"));
    EXPECT_FALSE(IsArchivedMonth("200502"));
    SetPayMonthProvider([] { return QStringLiteral("2005xx"); });
    EXPECT_THROW(PayMonthYear(), ConversionError);
    SetPayMonthProvider(nullptr);
    EXPECT_EQ(CurrentPayMonth(), DateToKey(true, QDate::currentDate()));
}

TEST(TimeOfDay, SecondsBothWays)
{
    EXPECT_EQ(TimeToSeconds(QTime(1, 2, 3, 999)), 3723);
    EXPECT_EQ(SecondsToTimeText(3723), "01:02:03");
    EXPECT_EQ(SecondsToTimeText(0), "00:00:00");
    EXPECT_EQ(SecondsToTimeText(257 * 3600), "01:00:00");
}

TEST(CalcStaj, StepsFromTheStartDate)
{
    struct Case
    {
        QDate from, to;
        StajPeriod expected;
    } cases[] = {
        {d(1, 1, 2000), d(1, 1, 2001), {1, 0, 0}},
        {d(1, 1, 2000), d(31, 12, 2000), {0, 11, 30}},
        {d(15, 3, 2000), d(20, 3, 2000), {0, 0, 5}},
        {d(31, 1, 2000), d(15, 3, 2000), {0, 1, 15}},
        // Each step from the start: a short February does not shorten later months.
        {d(31, 1, 2005), d(15, 2, 2005), {0, 0, 15}},
        {d(31, 1, 2005), d(31, 3, 2005), {0, 2, 0}},
        {d(31, 1, 2005), d(30, 4, 2005), {0, 3, 0}}, // clamped to the end of April
        {d(29, 2, 2004), d(28, 2, 2005), {1, 0, 0}},
        {d(5, 5, 2005), d(5, 5, 2005), {0, 0, 0}},
        {d(20, 5, 2005), d(10, 5, 2005), {0, 0, 10}}, // either order
        {d(1, 1, 1990), d(15, 6, 2010), {20, 5, 14}},
    };
    for (const Case &c : cases) {
        const StajPeriod p = CalcStaj(c.from, c.to);
        EXPECT_EQ(p, c.expected) << c.from.toString().toStdString() << " - "
                                 << c.to.toString().toStdString() << ": " << p.years << " "
                                 << p.months << " " << p.days;
    }
}

TEST(Staj, AddAndWords)
{
    EXPECT_EQ(AddStaj({1, 11, 20}, {0, 1, 15}), (StajPeriod{2, 1, 5}));
    EXPECT_EQ(AddStaj({0, 11, 20}, {0, 0, 15}), (StajPeriod{1, 0, 5}));
    EXPECT_EQ(StajText({5, 3, 12}), "5 лет, 3 месяца, 12 дней");
    EXPECT_EQ(StajText({1, 0, 0}), "1 год, 0 месяцев, 0 дней");
    struct Case
    {
        qint64 n;
        const char *years, *months, *days;
    } cases[] = {
        {0, "лет", "месяцев", "дней"},   {1, "год", "месяц", "день"},
        {2, "года", "месяца", "дня"},    {5, "лет", "месяцев", "дней"},
        {11, "лет", "месяцев", "дней"},  {12, "лет", "месяцев", "дней"},
        {21, "год", "месяц", "день"},    {22, "года", "месяца", "дня"},
        {111, "лет", "месяцев", "дней"}, {114, "лет", "месяцев", "дней"},
        {121, "год", "месяц", "день"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WordYears(c.n), QString::fromUtf8(c.years)) << c.n;
        EXPECT_EQ(WordMonths(c.n), QString::fromUtf8(c.months)) << c.n;
        EXPECT_EQ(WordDays(c.n), QString::fromUtf8(c.days)) << c.n;
    }
}
