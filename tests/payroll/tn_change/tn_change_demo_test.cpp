// The demonstration base: employee 1003 renumbered to 2003 keeps his eleven closed months and his
// December rows, the tables' tags find them under 2003 and nothing under 1003, and the base's own
// main calculation of 2003 gives the December that base/demo/EXPECTED.md works out for 1003.
#include "../../data/base_files_fixture.h"
#include "../../lang/payroll/demo_expected.h"
#include "tn_change_fixture.h"

#include "data/lookups.h"
#include "lang/payroll/pay_main_calc.h"
#include "payroll/closing/closing_tables.h"

namespace tntest {
namespace {

// The base is generated once, at the first call, and each session then works on a fresh copy, so
// renumbering leaves this one unchanged.
const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_tn_demo_", basefiles::writeDemoBase);
    return base.path();
}

// The rows a tag's scope of the key holds.
int scoped(data::TDMform &dm, const char *table, const char *tag, const std::string &key)
{
    // Rows are counted through the tag and not by reading fields, so index keys left under the old
    // number would show. The scope runs from the key to the same key, which leaves just that
    // employee's rows.
    payroll::OwnCursor cursor(dm, QStringLiteral("TnDemoScope"));
    xbase::Table &t = cursor.open(QString::fromLatin1(table), QString::fromLatin1(tag));
    t.setScope(key, key);
    return int(t.countRows());
}

TEST(TnDemo, ARenumberedEmployeeKeepsHisYearAndHisDecember)
{
    Session s(demoBase());
    // The keys are padded on the left to six characters.
    const std::string oldKey = "  1003", newKey = "  2003";
    const struct
    {
        const char *table, *tag;
        // The minimums keep the later before-and-after comparison from passing on 0 equal to 0.
        int atLeast;
    } tables[] = {{"ARCHIV", "ARC_1", 11}, {"ZARARC", "NK_1", 11}, {"ZARVX", "ZAR_1", 1}};
    std::map<std::string, int> before;
    for (const auto &t : tables) {
        before[t.table] = scoped(s.dm(), t.table, t.tag, oldKey);
        EXPECT_GE(before[t.table], t.atLeast) << t.table;
        EXPECT_EQ(scoped(s.dm(), t.table, t.tag, newKey), 0) << t.table;
    }
    const auto months = rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"TN", "1003"}});
    EXPECT_EQ(months.size(), 11u);

    ASSERT_TRUE(s.logic->AcceptOldNumber(1003));
    // The answer is queued first because ChangeNumber asks for confirmation while it runs.
    s.messenger.scriptAnswer(common::DialogResult::Yes);
    ASSERT_EQ(s.logic->ChangeNumber(2003), payroll::TnChange::Outcome::Done) << s.lastMessage();
    for (const auto &t : tables) {
        EXPECT_EQ(scoped(s.dm(), t.table, t.tag, newKey), before[t.table]) << t.table;
        EXPECT_EQ(scoped(s.dm(), t.table, t.tag, oldKey), 0) << t.table;
    }

    // His December, calculated under the new number.
    lang::MainCalculation calc(s.dm());
    ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    ASSERT_TRUE(calc.CompileMainCalc()) << calc.StartupError().toStdString();
    // The edit below changes whichever row is current, so the search must have put the directory
    // on 2003.
    ASSERT_TRUE(data::FindSR(s.dm(), 2003));
    xbase::Table &sr = *s.dm().TableSR.get();
    sr.edit();
    sr.setLogical(sr.fieldIndex("NO_RAS"), false);
    sr.post();
    ASSERT_EQ(calc.RunMainCalc(), lang::MainCalculation::RunResult::Calculated);
    // The station is closed before the table files are read back from disk.
    s.station.close();

    std::map<int, double> sums;
    // A type may have several rows, so their amounts are added up.
    for (const TableRow &r : rowsWhere(rowsOf(s.path(), "DBF/ZARVX"), {{"TN", "2003"}}))
        sums[std::stoi(r.at("VOP"))] += std::stod(r.at("SM"));
    // The expected figures are listed under the old number, 1003.
    const demoexpected::Expected expected = demoexpected::expectedRows().at(1003);
    // A type with no rows reads as 0 here, so a missing amount fails the comparison. The tolerance
    // is half of 0.01.
    for (const auto &[vop, amount] : expected.amounts)
        EXPECT_NEAR(sums[vop], amount, 0.005) << "type " << vop;
    // The check uses count because indexing the map would insert the type it looks for.
    for (int vop : expected.absent)
        EXPECT_EQ(sums.count(vop), 0u) << "type " << vop;
    EXPECT_TRUE(rowsWhere(rowsOf(s.path(), "DBF/ZARVX"), {{"TN", "1003"}}).empty());
}

} // namespace
} // namespace tntest
