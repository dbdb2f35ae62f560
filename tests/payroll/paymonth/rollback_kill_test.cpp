// A roll-back to the previous month killed (SIGKILL) at its named steps, then the base started
// again: every table of the base is either exactly as before the roll-back or exactly as after
// it, never a mix; nothing of the roll-back's own stays (journals, staging folder, a half-written
// safety archive); every index left matches its table. A kill during the recovery changes none
// of this.
#include "../archive/kill_checks.h"
#include "paymonth_fixture.h"

namespace paymonthtest {
namespace {

const std::string kTool = MARDIAN_BINARY_DIR "/bin/payroll_restore_tool";

basefiles::ToolRun runTool(const std::vector<std::string> &args)
{
    return basefiles::finish(testproc::startChild(kTool, args));
}

// The tables and memo files of the base (the roll-back's working folders and the archives
// aside); the indexes are checked against their tables instead.
std::map<std::string, QByteArray> contentOf(const fs::path &base)
{
    std::map<std::string, QByteArray> out;
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string rel = fs::relative(e.path(), base).string();
        const QString folder =
            QString::fromStdString(rel).section(QLatin1Char('/'), 0, 0).toUpper();
        const QString ext = QString::fromStdString(e.path().extension().string()).toLower();
        if (e.is_regular_file() && folder != QLatin1String("WORK") &&
            folder != QLatin1String("BACK") && folder != QLatin1String("ARC") &&
            (ext == QLatin1String(".dbf") || ext == QLatin1String(".fpt")))
            out[rel] = datatest::readBytes(e.path());
    }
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
        BaseFolder base(closedBase().path);
        out.before = contentOf(base.path());
        const basefiles::ToolRun run = runTool({"rollback", base.path().string()});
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

void killAndRecover(const std::string &step, State expected, int recoveryKill = 0)
{
    SCOPED_TRACE("killed at " + step);
    BaseFolder base(closedBase().path);
    const basefiles::ToolRun run = runTool({"rollback", base.path().string(), "--kill-at", step});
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
    // The start that recovered told the user what became of the roll-back.
    const std::string outcome =
        expected == State::After ? "202503.zip завершен." : "База осталась в прежнем состоянии";
    EXPECT_NE(told.find(outcome), std::string::npos) << told;
}

int indexOf(const std::string &step)
{
    return killchecks::indexOf(baseline().steps, step);
}

TEST(RollBackKill, TheBaseIsWhollyAsBeforeOrWhollyRolledBack)
{
    const std::vector<std::string> &steps = baseline().steps;
    ASSERT_NE(baseline().before, baseline().after);
    const int prepared = indexOf("prepared");
    ASSERT_GT(prepared, 0);
    for (int k : killchecks::killPoints(steps, "RollBack")) {
        ASSERT_GE(k, 0);
        killAndRecover(steps[size_t(k)], k < prepared ? State::Before : State::After);
    }
}

TEST(RollBackKill, AKilledRecoveryIsFinishedByTheNextStart)
{
    const int prepared = indexOf("prepared");
    ASSERT_GT(prepared, 0);
    killAndRecover(baseline().steps[size_t(prepared)], State::After, 3);
    killAndRecover("RollBack: extracted", State::Before, 1);
}

} // namespace
} // namespace paymonthtest
