// The sorted read-back into the output sink: row numbers, colours, group total rows, sheets
// and their totals, "Выдавать только итоги", text lines, and the pay-type breakdown cells.
#include "engine_fixture.h"

using namespace enginetest;

namespace {

QString amount(double v)
{
    return common::AmountToText(12, 2, 0, v, true);
}

TEST_F(EngineTest, RowNumbersFollowTheOutputOrderAndColoursTheirRows)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"№\", Type=\"N\", Len=4"), QStringLiteral("ПОРНОМ")),
             column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6, Sort=1"),
                    QStringLiteral("SR->TN"))});
    ASSERT_TRUE(create(QStringLiteral("ТН"), true));
    runEmployees("SR_1", [&](int tn) { dm.RowColor = tn == 3 ? 255 : 0; });
    QStringList numbers, tns;
    for (int i = 1; i <= 9; ++i) {
        numbers << QString::number(i);
        tns << QString::number(10 - i);
    }
    EXPECT_EQ(sink.column(0), numbers);
    EXPECT_EQ(sink.column(1), tns);
    for (const BodyRow &row : sink.rows)
        EXPECT_EQ(row.color, row.cells[1].text == QStringLiteral("3") ? 255 : 0);
}

TEST_F(EngineTest, GroupSheetAndReportTotalsCarryWhatEachColumnSums)
{
    // Sorted by department with a total per department. Оклад sums for the group and report
    // rows, Налог sums (Sum) but shows in no total row, Людей shows only the report total,
    // Лист only the sheet totals.
    prepare("SR",
            {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, Sort=1, KeyItog=1"),
                    QStringLiteral("SR->NC")),
             column(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sum=1, SumReport=1"),
                    QStringLiteral("SR->OKLAD")),
             column(QStringLiteral("Name=\"Налог\", Type=\"N\", Len=12, Dec=2, Sum=1"),
                    QStringLiteral("SR->OKLAD * 0.13")),
             column(QStringLiteral("Name=\"Людей\", Type=\"N\", Len=12, Dec=2, SumReport=1"),
                    QStringLiteral("1")),
             column(QStringLiteral("Name=\"Лист\", Type=\"N\", Len=12, Dec=2, SumPage=1"),
                    QStringLiteral("1"))});
    ASSERT_TRUE(create(QStringLiteral("Отдел")));
    sink.rowsPerSheet = 5;
    runEmployees();

    // 3 + 3 + 3 employees; group rows count on the sheet: 3 rows, total, 1 row | new sheet ...
    const std::vector<std::string> expected = {
        "title", "sheet", "row", "row",   "row",         "group",        "row", "sheet total",
        "end",   "sheet", "row", "row",   "group",       "row",          "row", "sheet total",
        "end",   "sheet", "row", "group", "sheet total", "report total", "end"};
    EXPECT_EQ(sink.log, expected);

    ASSERT_EQ(sink.groupTotals.size(), 3u);
    std::map<int, double> byDepartment;
    for (const Employee &e : employees())
        byDepartment[e.nc] += e.oklad;
    for (int nc = 1; nc <= 3; ++nc) {
        const TotalRow &row = sink.groupTotals[size_t(nc - 1)];
        EXPECT_EQ(row.caption, QStringLiteral("Итого по Отдел=\"%1\"").arg(nc));
        EXPECT_EQ(row.firstSummedColumn, 1);
        EXPECT_EQ(row.cells[1].text, amount(byDepartment[nc]));
        EXPECT_TRUE(row.cells[1].summed);
        EXPECT_EQ(row.cells[1].align, 2);
        EXPECT_EQ(row.cells[2].text, QString()); // summed, but not for total rows
        EXPECT_EQ(row.cells[3].text, QString()); // the running sum of a SumReport-only column
    }
    ASSERT_EQ(sink.sheetTotals.size(), 3u);
    EXPECT_EQ(sink.sheetTotals[0].caption, QStringLiteral("Итого на листе"));
    EXPECT_EQ(sink.sheetTotals[0].firstSummedColumn, 4);
    EXPECT_EQ(sink.sheetTotals[0].cells[4].text, amount(4));
    EXPECT_EQ(sink.sheetTotals[1].cells[4].text, amount(4));
    EXPECT_EQ(sink.sheetTotals[2].cells[4].text, amount(1));
    EXPECT_EQ(sink.sheetTotals[0].cells[1].text, QString());
    ASSERT_EQ(sink.reportTotals.size(), 1u);
    const TotalRow &report = sink.reportTotals[0];
    EXPECT_EQ(report.caption, QStringLiteral("Итого по ведомости"));
    EXPECT_EQ(report.cells[1].text, amount(168000));
    EXPECT_EQ(report.cells[3].text, amount(9));
    EXPECT_EQ(report.cells[2].text, QString());
    // Sum keeps the run's total for the sum sheet, whatever the total rows show.
    EXPECT_DOUBLE_EQ(engine->columns.entries[2].GroupSum, 168000 * 0.13);
}

