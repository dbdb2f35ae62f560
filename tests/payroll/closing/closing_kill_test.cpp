// Month closing killed (SIGKILL) at every named step and at random instants, then started again:
// the base is always either exactly as before the closing (killed before "committed") or exactly
// as after an uninterrupted closing with the same clock (killed after), an archive under its final
// name always holds the base as it was, and nothing of the closing's own is left. A second kill
// during the recovery changes none of this.
#include "../../data/base_files_fixture.h"
#include "closing_fixture.h"

#include "platform/zip_archive.h"

#include <QRandomGenerator>

#include <algorithm>

namespace closingtest {
namespace {

const std::string kTool = MARDIAN_BINARY_DIR "/bin/payroll_closing_tool";
const std::string kKept = "Arc/Zar202503.dbf";

basefiles::ToolRun runTool(const std::vector<std::string> &args, int killAfterMs = -1)
{
    return basefiles::finish(testproc::startChild(kTool, args), killAfterMs);
}

// "step <name> <ms>" lines: the names and the times.
struct Step
{
    std::string name;
    int ms = 0;
};

std::vector<Step> stepsOf(const basefiles::ToolRun &run)
{
    std::vector<Step> out;
    for (const std::string &line : run.steps()) {
        const size_t cut = line.rfind(' ');
        out.push_back({line.substr(0, cut), std::stoi(line.substr(cut + 1))});
    }
    return out;
}

// The fixture closed once without a kill: the base before and after, and the steps it passed.
struct Baseline
{
    std::map<std::string, std::string> before, after;
    std::vector<Step> steps;

    int indexOf(const std::string &name) const
    {
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].name == name)
                return int(i);
        return -1;
    }
    int msOf(const std::string &name) const { return steps[size_t(indexOf(name))].ms; }
};

const Baseline &baseline()
{
    static const Baseline b = [] {
        Baseline out;
        BaseFolder base;
        out.before = dumpBase(base.path(), {kKept});
        const basefiles::ToolRun run = runTool({"close", base.path().string()});
        EXPECT_TRUE(run.has("closed")) << run.text();
        out.after = dumpBase(base.path(), {kKept});
        out.steps = stepsOf(run);
        return out;
    }();
    return b;
}

// Every ARC/*.zip verifies and holds the tables of the base as they were before the closing.
void expectArchivesHoldTheBaseBefore(const fs::path &base)
{
    for (const auto &e : fs::directory_iterator(base / "ARC")) {
        if (e.path().extension() != ".zip")
            continue;
        platform::ZipReader zip;
        ASSERT_TRUE(zip.open(QString::fromStdString(e.path().string())))
            << zip.error().toStdString();
        datatest::TempFolder out;
        ASSERT_TRUE(zip.extractAll(out.qpath(), platform::ZipLayout::StoredFolders))
            << zip.error().toStdString();
        const auto dumps = dumpBase(out.path());
        for (const auto &[name, dump] : dumps)
            EXPECT_EQ(dump, baseline().before.at(name)) << e.path() << " " << name;
        EXPECT_EQ(dumps.size() + 1, baseline().before.size()) << e.path();
    }
}

// Nothing an unfinished closing or replace leaves: journals, .new copies, temporary archives,
// the new month's table, the unpacked archive. A closing killed before its journal began (in the
// pre-check or stage 1) may leave its new month's table in WORK: the next pre-check makes it anew.
void expectNoLeftovers(const fs::path &base, bool journalBegun = true)
{
    EXPECT_EQ(basefiles::leftovers(base), std::vector<std::string>());
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".part"), std::string::npos) << e.path();
        if (journalBegun) {
            EXPECT_NE(name.rfind("End0.", 0), 0u) << e.path();
        }
        EXPECT_NE(name, "CloseMonthRestore");
    }
}

// Whether the base is wholly as before the closing or wholly as after it.
void expectWhole(const fs::path &base, bool closed)
{
    std::string detail;
    const auto now = dumpBase(base, {kKept});
    EXPECT_TRUE(sameDumps(now, closed ? baseline().after : baseline().before, &detail))
        << (closed ? "not as after the closing: " : "not as before the closing: ") << detail;
    expectArchivesHoldTheBaseBefore(base);
    expectNoLeftovers(base);
}

// The recovery of the next start.
void recoverAndExpectWhole(const fs::path &base, bool closed)
{
    const basefiles::ToolRun again = runTool({"recover", base.string()});
    ASSERT_TRUE(again.has("ok")) << again.text();
    expectWhole(base, closed);
}

struct KillCase
{
    const char *step; // a name, or a prefix ending in '*'
    int nth = 1;
};

std::ostream &operator<<(std::ostream &os, const KillCase &c)
{
    return os << c.step << " #" << c.nth;
}

class ClosingKill : public ::testing::TestWithParam<KillCase>
{
};

