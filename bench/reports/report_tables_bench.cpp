// The report-table functions at the size of a big statement: a program that finds its table in
// the template by the label and fills it row by row (INSERTROWSBELOW by 1 and five SETVALUECELL
// per row), and one that makes a 1,000 x 5 table with CREATETABLE and fills it. Each program is
// compiled once and run on a fresh workspace; the best of several runs counts (wall time, the
// workspace's documents included). Both then put their table into a template as a report does
// (SubstituteField with the table's number), and that is timed too.
//
// Target: each program under 1 s for 1,000 rows.
#include "reports/definitions/text_entries.h"
#include "reports/workspace/report_workspace.h"

#include "common/messenger.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/payroll/report_tables.h"
#include "lang/vars.h"
#include "richtext/font_names.h"
#include "richtext/table.h"

#include <QApplication>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRuns = 3;

// Row I of the table: five cells.
const char *const kFillRow = " SETVALUECELL(T, R, 0, I)\n"
                             " SETVALUECELL(T, R, 1, 'Сотрудник ' + ALLTRIM(STR(I, 10)))\n"
                             " SETVALUECELL(T, R, 2, I * 1000.5, 0, .T.)\n"
                             " SETVALUECELL(T, R, 3, I * 13)\n"
                             " SETVALUECELL(T, R, 4, 'итого', 0, .F., 2)\n";

struct Case
{
    const char *name;
    QString source; // returns the table's row count
    int rows;       // that count when it ran right
    bool labelledTemplate;
};

std::vector<Case> cases(int rows)
{
    const QString n = QString::number(rows);
    return {
        {"found table, INSERTROWSBELOW and five SETVALUECELL per row",
         QStringLiteral("T = FINDTABLE('#Список')\nFOR I = 1 TO ") + n +
             QStringLiteral("\n INSERTROWSBELOW(T, 1)\n R = I\n") + QString::fromUtf8(kFillRow) +
             QStringLiteral("ENDFOR\nRETURN COUNTROWS(T)"),
         rows + 1, true},
        {"created table filled cell by cell",
         QStringLiteral("T = CREATETABLE(") + n + QStringLiteral(", 5)\nFOR I = 1 TO ") + n +
             QStringLiteral("\n R = I - 1\n") + QString::fromUtf8(kFillRow) +
             QStringLiteral("ENDFOR\nRETURN COUNTROWS(T)"),
         rows, false},
    };
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The template of the found-table case: a heading and a one-row table with the label.
void labelledTemplate(richtext::Document &doc)
{
    doc.addParagraph(QStringLiteral("Ведомость"), 1, 1);
    richtext::Table t = doc.addTable(1, 5);
    t.setCellText(0, 0, QStringLiteral("#Список"));
    for (int c = 1; c < 5; ++c)
        t.setCellText(0, c, QStringLiteral("Графа %1").arg(c));
}

// The result holds the filled table: its row count and the last row's name (of I = `last`).
bool filledAsExpected(richtext::Document &doc, int rows, int last)
{
    for (QTextFrame *f : doc.textDocument()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f)) {
            const richtext::Table table(&doc, t);
            return table.rows() == rows &&
                   table.cellText(rows - 1, 1) == QStringLiteral("Сотрудник %1").arg(last);
        }
    return false;
}

bool runCase(const Case &c, int rows)
{
    common::RecordingMessenger messenger;
    lang::TVars vars;
    lang::CurrentVarsScope current(&vars);
    lang::TLexicalAnalyzer analyzer;
    const int count = analyzer.CompileText(c.source);
    lang::Program program;
    analyzer.CopyProgram(program);

    double bestRun = 1e9, bestPlace = 1e9;
    bool ok = true;
    for (int r = 0; r < kRuns && ok; ++r) {
        reports::ReportWorkspace ws(messenger);
        lang::ReportTablesScope scope(&ws.scriptTables());
        lang::ClearReportTables();
        if (c.labelledTemplate)
            labelledTemplate(ws.work());
        lang::Value result;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            analyzer.RunProgram(count, program, result);
        } catch (const lang::Error &e) {
            std::printf("    the program stopped: %s\n", e.message().toUtf8().constData());
            return false;
        }
        bestRun = std::min(bestRun, seconds(t0));
        ok = result.toInteger() == c.rows;

        // Into a template as a report puts it: a created table in place of the column's name;
        // a found one is already in its template, which goes into the result.
        const auto t1 = std::chrono::steady_clock::now();
        if (!c.labelledTemplate) {
            ws.work().addParagraph(QStringLiteral("СПИСОК"));
            reports::TInfoColumn column;
            column.Name = QStringLiteral("СПИСОК");
            column.Type = QStringLiteral("C");
            column.NumberTable = 1;
            ok = ok && ws.SubstituteField(reports::Buffer::Work, column, QString()) == 1;
        }
        ws.AppendFromEditor(reports::Buffer::Work, reports::Buffer::Main);
        bestPlace = std::min(bestPlace, seconds(t1));
        ok = ok && filledAsExpected(ws.main(), c.rows, rows) && messenger.messages.empty();
    }
    std::printf("%s:\n    program %.3f s, into the result document %.3f s: %s\n", c.name, bestRun,
                bestPlace, ok ? "rows as expected" : "WRONG rows");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Documents measure fonts: a GUI application, offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    richtext::MapStoredFontNames();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::printf("%d rows, best of %d runs\n", rows, kRuns);
    bool ok = true;
    for (const Case &c : cases(rows))
        ok = runCase(c, rows) && ok;
    std::printf(ok ? "all checks passed\n" : "FAILED\n");
    return ok ? 0 : 1;
}
