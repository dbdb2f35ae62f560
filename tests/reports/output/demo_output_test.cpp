// The document of a department summary on the demonstration base after its main calculation:
// its rows and totals equal the month's accruals, and its .rvf file reads back the same.
#include "../engine/demo_fixture.h"
#include "../workspace/workspace_fixture.h"

#include "reports/output/report_document.h"
#include "reports/workspace/report_workspace.h"

#include "common/numbers.h"
#include "richtext/rvf_format.h"
#include "structure_dump.h"

using namespace enginetest;
using workspacetest::tablesIn;

namespace {

// Cell texts are compared exactly, so the expected figure is rounded to two decimals and laid out
// in a width of 15 with a dot before it is compared.
QString amount(double v)
{
    return common::FormatFixed(15, 2, QLatin1Char('.'), common::RoundValue(2, v), true);
}

TEST_F(DemoReportsTest, TheDepartmentSummaryDocumentShowsTheMonthsAccruals)
{
    // The expected sums come from the fixture's pay rows and not from the report, so the two sides
    // are reached separately. Only the map by department is used below.
    std::map<int, double> accruedByDepartment, byType;
    payRows(accruedByDepartment, byType);
    // The row numbers below rest on three departments: with another count, the report total would
    // not be in row 7.
    ASSERT_EQ(accruedByDepartment.size(), 3u);
    prepare("SUM", {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, KeyGroup=1, "
                                          "KeyItog=1"),
                           QStringLiteral("SR->NC")),
                    column(QStringLiteral("Name=\"Начислено\", Type=\"N\", Len=15, Dec=2, Sum=1, "
                                          "SumReport=1"),
                           QStringLiteral("СУММАНАЧ()"))});
    engine->ctx.look.STRLIST = 100;
    xbase::Table &sr = *dm.TableSR.get();
    ASSERT_TRUE(dm.SetOrder(dm.TableSR, QStringLiteral("SR_1")));
    // Only records with IS_FOLDER equal to 0 become rows. StoreWorkRow takes no argument, so the
    // loop has to place the table on the record before each call.
    for (sr.goTop(); !sr.eof(); sr.skip())
        if (sr.number(sr.fieldIndex("IS_FOLDER")) == 0)
            engine->StoreWorkRow();

    ReportWorkspace workspace(messenger);
    ReportDocument doc(*engine, workspace);
    doc.heading = {QStringLiteral("Свод по подразделениям"),
                   QStringLiteral("ООО Демо"),
                   QStringLiteral("декабрь 2025"),
                   {}};
    doc.StartRun();
    OutputSortedRows(*engine, doc, host);
    doc.AddClosingParts();
    EXPECT_TRUE(messenger.messages.empty());

    std::vector<richtext::Table> tables = tablesIn(workspace.main());
    ASSERT_EQ(tables.size(), 1u);
    const richtext::Table &t = tables[0];
    ASSERT_EQ(t.rows(), 1 + 3 * 2 + 1) << "heading, each department and its total, the report";
    EXPECT_EQ(t.cellText(0, 0), "Отдел");
    double all = 0;
    for (int k = 0; k < 3; ++k) {
        // Departments take rows in pairs, a value row and then its total: k = 0 gives rows 1 and
        // 2, k = 2 gives rows 5 and 6. The number is read from the cell, so the test does not
        // assume an order of departments.
        const int nc = t.cellText(1 + 2 * k, 0).trimmed().toInt();
        // Checked before the lookups, because operator[] would add an unknown department with a
        // sum of 0.
        ASSERT_TRUE(accruedByDepartment.count(nc)) << nc;
        EXPECT_EQ(t.cellText(1 + 2 * k, 1), amount(accruedByDepartment[nc]));
        EXPECT_EQ(t.cellText(2 + 2 * k, 0),
                  QStringLiteral("Итого по Отдел=\"") + t.cellText(1 + 2 * k, 0) + "\"");
        EXPECT_EQ(t.cellText(2 + 2 * k, 1), amount(accruedByDepartment[nc]));
        all += accruedByDepartment[nc];
    }
    // Row 7 follows the heading and the three pairs: 1 + 3 * 2.
    EXPECT_EQ(t.cellText(7, 0), "Итого по ведомости");
    EXPECT_EQ(t.cellText(7, 1), amount(all));

    richtext::Document back;
    QString error;
    ASSERT_TRUE(richtext::readRvf(richtext::writeRvf(workspace.main()), back, &error))
        << error.toStdString();
    EXPECT_EQ(dumpDifference(dumpStructure(workspace.main()), dumpStructure(back)), "");
}

} // namespace
