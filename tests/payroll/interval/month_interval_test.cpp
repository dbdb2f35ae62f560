// The month interval of the interval dialog, headless: the keys it reads and gives back, the
// presets, the order kept by the month lists and step buttons, the year spinners, and the pay
// month the end may not pass.
#include "../../common/qstring_printer.h"

#include "payroll/interval/month_interval.h"

#include <gtest/gtest.h>

namespace {

using payroll::MonthInterval;

TEST(MonthIntervalTest, ReadsTheFirstSixCharactersOfEachKeyAndGivesMonthKeysBack)
{
    struct Case
    {
        const char *from, *to, *wantFrom, *wantTo;
    } cases[] = {
        {"200502", "200503", "200502", "200503"},
        {"20050215", "20051231", "200502", "200512"}, // day keys serve too
        {"", "", "197001", "197001"},                 // the spinners' lowest year, January
        {"350013", "200500", "300001", "200501"},     // out of the spinners' and lists' range
    };
    for (const Case &c : cases) {
        const MonthInterval i(QString::fromLatin1(c.from), QString::fromLatin1(c.to), {});
        EXPECT_EQ(i.fromKey(), c.wantFrom) << c.from;
        EXPECT_EQ(i.toKey(), c.wantTo) << c.to;
    }
}

TEST(MonthIntervalTest, TheEndMayNotPassThePayMonth)
{
    struct Case
    {
        const char *to, *limit;
        QString refusal;
    } cases[] = {
        {"200504", "200503", QStringLiteral("Дата не может быть больше, чем Март 2005 года")},
        {"200601", "200512", QStringLiteral("Дата не может быть больше, чем Декабрь 2005 года")},
        {"200503", "200503", {}},
        {"200412", "200503", {}},
        {"300012", "", {}}, // no pay month: no limit
    };
    for (const Case &c : cases) {
        // The start is never compared with the pay month.
        const MonthInterval i(QStringLiteral("300001"), QString::fromLatin1(c.to),
                              QString::fromLatin1(c.limit));
        EXPECT_EQ(i.refusal(), c.refusal) << c.to << " " << c.limit;
    }
}

TEST(MonthIntervalTest, PresetsTakeBothEndsIntoTheStartsYear)
{
    struct Case
    {
        int item;
        const char *from, *to;
    } cases[] = {
        {0, "200401", "200403"},  {1, "200404", "200406"}, {2, "200407", "200409"},
        {3, "200410", "200412"},  {4, "200401", "200406"}, {5, "200401", "200409"},
        {6, "200401", "200412"},  {7, "200401", "200401"}, {18, "200412", "200412"},
        {19, "200411", "200702"}, // no such item: nothing changes
    };
    for (const Case &c : cases) {
        MonthInterval i(QStringLiteral("200411"), QStringLiteral("200702"), {});
        i.choosePreset(c.item);
        EXPECT_EQ(i.fromKey(), c.from) << c.item;
        EXPECT_EQ(i.toKey(), c.to) << c.item;
    }
}

TEST(MonthIntervalTest, MonthListsAndStepButtonsKeepTheStartBeforeTheEnd)
{
    enum Op
    {
        Month,
        Step
    };
    struct Case
    {
        const char *name;
        Op op;
        int which, value;
        const char *from, *to;
    } cases[] = {
        {"start chosen after the end", Month, 1, 9, "200509", "200509"},
        {"start chosen before the end", Month, 1, 1, "200501", "200506"},
        {"end chosen before the start", Month, 2, 2, "200502", "200502"},
        {"end chosen after the start", Month, 2, 11, "200503", "200511"},
        {"end stepped back before the start", Step, 2, -4, "200502", "200502"},
        {"start stepped past the end", Step, 1, 4, "200507", "200507"},
        {"start stepped across the year", Step, 1, -3, "200412", "200506"},
        {"end stepped across the year", Step, 2, 7, "200503", "200601"},
    };
    for (const Case &c : cases) {
        MonthInterval i(QStringLiteral("200503"), QStringLiteral("200506"), {});
        if (c.op == Month)
            i.setMonth(c.which, c.value);
        else
            i.step(c.which, c.value);
        EXPECT_EQ(i.fromKey(), c.from) << c.name;
        EXPECT_EQ(i.toKey(), c.to) << c.name;
    }
}

TEST(MonthIntervalTest, YearSpinnersMoveTheOtherYearOnlyWhereTheyCross)
{
    struct Case
    {
        const char *name;
        int which, year;
        const char *from, *to;
    } cases[] = {
        // The months are not compared: September 2007 to March 2007 is what the user set.
        {"start raised above the end", 1, 2007, "200709", "200703"},
        {"start raised, end still later", 1, 2005, "200509", "200603"},
        {"start lowered", 1, 2001, "200109", "200603"},
        {"end lowered below the start", 2, 2003, "200309", "200303"},
        {"end raised", 2, 2009, "200409", "200903"},
        {"start beyond the range", 1, 3500, "300009", "300003"},
        {"end below the range", 2, 1900, "197009", "197003"},
    };
    for (const Case &c : cases) {
        MonthInterval i(QStringLiteral("200409"), QStringLiteral("200603"), {});
        i.setYear(c.which, c.year);
        EXPECT_EQ(i.fromKey(), c.from) << c.name;
        EXPECT_EQ(i.toKey(), c.to) << c.name;
    }
}

} // namespace
