// The workbook of a run at the size of a big summary: 10,000 cells queued over the three sheets
// of a template (a grid of numbers and texts, as EXCELCELL records of a program and the sum
// lines give them), filled and written as the run does it (read, every cell set, the changed
// sheets and the workbook part written, the archive written beside the target, verified and
// renamed). The template is made by libxlsxwriter with a styled header and a formula per sheet.
// The best of several runs counts.
//
//     workbook_fill_bench [CELLS]          default 10,000
//
// Target: under 1 s for 10,000 cells.
#include "platform/xlsx_filler.h"

#include "../synthetic/bench_clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRuns = 3;

bool makeTemplate(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "# ##0.00");
    for (const char *name : {"Титул", "Начисления", "Удержания"}) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, name);
        for (int c = 0; c < 6; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), "Заголовок", head);
        worksheet_set_column(ws, 1, 5, 14, money);
        worksheet_write_formula(ws, 0, 7, "=SUM(B2:F2000)", money);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Cell i: sheet 1..3 in turn, six columns, rows from 2; every third a text.
std::vector<platform::WorkbookCell> cells(int count)
{
    std::vector<platform::WorkbookCell> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int n = i / 3;
        const QString address = QString(QChar(u'A' + n % 6)) + QString::number(2 + n / 6);
        out.push_back({1 + i % 3, address,
                       i % 3 == 0 ? QStringLiteral("Сотрудник %1").arg(i)
                                  : QStringLiteral("%1.%2").arg(i * 37).arg(i % 100, 2, 10,
                                                                            QLatin1Char('0'))});
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("template.xlsx"));
    const QString target = dir.filePath(QStringLiteral("filled.xlsx"));
    if (!makeTemplate(source)) {
        std::fprintf(stderr, "the template could not be made\n");
        return 1;
    }
    const std::vector<platform::WorkbookCell> list = cells(count);
    double best = 1e9, bestCpu = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QFile::remove(target);
        const benchclock::Clock start = benchclock::Clock::now();
        const platform::WorkbookFillResult r = platform::FillWorkbook(source, target, list);
        const benchclock::Clock took = benchclock::Clock::now() - start;
        if (!r.ok() || !r.cellErrors.isEmpty()) {
            std::fprintf(stderr, "fill failed: %s%s\n", qPrintable(r.damage),
                         qPrintable(r.writeError));
            return 1;
        }
        best = std::min(best, took.wall);
        bestCpu = std::min(bestCpu, took.cpu);
    }
    std::printf("workbook fill: %d cells over 3 sheets, filled and written in %.3f s "
                "(processor %.3f s), file %lld bytes; target 1 s\n",
                count, best, bestCpu, QFileInfo(target).size());
    return 0;
}
