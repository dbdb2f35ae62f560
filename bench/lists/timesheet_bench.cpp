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
#include "stderr_messenger.h"
#include "synthetic_base.h"

#include "lists/window/list_window.h"
#include "lists/window/timesheet_fill.h"

#include "data/data_module.h"
#include "fake_window_host.h"
#include "xbase/environment.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kEmployees = 10000;

fs::path basePath;

struct Session
{
    xbase::Environment env;
    payrollbench::StderrMessenger messenger;
    data::TDMform dm{env, messenger, QString()};
    gui::FakeWindowHost host;
    Session()
    {
        dm.SetBaseFolder(QString::fromStdString(basePath.string()));
        host.dm = &dm;
    }
    ~Session() { dm.CloseAllFiles(); }
};

void fillOneField(benchmark::State &state)
{
    Session s;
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
    if (written != kEmployees || s.messenger.shown > 0)
        state.SkipWithError("the fill did not write every employee");
}

void editOneCell(benchmark::State &state)
{
    Session s;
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
    std::unique_ptr<payrollbench::GeneratedBase> base;
    try {
        base = std::make_unique<payrollbench::GeneratedBase>(
            argc, argv, "timesheet_bench", MARDIAN_SOURCE_DIR "/base", kEmployees);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    basePath = base->path();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("fill one field/10000", fillOneField)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("timesheet cell commit/10000", editOneCell)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
