// The pay-type breakdown in the document, on the engine's base of nine employees in three
// departments: each department's nested table in its row and every department's in the report
// total, the one-row form under its heading table, and a breakdown entry's table on the sum
// sheet.
#include "../engine/engine_fixture.h"
#include "../workspace/workspace_fixture.h"

#include "reports/output/report_document.h"
#include "reports/workspace/report_workspace.h"

#include "common/numbers.h"
#include "richtext/rtf.h"

using namespace enginetest;
using workspacetest::rowTexts;
using workspacetest::tablesIn;

namespace {

// Each test prepares a definition, runs it over the employees and compares the tables in the
// document with sums worked out separately from the employee list.
class BreakdownDocumentTest : public EngineTest
{
protected:
    // Runs the prepared definition over the employees into the document.
    void run()
    {
        // Comes first, because the document is built on the engine and reads its settings.
        ASSERT_TRUE(create());
        engine->ctx.look.STRLIST = 100; // one sheet
        doc = std::make_unique<ReportDocument>(*engine, workspace);
        doc->heading.caption = QStringLiteral("Свод");
        doc->StartRun();
        xbase::Table &sr = *dm.TableSR.get();
        ASSERT_TRUE(dm.SetOrder(dm.TableSR, QStringLiteral("SR_1")));
        // The first pass only stores a work row for each employee, leaving out the folder rows;
        // the document gets its rows in the sorted output after the loop.
        for (sr.goTop(); !sr.eof(); sr.skip())
            if (sr.number(sr.fieldIndex("IS_FOLDER")) == 0)
                engine->StoreWorkRow();
        OutputSortedRows(*engine, *doc, host);
        EXPECT_TRUE(messenger.messages.empty());
    }

    // Department -> type -> amount, and every department's together under 0.
    std::map<int, std::map<int, double>> expected() const
    {
        std::map<int, std::map<int, double>> out;
        for (const Employee &e : employees())
            for (int nc : {e.nc, 0}) {
                // Each amount is added twice, under the employee's department and under 0. Only
                // employee 1 has type 120, so just one department and the total list it.
                out[nc][110] += e.oklad;
                out[nc][302] += tax(e.oklad);
                if (e.tn == 1)
                    out[nc][120] += 500;
            }
        return out;
    }

    static QString amount(double v)
    {
        // Width 10 with two decimals, the form in which the list prints its amounts.
        return common::FormatNumber(10, 2, QLatin1Char('.'), v, false);
    }

    // The list form's rows: code | amount, then the totals lines.
    static QStringList listRows(const richtext::Table &t)
    {
        // Column 1 is left out. In a totals line it is merged with column 0, which then gives the
        // label instead of a code.
        QStringList out;
        for (int r = 0; r < t.rows(); ++r)
            out << t.cellText(r, 0) + QStringLiteral(" | ") + t.cellText(r, 2);
        return out;
    }

    // Declared before the document that refers to it, so it is destroyed after it.
    ReportWorkspace workspace{messenger};
    std::unique_ptr<ReportDocument> doc;
};

TEST_F(BreakdownDocumentTest, EachDepartmentsTableInItsRowAndAllInTheReportTotal)
{
    prepare("SUM",
            {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, KeyGroup=1"),
                    QStringLiteral("SR->NC")),
             column(QStringLiteral("Name=\"Виды\", Type=\"SV\", SumReport=1, Result=1, VAlign=1, "
                                   "LenVop=5"),
                    {})});
    run();
    const std::vector<richtext::Table> outer = tablesIn(workspace.main());
    ASSERT_EQ(outer.size(), 1u);
    // The heading, three departments and the report total.
    ASSERT_EQ(outer[0].rows(), 1 + 3 + 1);
    const std::vector<richtext::Table> nested = tablesIn(workspace.main(), outer[0].qtTable());
    ASSERT_EQ(nested.size(), 4u);
    const auto sums = expected();
    for (int k = 0; k < 4; ++k) {
        // The first three nested tables belong to rows 1 to 3, whose first cell names the
        // department; the fourth belongs to the report total, kept under key 0.
        const int nc = k < 3 ? outer[0].cellText(1 + k, 0).toInt() : 0;
        SCOPED_TRACE(nc);
        const std::map<int, double> &types = sums.at(nc);
        QStringList want;
        double accrued = 0;
        for (const auto &[code, sum] : types) {
            want << QString::number(code) + QStringLiteral(" | ") + amount(sum);
            // Codes below 300 are accruals: 110 and 120 are summed here, while 302, the only
            // deduction, makes up the withheld total by itself.
            if (code < 300)
                accrued += sum;
        }
        want << QStringLiteral("Итого начисленно | ") + amount(accrued)
             << QStringLiteral("Итого удержанно | ") + amount(types.at(302));
        EXPECT_EQ(listRows(nested[size_t(k)]), want);
        // The type rows come first, so their count is the index of the first totals line: with
        // types 110 and 302 that is row 2.
        EXPECT_EQ(nested[size_t(k)].columnSpan(int(types.size()), 0), 2);
        EXPECT_EQ(workspacetest::cellStyle(nested[size_t(k)], int(types.size()), 0), 2);
        // LenVop=5 sets the width of the code column in characters.
        EXPECT_NEAR(nested[size_t(k)].columnWidth(0).px, 5 * doc->XWidth(), 0.01);
    }
    EXPECT_EQ(outer[0].cellVAlign(1, 1), richtext::VAlign::Middle);
    EXPECT_EQ(outer[0].cellText(4, 0), QStringLiteral("Итого по ведомости"));
    EXPECT_EQ(workspacetest::cellStyle(nested[3], 0, 1), 2) << "the report total's table";
}

