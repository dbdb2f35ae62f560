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

// Kills the roll-back at the step, starts the base again and checks it.
void killAndRecover(const std::string &step, State expected, int recoveryKill = 0)
{
    BaseFolder base(closedBase().path);
    killchecks::KilledRun run;
    run.tool = kTool;
    run.command = {"rollback", base.path().string()};
    run.base = base.path();
    run.toldAfter = "202503.zip завершен.";
    run.toldBefore = "База осталась в прежнем состоянии";
    run.state = [&base](std::string &detail) { return stateOf(base.path(), detail); };
    killchecks::killAndRecover(run, step, expected, recoveryKill);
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
