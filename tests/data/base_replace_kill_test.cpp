// Crash safety of the replace: a workstation replacing every table of the base is killed at
// each of its steps and at random instants, then the next start recovers the base. Every table
// must then be wholly as before or wholly as after, with the operation's journal saying which,
// and nothing of the replace left behind, also when the recovery itself is killed.
#include "base_files_fixture.h"

#include <random>

using namespace basefiles;

namespace {

class ReplaceKill : public ::testing::Test
{
protected:
    void SetUp() override { (void)snapshot(); }
    void TearDown() override
    {
        for (const fs::path &p : copies)
            fs::remove_all(p);
    }

    fs::path freshBase()
    {
        copies.push_back(testbase::freshCopy(demoBase(), "data_kill_"));
        return copies.back();
    }

    // The steps of a replace that runs to its end, in order.
    const std::vector<std::string> &fullSteps()
    {
        static const std::vector<std::string> steps = [this] {
            const fs::path base = freshBase();
            const ToolRun run = runTool(replaceArgs(base));
            EXPECT_TRUE(run.has("done")) << run.text();
            EXPECT_EQ(stateOf(base), BaseState::After);
            return run.steps();
        }();
        return steps;
    }

    // Recovers as the next start does and checks the base is whole in `expected` (Mixed: in
    // either state, the journal agreeing), with nothing of the replace left.
    void recoverAndCheck(const fs::path &base, BaseState expected, const std::string &where)
    {
        SCOPED_TRACE(where);
        const ToolRun recovered = runTool(recoverArgs(base));
        ASSERT_TRUE(recovered.has("ok")) << recovered.text();
        std::string detail;
        const BaseState state = stateOf(base, &detail);
        ASSERT_NE(state, BaseState::Mixed) << detail << recovered.text();
        if (expected != BaseState::Mixed) {
            EXPECT_EQ(name(state), std::string(name(expected)));
        }
        if (recovered.has("finish CloseMonth")) {
            EXPECT_TRUE(recovered.has(state == BaseState::After ? "finish CloseMonth replaced"
                                                                : "finish CloseMonth replacing"))
                << recovered.text();
        }
        EXPECT_EQ(leftovers(base), std::vector<std::string>());
    }

    // Kills the replace after each step whose name begins with one of `kinds`, and checks the
    // base is wholly replaced after the recovery. Returns how many steps were tried.
    int killAfterEach(std::initializer_list<const char *> kinds)
    {
        const std::vector<std::string> &steps = fullSteps();
        int tried = 0;
        for (size_t k = 1; k <= steps.size(); ++k) {
            const std::string &step = steps[k - 1];
            if (std::none_of(kinds.begin(), kinds.end(),
                             [&step](const char *kind) { return step.rfind(kind, 0) == 0; }))
                continue;
            const fs::path base = freshBase();
            const ToolRun run = runTool(replaceArgs(base, int(k)));
            EXPECT_TRUE(run.killed) << run.text();
            recoverAndCheck(base, BaseState::After, "killed after " + step);
            fs::remove_all(base);
            ++tried;
        }
        return tried;
    }

    std::vector<fs::path> copies;
};

} // namespace

TEST_F(ReplaceKill, KilledWhilePreparingLeavesTheBaseAsBefore)
{
    const std::vector<std::string> &steps = fullSteps();
    int checked = 0;
    for (size_t k = 1; k <= steps.size() && steps[k - 1] != "prepared"; ++k) {
        const fs::path base = freshBase();
        const ToolRun run = runTool(replaceArgs(base, int(k)));
        ASSERT_TRUE(run.killed) << run.text();
        recoverAndCheck(base, BaseState::Before, "killed after " + steps[k - 1]);
        fs::remove_all(base);
        ++checked;
    }
    EXPECT_GT(checked, int(stagedTables().size())) << "a kill after every copy";
}

TEST_F(ReplaceKill, KilledAfterPreparedAndEachRenameEndsWithTheBaseAsAfter)
{
    EXPECT_GT(killAfterEach({"prepared", "keep ", "rename "}), int(stagedTables().size()));
}

