// The change of a personnel number killed (SIGKILL) at every step it passes — after its journal
// is written, in the middle of each table and after each table — then started again: the start
// completes it, so every row of the employee is under the new number and nothing else changed.
// A second kill during that recovery changes none of this.
#include "tn_change_fixture.h"

#include "../../data/base_files_fixture.h"

namespace tntest {
namespace {

const std::string kTool = MARDIAN_BINARY_DIR "/bin/payroll_tn_change_tool";

basefiles::ToolRun runTool(const std::vector<std::string> &args)
{
    return basefiles::finish(testproc::startChild(kTool, args));
}

// The fixture renumbered once without a kill: the rows before and after, and the steps.
struct Baseline
{
    std::map<std::string, std::vector<TableRow>> before, after;
    std::vector<std::string> steps;
};

const Baseline &baseline()
{
    static const Baseline b = [] {
        Baseline out;
        closingtest::BaseFolder base(pristineBase());
        out.before = readBase(base.path());
        const basefiles::ToolRun run = runTool({"change", base.path().string(), "1", "3"});
        EXPECT_TRUE(run.has("done")) << run.text();
        out.after = readBase(base.path());
        out.steps = run.steps();
        return out;
    }();
    return b;
}

// The base as after the change, its indexes agreeing, nothing of the change left.
void expectChanged(const fs::path &base, const std::string &where)
{
    EXPECT_EQ(readBase(base), baseline().after) << where;
    EXPECT_EQ(basefiles::leftovers(base), std::vector<std::string>()) << where;
    Session s(base);
    payroll::TnUsage usage(s.dm());
    EXPECT_TRUE(usage.inDirectory(3)) << where;
    EXPECT_FALSE(usage.inDirectory(1) || usage.hasRows(1)) << where;
}

TEST(TnChangeKill, TheBaselineMatchesTheRenumberingOfTheFixture)
{
    const Baseline &b = baseline();
    EXPECT_EQ(b.after, renumbered(b.before, 1, 3));
    // The journal first, rows in the middle of tables, each table's end, the directory last.
    ASSERT_GE(b.steps.size(), 20u);
    EXPECT_EQ(b.steps.front(), "ChangeTn: begun");
    EXPECT_EQ(b.steps.back(), "ChangeTn: finished");
    EXPECT_NE(std::find(b.steps.begin(), b.steps.end(), "ChangeTn: ZARARC row 2"), b.steps.end());
    EXPECT_EQ(b.steps[b.steps.size() - 3], "ChangeTn: SPRRAB row 1");
}

TEST(TnChangeKill, EveryStepIsCompletedByTheNextStart)
{
    const Baseline &b = baseline();
    for (size_t i = 0; i < b.steps.size(); ++i) {
        const std::string &step = b.steps[i];
        closingtest::BaseFolder base(pristineBase());
        const basefiles::ToolRun killed =
            runTool({"change", base.path().string(), "1", "3", "--kill-at", step});
        ASSERT_TRUE(killed.killed) << step << "\n" << killed.text();
        if (step != "ChangeTn: finished") {
            const basefiles::ToolRun again = runTool({"recover", base.path().string()});
            ASSERT_TRUE(again.has("ok")) << step << "\n" << again.text();
            if (i > 0 && step.find(" row ") != std::string::npos) {
                EXPECT_TRUE(again.has("info Прерванная смена табельного номера 1 на 3"))
                    << again.text();
            }
        }
        expectChanged(base.path(), step);
    }
}

TEST(TnChangeKill, AKillDuringTheRecoveryIsCompletedByTheStartAfter)
{
    const Baseline &b = baseline();
    for (const char *step : {"ChangeTn: begun", "ChangeTn: ZARARC row 2", "ChangeTn: KADRS"}) {
        for (int recoveryStep : {1, 4, 9}) {
            const std::string where = std::string(step) + " / " + std::to_string(recoveryStep);
            closingtest::BaseFolder base(pristineBase());
            ASSERT_TRUE(
                runTool({"change", base.path().string(), "1", "3", "--kill-at", step}).killed);
            const basefiles::ToolRun second = runTool(
                {"recover", base.path().string(), "--kill-after", std::to_string(recoveryStep)});
            EXPECT_TRUE(second.killed) << where << "\n" << second.text();
            EXPECT_NE(readBase(base.path()), b.after) << where;
            const basefiles::ToolRun third = runTool({"recover", base.path().string()});
            ASSERT_TRUE(third.has("ok")) << where << "\n" << third.text();
            expectChanged(base.path(), where);
        }
    }
}

} // namespace
} // namespace tntest
