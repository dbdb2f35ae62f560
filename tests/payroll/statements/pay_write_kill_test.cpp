// A pay write killed (SIGKILL) at every step it passes: wherever it stops, a row written,
// changed or deleted has its employees marked for recalculation, so the next showing of the
// totals or the closing's pre-check calculates them again; a kill costs at most one more
// calculation. Pay-month entries, a statement line given to another employee, and the list
// window's delete, each run by tests/payroll/statements/pay_write_tool.cpp.
#include "../../data/base_files_fixture.h"
#include "statements_fixture.h"

namespace statementstest {
namespace {

const std::string kTool = MARDIAN_BINARY_DIR "/bin/payroll_pay_write_tool";

basefiles::ToolRun runTool(const std::vector<std::string> &args)
{
    return basefiles::finish(testproc::startChild(kTool, args));
}

struct Write
{
    const char *command;
    const char *table;
    std::map<std::string, std::string> row; // the row written (none: a new row)
    bool line;                              // the statement's VED record goes first
    std::vector<int> touched;               // the employees the write must mark
};

const Write kWrites[] = {
    {"entry-new", "DBF/ZARVX", {}, false, {1}},
    {"entry-correct", "DBF/ZARVX", {{"TN", "1"}, {"VOP", "130"}}, false, {1}},
    {"entry-delete", "DBF/ZARVX", {{"TN", "1"}, {"VOP", "130"}}, false, {1}},
    {"line-correct", "DBF/ZARVX", {{"TN", "1"}, {"VOP", "320"}}, true, {1, 12}},
    {"list-delete", "DBF/ZARVX", {{"TN", "1"}, {"VOP", "130"}}, false, {1}},
};

std::vector<std::string> argsOf(const Write &w, Session &s, uint32_t recNo)
{
    std::vector<std::string> args = {w.command, s.path().string()};
    if (w.line)
        args.push_back(std::to_string(kPayMonthStatement));
    if (recNo)
        args.push_back(std::to_string(recNo));
    return args;
}

TEST(PayWriteKill, AWriteKilledAtAnyStepLeavesWhatItChangedMarked)
{
    for (const Write &w : kWrites) {
        SCOPED_TRACE(w.command);
        std::vector<std::string> steps;
        {
            Session s;
            s.station.close();
            const uint32_t recNo = w.row.empty() ? 0 : s.recNoOf(w.table, w.row);
            const basefiles::ToolRun run = runTool(argsOf(w, s, recNo));
            ASSERT_TRUE(run.has("done")) << run.text();
            steps = run.steps();
        }
        // The mark comes first, the write after it.
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_NE(steps[0].find(": marked"), std::string::npos) << steps[0];
        for (const std::string &step : steps) {
            SCOPED_TRACE(step);
            Session s;
            s.station.close();
            const uint32_t recNo = w.row.empty() ? 0 : s.recNoOf(w.table, w.row);
            const auto before = s.rows(w.table);
            std::vector<std::string> args = argsOf(w, s, recNo);
            args.insert(args.end(), {"--kill-at", step});
            const basefiles::ToolRun killed = runTool(args);
            ASSERT_TRUE(killed.killed) << killed.text();
            if (s.rows(w.table) == before)
                continue; // killed before the write: nothing to calculate anew
            for (int tn : w.touched)
                EXPECT_EQ(s.calculatedMark(tn), "F") << tn;
        }
    }
}

} // namespace
} // namespace statementstest