TEST_P(ClosingKill, TheNextStartFindsTheBaseWhole)
{
    const KillCase &c = GetParam();
    const Baseline &b = baseline();
    // Where the step lies against "committed" in the uninterrupted run.
    int at = -1, seen = 0;
    const std::string wanted = c.step;
    for (size_t i = 0; i < b.steps.size() && at < 0; ++i) {
        const bool match = wanted.back() == '*'
                               ? b.steps[i].name.rfind(wanted.substr(0, wanted.size() - 1), 0) == 0
                               : b.steps[i].name == wanted;
        if (match && ++seen == c.nth)
            at = int(i);
    }
    ASSERT_GE(at, 0) << "the closing never passes " << c;
    const bool closed = at >= b.indexOf("CloseMonth: committed");

    BaseFolder base;
    const basefiles::ToolRun killed = runTool(
        {"close", base.path().string(), "--kill-at", c.step, "--kill-nth", std::to_string(c.nth)});
    ASSERT_TRUE(killed.killed) << killed.text();
    // Between the first write and the end the kill leaves a base that is neither: the recovery
    // has work to do.
    const auto left = dumpBase(base.path(), {kKept});
    if (at > b.indexOf("CloseMonth: ARCHIV row 1") && !closed) {
        EXPECT_FALSE(sameDumps(left, b.before));
    }
    if (closed && at < b.indexOf("CloseMonth: marked for recalculation")) {
        EXPECT_FALSE(sameDumps(left, b.after));
    }
    recoverAndExpectWhole(base.path(), closed);
}

// The named steps: the journal's marks, the archive (while packing, at its verify, in place),
// each employee's writes (A calculated, B not: his balance carried by the stage, C calculated
// without rows), the commit, the swap's steps and what follows it.
INSTANTIATE_TEST_SUITE_P(
    NamedSteps, ClosingKill,
    ::testing::Values(
        KillCase{"CloseMonth: archiving"}, KillCase{"CloseMonth: packing *"},
        KillCase{"CloseMonth: packing *", 12}, KillCase{"CloseMonth: archive verifying"},
        KillCase{"CloseMonth: archive in place"}, KillCase{"CloseMonth: archived"},
        KillCase{"CloseMonth: closing"}, KillCase{"CloseMonth: ARCHIV row 1"},
        KillCase{"CloseMonth: ZARARC rows 1"}, KillCase{"CloseMonth: cleared 1"},
        KillCase{"CloseMonth: algorithm 1"}, KillCase{"CloseMonth: carried 1"},
        KillCase{"CloseMonth: ARCHIV row 2"}, KillCase{"CloseMonth: balance 2"},
        KillCase{"CloseMonth: carried 2"}, KillCase{"CloseMonth: algorithm 3"},
        KillCase{"CloseMonth: carried 3"}, KillCase{"CloseMonth: tables closed"},
        KillCase{"CloseMonth: committed"}, KillCase{"copy *"}, KillCase{"copy *", 2},
        KillCase{"prepared"}, KillCase{"keep *"}, KillCase{"rename *"}, KillCase{"delete *"},
        KillCase{"operation *"}, KillCase{"finished"}, KillCase{"CloseMonth: parameters copied"},
        KillCase{"CloseMonth: pay month set"}, KillCase{"CloseMonth: marked for recalculation"},
        KillCase{"CloseMonth: finishing"}));

// Kills at seeded random instants between the start of stage 2 and the end of stage 3's loop.
TEST(ClosingKillRandom, AtRandomInstantsOfTheArchiveAndTheLoop)
{
    const Baseline &b = baseline();
    const int from = b.msOf("CloseMonth: archiving");
    const int to = b.msOf("CloseMonth: tables closed");
    QRandomGenerator random(20250401);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        BaseFolder base;
        // The tool's own start takes about as long as in the baseline run.
        const int ms = from + int(random.bounded(std::max(1, to - from + 1)));
        const basefiles::ToolRun run =
            runTool({"close", base.path().string(), "--kill-ms", std::to_string(ms)});
        SCOPED_TRACE("killed at " + std::to_string(ms) + " ms, after " +
                     (run.steps().empty() ? std::string("no step") : run.steps().back()));
        const basefiles::ToolRun again = runTool({"recover", base.path().string()});
        ASSERT_TRUE(again.has("ok")) << again.text();
        // Whichever side of "committed" the kill fell on, the base is wholly on that side.
        const auto now = dumpBase(base.path(), {kKept});
        EXPECT_TRUE(sameDumps(now, b.before) || sameDumps(now, b.after)) << "killed at " << ms;
        expectArchivesHoldTheBaseBefore(base.path());
        expectNoLeftovers(base.path(), run.has("step CloseMonth: archiving"));
    }
}

// The recovery killed at every third of its steps and at its last, then a start again.
TEST(ClosingKillRandom, ASecondKillDuringTheRecoveryChangesNothing)
{
    for (const KillCase first : {KillCase{"CloseMonth: algorithm 3"}, KillCase{"rename *"}}) {
        SCOPED_TRACE(first.step);
        const bool closed = std::string(first.step) == "rename *";
        int recoverySteps = 0;
        {
            BaseFolder base;
            runTool({"close", base.path().string(), "--kill-at", first.step});
            const basefiles::ToolRun r = runTool({"recover", base.path().string()});
            recoverySteps = int(r.steps().size());
        }
        ASSERT_GT(recoverySteps, 0);
        for (int k = 1; k <= recoverySteps;
             k = k + 3 > recoverySteps && k < recoverySteps ? recoverySteps : k + 3) {
            SCOPED_TRACE(k);
            BaseFolder base;
            runTool({"close", base.path().string(), "--kill-at", first.step});
            const basefiles::ToolRun second =
                runTool({"recover", base.path().string(), "--kill-after", std::to_string(k)});
            ASSERT_TRUE(second.killed) << second.text();
            recoverAndExpectWhole(base.path(), closed);
        }
    }
}

} // namespace
} // namespace closingtest
