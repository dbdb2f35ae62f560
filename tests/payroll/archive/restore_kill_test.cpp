// A restore killed (SIGKILL) at its named steps, then the base started again: every file the
// archive holds is either exactly as before the restore or exactly as after it, never a mix;
// nothing of the restore's own stays (journals, staging folder, a half-written safety archive);
// every index left matches its table. A second kill during the recovery changes none of this.
#include "archive_fixture.h"

#include "data/base_files/base_lock.h"
#include "xbase/cdx_opener.h"

#include <optional>
#include <set>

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
    if (!before && !after) {
        std::set<std::string> names;
        for (const auto *files : {&now, &baseline().before, &baseline().after})
            for (const auto &[rel, bytes] : *files)
                names.insert(rel);
        const auto bytesOf = [](const std::map<std::string, QByteArray> &files,
                                const std::string &rel) {
            const auto it = files.find(rel);
            return it == files.end() ? std::optional<QByteArray>() : it->second;
        };
        for (const std::string &rel : names) {
            const auto n = bytesOf(now, rel);
            const bool isBefore = n == bytesOf(baseline().before, rel),
                       isAfter = n == bytesOf(baseline().after, rel);
            if (!isBefore || !isAfter)
                detail += rel + (isBefore ? " (before) " : isAfter ? " (after) " : " (neither) ");
        }
    }
    return before ? State::Before : after ? State::After : State::Mixed;
}

// What only an unfinished restore leaves, and indexes that do not match their tables.
std::vector<std::string> problems(const fs::path &base)
{
    std::vector<std::string> out = basefiles::leftovers(base);
    for (const auto &e : fs::directory_iterator(base / "BACK"))
        out.push_back("BACK/" + e.path().filename().string());
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string name = e.path().filename().string();
        if (name.find(".part") != std::string::npos)
            out.push_back(name);
        if (e.path().extension() == ".zip" && !verifies(QString::fromStdString(e.path().string())))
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
    EXPECT_EQ(problems(base.path()), std::vector<std::string>{});
    // The start that recovered told the user what became of the restore.
    const std::string outcome =
        expected == State::After ? "changed.zip завершено." : "База осталась в прежнем состоянии.";
    EXPECT_NE(told.find(outcome), std::string::npos) << told;
}

int indexOf(const std::string &step)
{
    const auto &steps = baseline().steps;
    const auto it = std::find(steps.begin(), steps.end(), step);
    return it == steps.end() ? -1 : int(it - steps.begin());
}

TEST(RestoreKill, TheBaseIsWhollyAsBeforeOrWhollyRestored)
{
    const std::vector<std::string> &steps = baseline().steps;
    const int prepared = indexOf("prepared");
    ASSERT_GT(prepared, 0);
    ASSERT_GE(indexOf("Restore: extracted"), 0);
    ASSERT_GE(indexOf("Restore: safety"), 0);
    ASSERT_GE(indexOf("Restore: replaced"), 0);

    std::vector<int> copies, renames;
    for (int i = 0; i < int(steps.size()); ++i) {
        if (steps[size_t(i)].rfind("copy ", 0) == 0)
            copies.push_back(i);
        if (steps[size_t(i)].rfind("rename ", 0) == 0)
            renames.push_back(i);
    }
    ASSERT_GT(copies.size(), 20u);
    ASSERT_EQ(renames.size(), copies.size());

    std::vector<int> kills = {indexOf("Restore: extracting"),
                              indexOf("Restore: extracted"),
                              indexOf("Restore: safety verifying"),
                              indexOf("Restore: safety"),
                              copies.front(),
                              copies[copies.size() / 2],
                              copies.back(),
                              prepared};
    kills.insert(kills.end(), renames.begin(), renames.end());
    for (const char *later : {"operation Restore", "finished", "Restore: replaced"})
        kills.push_back(indexOf(later));
    for (int k : kills) {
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