TEST_F(BreakdownDocumentTest, TheOneRowFormStandsUnderItsHeadingTable)
{
    prepare("SUM",
            {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, KeyGroup=1"),
                    QStringLiteral("SR->NC")),
             column(QStringLiteral("Name=\"Начислено\", Type=\"SN\", Format=1, Len=30"), {})});
    run();
    const std::vector<richtext::Table> outer = tablesIn(workspace.main());
    ASSERT_EQ(outer.size(), 1u);
    const std::vector<richtext::Table> nested = tablesIn(workspace.main(), outer[0].qtTable());
    ASSERT_EQ(nested.size(), 4u) << "the heading's and three rows'";
    // Both heading cells give the same text because they are one merged cell, as the span below
    // confirms.
    EXPECT_EQ(rowTexts(nested[0]), (std::vector<QString>{"Начислено | Начислено", "110 | 120"}));
    EXPECT_EQ(nested[0].columnSpan(0, 0), 2);
    // Len=30 is shared by the two types, 15 characters each.
    EXPECT_NEAR(nested[0].columnWidth(1).px, 15 * doc->XWidth(), 0.01);
    const auto sums = expected();
    for (int k = 1; k < 4; ++k) {
        // Nested table 0 is the heading's, so table k stands in outer row k.
        const int nc = outer[0].cellText(k, 0).toInt();
        const std::map<int, double> &types = sums.at(nc);
        // A department without type 120 keeps the column and leaves its cell blank.
        const QString premium = types.count(120) ? common::FormatGeneral15(types.at(120)) : "";
        EXPECT_EQ(rowTexts(nested[size_t(k)]),
                  std::vector<QString>{common::FormatGeneral15(types.at(110)) +
                                       QStringLiteral(" | ") + premium});
    }
}

TEST_F(BreakdownDocumentTest, ABreakdownEntryOnTheSumSheetTemplateBecomesItsTable)
{
    // The template has plain text, an entry name alone in its paragraph, which becomes a table,
    // and an entry name within text, which is replaced by its value.
    richtext::Document sheet;
    sheet.addParagraph(QStringLiteral("Начисления за месяц:"));
    sheet.addParagraph(QStringLiteral("ВидыНач"));
    sheet.addParagraph(QStringLiteral("Всего СуммаНач"));
    workspacetest::writeBytes(QString::fromStdString(file("itog.rtf").string()),
                              richtext::writeRtf(sheet));
    prepare("SR",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN"))},
            {column(QStringLiteral("Name=\"ВидыНач\", Type=\"SN\", LenName=20, Size=14"), {}),
             column(QStringLiteral("Name=\"СуммаНач\", Type=\"N\", Len=12, Dec=2, Format=1"),
                    QStringLiteral("СУММАНАЧ()"))},
            {}, [](ReportDefinition &d) { d.ITOG_LIST = true; });
    run();
    // The file was written as itog.rtf, so the template is found despite the difference in case.
    doc->masks.MaskSumSheet = QStringLiteral("ITOG.RTF");
    // The sum sheet is added after the rows, when the totals are complete; its table is therefore
    // the second in the document.
    doc->AddClosingParts();
    const std::vector<richtext::Table> t = tablesIn(workspace.main());
    ASSERT_EQ(t.size(), 2u);
    const auto sums = expected().at(0);
    EXPECT_EQ(t[1].columns(), 3);
    ASSERT_EQ(t[1].rows(), 2) << "the accruals 110 and 120";
    EXPECT_EQ(t[1].cellText(0, 0) + " " + t[1].cellText(0, 2),
              "110 " + common::FormatNumber(10, 2, '.', sums.at(110), false));
    EXPECT_EQ(t[1].cellText(1, 0), "120");
    // LenName=20 sets the width of the name column.
    EXPECT_NEAR(t[1].columnWidth(1).px, 20 * doc->XWidth(), 0.01);
    // The entry's size in a style of the table's own; the report's table keeps its style.
    const int style = workspacetest::cellStyle(t[1], 0, 1);
    EXPECT_EQ(workspace.main().styles().textStyle(style).size, 14);
    EXPECT_EQ(workspacetest::cellStyle(t[0], 1, 0), 0);
    EXPECT_NE(workspace.main().styles().textStyle(0).size, 14);
    // Table cells are text blocks too, so only non-empty paragraphs outside tables are gathered.
    QStringList lines;
    for (QTextBlock b = workspace.main().textDocument()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty() && !QTextCursor(b).currentTable())
            lines << b.text();
    // Entry 2 is "СуммаНач", after the one report column and "ВидыНач". The check that it is above
    // zero keeps an empty total from passing.
    const double total = engine->columns.entries[2].GroupSum;
    EXPECT_GT(total, 0);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Всего ") + common::FormatNumber(12, 2, '.', total, false)))
        << "the sum line beside the table";
}

} // namespace
