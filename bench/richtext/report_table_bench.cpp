// How long a big report output takes: building the table (heading, 10,000 body rows of 8
// columns, a totals row) and laying it out on A4 pages. Target: under one second in all.
// The rows a report appends and fills are held back from Qt (deferred_rows.h) and the page
// layout reads them there; BM_BuildAndPutIntoQt shows what it costs when something needs the
// Qt document after all (saving, search, editing).
#include "report_table.h"

#include "richtext/pagination.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace richtext;

namespace {

using benchreport::buildReport;
using benchreport::kCols;
using benchreport::kRows;

void BM_BuildReportTable(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReport());
}

void BM_LayOutOnA4(benchmark::State &state)
{
    std::unique_ptr<Document> doc = buildReport();
    int pages = 0;
    for (auto _ : state) {
        PageLayout layout(*doc);
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
}

void BM_BuildAndLayOut(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<Document> doc = buildReport();
        PageLayout layout(*doc);
        benchmark::DoNotOptimize(layout.pageCount());
    }
}

void BM_BuildAndPutIntoQt(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<Document> doc = buildReport();
        benchmark::DoNotOptimize(doc->textDocument());
    }
}

// A table filled the way a report loop might do it: one row appended, then filled, at a time.
// Qt rebuilds its grid of a table's cells after every insertion, so in Qt this grows with the
// square of the table's size; held rows go in with one insertion. The figures for a few sizes
// show whether it still grows faster than the table.
void BM_AppendRowByRow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Document doc(StyleSheet::tableDefault());
        Table t = doc.addTable(1, kCols);
        for (int r = 1; r <= rows; ++r) {
            t.appendRows(1);
            for (int c = 0; c < kCols; ++c)
                t.setCellText(r, c, QString::number(r * kCols + c), 11, 2);
        }
        benchmark::DoNotOptimize(doc.textDocument()); // all rows in Qt
    }
}

BENCHMARK(BM_BuildReportTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayOutOnA4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndLayOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndPutIntoQt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRowByRow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // fonts for the layout
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