TEST_F(ReplaceKill, KilledAfterEachIndexStepAndBeforeTheJournalGoesEndsAsAfter)
{
    EXPECT_GT(killAfterEach({"delete ", "reindex ", "operation ", "finished"}), 10);
    const std::vector<std::string> &steps = fullSteps();
    for (const char *kind :
         {"delete DBF/ZARVX.cdx", "reindex DBF/MYTAB.dbf", "operation CloseMonth", "finished"})
        EXPECT_NE(std::find(steps.begin(), steps.end(), kind), steps.end()) << kind;
}

TEST_F(ReplaceKill, KilledAtRandomInstants)
{
    // How long a whole run takes here, then kills spread over it.
    const fs::path timed = freshBase();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runTool(replaceArgs(timed)).has("done"));
    const int runMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
    std::mt19937 random(20250131);
    std::uniform_int_distribution<int> instant(0, std::max(1, runMs));
    for (int i = 0; i < 20; ++i) {
        const fs::path base = freshBase();
        const int at = instant(random);
        finish(testproc::startChild(kTool, replaceArgs(base)), at);
        recoverAndCheck(base, BaseState::Mixed, "killed at " + std::to_string(at) + " ms");
        fs::remove_all(base);
    }
}

TEST_F(ReplaceKill, KilledAgainWhileRecovering)
{
    const std::vector<std::string> &steps = fullSteps();
    const size_t prepared =
        size_t(std::find(steps.begin(), steps.end(), "prepared") - steps.begin());
    // Interrupted right after "prepared" and half-way through the renames.
    for (size_t k : {prepared + 1, prepared + (steps.size() - prepared) / 2}) {
        const fs::path probe = freshBase();
        ASSERT_TRUE(runTool(replaceArgs(probe, int(k))).killed);
        const size_t recoverySteps = runTool(recoverArgs(probe)).steps().size();
        ASSERT_GT(recoverySteps, 2u);
        for (size_t j = 1; j <= recoverySteps; j += 3) {
            const fs::path base = freshBase();
            ASSERT_TRUE(runTool(replaceArgs(base, int(k))).killed);
            const ToolRun first = runTool(recoverArgs(base, int(j)));
            ASSERT_TRUE(first.killed) << first.text();
            recoverAndCheck(base, BaseState::After,
                            "killed after " + steps[k - 1] + ", recovery killed at its step " +
                                std::to_string(j));
            fs::remove_all(base);
        }
    }
}

TEST_F(ReplaceKill, TwoStartsAtOnceOnAnInterruptedBase)
{
    const std::vector<std::string> &steps = fullSteps();
    const size_t prepared =
        size_t(std::find(steps.begin(), steps.end(), "prepared") - steps.begin());
    const fs::path base = freshBase();
    ASSERT_TRUE(runTool(replaceArgs(base, int(prepared + 4))).killed);

    std::vector<std::string> slow = recoverArgs(base);
    slow.insert(slow.end(), {"--pause-ms", "20"});
    testproc::ChildPipes a = testproc::startChild(kTool, slow);
    testproc::ChildPipes b = testproc::startChild(kTool, slow);
    const ToolRun ra = finish(a), rb = finish(b);
    const std::string both = ra.text() + "---\n" + rb.text();
    const int recovered =
        int(ra.has("info Прерванная замена")) + int(rb.has("info Прерванная замена"));
    EXPECT_EQ(recovered, 1) << both;
    const int finished = int(ra.has("finish CloseMonth")) + int(rb.has("finish CloseMonth"));
    EXPECT_EQ(finished, 1) << "the operation is finished once" << both;
    for (const ToolRun *r : {&ra, &rb})
        EXPECT_TRUE(r->has("ok") || r->has("error База занята")) << both;
    EXPECT_EQ(stateOf(base), BaseState::After) << both;
    EXPECT_EQ(leftovers(base), std::vector<std::string>());
}
