// How long a big record window takes to open: its description (200 elements on 5 pages:
// labels, frames and an edit for every field of the employee table) read from FORMS, the
// controls built, the employee's row loaded and the window shown, then closed. Target: under
// 0.1 s.
//   record_window_bench [--benchmark_repetitions=5]
#include "lists/record/record_services.h"
#include "lists/record/record_window.h"

#include "data/forms_store.h"
#include "data/lookups.h"
#include "gui/services.h"
#include "workstation.h"
#include "xbase/table.h"

#include "../../tests/data/base_copies.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// 5 pages; per field of SPRRAB a label and its edit; frames and labels up to 200 lines.
QString bigDescription(const xbase::Table &employees)
{
    QStringList lines = {QStringLiteral("Type=Form, Height=480, Width=664, Size=8;")};
    for (int p = 0; p < 5; ++p)
        lines << QStringLiteral("Type=List, Name=P%1 ,Caption=\"Страница %1\";").arg(p);
    int n = 0;
    for (const xbase::FieldInfo &f : employees.fields()) {
        const QString page = QStringLiteral("P%1").arg(n % 5);
        const int top = 16 + 32 * (n / 5 % 12);
        const QString type =
            f.type == 'L' ? QStringLiteral("CheckBox") : QStringLiteral("MaskEdit");
        lines << QStringLiteral("Type=Label, Name=L_%1 ,Caption=\"Поле %1\",Parent=%2 ,Top=%3 ,"
                                "Left=16 ,Height=24,Width=160 ;")
                     .arg(QString::fromStdString(f.name), page)
                     .arg(top);
        lines << QStringLiteral("Type=%1, Name=%2 ,Parent=%3 ,Top=%4 ,Left=184 ,Height=24,"
                                "Width=240 ,ReadOnly=false,EditMask=\"\";")
                     .arg(type, QString::fromStdString(f.name), page)
                     .arg(top);
        ++n;
    }
    for (int i = 0; lines.size() < 200; ++i)
        lines << QStringLiteral("Type=%1, Name=X%2 ,Caption=\"Надпись %2\",Parent=P%3 ,Top=%4 ,"
                                "Left=440 ,Height=24,Width=180 ;")
                     .arg(i % 2 ? QStringLiteral("Bevel") : QStringLiteral("Label"))
                     .arg(i)
                     .arg(i % 5)
                     .arg(16 + 32 * (i / 5 % 12));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

struct Base
{
    Base()
    {
        host.services().provide(lists::RecordWindowHandlers(host));
        data::FindSR(dm, 1003);
        data::FormsStore(dm, host.user)
            .writeMemo({QStringLiteral("SR"), {}, 0}, data::FormsMemo::Form,
                       bigDescription(*dm.TableSR.get()));
    }

    testbase::GeneratedBase folder{"record_bench_", testbase::writeDemoBase};
    payrollbench::Workstation ws{folder.path()};
    data::TDMform &dm = ws.dm;
    gui::FakeWindowHost &host = ws.host;
};

void BM_OpenBigRecordWindow(benchmark::State &state)
{
    Base base;
    const int row = int(base.dm.TableSR->recno());
    for (auto _ : state) {
        base.dm.EditKind = QStringLiteral("SR");
        base.host.services().OpenRecordWindow({QStringLiteral("SR"), {}, QLatin1Char('k'), 0, row});
        auto *w = qobject_cast<lists::RecordWindow *>(base.host.childWindows().last());
        QApplication::processEvents(); // lays out and paints the shown window
        state.PauseTiming();
        if (w->elements().size() != 200 || !base.ws.quiet())
            state.SkipWithError("the description did not open cleanly");
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBigRecordWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return payrollbench::runOffscreen(argc, argv);
}
