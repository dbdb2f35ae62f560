// Pictures of a run's document as its pages print, for looking at (not a test): a report with
// heading groups, column numbers, a coloured row, group, sheet and report totals over two sheets,
// and the plain sum sheet. Each page goes to <folder>/output-<n>.png.
//
//   reports_output_pictures <folder>
#include "reports/definitions/definition_texts.h"
#include "reports/definitions/text_formats.h"
#include "reports/engine/report_engine.h"
#include "reports/output/report_document.h"
#include "reports/workspace/report_workspace.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "lang/vars.h"
#include "richtext/pagination.h"
#include "xbase/environment.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

using namespace reports;

namespace {

// Builds a column through the same text form a definition is stored in. The formula is a constant
// 0, because the cells' texts are supplied by main() and not calculated.
TInfoColumn entry(const QString &keys)
{
    return LoadColumnDefs(keys + QStringLiteral(";\r\n<Formula>\r\n0\r\n<\\Formula>\r\n\r\n"))
        .columns.front();
}

// In the calls below names are given align 0 and figures 2; summed marks the cells of a total row
// that carry a value.
OutputCell cell(int column, const QString &text, int align, bool summed = false)
{
    OutputCell c;
    c.column = column;
    c.text = text;
    c.align = align;
    c.summed = summed;
    return c;
}

} // namespace

