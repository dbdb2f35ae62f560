// The totals of one definition run whole as an employee list ("SR") and as a summary ("SUM"):
// the sum line adds the same salaries in both, and the summary also shows it per department and
// in its report total; the plain sum sheet and the workbook get the loop's total either way.
#include "run_fixture.h"

#include "../../platform/xlsx_fixtures.h"

#include <QRegularExpression>

namespace runtest {
namespace {

// Grouped by department; the sum line adds the salaries (TN 1..5: 1000 .. 5000).
const std::vector<Col> kDepartment = {
    {"Name=\"Отдел\", Type=\"N\", Len=3, KeyGroup=1", "SR.NC"},
};
const std::vector<Col> kSalarySum = {
    {"Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sum=1, SumReport=1, ExcelList=1, "
     "ExcelCell=\"B2\"",
     "SR.OKLAD"},
};

// Cells without the blanks that group thousands, joined by " | ".
std::vector<QString> compact(std::vector<QString> rows)
{
    for (QString &row : rows)
        row = row.split(QStringLiteral(" | "))
                  .replaceInStrings(QRegularExpression(QStringLiteral("[ \u00a0]")), QString())
                  .join(QStringLiteral(" | "));
    return rows;
}

class RunTotalsTest : public RunTest
{
protected:
    // Number n of the kind, its sum sheet plain or the workbook Sablon\Svod.xlsx.
    int defineTotals(int number, const char *kind, bool workbook)
    {
        return define(kind, kDepartment, [&](ReportDefinition &d) {
            d.NO_OT = number;
            d.SUM = recText(kSalarySum);
            d.ITOG_LIST = true;
            if (workbook)
                d.ZAG = QStringLiteral("MaskSumSheet=\"Sablon\\Svod.xlsx\";");
        });
    }
    std::vector<std::vector<QString>> resultTables(int number)
    {
        richtext::Document doc;
        QString error;
        const QString key = QStringLiteral("o%1_0").arg(number);
        EXPECT_TRUE(richtext::loadDocumentFile(resultPath(key), doc, &error))
            << error.toStdString();
        std::vector<std::vector<QString>> out;
        for (const richtext::Table &t : workspacetest::tablesIn(doc))
            out.push_back(compact(workspacetest::rowTexts(t)));
        return out;
    }
};

TEST_F(RunTotalsTest, TheSumLineTotalsAreTheSameWhateverTheKind)
{
    const QString book = QString::fromStdString(file("Sablon/Svod.xlsx").string());
    xlsxtest::makeWorkbook(book, [](lxw_workbook *wb) { workbook_add_worksheet(wb, "Свод"); });
    struct Case
    {
        const char *kind;
        std::vector<QString> table; // the report's table: heading, rows, total rows
    };
    const Case cases[] = {
        {"SR", {"Отдел", "1", "1", "2", "2", "2"}},
        {"SUM", {"Отдел | Оклад", "1 | 3000.00", "2 | 12000.00", "Итогоповедомости | 15000.00"}},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const int plain = ++number;
        ASSERT_EQ(run(defineTotals(plain, c.kind, false)), RunOutcome::Done);
        const auto tables = resultTables(plain);
        ASSERT_EQ(tables.size(), 2u) << "the report's table and the sum sheet";
        EXPECT_EQ(tables[0], c.table);
        EXPECT_EQ(tables[1], std::vector<QString>{QStringLiteral("Оклад | 15000.00")});

        ASSERT_EQ(run(defineTotals(++number, c.kind, true)), RunOutcome::Done);
        const QString filled = QString::fromStdString(file("doc/Svod_202403_202403.xlsx").string());
        EXPECT_EQ(xlsxtest::cellAt(filled, QStringLiteral("xl/worksheets/sheet1.xml"), "B2").value,
                  "15000.00");
        ASSERT_TRUE(QFile::remove(filled)) << "the next run copies the template again";
    }
}

} // namespace
} // namespace runtest
