// Opening data and archive months on the demonstration base (pay month December 2025): a change
// of a month of the pay year marks the employee for recalculation, so his totals calculate the
// tax again from the year's months; a month of an earlier year leaves him as he was.
#include "archive_fixture.h"

#include "payroll/history/archive_month_add.h"
#include "payroll/history/archive_month_rows.h"
#include "payroll/history/employee_archive.h"
#include "payroll/history/previous_income.h"
#include "payroll/history/year_start.h"
#include "payroll/statements/statement_line.h"

#include <functional>

namespace archivetest {
namespace {

using common::DialogResult;
using entriestest::Session;

// The employee's December tax as his totals show it; the totals calculate him when marked.
double decemberTax(Session &s, int tn)
{
    s.open(tn);
    s.entries->totals();
    const int row = s.rowWith(payroll::PayEntries::kMainCalculationNp, 302);
    return row < 0 ? 0 : s.entries->readRow(s.entries->recNoAt(row)).fields.amount;
}

// A type-302 row of 1 000.00 entered into 1003's November in the archive line window.
void withheldInNovember(Session &s)
{
    payroll::StatementLine line(s.dm(), s.messenger);
    ASSERT_TRUE(line.openArchive(QStringLiteral("202511"), 1003, QLatin1Char('n'), 0));
    payroll::LineFields f = line.startFields({});
    f.vop = QStringLiteral("302");
    f.amount = 1000;
    ASSERT_EQ(line.save(f), payroll::StatementLine::Saved::Written) << s.lastMessage();
}

TEST(PayYearMarks, AChangeOfTheYearsMonthsIsCalculatedIntoTheTax)
{
    const struct
    {
        const char *what;
        int tn;
        double bonus; // a type-120 accrual of December entered first
        double taxBefore;
        std::function<void(Session &)> change;
        const char *mark; // NO_RAS right after the change
        double taxAfter;
    } cases[] = {
        {"taxable income of November from the start of the year", 1025, 0, 3718,
         [](Session &s) {
             payroll::YearStart data(s.dm(), s.messenger);
             ASSERT_TRUE(data.open(QStringLiteral("1025")));
             data.setAmount(10, 0, 10000);
             ASSERT_TRUE(data.save());
         },
         "F", 5018},
        {"tax withheld in November, entered in the archive", 1003, 10000, 6500, withheldInNovember,
         "F", 5500},
        {"that row deleted from November's list", 1003, 10000, 6500,
         [](Session &s) {
             withheldInNovember(s);
             ASSERT_DOUBLE_EQ(decemberTax(s, 1003), 5500);
             payroll::ArchiveMonthRows rows(s.dm(), s.messenger);
             ASSERT_TRUE(rows.open(QStringLiteral("202511"), 1003));
             xbase::Table &t = *rows.table();
             for (int r = 0; r < rows.rowCount(); ++r) {
                 t.goTo(rows.recNoAt(r));
                 if (t.number(t.fieldIndex("SM")) == 1000)
                     rows.setCurrentRow(r);
             }
             s.messenger.scriptAnswer(DialogResult::Yes);
             ASSERT_TRUE(rows.deleteRow({}));
         },
         "F", 6500},
        {"income from a previous employer in a month of the year", 1003, 0, 5200,
         [](Session &s) {
             payroll::PreviousIncome income(s.dm(), s.messenger);
             ASSERT_TRUE(income.open(QStringLiteral("1003")));
             income.setAmount(24 + 5, 2000); // June 2025
             ASSERT_TRUE(income.save());
         },
         "F", 5200},
        {"a month of the year added to the archive", 1025, 0, 3718,
         [](Session &s) {
             payroll::ArchiveMonthAdd add(s.dm(), s.messenger);
             ASSERT_TRUE(add.open(1025, 0, QLatin1Char('n')));
             ASSERT_NE(add.save(QStringLiteral("2025"), 6, nullptr, nullptr), 0u);
         },
         "F", 3718},
        {"a month of an earlier year added to the archive", 1003, 0, 5200,
         [](Session &s) {
             payroll::ArchiveMonthAdd add(s.dm(), s.messenger);
             ASSERT_TRUE(add.open(1003, 0, QLatin1Char('n')));
             ASSERT_NE(add.save(QStringLiteral("2024"), 12, nullptr, nullptr), 0u);
         },
         "T", 5200},
        {"income from a previous employer in an earlier year", 1003, 0, 5200,
         [](Session &s) {
             payroll::PreviousIncome income(s.dm(), s.messenger);
             ASSERT_TRUE(income.open(QStringLiteral("1003")));
             income.setAmount(12 + 5, 2000); // June 2024
             ASSERT_TRUE(income.save());
         },
         "T", 5200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session s(demoBase());
        if (c.bonus != 0) {
            s.open(c.tn);
            s.entries->startNew();
            payroll::EntryFields bonus;
            bonus.vop = QStringLiteral("120");
            bonus.amount = c.bonus;
            ASSERT_EQ(s.entries->save(bonus, {}), payroll::PayEntries::Saved::Written);
        }
        EXPECT_DOUBLE_EQ(decemberTax(s, c.tn), c.taxBefore);
        c.change(s);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(s.calculatedMark(c.tn), c.mark);
        EXPECT_DOUBLE_EQ(decemberTax(s, c.tn), c.taxAfter);
    }
}

} // namespace
} // namespace archivetest
