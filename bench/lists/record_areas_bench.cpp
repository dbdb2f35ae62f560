// How long a record window with three rich-text areas of 100 KB each takes to open (the three
// INFO rows read and shown) and to save (the row and the three texts written). Targets: under
// 0.2 s each.
//   record_areas_bench [--benchmark_repetitions=5]
#include "lists/record/record_services.h"
#include "lists/record/record_window.h"

#include "data/forms_store.h"
#include "data/lookups.h"
#include "gui/editors/rich_text_editor.h"
#include "gui/services.h"
#include "richtext/rvf_format.h"
#include "workstation.h"
#include "xbase/table.h"

#include "../../tests/data/base_copies.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

const char kForm[] =
    "Type=Form, Height=480, Width=664, Size=8;\r\n"
    "Type=List, Name=COM ,Caption=\"Основные\";\r\n"
    "Type=List, Name=NOTE ,Caption=\"Примечание\";\r\n"
    "Type=ComboEdit, Name=TN ,Parent=COM ,Top=8 ,Left=8 ,Height=24,Width=80;\r\n"
    "Type=MaskEdit, Name=FAM ,Parent=COM ,Top=40 ,Left=8 ,Height=24,Width=200;\r\n"
    "Type=RichView, Name=RICH1 ,Parent=NOTE ,Number=1 ,Align=1 ,Height=120,Width=600;\r\n"
    "Type=RichView, Name=RICH2 ,Parent=NOTE ,Number=2 ,Align=1 ,Height=120,Width=600;\r\n"
    "Type=RichView, Name=RICH3 ,Parent=NOTE ,Number=3 ,Align=5 ,Height=120,Width=600;\r\n";

struct Base
{
    Base()
    {
        host.services().provide(lists::RecordWindowHandlers(host));
        data::FindSR(dm, 1003);
        row = int(dm.TableSR->recno());
        data::FormsStore(dm, host.user)
            .writeMemo({QStringLiteral("SR"), {}, 0}, data::FormsMemo::Form,
                       QString::fromUtf8(kForm));
        // Three texts of 100 KB, a bold word in every paragraph, stored by the window itself.
        lists::RecordWindow *w = open();
        for (const char *name : {"RICH1", "RICH2", "RICH3"}) {
            auto *area = qobject_cast<gui::RichTextEditor *>(w->control(QString::fromLatin1(name)));
            while (richtext::writeRvf(area->document()).size() < 100 * 1024) {
                area->insertText(QStringLiteral("Сотрудник прошел обучение по охране труда и "
                                                "получил допуск к работам на высоте. "));
                area->setBold(true);
                area->insertText(QStringLiteral("Важно"));
                area->setBold(false);
                area->insertText(QStringLiteral("\n"));
            }
        }
        w->PlainSave();
        delete w;
    }
    lists::RecordWindow *open()
    {
        dm.EditKind = QStringLiteral("SR");
        host.services().OpenRecordWindow({QStringLiteral("SR"), {}, QLatin1Char('k'), 0, row});
        return qobject_cast<lists::RecordWindow *>(host.childWindows().last());
    }

    bool clean() const { return ws.quiet(); }

    testbase::GeneratedBase folder{"record_areas_bench_", testbase::writeDemoBase};
    payrollbench::Workstation ws{folder.path()};
    data::TDMform &dm = ws.dm;
    gui::FakeWindowHost &host = ws.host;
    int row = 0;
};

void BM_OpenWithThreeAreas(benchmark::State &state)
{
    Base base;
    for (auto _ : state) {
        lists::RecordWindow *w = base.open();
        QApplication::processEvents(); // lays out and paints the shown window
        state.PauseTiming();
        auto *area = qobject_cast<gui::RichTextEditor *>(w->control(QStringLiteral("RICH3")));
        if (!base.clean() || !area || richtext::writeRvf(area->document()).size() < 100 * 1024)
            state.SkipWithError("the texts did not load");
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithThreeAreas)->Unit(benchmark::kMillisecond);

void BM_SaveWithThreeAreas(benchmark::State &state)
{
    Base base;
    lists::RecordWindow *w = base.open();
    for (auto _ : state) {
        if (!w->PlainSave() || !base.clean())
            state.SkipWithError("the save failed");
    }
    delete w;
}
BENCHMARK(BM_SaveWithThreeAreas)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return payrollbench::runOffscreen(argc, argv);
}
