// The engine on the demonstration base after its main calculation: a summary by department and
// a summary by payment type come out equal to the month's pay rows.
#include "demo_fixture.h"

using namespace enginetest;

namespace {

TEST_F(DemoReportsTest, DepartmentAndPaymentTypeSummariesEqualTheMonthsPayRows)
{
    std::map<int, double> accruedByDepartment, byType;
    payRows(accruedByDepartment, byType);
    ASSERT_EQ(accruedByDepartment.size(), 3u);
    for (const auto &[nc, sum] : accruedByDepartment)
        ASSERT_GT(sum, 0) << "department " << nc;
    ASSERT_GT(byType.size(), 5u); // the calculation wrote the month's rows

    prepare("SUM", {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=3, KeyGroup=1"),
                           QStringLiteral("SR->NC")),
                    column(QStringLiteral("Name=\"Начислено\", Type=\"N\", Len=15, Dec=2, Sum=1"),
                           QStringLiteral("СУММАНАЧ()"))});
    xbase::Table &sr = *dm.TableSR.get();
    ASSERT_TRUE(dm.SetOrder(dm.TableSR, QStringLiteral("SR_1")));
    for (sr.goTop(); !sr.eof(); sr.skip())
        if (sr.number(sr.fieldIndex("IS_FOLDER")) == 0)
            engine->StoreWorkRow();
    ASSERT_EQ(dm.TableWork->recCount(), 3u);
    xbase::Table &work = *dm.TableWork.get();
    for (uint32_t r = 1; r <= 3; ++r) {
        work.goTo(r);
        const int nc = int(work.number(0));
        EXPECT_NEAR(work.number(1), accruedByDepartment[nc], 0.005) << "department " << nc;
    }

    prepare("SRS", {column(QStringLiteral("Name=\"Вид\", Type=\"N\", Len=3, KeyGroup=1"),
                           QStringLiteral("ZAR->VOP")),
                    column(QStringLiteral("Name=\"Сумма\", Type=\"N\", Len=15, Dec=2, Sum=1"),
                           QStringLiteral("ZAR->SM"))});
    ASSERT_TRUE(RunCalcList(*engine, host, sink));
    // The second run made a work table of its own: the first one's is closed.
    xbase::Table &types = *dm.TableWork.get();
    ASSERT_EQ(types.recCount(), byType.size());
    for (uint32_t r = 1; r <= types.recCount(); ++r) {
        types.goTo(r);
        const int vop = int(types.number(0));
        EXPECT_NEAR(types.number(1), byType[vop], 0.005) << "type " << vop;
    }
    EXPECT_EQ(sink.rows.size(), byType.size());
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
