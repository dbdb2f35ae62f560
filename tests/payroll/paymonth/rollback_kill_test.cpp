// A roll-back to the previous month killed (SIGKILL) at its named steps, then the base started
// again: every table of the base is either exactly as before the roll-back or exactly as after
// it, never a mix; nothing of the roll-back's own stays (journals, staging folder, a half-written
// safety archive); every index left matches its table. A kill during the recovery changes none
// of this.
#include "paymonth_fixture.h"

#include "data/base_files/base_lock.h"
#include "xbase/cdx_opener.h"

#include <set>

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

enum class State
{
    Before,
    After,
    Mixed
};

State stateOf(const fs::path &base, std::string &detail)
{
    const auto now = contentOf(base);
    const bool before = now == baseline().before, after = now == baseline().after;
    if (!before && !after)
        for (const auto &[rel, bytes] : now) {
            const auto b = baseline().before.find(rel), a = baseline().after.find(rel);
            const bool isBefore = b != baseline().before.end() && b->second == bytes;
            const bool isAfter = a != baseline().after.end() && a->second == bytes;
            if (!isBefore || !isAfter)
                detail += rel + (isBefore ? " (before) " : isAfter ? " (after) " : " (neither) ");
        }
    return before ? State::Before : after ? State::After : State::Mixed;
}

// What only an unfinished roll-back leaves, and indexes that do not match their tables.
std::vector<std::string> problems(const fs::path &base)
{
    std::vector<std::string> out = basefiles::leftovers(base);
    for (const auto &e : fs::directory_iterator(base / "BACK"))
        out.push_back("BACK/" + e.path().filename().string());
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string name = e.path().filename().string();
        if (name.find(".part") != std::string::npos)
            out.push_back(name);
        if (e.path().extension() == ".zip" && !verifies(e.path()))
            out.push_back("unverified " + name);
        if (e.path().extension() == ".cdx" || e.path().extension() == ".CDX") {
            const fs::path table = e.path().parent_path() / e.path().stem();
            const auto faults =
                xbase::checkStructuralIndex(xbase::Environment::tablePath(table.string()));
            if (!faults.empty())
                out.push_back("index " + name + ": " + faults.front());
        }
    }
    return out;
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
    EXPECT_EQ(problems(base.path()), std::vector<std::string>{});
    // The start that recovered told the user what became of the roll-back.
    const std::string outcome =
        expected == State::After ? "202503.zip завершен." : "База осталась в прежнем состоянии";
    EXPECT_NE(told.find(outcome), std::string::npos) << told;
}

int indexOf(const std::string &step)
{
    const auto &steps = baseline().steps;
    const auto it = std::find(steps.begin(), steps.end(), step);
    return it == steps.end() ? -1 : int(it - steps.begin());
}

TEST(RollBackKill, TheBaseIsWhollyAsBeforeOrWhollyRolledBack)
{
    const std::vector<std::string> &steps = baseline().steps;
    ASSERT_NE(baseline().before, baseline().after);
    const int prepared = indexOf("prepared");
    ASSERT_GT(prepared, 0);
    std::vector<int> copies, renames;
    for (int i = 0; i < int(steps.size()); ++i) {
        if (steps[size_t(i)].rfind("copy ", 0) == 0)
            copies.push_back(i);
        if (steps[size_t(i)].rfind("rename ", 0) == 0)
            renames.push_back(i);
    }
    ASSERT_GT(copies.size(), 20u);
    ASSERT_EQ(renames.size(), copies.size());

    std::vector<int> kills = {indexOf("RollBack: extracting"),
                              indexOf("RollBack: extracted"),
                              indexOf("RollBack: safety verifying"),
                              indexOf("RollBack: safety"),
                              copies.front(),
                              copies[copies.size() / 2],
                              copies.back(),
                              prepared};
    kills.insert(kills.end(), renames.begin(), renames.end());
    for (const char *later : {"operation RollBack", "finished", "RollBack: replaced"})
        kills.push_back(indexOf(later));
    for (int k : kills) {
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
