// What the kill tests of the operations that bring a base's tables back from an archive (the
// restore, the pay-month roll-back) check after the operation was killed and the base started
// again: the files wholly as before or wholly as after, nothing of the operation's own left, every
// index matching its table; and the steps they kill at.
#pragma once

#include "archive_fixture.h"

#include "xbase/cdx_opener.h"

#include <functional>
#include <optional>
#include <set>

namespace killchecks {

namespace fs = std::filesystem;
using Content = std::map<std::string, QByteArray>;

enum class State
{
    Before,
    After,
    Mixed
};

// Which of the two the files are; `detail` names the files of a mix.
inline State stateOf(const Content &now, const Content &before, const Content &after,
                     std::string &detail)
{
    const bool isBefore = now == before, isAfter = now == after;
    if (!isBefore && !isAfter) {
        std::set<std::string> names;
        for (const Content *files : {&now, &before, &after})
            for (const auto &[rel, bytes] : *files)
                names.insert(rel);
        const auto bytesOf = [](const Content &files, const std::string &rel) {
            const auto it = files.find(rel);
            return it == files.end() ? std::optional<QByteArray>() : it->second;
        };
        for (const std::string &rel : names) {
            const auto n = bytesOf(now, rel);
            const bool b = n == bytesOf(before, rel), a = n == bytesOf(after, rel);
            if (!b || !a)
                detail += rel + (b ? " (before) " : a ? " (after) " : " (neither) ");
        }
    }
    return isBefore ? State::Before : isAfter ? State::After : State::Mixed;
}

// What only an unfinished operation leaves (journals, .new files, anything in BACK, a
// half-written archive), archives that do not verify, and indexes that do not match their tables.
inline std::vector<std::string> problems(const fs::path &base)
{
    std::vector<std::string> out = basefiles::leftovers(base);
    for (const auto &e : fs::directory_iterator(base / "BACK"))
        out.push_back("BACK/" + e.path().filename().string());
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string name = e.path().filename().string();
        if (name.find(".part") != std::string::npos)
            out.push_back(name);
        if (e.path().extension() == ".zip" &&
            !archivetest::verifies(QString::fromStdString(e.path().string())))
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

// One operation run by its test program, killed and recovered.
struct KilledRun
{
    std::string tool;                  // the test program
    std::vector<std::string> command;  // its arguments for the operation on `base`
    fs::path base;                     // a fresh copy of the base
    std::string toldAfter, toldBefore; // what the recovering start tells of each outcome
    std::function<State(std::string &detail)> state; // of the base after the recovery
};

// Kills the operation at `step`, starts the base again (first killed after `recoveryKill` steps
// of its own when that is above 0) and checks that the base is wholly `expected`, with nothing
// left over, and that the start said so.
inline void killAndRecover(const KilledRun &r, const std::string &step, State expected,
                           int recoveryKill = 0)
{
    SCOPED_TRACE("killed at " + step);
    const auto runTool = [&r](const std::vector<std::string> &args) {
        return basefiles::finish(testproc::startChild(r.tool, args));
    };
    std::vector<std::string> command = r.command;
    command.insert(command.end(), {"--kill-at", step});
    const basefiles::ToolRun run = runTool(command);
    ASSERT_TRUE(run.killed) << run.text();
    std::string told;
    if (recoveryKill > 0) {
        const basefiles::ToolRun killed =
            runTool({"recover", r.base.string(), "--kill-after", std::to_string(recoveryKill)});
        EXPECT_TRUE(killed.killed || killed.has("ok")) << killed.text();
        told = killed.text();
    }
    const basefiles::ToolRun recovered = runTool({"recover", r.base.string()});
    told += recovered.text();
    ASSERT_TRUE(recovered.has("ok")) << recovered.text();
    std::string detail;
    const State state = r.state(detail);
    EXPECT_NE(state, State::Mixed) << detail;
    EXPECT_EQ(state, expected) << detail;
    EXPECT_EQ(problems(r.base), std::vector<std::string>{});
    const std::string &outcome = expected == State::After ? r.toldAfter : r.toldBefore;
    EXPECT_NE(told.find(outcome), std::string::npos) << told;
}

inline int indexOf(const std::vector<std::string> &steps, const std::string &step)
{
    const auto it = std::find(steps.begin(), steps.end(), step);
    return it == steps.end() ? -1 : int(it - steps.begin());
}

// The steps of an operation's whole run to kill it at: its own steps up to the safety archive,
// the first, middle and last copy of the replace, "prepared", every rename, and the steps after
// the files are in place. Each index is the step's place in `steps`; -1 for a step the run did
// not pass (a test fails on it).
inline std::vector<int> killPoints(const std::vector<std::string> &steps,
                                   const std::string &operation)
{
    std::vector<int> copies, renames;
    for (int i = 0; i < int(steps.size()); ++i) {
        if (steps[size_t(i)].rfind("copy ", 0) == 0)
            copies.push_back(i);
        if (steps[size_t(i)].rfind("rename ", 0) == 0)
            renames.push_back(i);
    }
    EXPECT_GT(copies.size(), 20u);
    EXPECT_EQ(renames.size(), copies.size());
    if (copies.empty())
        return {-1};
    const std::string op = operation + ": ";
    std::vector<int> kills = {indexOf(steps, op + "extracting"),
                              indexOf(steps, op + "extracted"),
                              indexOf(steps, op + "safety verifying"),
                              indexOf(steps, op + "safety"),
                              copies.front(),
                              copies[copies.size() / 2],
                              copies.back(),
                              indexOf(steps, "prepared")};
    kills.insert(kills.end(), renames.begin(), renames.end());
    for (const std::string &later :
         {"operation " + operation, std::string("finished"), op + "replaced"})
        kills.push_back(indexOf(steps, later));
    return kills;
}

} // namespace killchecks
