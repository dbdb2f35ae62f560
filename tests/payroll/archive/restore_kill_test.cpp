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
    BaseFolder base(demoBase());
    killchecks::KilledRun run;
    run.tool = kTool;
    run.command = {"restore", base.path().string(), archivedChangedBase().zip.string()};
    run.base = base.path();
    run.toldAfter = "changed.zip завершено.";
    run.toldBefore = "База осталась в прежнем состоянии.";
    run.state = [&base](std::string &detail) { return stateOf(base.path(), detail); };
    killchecks::killAndRecover(run, step, expected, recoveryKill);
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