// A group's total row names its KeyItog columns and the group: as an expression by their names,
// or in the words a definition gives (ItogName), the value in «».
TEST(GroupTotalCaption, NamesTheGroupByItsColumnsOrTheirWords)
{
    struct Entry
    {
        const char *name;
        int keyItog;
        const char *words;
    };
    const struct
    {
        std::vector<Entry> entries;
        const char *value, *caption;
    } cases[] = {
        {{{"ТН", 0, ""}, {"Отдел", 1, ""}}, "1", "Итого по Отдел=\"1\""},
        {{{"Подразделение", 1, "подразделению"}, {"Сумма", 0, ""}},
         "Администрация",
         "Итого по подразделению «Администрация»"},
        {{{"Подразделение", 1, " подразделению "}}, "Цех", "Итого по подразделению «Цех»"},
        {{{"Отдел", 1, ""}, {"Вид", 1, ""}}, "12", "Итого по Отдел+Вид=\"12\""},
        {{{"Отдел", 1, "отделу"}, {"Вид", 1, ""}}, "12", "Итого по отделу+Вид «12»"},
        {{{"Отдел", 1, ""}, {"Сумма", 0, "сумме"}}, "2", "Итого по Отдел=\"2\""},
    };
    for (const auto &c : cases) {
        std::vector<RunColumn> entries(c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            entries[i].Name = QString::fromUtf8(c.entries[i].name);
            entries[i].KeyItog = c.entries[i].keyItog;
            entries[i].ItogName = QString::fromUtf8(c.entries[i].words);
        }
        EXPECT_EQ(GroupTotalCaption(entries, QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.caption));
    }
}

TEST_F(EngineTest, OnlyTotalsGivesNoTableButKeepsTheSums)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sum=1, KeyItog=1"),
                    QStringLiteral("SR->OKLAD"))},
            {}, {});
    engine->ctx.TotalsOnly = true;
    ASSERT_TRUE(create());
    runEmployees();
    EXPECT_EQ(sink.log, std::vector<std::string>{"title"});
    EXPECT_DOUBLE_EQ(engine->columns.entries[0].GroupSum, 168000);
}

TEST_F(EngineTest, AnOutputWithoutRowsHasNoGroupToClose)
{
    Conditions nobody;
    nobody.employee = QStringLiteral("SR->TN > 1000");
    prepare("SR",
            {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, Sort=1, KeyItog=1"),
                    QStringLiteral("SR->NC")),
             column(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, SumReport=1"),
                    QStringLiteral("SR->OKLAD"))},
            {}, nobody);
    ASSERT_TRUE(create(QStringLiteral("Отдел")));
    runEmployees();
    const std::vector<std::string> expected = {"title", "sheet", "report total", "end"};
    EXPECT_EQ(sink.log, expected);
    EXPECT_EQ(sink.reportTotals[0].cells[1].text, QString());
}

TEST_F(EngineTest, TextLineOutputJoinsTheColumnsAsStored)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"№\", Type=\"N\", Len=3"), QStringLiteral("NPP")),
             column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6, Dec=0, Sum=1, SumReport=1"),
                    QStringLiteral("SR->TN")),
             column(QStringLiteral("Name=\"Ф\", Type=\"C\", Len=10, CutLine=1"),
                    QStringLiteral("IIF(SR->TN = 2, \"\", SR->FAM)"))},
            {}, {}, [](ReportDefinition &d) { d.VAROT = 1; });
    ASSERT_TRUE(create());
    runEmployees();
    ASSERT_EQ(sink.lines.size(), 9);
    EXPECT_EQ(sink.lines[0], QStringLiteral("11Смирнов   "));
    EXPECT_EQ(sink.lines[1], QStringLiteral("22          "));
    EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), "sheet"), 0);
    EXPECT_EQ(sink.log.front(), "title");
    // Text lines show no totals and add to none.
    EXPECT_EQ(engine->columns.entries[1].ReportSum, 0);
}

