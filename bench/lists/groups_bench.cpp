// What the groups of the employee list make the user wait for, over a synthetic base of 10,000
// employees spread over 200 groups (20 at the root, each holding 9 sub-groups; every group
// holds 50 employees):
//   enter       Enter on a group row at the root in group view: the group's rows collected
//               and counted, the path bar grown, the first row made current;
//   expand all  "Раскрыть весь список" in the move window: every level of the 200 groups
//               read, with the expand mark of each.
// Targets (Release build, warm page cache): entering a group under 50 ms, expanding all under
// 0.5 s.
//
//   groups_bench [--base DIR] [benchmark options]
//     --base DIR   keep the generated base in DIR and use it again when it is there; a
//                  temporary folder otherwise
#include "workstation.h"

#include "lists/window/group_move_window.h"
#include "lists/window/list_window.h"

#include "xbase/environment.h"
#include "xbase/table.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kEmployees = 10000;
constexpr int kTopGroups = 20;
constexpr int kSubGroups = 9; // in each top group
constexpr int kGroups = kTopGroups * (1 + kSubGroups);

fs::path basePath;

// Appends the 200 groups and gives every employee one of them, once per base (a base kept
// with --base has them already).
void spreadOverGroups()
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = (basePath / "DBF" / "SPRRAB").string();
    o.exclusive = true;
    auto t = env.open(o);
    const int folder = t->fieldIndex("IS_FOLDER");
    for (t->goTop(); !t->eof(); t->skip())
        if (t->number(folder) == 1)
            return;
    const int cod = t->fieldIndex("COD"), parent = t->fieldIndex("PARENT");
    const int fam = t->fieldIndex("FAM");
    std::vector<uint32_t> employees;
    for (t->goTop(); !t->eof(); t->skip())
        employees.push_back(t->recno());
    for (int g = 1; g <= kGroups; ++g) {
        t->append();
        t->setNumber(cod, g);
        t->setNumber(folder, 1);
        // Groups 1..20 at the root; then 9 in each of them.
        t->setNumber(parent, g <= kTopGroups ? 0 : (g - kTopGroups - 1) / kSubGroups + 1);
        t->setText(fam, "Отдел " + std::to_string(g));
        t->post();
    }
    for (size_t i = 0; i < employees.size(); ++i) {
        t->goTo(employees[i]);
        t->edit();
        t->setNumber(parent, double(i % kGroups + 1));
        t->post();
    }
    t->close();
}

void enterGroup(benchmark::State &state)
{
    payrollbench::Workstation s(basePath);
    lists::ListWindow *w = lists::ListWindow::Execute(s.host, {QStringLiteral("SR")});
    if (!w)
        throw std::runtime_error("the employee list does not open");
    int rows = 0, group = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->PathItemClick(0);
        w->model().setCurrentRow(group);
        state.ResumeTiming();
        w->OpenOrChoose();
        rows = w->model().RowCount();
        group = (group + 7) % kTopGroups;
    }
    state.counters["rows"] = rows;
    if (!s.quiet() || rows <= kSubGroups)
        state.SkipWithError("the group did not show its sub-groups and employees");
    delete w;
}

void expandAll(benchmark::State &state)
{
    payrollbench::Workstation s(basePath);
    lists::ListWindow *list = lists::ListWindow::Execute(s.host, {QStringLiteral("SR")});
    if (!list)
        throw std::runtime_error("the employee list does not open");
    const uint32_t row = 1; // an employee: the groups were appended after them
    int nodes = 0;
    for (auto _ : state) {
        auto *w = lists::TFormMoveInFolder::Execute(s.host, QStringLiteral("SR"), row, -1);
        if (!w) {
            state.SkipWithError("the move window does not open");
            break;
        }
        w->ExpandAll();
        nodes = 0;
        for (QTreeWidgetItemIterator it(w->tree()); *it; ++it)
            ++nodes;
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    if (!s.quiet() || nodes != kGroups + 1)
        state.SkipWithError("the tree did not show every group");
    delete list;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("enter a group/10000", enterGroup)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("expand all 200 groups/10000", expandAll)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return payrollbench::runOverSyntheticBase(argc, argv, "groups_bench", kEmployees,
                                              [](const fs::path &base) {
                                                  basePath = base;
                                                  spreadOverGroups();
                                              });
}
