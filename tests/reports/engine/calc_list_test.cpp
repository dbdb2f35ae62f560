// The kind "SRS": one work row per pay record or per group of pay records, over the closed
// months and the pay month of the period; the user's stop; run-time errors in the middle of a
// walk over the archive.
#include "engine_fixture.h"

#include "lang/lang_error.h"

using namespace enginetest;

namespace {

// The fixture's pay rows of a type in the months of a period.
double payTypeSum(int vop, const QString &from, const QString &to)
{
    double sum = 0;
    for (const Employee &e : employees())
        for (const char *mes : {"202401", "202402", "202403"}) {
            const QString m = QString::fromLatin1(mes);
            if (m < from || m > to)
                continue;
            const bool march = m == QLatin1String("202403");
            if (vop == 110 && (march || e.tn <= 6))
                sum += e.oklad;
            if (vop == 302 && (march || e.tn <= 3))
                sum += tax(e.oklad);
            if (vop == 120 && march && e.tn == 1)
                sum += 500;
        }
    return sum;
}

std::vector<TInfoColumn> byPaymentType()
{
    return {
        column(QStringLiteral("Name=\"Вид\", Type=\"N\", Len=3, KeyGroup=1, Sort=1"),
               QStringLiteral("ZAR->VOP")),
        column(QStringLiteral("Name=\"Сумма\", Type=\"N\", Len=15, Dec=2, Sum=1, SumReport=1"),
               QStringLiteral("ZAR->SM")),
        column(QStringLiteral("Name=\"Записей\", Type=\"N\", Len=6, Sum=1"), QStringLiteral("1"))};
}

struct PeriodCase
{
    const char *from;
    const char *to;
};

TEST_F(EngineTest, AnSrsReportReadsTheClosedMonthsAndThePayMonthOfItsPeriod)
{
    // Day keys count by their months for the walk and stay as chosen.
    const std::vector<PeriodCase> cases = {
        {"202401", "202403"}, {"202402", "202402"}, {"202403", "202403"}, {"20240115", "20240320"}};
    for (const PeriodCase &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        prepare("SRS", byPaymentType());
        engine->ctx.PeriodFromKey = QString::fromLatin1(c.from);
        engine->ctx.PeriodToKey = QString::fromLatin1(c.to);
        ASSERT_TRUE(create(QStringLiteral("Вид")));
        sink = {};
        ASSERT_TRUE(RunCalcList(*engine, host, sink));
        EXPECT_EQ(engine->ctx.PeriodFromKey, QString::fromLatin1(c.from));
        EXPECT_EQ(engine->ctx.PeriodToKey, QString::fromLatin1(c.to));
        const QString from = QString::fromLatin1(c.from).left(6);
        const QString to = QString::fromLatin1(c.to).left(6);
        std::map<int, double> got;
        for (const BodyRow &row : sink.rows)
            got[row.cells[0].text.toInt()] = common::TextToNumber(row.cells[1].text);
        for (int vop : {110, 120, 302}) {
            const double want = payTypeSum(vop, from, to);
            if (want == 0)
                EXPECT_EQ(got.count(vop), 0u) << vop;
            else
                EXPECT_NEAR(got[vop], want, 0.005) << vop;
        }
        EXPECT_FALSE(analyzer->archiveMode());
        EXPECT_EQ(dm.PayRecordTable, nullptr);
    }
}

TEST_F(EngineTest, AnSrsReportWithoutGroupsStoresARowPerPayRecordThatPassesTheCondition)
{
    Conditions conditions;
    conditions.accrual = QStringLiteral("ZAR->VOP < 300");
    conditions.employee = QStringLiteral("SR->NC <> 2");
    prepare("SRS",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("ZAR->TN")),
             column(QStringLiteral("Name=\"Вид\", Type=\"N\", Len=3"), QStringLiteral("ZAR->VOP")),
             column(QStringLiteral("Name=\"Сумма\", Type=\"N\", Len=15, Dec=2"),
                    QStringLiteral("ZAR->SM"))},
            {}, conditions);
    ASSERT_TRUE(create());
    ASSERT_TRUE(RunCalcList(*engine, host, sink));
    int expected = 0;
    for (const Employee &e : employees())
        if (e.nc != 2)
            expected += e.tn == 1 ? 2 : 1;
    EXPECT_EQ(int(sink.rows.size()), expected);
    for (const BodyRow &row : sink.rows)
        EXPECT_LT(row.cells[1].text.toInt(), 300);
    // Group rows of SPRRAB are walked too: every row of the table was counted.
    EXPECT_EQ(host.employeesCounted, int(employees().size()) + 1);
    EXPECT_EQ(host.gauges.front(), int(employees().size()) + 1);
}

