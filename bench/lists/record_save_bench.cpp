// How long "Записать" takes in the organisation parameters of a base of 10,000 employees: the
// record window's full save of kind PRM, which writes the parameters' row and marks every
// employee for recalculation (each had been calculated before the save). Target: under 1 s.
//
//   record_save_bench [--base DIR] [benchmark options]
//     --base DIR   keep the generated base in DIR and use it again when it is there; a
//                  temporary folder otherwise
#include "workstation.h"

#include "lists/record/record_services.h"
#include "lists/record/record_window.h"

#include "data/record_services.h"
#include "xbase/table.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

constexpr int kEmployees = 10000;

fs::path basePath;

// Every employee calculated, as after the month's calculation; the number of employees that
// were not.
int markAllCalculated(data::TDMform &dm)
{
    data::TableObject t(QStringLiteral("marks"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SPRRAB");
    if (!dm.OpenApDBF(t, r).ok())
        throw std::runtime_error("SPRRAB does not open");
    int n = 0;
    const int noRas = t->fieldIndex("NO_RAS");
    for (t->goTop(); !t->eof(); t->skip()) {
        n += t->logical(noRas) ? 0 : 1;
        t->edit();
        t->setLogical(noRas, true);
        t->post();
    }
    dm.CloseTable(t);
    return n;
}

void BM_SaveOrganisationParameters(benchmark::State &state)
{
    payrollbench::Workstation s(basePath);
    data::TDMform &dm = s.dm;
    gui::FakeWindowHost &host = s.host;
    host.services().provide(lists::RecordWindowHandlers(host));
    markAllCalculated(dm);
    int marked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!data::SetDateOt(dm, QString()))
            throw std::runtime_error("PARM has no row for the pay month");
        dm.EditKind = QStringLiteral("PRM");
        host.services().OpenRecordWindow(
            {QStringLiteral("PRM"), {}, QLatin1Char('k'), 0, int(dm.TableParm->recno())});
        auto *w = qobject_cast<lists::RecordWindow *>(host.childWindows().last());
        state.ResumeTiming();

        w->BitBtn1Click(nullptr);

        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (gui::ChildWindow *open : host.childWindows())
            delete open;
        marked = markAllCalculated(dm);
        state.ResumeTiming();
    }
    state.counters["marked"] = marked;
    if (!s.quiet())
        state.SkipWithError("the save showed a message");
}
BENCHMARK(BM_SaveOrganisationParameters)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return payrollbench::runOverSyntheticBase(argc, argv, "record_save_bench", kEmployees,
                                              [](const fs::path &base) { basePath = base; });
}