TEST_F(EngineTest, BreakdownByDepartmentGathersEachGroupAndAllGroups)
{
    prepare("SUM",
            {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, KeyGroup=1"),
                    QStringLiteral("SR->NC")),
             column(QStringLiteral("Name=\"Виды\", Type=\"SV\", SumReport=1, VAlign=1"), {})});
    ASSERT_TRUE(create());
    runEmployees();
    EXPECT_TRUE(messenger.messages.empty());
    ASSERT_EQ(sink.rows.size(), 3u);

    std::map<int, std::map<int, double>> expected; // department -> type -> amount
    for (const Employee &e : employees()) {
        expected[e.nc][110] += e.oklad;
        expected[e.nc][302] += tax(e.oklad);
        if (e.tn == 1)
            expected[e.nc][120] += 500;
    }
    const auto check = [](const PayTypeCell &cell, const std::map<int, double> &amounts) {
        ASSERT_EQ(cell.shown.size(), amounts.size());
        auto it = amounts.begin();
        double accrued = 0, deducted = 0;
        for (const PayTypeAmount &a : cell.shown) {
            EXPECT_EQ(a.code, it->first);
            EXPECT_NEAR(a.amount, it->second, 0.005) << a.code;
            EXPECT_EQ(a.accrual, a.code < 300);
            EXPECT_FALSE(a.name.isEmpty());
            (a.accrual ? accrued : deducted) += it->second;
            ++it;
        }
        EXPECT_NEAR(cell.accrued, accrued, 0.005);
        EXPECT_NEAR(cell.deducted, deducted, 0.005);
    };
    for (const BodyRow &row : sink.rows) {
        const int nc = row.cells[0].text.toInt();
        ASSERT_TRUE(row.cells[1].payTypes);
        EXPECT_EQ(row.cells[1].vAlign, 1);
        check(*row.cells[1].payTypes, expected[nc]);
    }
    std::map<int, double> all;
    for (const auto &[nc, amounts] : expected)
        for (const auto &[code, sum] : amounts)
            all[code] += sum;
    ASSERT_EQ(sink.reportTotals.size(), 1u);
    ASSERT_TRUE(sink.reportTotals[0].cells[1].payTypes);
    check(*sink.reportTotals[0].cells[1].payTypes, all);
    EXPECT_EQ(engine->columns.entries[1].PayTypeList, QStringLiteral("110,120,302,"));
    EXPECT_EQ(engine->payTypes.PayTypesAccrued, QStringLiteral("110,120,"));
    EXPECT_EQ(engine->payTypes.PayTypesDeducted, QStringLiteral("302,"));
}

TEST_F(EngineTest, BreakdownWithoutGroupColumnsShowsEachEmployeesOwnTypes)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN")),
             column(QStringLiteral("Name=\"Начислено\", Type=\"SN\""), {}),
             column(QStringLiteral("Name=\"Удержано\", Type=\"SU\""), {})});
    ASSERT_TRUE(create());
    runEmployees();
    ASSERT_EQ(sink.rows.size(), employees().size()); // no row per pay record
    for (size_t i = 0; i < sink.rows.size(); ++i) {
        const Employee &e = employees()[i];
        const PayTypeCell &accrued = *sink.rows[i].cells[1].payTypes;
        const PayTypeCell &deducted = *sink.rows[i].cells[2].payTypes;
        std::vector<int> codes;
        for (const PayTypeAmount &a : accrued.shown)
            codes.push_back(a.code);
        const std::vector<int> expected =
            e.tn == 1 ? std::vector<int>{110, 120} : std::vector<int>{110};
        EXPECT_EQ(codes, expected) << e.tn;
        EXPECT_DOUBLE_EQ(accrued.shown[0].amount, e.oklad);
        ASSERT_EQ(deducted.shown.size(), 1u);
        EXPECT_EQ(deducted.shown[0].code, 302);
        EXPECT_NEAR(deducted.deducted, tax(e.oklad), 0.005);
    }
}

TEST_F(EngineTest, TwoPayRecordsOfOneTypeAndGroupAddIntoOneRow)
{
    prepare("SUM", {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, KeyGroup=1"),
                           QStringLiteral("SR->NC")),
                    column(QStringLiteral("Name=\"Виды\", Type=\"SN\""), {})});
    ASSERT_TRUE(create());
    // Employees 1 and 2 of department 1 in January and February: four rows of type 110.
    engine->ctx.PeriodFromKey = QStringLiteral("202401");
    engine->ctx.PeriodToKey = QStringLiteral("202402");
    runEmployees();
    int department1 = 0, allGroups = 0;
    xbase::Table &t = *dm.TableWork1.get();
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
        t.goTo(r);
        if (t.number(t.fieldIndex("VOP")) != 110)
            continue;
        const std::string key = t.text(0);
        if (key == "  1") {
            ++department1;
            EXPECT_DOUBLE_EQ(t.number(t.fieldIndex("SUM")), 2 * (10000 + 20000));
        } else if (key == "###") {
            ++allGroups;
            EXPECT_DOUBLE_EQ(t.number(t.fieldIndex("SUM")),
                             2 * (10000 + 20000 + 30000 + 15000 + 25000 + 12000));
        }
    }
    EXPECT_EQ(department1, 1);
    EXPECT_EQ(allGroups, 1);
}

} // namespace
