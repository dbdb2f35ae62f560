// What the timesheet makes the user wait for over a synthetic base of 10,000 employees:
//   fill      the bulk fill of one field (CHAS) for every employee, each row written under its
//             record lock, marked for calculation and posted, the progress window moved at
//             every row (offscreen);
//   cell      one cell typed in the timesheet list window and committed: the record locked,
//             the value and the calculation mark written, posted, and the row repainted.
// Targets (Release build, warm page cache): the fill under 2 s, a cell under 20 ms.
//
//   timesheet_bench [--base DIR] [benchmark options]
//     --base DIR   keep the generated base in DIR and use it again when it is there; a
//                  temporary folder otherwise
#include "workstation.h"

#include "lists/window/list_window.h"
#include "lists/window/timesheet_fill.h"

#include <QTableView>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kEmployees = 10000;

fs::path basePath;

void fillOneField(benchmark::State &state)
{
    payrollbench::Workstation s(basePath);
    lists::TimesheetFill fill(s.dm);
    const lists::FillField field = fill.Describe(QStringLiteral("CHAS"));
    lists::FillChoice everybody;
    everybody.onlyCalculated = false;
    int written = 0;
    double value = 100;
    for (auto _ : state) {
        written = fill.Run(field, value, everybody, &s.host.progressWindow()).written;
        value += 1;
    }
    state.counters["written"] = written;
    if (!s.quiet() || written != kEmployees)
        state.SkipWithError("the fill did not write every employee");
}

void editOneCell(benchmark::State &state)
{
    payrollbench::Workstation s(basePath);
    lists::ListWindow::Arguments a;
    a.kind = QStringLiteral("TAB");
    lists::ListWindow *w = lists::ListWindow::Execute(s.host, a);
    if (!w)
        throw std::runtime_error("the timesheet does not open");
    lists::ListModel &m = w->model();
    int den = -1;
    for (size_t c = 0; c < m.columnPlans().size(); ++c)
        if (m.columnPlans()[c].field == QLatin1String("DEN"))
            den = int(c);
    int row = 0, day = 1;
    for (auto _ : state) {
        const QModelIndex cell = m.index(row, den);
        if (!m.setData(cell, QString::number(day))) {
            state.SkipWithError("the cell was refused");
            break;
        }
        benchmark::DoNotOptimize(m.data(cell));
        row = (row + 37) % m.rowCount();
        day = day % 28 + 1;
    }
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("fill one field/10000", fillOneField)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("timesheet cell commit/10000", editOneCell)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return payrollbench::runOverSyntheticBase(argc, argv, "timesheet_bench", kEmployees,
                                              [](const fs::path &base) { basePath = base; });
}
