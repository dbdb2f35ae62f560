// A staff-change order killed (SIGKILL) at every step its save passes, then the base started
// again (or another order saved first): the order and the unit it changes are both written or
// neither, and no journal is left. On the demonstration base (pay month December 2025), whose
// turners' unit (department 2, position 5) has 3 units, 1 of them free, and whose 2025 has the
// order 1-Ш.
#include "../../data/base_files_fixture.h"
#include "../closing/closing_fixture.h"

namespace stafftest {
namespace {

namespace fs = std::filesystem;
using closingtest::rowsOf;
using closingtest::rowsWhere;

const std::string kTool = MARDIAN_BINARY_DIR "/bin/payroll_staff_change_tool";

basefiles::ToolRun runTool(const std::vector<std::string> &args)
{
    return basefiles::finish(testproc::startChild(kTool, args));
}

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_staff_kill_", basefiles::writeDemoBase);
    return base.path();
}

uint32_t unitRecNo(const fs::path &base, const char *nc, const char *dolj)
{
    const auto all = rowsOf(base, "DBF/MANTABLE");
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].at("NC") == nc && all[i].at("DOLJ") == dolj)
            return uint32_t(i + 1);
    return 0;
}

// Both or neither: the order of the turners' unit to 4 units with the unit at 4 and 2 free, or
// no such order with the unit as it was.
void expectBothOrNeither(const fs::path &base, const std::string &where)
{
    const bool order = !rowsWhere(rowsOf(base, "DBF/KADRS"),
                                  {{"ID", "ШТАТ"}, {"NC1", "2"}, {"DOLJ1", "5"}, {"KOLS", "4.00"}})
                            .empty();
    const auto unit = rowsOf(base, "DBF/MANTABLE").at(unitRecNo(base, "2", "5") - 1);
    EXPECT_EQ(unit.at("KOLS"), order ? "4.00" : "3.00") << where;
    EXPECT_EQ(unit.at("FREES"), order ? "2.00" : "1.00") << where;
    EXPECT_FALSE(fs::exists(base / "WORK" / "StaffChange.pending")) << where;
}

TEST(StaffChangeKill, AnOrderAndItsUnitAreBothWrittenOrNeither)
{
    std::vector<std::string> steps;
    {
        closingtest::BaseFolder base(demoBase());
        const std::string unit = std::to_string(unitRecNo(base.path(), "2", "5"));
        const basefiles::ToolRun run = runTool({"save", base.path().string(), unit, "4"});
        ASSERT_TRUE(run.has("done")) << run.text();
        steps = run.steps();
        expectBothOrNeither(base.path(), "without a kill");
    }
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "StaffChange: journal written", "StaffChange: order written",
                         "StaffChange: unit written", "StaffChange: finished"}));
    for (const std::string &step : steps) {
        // The next start finishes it; so does another order saved first.
        for (const bool start : {true, false}) {
            const std::string where = step + (start ? ", then a start" : ", then another order");
            closingtest::BaseFolder base(demoBase());
            const std::string unit = std::to_string(unitRecNo(base.path(), "2", "5"));
            const basefiles::ToolRun killed =
                runTool({"save", base.path().string(), unit, "4", "--kill-at", step});
            ASSERT_TRUE(killed.killed) << where << "\n" << killed.text();
            const std::string other = std::to_string(unitRecNo(base.path(), "1", "9"));
            const basefiles::ToolRun next =
                start ? runTool({"recover", base.path().string()})
                      : runTool({"save", base.path().string(), other, "3"});
            ASSERT_TRUE(next.has(start ? "ok" : "done")) << where << "\n" << next.text();
            if (step == "StaffChange: order written") {
                EXPECT_TRUE(next.has("info Прерванная запись приказа № 2-Ш от 10.12.2025 "
                                     "завершена: штатная единица изменена."))
                    << next.text();
            }
            expectBothOrNeither(base.path(), where);
        }
    }
}

} // namespace
} // namespace stafftest
