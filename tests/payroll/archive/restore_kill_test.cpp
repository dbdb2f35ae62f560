// A restore killed (SIGKILL) at its named steps, then the base started again: every file the
// archive holds is either exactly as before the restore or exactly as after it, never a mix;
// nothing of the restore's own stays (journals, staging folder, a half-written safety archive);
// every index left matches its table. A second kill during the recovery changes none of this.
#include "kill_checks.h"

#include "data/base_files/base_lock.h"

namespace archivetest {
namespace {

const std::string kTool = MARDIAN_BINARY_DIR "/bin/payroll_restore_tool";

basefiles::ToolRun runTool(const std::vector<std::string> &args)
{
    return basefiles::finish(testproc::startChild(kTool, args));
}

// The files a restore may change (tables, memos, templates ...), without the indexes, which
// are checked against their tables instead.
std::map<std::string, QByteArray> contentOf(const fs::path &base)
{
    std::map<std::string, QByteArray> out;
    for (auto &[rel, bytes] : filesOf(base))
        if (!QString::fromStdString(rel).endsWith(QLatin1String(".cdx"), Qt::CaseInsensitive) &&
            QString::fromStdString(rel) != data::BaseLock::FileName())
            out[rel] = std::move(bytes);
    return out;
}

struct Baseline
{
    std::map<std::string, QByteArray> before, after;
    std::vector<std::string> steps;
};

const Baseline &baseline()
{
    static const Baseline b = [] {
        Baseline out;
        BaseFolder base(demoBase());
        out.before = contentOf(base.path());
        const basefiles::ToolRun run =
            runTool({"restore", base.path().string(), archivedChangedBase().zip.string()});
        EXPECT_TRUE(run.has("done")) << run.text();
        out.after = contentOf(base.path());
        out.steps = run.steps();
        return out;
    }();
    return b;
}

using killchecks::State;

State stateOf(const fs::path &base, std::string &detail)
{
    return killchecks::stateOf(contentOf(base), baseline().before, baseline().after, detail);
}

// Kills the restore at the step, starts the base again and checks it.
void killAndRecover(const std::string &step, State expected, int recoveryKill = 0)
{
    SCOPED_TRACE("killed at " + step);
    BaseFolder base(demoBase());
    const basefiles::ToolRun run = runTool(
        {"restore", base.path().string(), archivedChangedBase().zip.string(), "--kill-at", step});
    ASSERT_TRUE(run.killed) << run.text();
    std::string told;
    if (recoveryKill > 0) {
        const basefiles::ToolRun killed = runTool(
            {"recover", base.path().string(), "--kill-after", std::to_string(recoveryKill)});
        EXPECT_TRUE(killed.killed || killed.has("ok")) << killed.text();
        told = killed.text();
    }
    const basefiles::ToolRun recovered = runTool({"recover", base.path().string()});
    told += recovered.text();
    ASSERT_TRUE(recovered.has("ok")) << recovered.text();
    std::string detail;
    const State state = stateOf(base.path(), detail);
    EXPECT_NE(state, State::Mixed) << detail;
    EXPECT_EQ(state, expected) << detail;
    EXPECT_EQ(killchecks::problems(base.path()), std::vector<std::string>{});
    // The start that recovered told the user what became of the restore.
    const std::string outcome =
        expected == State::After ? "changed.zip завершено." : "База осталась в прежнем состоянии.";
    EXPECT_NE(told.find(outcome), std::string::npos) << told;
}

int indexOf(const std::string &step)
{
    return killchecks::indexOf(baseline().steps, step);
}

TEST(RestoreKill, TheBaseIsWhollyAsBeforeOrWhollyRestored)
{
    const std::vector<std::string> &steps = baseline().steps;
    const int prepared = indexOf("prepared");
    ASSERT_GT(prepared, 0);
    for (int k : killchecks::killPoints(steps, "Restore")) {
        ASSERT_GE(k, 0);
        killAndRecover(steps[size_t(k)], k < prepared ? State::Before : State::After);
    }
}

TEST(RestoreKill, AKilledRecoveryIsFinishedByTheNextStart)
{
    const std::vector<std::string> &steps = baseline().steps;
    const int prepared = indexOf("prepared");
    killAndRecover(steps[size_t(prepared)], State::After, 3);
    killAndRecover(steps[size_t(prepared + 5)], State::After, 1);
    killAndRecover("Restore: extracted", State::Before, 1);
}

} // namespace
} // namespace archivetest