TEST_F(EngineTest, AnSrsBreakdownGathersItsGroupsAndAllGroups)
{
    prepare("SRS", {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6, KeyGroup=1"),
                           QStringLiteral("ZAR->TN")),
                    column(QStringLiteral("Name=\"Начислено\", Type=\"SN\", SumReport=1"), {}),
                    column(QStringLiteral("Name=\"Сумма\", Type=\"N\", Len=15, Dec=2, SumReport=1"),
                           QStringLiteral("ZAR->SM"))});
    ASSERT_TRUE(create());
    ASSERT_TRUE(RunCalcList(*engine, host, sink));
    ASSERT_EQ(sink.rows.size(), employees().size());
    const PayTypeCell &first = *sink.rows[0].cells[1].payTypes;
    ASSERT_EQ(first.shown.size(), 2u); // employee 1: 110 and 120
    EXPECT_DOUBLE_EQ(first.shown[1].amount, 500);
    const PayTypeCell &all = *sink.reportTotals.at(0).cells[1].payTypes;
    ASSERT_EQ(all.shown.size(), 2u);
    EXPECT_DOUBLE_EQ(all.shown[0].amount,
                     payTypeSum(110, QStringLiteral("202403"), QStringLiteral("202403")));
    EXPECT_NEAR(all.deducted, payTypeSum(302, QStringLiteral("202403"), QStringLiteral("202403")),
                0.005);
}

TEST_F(EngineTest, TheKeyFilterAndTheEmployeeCodeComeFromTheHost)
{
    prepare("SRS", byPaymentType());
    ASSERT_TRUE(create(QStringLiteral("Вид")));
    host.keyFilter = [&] { return dm.TableSR->number(dm.TableSR->fieldIndex("NC")) == 1; };
    ASSERT_TRUE(RunCalcList(*engine, host, sink));
    EXPECT_EQ(host.codeRuns, 3);
    ASSERT_EQ(sink.rows.size(), 3u); // 110, 120, 302 of department 1
    EXPECT_EQ(sink.rows[0].cells[1].text, common::AmountToText(15, 2, 0, 48000, true));
}

TEST_F(EngineTest, AStopConfirmedDuringTheWalkOutputsNothing)
{
    prepare("SRS", byPaymentType());
    ASSERT_TRUE(create(QStringLiteral("Вид")));
    host.stopAt = 3;
    EXPECT_FALSE(RunCalcList(*engine, host, sink));
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(host.codeRuns, 2);
    EXPECT_FALSE(analyzer->archiveMode());
}

TEST_F(EngineTest, ARunTimeErrorInTheArchiveLeavesArchiveModeOff)
{
    struct Case
    {
        const char *kind;
        std::vector<TInfoColumn> rec;
        Conditions conditions;
    };
    Conditions failing;
    failing.accrual = QStringLiteral("ZAR->SM / 0 > 1");
    const std::vector<Case> cases = {
        // a column formula of an SRS report, run for each record of ZARARC
        {"SRS",
         {column(QStringLiteral("Name=\"Вид\", Type=\"N\", Len=3, KeyGroup=1"),
                 QStringLiteral("ZAR->VOP")),
          column(QStringLiteral("Name=\"Доля\", Type=\"N\", Len=9, Dec=2"),
                 QStringLiteral("ZAR->SM / (ZAR->VOP - 110)"))},
         {}},
        // the accrual condition while a breakdown column gathers the archive
        {"SR",
         {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN")),
          column(QStringLiteral("Name=\"Виды\", Type=\"SV\""), {})},
         failing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        prepare(c.kind, c.rec, {}, c.conditions);
        engine->ctx.PeriodFromKey = QStringLiteral("202401");
        ASSERT_TRUE(create());
        try {
            if (QLatin1String(c.kind) == QLatin1String("SRS"))
                RunCalcList(*engine, host, sink);
            else
                runEmployees();
            FAIL() << "no run-time error";
        } catch (const lang::ERunError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(analyzer->archiveMode());
        EXPECT_EQ(dm.PayRecordTable, nullptr);
        // The archive's scope is gone: the whole table is visible again.
        EXPECT_EQ(dm.TableZarArc->countRows(), 18u);
        EXPECT_EQ(dm.TableZarArc->order(), "NK_1");
    }
}

} // namespace
