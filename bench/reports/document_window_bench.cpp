// How long the document window takes to show a big report: the 10,000-row, 8-column report
// of bench/richtext saved as .rvf, opened through the Services entry until the window has
// painted its first page; and the print preview of it until its first page is painted.
// Targets: the window under 2 s, the preview under 1 s.
#include "report_table.h"

#include "fake_window_host.h"

#include "gui/editors/rich_text_editor.h"
#include "reports/document/document_window_service.h"
#include "reports/document/preview_form.h"
#include "reports/document/print_form.h"
#include "richtext/document_io.h"
#include "richtext/font_names.h"
#include "richtext/preview_widget.h"
#include "richtext/rvf_format.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace reports;

namespace {

struct Saved
{
    QTemporaryDir dir;
    QString file = QStringLiteral("report.rvf");
    Saved()
    {
        QFile f(dir.filePath(file));
        f.open(QIODevice::WriteOnly);
        f.write(richtext::writeRvf(*benchreport::buildReport()));
    }
};

Saved &saved()
{
    static Saved s;
    return s;
}

// The window opened and painted once, as it is when the user first sees it.
TPrintForm *openAndShow(gui::FakeWindowHost &host)
{
    gui::DocumentWindowRequest request;
    request.caption = QStringLiteral("Отчет: Свод начислений");
    request.loadFile = saved().file;
    TPrintForm *w = OpenDocumentWindow(host, request);
    w->resize(1000, 700);
    benchmark::DoNotOptimize(w->grab());
    return w;
}

void BM_OpenReportInDocumentWindow(benchmark::State &state)
{
    gui::FakeWindowHost host;
    host.folder = saved().dir.path();
    for (auto _ : state) {
        TPrintForm *w = openAndShow(host);
        state.PauseTiming();
        w->editor().setModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// The parts of opening: reading the file (as the window reads it), and an editor showing the
// document read.
void BM_ReadReportFile(benchmark::State &state)
{
    for (auto _ : state) {
        richtext::Document doc;
        QString error;
        benchmark::DoNotOptimize(richtext::loadDocumentFile(saved().dir.filePath(saved().file), doc,
                                                            &error, /*chainLongTables=*/true));
    }
}

// An editor showing the report read as the window reads it for its editor (the long table as a
// chain) until its first page is painted; with `whole`, also what Qt lays out afterwards, a step
// at a time while the user reads: the whole report, to its last row (the scroll range).
void showInEditor(benchmark::State &state, bool whole)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<richtext::Document>();
        richtext::loadDocumentFile(saved().dir.filePath(saved().file), *doc, nullptr,
                                   /*chainLongTables=*/true);
        gui::RichTextEditor editor;
        editor.resize(1000, 700);
        state.ResumeTiming();
        editor.setDocument(std::move(doc));
        benchmark::DoNotOptimize(editor.grab());
        if (whole)
            benchmark::DoNotOptimize(
                editor.document().textDocument()->documentLayout()->documentSize());
    }
}

void BM_EditorShowsReport(benchmark::State &state)
{
    showInEditor(state, false);
}

void BM_EditorLaysOutWholeReport(benchmark::State &state)
{
    showInEditor(state, true);
}

void BM_PreviewFirstPage(benchmark::State &state)
{
    gui::FakeWindowHost host;
    host.folder = saved().dir.path();
    TPrintForm *w = openAndShow(host);
    int pages = 0;
    for (auto _ : state) {
        w->preview();
        auto *preview = qobject_cast<TPreviewForm *>(host.childWindows().last());
        preview->resize(800, 700);
        benchmark::DoNotOptimize(preview->grab());
        pages = preview->view().pageCount();
        state.PauseTiming();
        preview->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    w->close();
}

} // namespace

BENCHMARK(BM_OpenReportInDocumentWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadReportFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorShowsReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorLaysOutWholeReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    richtext::MapStoredFontNames();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
