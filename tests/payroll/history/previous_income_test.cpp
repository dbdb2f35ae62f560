// The income from a previous employer headless: the 36 months it shows, the months it never
// writes, the question before unsaved changes are dropped, and the employee it keeps.
#include "history_fixture.h"

#include "data/lookups.h"

namespace historytest {
namespace {

using payroll::PreviousIncome;

// Months are numbered from 0 across the three years. With the pay month January 2012 the first
// year is 2010, so 23 is December 2011, the last month that can be edited, and 24 is the pay month
// itself.
TEST(PreviousIncome, ThreeYearsFromTwoYearsBeforeThePayMonthAndOnlyClosedMonthsWritten)
{
    entriestest::Session s(openingBase());
    PreviousIncome income(s.dm(), s.messenger);
    ASSERT_TRUE(income.open(QStringLiteral("1")));
    EXPECT_EQ(income.vop(), 296);
    EXPECT_EQ(income.year(), 2010);
    EXPECT_EQ(income.monthLabel(0), QStringLiteral("Январь 2010 года"));
    EXPECT_EQ(income.monthLabel(35), QStringLiteral("Декабрь 2012 года"));
    EXPECT_EQ(income.totalLabel(2), QStringLiteral("ИТОГО за 2012г."));
    EXPECT_EQ(income.amount(0), 1000);
    EXPECT_EQ(income.amount(23), 500);
    EXPECT_EQ(income.amount(24), 700);
    EXPECT_TRUE(income.editable(23));
    EXPECT_FALSE(income.editable(24));
    EXPECT_FALSE(income.modified());

    income.setAmount(24, 9999); // the pay month: not taken
    EXPECT_EQ(income.amount(24), 700);
    EXPECT_FALSE(income.modified());
    // Index 5 is June 2010, so the first year's total becomes 1000 + 250 = 1250. December 2011
    // held the second year's only amount, and clearing it brings that total to 0.
    income.setAmount(5, 250);
    income.setAmount(23, 0);
    EXPECT_TRUE(income.modified());
    EXPECT_EQ(income.yearTotal(0), 1250);
    EXPECT_EQ(income.yearTotal(1), 0);
    ASSERT_TRUE(income.save());
    EXPECT_FALSE(income.modified());

    EXPECT_EQ(typeRows(s.path(), "201006").at(0).at("SM"), "250.00");
    // A month cleared to zero keeps its row with 0.00, while an untouched month without a row,
    // such as July 2010, gets none.
    EXPECT_EQ(typeRows(s.path(), "201112").at(0).at("SM"), "0.00");
    EXPECT_EQ(typeRows(s.path(), "201201").at(0).at("SM"), "700.00");
    EXPECT_TRUE(typeRows(s.path(), "201202").empty());
    EXPECT_TRUE(typeRows(s.path(), "201007").empty());
}

// The two directions are not mirror images. Up from a January goes to December of the same year
// (12 to 23), but Down from a December goes on to the next January (11 to 12), and from the last
// month back to the first (35 to 0).
TEST(PreviousIncome, UpAndDownWalkTheMonthsOfAYear)
{
    const struct
    {
        int from, above, below;
    } cases[] = {{0, 11, 1}, {11, 10, 12}, {12, 23, 13}, {35, 34, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(PreviousIncome::MonthAbove(c.from), c.above) << c.from;
        EXPECT_EQ(PreviousIncome::MonthBelow(c.from), c.below) << c.from;
    }
}

// Yes saves and leaves, No leaves without writing, Cancel stays.
TEST(PreviousIncome, UnsavedChangesAreAskedForBeforeTheMonthsChange)
{
    const struct
    {
        const char *what;
        common::DialogResult answer;
        bool leaves;
        const char *stored; // SM of June 2010 afterwards; nullptr: no row
    } cases[] = {
        {"yes", common::DialogResult::Yes, true, "250.00"},
        {"no", common::DialogResult::No, true, nullptr},
        {"cancel", common::DialogResult::Cancel, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        entriestest::Session s(openingBase());
        PreviousIncome income(s.dm(), s.messenger);
        ASSERT_TRUE(income.open(QStringLiteral("1")));
        EXPECT_TRUE(income.mayLeaveMonths()); // nothing changed: no question
        EXPECT_TRUE(s.messenger.messages.empty());
        income.setAmount(5, 250);
        // The answer is queued before the call because mayLeaveMonths asks and acts on the reply
        // within it.
        s.messenger.scriptAnswer(c.answer);
        EXPECT_EQ(income.mayLeaveMonths(), c.leaves);
        EXPECT_EQ(s.lastMessage(), "Хотите сохранить внесенные изменения?");
        const auto rows = typeRows(s.path(), "201006");
        ASSERT_EQ(rows.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(rows[0].at("SM"), c.stored);
        }
        // The changes stay pending only after Cancel; Yes has written them and No has dropped
        // them.
        EXPECT_EQ(income.modified(), !c.leaves);
    }
}

TEST(PreviousIncome, AnotherYearOrEmployeeReadsItsOwnMonths)
{
    entriestest::Session s(openingBase());
    PreviousIncome income(s.dm(), s.messenger);
    ASSERT_TRUE(income.open(QStringLiteral("1")));
    // The three years are now 2009 to 2011, so January 2010 moves from index 0 to index 12.
    income.setYear(2009);
    EXPECT_EQ(income.amount(12), 1000); // January 2010 is the second year's first month now
    EXPECT_EQ(income.monthLabel(0), QStringLiteral("Январь 2009 года"));
    EXPECT_TRUE(income.modified()); // the boxes changed, as typing would change them

    // A number that is not found leaves the current employee in place, so the object is never
    // without one.
    EXPECT_EQ(income.selectEmployee(QStringLiteral("999"), true),
              PreviousIncome::Selected::NotFound);
    EXPECT_EQ(s.lastMessage(), "Не найден табельный номер 999");
    EXPECT_EQ(income.employee(), 1);
    // Волков has no amounts of this type here, so a total of 0 shows that Антонов's figures were
    // replaced and not left standing.
    EXPECT_EQ(income.selectEmployee(QStringLiteral("12"), false), PreviousIncome::Selected::Found);
    EXPECT_EQ(income.employeeName(), QStringLiteral("Волков Глеб Ильич"));
    EXPECT_EQ(income.yearTotal(1), 0);
}

TEST(PreviousIncome, AnEmployeeNoLongerThereIsRefusedAndNothingIsWritten)
{
    entriestest::Session s(openingBase());
    PreviousIncome income(s.dm(), s.messenger);
    ASSERT_TRUE(income.open(QStringLiteral("1")));
    income.setAmount(5, 250);
    // The lookup has to come first: it puts TableSR on the employee's row, and remove() then takes
    // out the row the table stands on. The employee is removed only after open(), which needs him.
    ASSERT_TRUE(data::FindSR(s.dm(), 1));
    s.dm().TableSR->remove();
    const auto before = rowsOf(s.path(), "DBF/ZARARC");
    EXPECT_FALSE(income.save());
    // The error from the save is preceded by the label of the month it stopped at, January 2010,
    // the first of the 36.
    EXPECT_EQ(s.lastMessage(), "Январь 2010 года: Не найден табельный номер 1");
    // The entered amounts are still pending after a failed save, so they are not lost.
    EXPECT_TRUE(income.modified());
    EXPECT_EQ(rowsOf(s.path(), "DBF/ZARARC"), before);
}

} // namespace
} // namespace historytest
