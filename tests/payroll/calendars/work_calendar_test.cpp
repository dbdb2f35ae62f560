// The work calendars headless: where a month's days lie on the grid, a calendar seen for the
// first time, what looking and tabbing write (nothing), typed hours and the totals they move, the
// day length, refused and failed writes, and the totals against the language's norms.
#include "calendar_fixture.h"

#include "../../data/data_fixture.h"

namespace calendartest {
namespace {

using payroll::MonthGrid;
using payroll::WorkCalendar;
using SaveResult = WorkCalendar::SaveResult;

// Slots are numbered from 1, week by week from Monday, so the first day's slot is its weekday
// number. March 2026 begins on a Sunday: day 1 is in slot 7 and day 31 in slot 37. A slot outside
// the month gives day 0.
TEST(MonthGrid, DaysStartAtTheirWeekdayAndTheOtherSlotsStayEmpty)
{
    struct Case
    {
        QDate month;
        int firstSlot, lastSlot;
    } cases[] = {
        {QDate(2026, 3, 1), 7, 37},  // begins on a Sunday
        {QDate(2027, 2, 1), 1, 28},  // 28 days from a Monday
        {QDate(2024, 2, 1), 4, 32},  // a leap February from a Thursday
        {QDate(2026, 6, 17), 1, 30}, // any day stands for its month
    };
    for (const Case &c : cases) {
        const MonthGrid g = MonthGrid::Of(c.month);
        for (int slot = 1; slot <= MonthGrid::kSlots; ++slot) {
            const bool shown = slot >= c.firstSlot && slot <= c.lastSlot;
            EXPECT_EQ(g.DayOfSlot(slot), shown ? slot - c.firstSlot + 1 : 0)
                << c.month.toString(Qt::ISODate).toStdString() << " slot " << slot;
        }
        EXPECT_EQ(g.SlotOfDay(1), c.firstSlot);
    }
    // Columns are weeks, rows weekdays.
    EXPECT_EQ(MonthGrid::Column(37), 5);
    EXPECT_EQ(MonthGrid::Row(37), 1);
    EXPECT_EQ(MonthGrid::Row(7), 6);
}

// Blank text, or just the point of an empty mask, means 0 hours, while unreadable text gives no
// value, so the two stay distinct. At most three digits before the point and two after it are
// taken. 999.99 passes here because the limit of 24 is checked later, when the day is saved.
TEST(WorkCalendarHours, TypedHoursAreReadWithTwoDecimals)
{
    struct Case
    {
        const char *text;
        std::optional<double> hours;
    } cases[] = {{"7.5", 7.5}, {"  7.50", 7.5}, {"", 0},      {"   .  ", 0},
                 {"12", 12},   {".25", 0.25},   {"8.", 8},    {"999.99", 999.99},
                 {"7,5", {}},  {"7.555", {}},   {"1234", {}}, {"-1", {}},
                 {"abc", {}}};
    for (const Case &c : cases)
        EXPECT_EQ(WorkCalendar::ParseHours(QString::fromUtf8(c.text)), c.hours) << c.text;
    EXPECT_EQ(WorkCalendar::HoursText(7.5), "7.5");
    EXPECT_EQ(WorkCalendar::HoursText(8), "8");
}

using WorkCalendarTest = CalendarBaseTest;

TEST_F(WorkCalendarTest, OpensOnCalendarOneAndThePayMonth)
{
    EXPECT_EQ(calendar->calendar(), 1);
    EXPECT_EQ(calendar->month(), QDate(2026, 6, 1));
    EXPECT_EQ(calendar->Caption(), "Рабочие календари за Июнь 2026 года");
}

TEST_F(WorkCalendarTest, ANewCalendarWorksEightHoursOnWeekdaysAndGetsItsLengthRow)
{
    // The calendar must be unknown beforehand, or the row found at the end would not prove that
    // SetCalendar() wrote it.
    ASSERT_EQ(kalenRows().count("  7--------"), 0u);
    calendar->SetCalendar(7);
    EXPECT_EQ(calendar->dayLength(), 8);
    for (int d = 1; d <= 30; ++d) {
        // Weekday numbers run from Monday as 1, so 6 and 7 are the weekend. June 2026 has eight
        // such days, which leaves 22 working days of 8 hours, 176 in total.
        const bool weekend = common::WeekdayNumber(calendar->DateOf(d)) >= 6;
        EXPECT_EQ(calendar->Hours(d), weekend ? 0 : 8) << d;
    }
    EXPECT_EQ(calendar->totals().days, 22);
    EXPECT_EQ(calendar->totals().hours, 176);
    EXPECT_EQ(kalenRows().at("  7--------"), 8);
}

TEST_F(WorkCalendarTest, LookingAndTabbingThroughMonthsWriteNoDayRows)
{
    // Done before the snapshot, because the first visit to calendar 7 writes its length row. From
    // here on, nothing may change.
    calendar->SetCalendar(7);
    const auto before = kalenRows();
    auto tabThrough = [&] {
        // Saves the hours the day already has, as leaving an untouched field does. The answer must
        // be Unchanged even for a day without a row, or tabbing would fill the table.
        for (int d = 1; d <= calendar->grid().days; ++d)
            EXPECT_EQ(calendar->SaveDay(d, calendar->Hours(d), nullptr), SaveResult::Unchanged);
    };
    for (int number : {1, 5, 7}) {
        calendar->SetCalendar(number);
        tabThrough();
        calendar->MonthInc();
        tabThrough();
        calendar->YearDec();
        tabThrough();
        calendar->MonthDec();
        calendar->YearInc();
        calendar->ShowPayMonth();
        tabThrough();
    }
    EXPECT_EQ(kalenRows(), before);
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(WorkCalendarTest, TypedHoursSetTheDayAndMoveTheTotals)
{
    struct Case
    {
        int calendar;
        int day; // of June 2026
        double hours;
        int daysDelta;
        double hoursDelta;
    } cases[] = {
        {7, 3, 7.5, 0, -0.5}, // Wednesday shortened
        {7, 6, 8, 1, 8},      // Saturday worked
        {7, 10, 0, -1, -8},   // Wednesday off
        {5, 13, 0, -1, -6},   // a Saturday row changed
        {5, 17, 8, 1, 8},     // a day off made a working day again
        {1, 12, 8, 1, 8},     // a public holiday worked
    };
    // The cases build on each other, so the totals are taken anew before each save and the deltas
    // count from there. For 13 June in calendar 5, going from 6 hours to 0 takes away one day and
    // 6 hours.
    for (const Case &c : cases) {
        calendar->SetCalendar(c.calendar);
        const lang::MonthTotals before = calendar->totals();
        EXPECT_EQ(calendar->SaveDay(c.day, c.hours, nullptr), SaveResult::Saved) << c.day;
        EXPECT_EQ(calendar->Hours(c.day), c.hours);
        EXPECT_EQ(calendar->totals().days, before.days + c.daysDelta) << c.day;
        EXPECT_DOUBLE_EQ(calendar->totals().hours, before.hours + c.hoursDelta) << c.day;
        // The key as the table holds it, for example "  720260603" for calendar 7 and 3 June.
        const std::string key = (QStringLiteral("%1").arg(c.calendar, 3) +
                                 common::DateToKey(false, QDate(2026, 6, c.day)))
                                    .toStdString();
        EXPECT_EQ(kalenRows().at(key), c.hours) << key;
        // What the pay calculation counts.
        const QString month = QStringLiteral("(%1, CTOD('01.06.2026'))").arg(c.calendar);
        // The language computes the norms by itself, so agreeing right after the save shows that
        // it already sees the new row.
        EXPECT_EQ(language(QStringLiteral("РАБДНИ") + month), calendar->totals().days);
        EXPECT_DOUBLE_EQ(language(QStringLiteral("РАБЧАСЫ") + month), calendar->totals().hours);
    }
    EXPECT_TRUE(messenger.messages.empty());
}

// The limit is inclusive: 25 is refused with a message before anything is written, and 24 is
// saved.
TEST_F(WorkCalendarTest, MoreThanTwentyFourHoursAreRefused)
{
    calendar->SetCalendar(7);
    const auto rows = kalenRows();
    EXPECT_EQ(calendar->SaveDay(3, 25, nullptr), SaveResult::Refused);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{"Количество часов не может быть больше 24"});
    EXPECT_EQ(kalenRows(), rows);
    EXPECT_EQ(calendar->Hours(3), 8);
    EXPECT_EQ(calendar->SaveDay(3, 24, nullptr), SaveResult::Saved);
    EXPECT_EQ(calendar->Hours(3), 24);
}

TEST_F(WorkCalendarTest, ANewDayLengthReachesEveryDayWithoutItsOwnRow)
{
    calendar->SetCalendar(5);
    // The same length asks nothing; "Нет" keeps the stored one.
    EXPECT_FALSE(calendar->ChangeDayLength(8, nullptr));
    EXPECT_TRUE(messenger.messages.empty());
    messenger.scriptAnswer(common::DialogResult::No);
    EXPECT_FALSE(calendar->ChangeDayLength(7, nullptr));
    EXPECT_EQ(calendar->dayLength(), 8);
    EXPECT_EQ(kalenRows().at("  5--------"), 8);

    messenger.scriptAnswer(common::DialogResult::Yes);
    // Just the length row is rewritten. Days without a row take their hours from it, so 1 June
    // becomes 7, while 13 and 17 June keep their own 6 and 0.
    EXPECT_TRUE(calendar->ChangeDayLength(7, nullptr));
    EXPECT_EQ(messenger.texts(common::MessageKind::Confirm).back(),
              "Хотите изменить продолжительность\nрабочего дня для календаря № 5 ?");
    EXPECT_EQ(calendar->dayLength(), 7);
    EXPECT_EQ(kalenRows().at("  5--------"), 7);
    EXPECT_EQ(calendar->Hours(1), 7);
    EXPECT_EQ(calendar->Hours(13), 6); // own rows keep their hours
    EXPECT_EQ(calendar->Hours(17), 0);
    EXPECT_EQ(calendar->Hours(14), 0); // Sunday
    // The length belongs to the calendar and not to a year, so June 2027 follows it too.
    calendar->YearInc();
    EXPECT_EQ(calendar->Hours(1), 7); // Tuesday 1 June 2027
    EXPECT_EQ(language("ДЕНЬРАБ(5)"), 7);
    EXPECT_EQ(language("ДЕНЬКАЛ(CTOD('13.06.2026'), 5)"), 6);
}

// Compares the two calculations over a whole year for a calendar with public holidays, one with
// its own rows and a new one that has just its length.
TEST_F(WorkCalendarTest, MonthTotalsAreTheLanguagesNorms)
{
    for (int number : {1, 5, 7}) {
        calendar->SetCalendar(number);
        for (int month = 1; month <= 12; ++month) {
            calendar->ShowMonth(QDate(2026, month, 1));
            const QString args = QStringLiteral("(%1, CTOD('01.%2.2026'))")
                                     .arg(number)
                                     .arg(month, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(calendar->totals().days, language(QStringLiteral("РАБДНИ") + args))
                << args.toStdString();
            EXPECT_DOUBLE_EQ(calendar->totals().hours, language(QStringLiteral("РАБЧАСЫ") + args))
                << args.toStdString();
        }
    }
}

TEST_F(WorkCalendarTest, ADayRowLockedElsewhereKeepsItsHours)
{
    calendar->SetCalendar(5);
    xbase::Table &t = *dm->TableDiary.get();
    ASSERT_TRUE(t.seek("  520260613"));
    // The record number is needed to lock exactly this row from the second station.
    const uint32_t row = t.recno();
    const lang::MonthTotals before = calendar->totals();
    datatest::Holder station(file("DBF/KALEN.dbf"), false, row);
    ASSERT_TRUE(station.holding());
    // Failed means the write did not succeed, unlike Refused, which answers hours over the limit.
    // Hours and totals must stay at the stored values, as if nothing had been typed.
    EXPECT_EQ(calendar->SaveDay(13, 4, nullptr), SaveResult::Failed);
    const auto errors = messenger.texts(common::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("занята другим пользователем")) << errors[0].toStdString();
    EXPECT_EQ(calendar->Hours(13), 6);
    EXPECT_EQ(calendar->totals().days, before.days);
    EXPECT_EQ(calendar->totals().hours, before.hours);
    EXPECT_EQ(kalenRows().at("  520260613"), 6);
}

TEST_F(WorkCalendarTest, AMissingCalendarTableShowsTheRuleAndWritesNothing)
{
    // The table is closed before its file is removed, and the remembered months are dropped, so
    // that the next month has to be read from the missing table.
    dm->TableDiary.close();
    std::filesystem::remove(file("DBF/KALEN.dbf"));
    lang::ForgetCalendarMonths();
    calendar->MonthInc(); // July 2026: 23 weekdays
    EXPECT_FALSE(messenger.texts(common::MessageKind::Error).empty());
    // With no rows to read, the plain rule is left: 8 hours on weekdays. July 2026 starts on a
    // Wednesday and has 23 of them.
    EXPECT_EQ(calendar->totals().days, 23);
    EXPECT_EQ(calendar->Hours(1), 8);
    EXPECT_EQ(calendar->SaveDay(1, 4, nullptr), SaveResult::Failed);
    EXPECT_EQ(calendar->Hours(1), 8);
}

// The same fixture over the demonstration base, with January 2026 as the pay month.
class DemoCalendarTest : public CalendarBaseTest
{
protected:
    DemoCalendarTest() : CalendarBaseTest(demoBase(), QStringLiteral("202601")) {}
};

TEST_F(DemoCalendarTest, AJanuaryHolidayMovesTheNormOfThePayCalculation)
{
    EXPECT_EQ(calendar->month(), QDate(2026, 1, 1));
    EXPECT_EQ(calendar->totals().days, 15);
    EXPECT_EQ(calendar->totals().hours, 120);
    // 12 January is a Monday that counted as a working day, so taking it off turns 15 days and 120
    // hours into 14 and 112. The language must give the same two numbers.
    EXPECT_EQ(calendar->SaveDay(12, 0, nullptr), SaveResult::Saved);
    EXPECT_EQ(calendar->totals().days, 14);
    EXPECT_EQ(calendar->totals().hours, 112);
    EXPECT_EQ(language("РАБДНИ(1, CTOD('01.01.2026'))"), 14);
    EXPECT_EQ(language("РАБЧАСЫ(1, CTOD('01.01.2026'))"), 112);
}

} // namespace
} // namespace calendartest