// Returns 2 when no folder is given, 1 as soon as a page cannot be saved and 0 otherwise. The
// folder has to exist already, since nothing here creates it.
int main(int argc, char **argv)
{
    // Needed before any document is laid out or painted, because Qt's fonts depend on the
    // application object.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: reports_output_pictures <folder>\n");
        return 2;
    }
    QTemporaryDir dir;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, dir.path());
    dm.SetBaseFolder(dir.path());
    ReportEngine engine(dm);
    ReportDefinition def;
    def.ID = QStringLiteral("OT");
    def.ID_OT = QStringLiteral("SR");
    // A low limit of rows, so that eleven people already spread over two sheets.
    def.STRLIST = 9;
    def.NUM_COLS = def.NUM_LIST = def.DAT_TIME = def.ITOG_LIST = true;
    def.TOP = def.BOTTOM = def.LEFT = def.RIGHT = 10;
    def.BORDERW = 1;
    def.CELLPAD = 2;
    def.COLOR_TF = 0xE0E0E0;
    def.COLOR_ML = def.COLOR_TL = def.COLOR_BORD = 0x808080;
    def.COLOR_MF = 0xFFFFFF;
    engine.ctx.setDefinition(def);
    // The context keeps a pointer to this object, so it has to live as long as the engine is in
    // use.
    lang::TVars vars;
    engine.ctx.vars = &vars;
    DefinitionTexts texts;
    texts.columns = {
        entry(QStringLiteral("Name=\"Таб. №\", Type=\"N\", Len=6")),
        entry(QStringLiteral("Name=\"Фамилия И.О.\", Type=\"C\", Len=24")),
        entry(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=11, Dec=2, Sum=1, SumPage=1, "
                             "SumReport=1, Group=\"Начислено\"")),
        entry(QStringLiteral("Name=\"Премия\", Type=\"N\", Len=11, Dec=2, Sum=1, SumPage=1, "
                             "SumReport=1, Group=\"Начислено\"")),
        entry(QStringLiteral("Name=\"НДФЛ\", Type=\"N\", Len=11, Dec=2, Sum=1, SumPage=1, "
                             "SumReport=1, Group=\"Удержано\""))};
    texts.headingGroups = true;
    // The columns are loaded first, then described, and only then is the document started, which
    // needs them for its headings.
    engine.LoadColumnDefinitions(texts, true);
    engine.DescribeColumns();
    ReportWorkspace workspace(messenger);
    ReportDocument doc(engine, workspace);
    doc.heading = {QStringLiteral("Ведомость начислений"), QStringLiteral("ООО \"Ромашка\""),
                   QStringLiteral("декабрь 2025 г."),
                   QDateTime(QDate(2025, 12, 31), QTime(17, 5, 9))};
    dm.ReportSubtitle = QStringLiteral("по основному месту работы");
    doc.StartRun();

    const QStringList names = {"Андреев П.С.", "Борисов Ю.А.", "Волков О.И.", "Григорьев Л.Н.",
                               "Давыдов Я.В.", "Егоров И.П.",  "Жуков А.Г.",  "Козлов О.Д.",
                               "Смирнов И.И.", "Тихонов В.В.", "Фёдоров С.К."};
    // Makes a total row for the five columns: the first two cells are empty and not summed, so the
    // figures start at column 2.
    const auto total = [](const QString &caption, double a, double b, double c) {
        TotalRow t;
        t.caption = caption;
        t.firstSummedColumn = 2;
        t.cells = {cell(0, {}, 2), cell(1, {}, 2), cell(2, QString::number(a, 'f', 2), 2, true),
                   cell(3, QString::number(b, 'f', 2), 2, true),
                   cell(4, QString::number(c, 'f', 2), 2, true)};
        return t;
    };
    // Three running sums for the three money columns. group is cleared at a change of department,
    // sheet at a change of sheet, and all runs to the end.
    double group[3] = {}, sheet[3] = {}, all[3] = {};
    doc.StartSheet();
    int onSheet = 0;
    for (int i = 0; i < names.size(); ++i) {
        ++onSheet;
        // The department changes before the sixth person. Its total takes a line of the sheet too,
        // so the count goes from 6 to 7 before the question about a new sheet is asked.
        if (i == 5) {
            doc.AddGroupTotalRow(
                total(QStringLiteral("Итого по Отдел=\"1\""), group[0], group[1], group[2]));
            std::fill(group, group + 3, 0);
            ++onSheet;
        }
        // Asked before the row is added, so the sheet total covers only rows already printed. The
        // current row then opens the new sheet, which is why the count restarts at 1 and not 0.
        if (doc.NeedsNewSheet(onSheet)) {
            doc.AddSheetTotalRow(total(engine.ctx.look.ITOG_PAGE, sheet[0], sheet[1], sheet[2]));
            std::fill(sheet, sheet + 3, 0);
            doc.EndSheet();
            doc.StartSheet();
            onSheet = 1;
        }
        // Every third person, starting with the first, has no bonus, and its cell is left blank
        // below. For i = 1 the salary is 21500 and the bonus 2500, so the tax is 24000 * 0.13 =
        // 3120.00.
        const double v[3] = {20000.0 + 1500 * i, i % 3 ? 2500.0 : 0, 0};
        const double tax = (v[0] + v[1]) * 0.13;
        BodyRow row;
        // Red is in the lowest byte of a colour: 0xCCFFFF is red FF, green FF and blue CC.
        row.color = i == 3 ? 0xCCFFFF : 0; // light yellow
        row.cells = {cell(0, QString::number(101 + i), 2), cell(1, names[i], 0),
                     cell(2, QString::number(v[0], 'f', 2), 2),
                     cell(3, v[1] ? QString::number(v[1], 'f', 2) : QString(), 2),
                     cell(4, QString::number(tax, 'f', 2), 2)};
        doc.AddBodyRow(row);
        // Added after the row is in the document, so a total printed earlier in this pass does not
        // include it.
        for (double *s : {group, sheet, all}) {
            s[0] += v[0];
            s[1] += v[1];
            s[2] += tax;
        }
    }
    // The last department and the last sheet have no following row to trigger their totals, so
    // they are closed here, from the smallest range to the largest.
    doc.AddGroupTotalRow(
        total(QStringLiteral("Итого по Отдел=\"2\""), group[0], group[1], group[2]));
    doc.AddSheetTotalRow(total(engine.ctx.look.ITOG_PAGE, sheet[0], sheet[1], sheet[2]));
    doc.AddReportTotalRow(total(engine.ctx.look.ITOG_REP, all[0], all[1], all[2]));
    doc.EndSheet();
    // The rows did not pass through the engine, so its column sums are filled by hand before the
    // closing parts are added: columns 2 to 4 take all[0] to all[2].
    for (int i = 2; i < 5; ++i)
        engine.columns.entries[size_t(i)].GroupSum = all[i - 2];
    doc.AddClosingParts();

    richtext::PageLayout pages(workspace.main());
    const QSizeF size = pages.pageSizePx();
    for (int p = 1; p <= pages.pageCount(); ++p) {
        QImage image(size.toSize(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the paper is painted white first.
        image.fill(Qt::white);
        QPainter painter(&image);
        pages.paintPage(painter, p);
        // The painter has to let go of the image before it is saved.
        painter.end();
        const QString name =
            QStringLiteral("%1/output-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(p);
        if (!image.save(name)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("%d pages\n", pages.pageCount());
    return 0;
}
