// A pay row that changes its employee marks every employee it touches for recalculation: the
// one it went to and the one it left, whose calculated rows still count it otherwise.
#include "statements_fixture.h"

namespace statementstest {
namespace {

using payroll::LineFields;
using payroll::PayEntries;
using payroll::StatementLine;

// A corrected line given to another employee, window by window.
TEST(RecalculationMarks, ALineGivenToAnotherEmployeeMarksBoth)
{
    const struct
    {
        const char *what;
        int statement;
        const char *table;
        const char *from;
        const char *to;
        const char *fromMark; // NO_RAS of both after the save
        const char *toMark;
    } cases[] = {
        {"statement of the pay month", kPayMonthStatement, "DBF/ZARVX", "1", "12", "F", "F"},
        // A later month's line is no row of the pay month: the closing that makes it one
        // marks everybody.
        {"statement of a later month", kLaterStatement, "DBF/ZARVED", "12", "1", "T", "T"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        const uint32_t row = s.recNoOf(c.table, {{"TN", c.from}, {"VOP", "320"}});
        ASSERT_NE(row, 0u);
        StatementLine line(s.dm(), s.messenger);
        ASSERT_TRUE(line.open(int(row), QLatin1Char('k'), c.statement)) << s.lastMessage();
        LineFields f = line.startFields(QString::fromLatin1(c.from));
        f.tn = QString::fromLatin1(c.to);
        ASSERT_EQ(line.save(f), StatementLine::Saved::Written) << s.lastMessage();
        EXPECT_EQ(s.rows(c.table).at(row - 1).at("TN"), c.to);
        EXPECT_EQ(s.calculatedMark(std::stoi(c.from)), c.fromMark);
        EXPECT_EQ(s.calculatedMark(std::stoi(c.to)), c.toMark);
    }
}

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_marks_demo_", basefiles::writeDemoBase);
    return base.path();
}

// The income tax of the employee's December as his totals calculate it.
double decemberTax(Session &s, int tn)
{
    s.open(tn);
    s.entries->totals();
    const int row = s.rowWith(PayEntries::kMainCalculationNp, 302);
    return row < 0 ? 0 : s.entries->readRow(s.entries->recNoAt(row)).fields.amount;
}

// The demonstration base's December: a bonus line of 10 000.00 moved from 1005 to 1007 and
// back leaves 1007 with the tax of his own pay again, not with the tax on the bonus.
TEST(RecalculationMarks, ABonusLineMovedAwayAndBackLeavesNoTaxBehind)
{
    Session s(demoBase());
    EXPECT_DOUBLE_EQ(decemberTax(s, 1007), 5850);

    payroll::StatementHeader header(s.dm(), s.messenger);
    ASSERT_TRUE(header.open(0, QLatin1Char('n')));
    payroll::StatementFields kind = header.fields();
    kind.kind = QStringLiteral("Премия");
    ASSERT_TRUE(header.save(kind)) << s.lastMessage();

    uint32_t recNo = 0;
    for (const char *tn : {"1005", "1007", "1005"}) {
        StatementLine line(s.dm(), s.messenger);
        ASSERT_TRUE(line.open(int(recNo), recNo ? QLatin1Char('k') : QLatin1Char('n'),
                              int(header.recNo())));
        LineFields f = line.startFields(QString::fromLatin1(tn));
        f.tn = QString::fromLatin1(tn);
        f.vop = QStringLiteral("120");
        f.amount = 10000;
        ASSERT_EQ(line.save(f), StatementLine::Saved::Written) << s.lastMessage();
        recNo = line.savedRecNo();
        if (std::string(tn) == "1007") {
            EXPECT_DOUBLE_EQ(decemberTax(s, 1007), 7150); // calculated with the bonus
        }
    }
    EXPECT_EQ(s.calculatedMark(1007), "F");
    EXPECT_DOUBLE_EQ(decemberTax(s, 1007), 5850);
}

} // namespace
} // namespace statementstest
