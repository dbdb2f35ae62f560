// The output document of a big report: 10,000 body rows of 8 columns with a group total every
// 20 rows, the sheet totals and the report total, replayed from a recorded stream of sink calls
// (what the sorted output hands the document), then laid out on A4 and saved as .rvf. Prints
// the three times (processor time; wall time beside). Targets: building under 1 s, laying out
// under 1 s, saving under 1.5 s.
//
//   report_document_bench [rows] [rows per sheet]     10,000 and 50 unless given
#include "reports/definitions/definition_texts.h"
#include "reports/definitions/text_formats.h"
#include "reports/engine/report_engine.h"
#include "reports/output/report_document.h"
#include "reports/workspace/report_workspace.h"

#include "bench_clock.h"
#include "stderr_messenger.h"

#include "data/data_module.h"
#include "lang/vars.h"
#include "richtext/pagination.h"
#include "richtext/rvf_format.h"
#include "xbase/environment.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace reports;

namespace {

using benchclock::Clock;

void print(const char *what, const Clock &c, double target)
{
    std::printf("%-34s %6.3f s processor, %6.3f s wall (target %.1f s)\n", what, c.cpu, c.wall,
                target);
}

TInfoColumn entry(const QString &keys)
{
    const ColumnDefs defs =
        LoadColumnDefs(keys + QStringLiteral(";\r\n<Formula>\r\n0\r\n<\\Formula>\r\n\r\n"));
    return defs.columns.front();
}

std::vector<TInfoColumn> columns()
{
    std::vector<TInfoColumn> out{entry(QStringLiteral("Name=\"Таб\", Type=\"N\", Len=6")),
                                 entry(QStringLiteral("Name=\"ФИО\", Type=\"C\", Len=30"))};
    for (int c = 2; c < 8; ++c)
        out.push_back(entry(QStringLiteral("Name=\"Графа %1\", Type=\"N\", Len=12, Dec=2, Sum=1, "
                                           "SumPage=1, SumReport=1, Group=\"Суммы\"")
                                .arg(c)));
    return out;
}

// The calls the sorted output makes, recorded once: each replays one call into the document.
using Call = std::function<void(ReportDocument &)>;

std::vector<Call> recordStream(int rows, int perSheet)
{
    std::vector<Call> calls;
    const auto totalRow = [](const QString &caption, const std::vector<double> &sums) {
        TotalRow t;
        t.caption = caption;
        t.firstSummedColumn = 2;
        for (int c = 0; c < 8; ++c) {
            OutputCell cell;
            cell.column = c;
            cell.align = 2;
            cell.summed = c >= 2;
            if (cell.summed)
                cell.text = QString::number(sums[size_t(c)], 'f', 2);
            t.cells.push_back(cell);
        }
        return t;
    };
    std::vector<double> group(8), sheet(8), report(8);
    calls.push_back([](ReportDocument &d) { d.StartSheet(); });
    int onSheet = 0;
    for (int r = 1; r <= rows; ++r) {
        ++onSheet;
        if (r > 1 && (r - 1) % 20 == 0) {
            TotalRow t = totalRow(QStringLiteral("Итого по Отдел=\"%1\"").arg((r - 1) / 20), group);
            calls.push_back([t](ReportDocument &d) { d.AddGroupTotalRow(t); });
            std::fill(group.begin(), group.end(), 0);
            ++onSheet;
        }
        if (onSheet > perSheet) {
            TotalRow t = totalRow(QStringLiteral("Итого на листе"), sheet);
            calls.push_back([t](ReportDocument &d) {
                d.AddSheetTotalRow(t);
                d.EndSheet();
                d.StartSheet();
            });
            std::fill(sheet.begin(), sheet.end(), 0);
            onSheet = 1;
        }
        BodyRow row;
        for (int c = 0; c < 8; ++c) {
            OutputCell cell;
            cell.column = c;
            cell.align = c == 1 ? 0 : 2;
            if (c == 0) {
                cell.text = QString::number(r);
            } else if (c == 1) {
                cell.text = QStringLiteral("Сотрудник %1 Иванович").arg(r);
            } else {
                const double v = (r * 37 + c * 11) % 100000 / 100.0;
                cell.text = QString::number(v, 'f', 2);
                group[size_t(c)] += v;
                sheet[size_t(c)] += v;
                report[size_t(c)] += v;
            }
            row.cells.push_back(cell);
        }
        calls.push_back([row](ReportDocument &d) { d.AddBodyRow(row); });
    }
    TotalRow g = totalRow(QStringLiteral("Итого по Отдел=\"last\""), group);
    TotalRow s = totalRow(QStringLiteral("Итого на листе"), sheet);
    TotalRow all = totalRow(QStringLiteral("Итого по ведомости"), report);
    calls.push_back([g, s, all](ReportDocument &d) {
        d.AddGroupTotalRow(g);
        d.AddSheetTotalRow(s);
        d.AddReportTotalRow(all);
        d.EndSheet();
    });
    return calls;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // fonts for the layout
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int perSheet = argc > 2 ? std::atoi(argv[2]) : 50;
    QTemporaryDir dir;
    xbase::Environment env;
    payrollbench::StderrMessenger messenger;
    data::TDMform dm(env, messenger, dir.path());
    dm.SetBaseFolder(dir.path());
    ReportEngine engine(dm);
    ReportDefinition def;
    def.ID = QStringLiteral("OT");
    def.ID_OT = QStringLiteral("SR");
    def.STRLIST = perSheet;
    def.NUM_LIST = true;
    engine.ctx.setDefinition(def);
    DefinitionTexts texts;
    texts.columns = columns();
    texts.headingGroups = true;
    lang::TVars vars;
    engine.ctx.vars = &vars;
    engine.LoadColumnDefinitions(texts, true);
    engine.DescribeColumns();
    ReportWorkspace workspace(messenger);
    ReportDocument doc(engine, workspace);
    doc.heading = {QStringLiteral("Ведомость"), QStringLiteral("ООО Ромашка"),
                   QStringLiteral("декабрь 2025 г."), QDateTime::currentDateTime()};

    const std::vector<Call> calls = recordStream(rows, perSheet);
    std::printf("%d rows of 8 columns, %d rows a sheet, a group total every 20 rows\n", rows,
                perSheet);

    Clock start = Clock::now();
    doc.StartRun();
    for (const Call &call : calls)
        call(doc);
    print("building the document", Clock::now() - start, 1.0);

    start = Clock::now();
    int pages = 0;
    {
        richtext::PageLayout layout(workspace.main());
        pages = layout.pageCount();
    }
    print("laying it out on A4", Clock::now() - start, 1.0);

    start = Clock::now();
    QFile file(dir.filePath(QStringLiteral("ot5_0.rvf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(richtext::writeRvf(workspace.main())) < 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    file.close();
    print("saving it as .rvf", Clock::now() - start, 1.5);
    std::printf("%d sheets, %d pages, %lld bytes\n", doc.SheetNumber(), pages,
                static_cast<long long>(file.size()));
    return 0;
}
