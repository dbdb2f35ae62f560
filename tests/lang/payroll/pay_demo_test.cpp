// The demonstration base end to end: its own main calculation run for every employee gives the
// December rows worked out by hand in base/demo/EXPECTED.md.
#include "../../data/data_fixture.h"

#include "demo_expected.h"
#include "demo_source.h"

#include "common/dates.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"

#include <map>

namespace {

namespace fs = std::filesystem;

using demoexpected::expectedRows;

TEST(PayDemo, MainCalculationGivesTheHandWorkedDecember)
{
    datatest::TempFolder folder;
    const fs::path base = folder.path() / "base";
    mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    mkbase::writeBase(source, base);
    common::SetPayMonthProvider([] { return QStringLiteral("202512"); });

    xbase::Environment env;
    common::RecordingMessenger messenger;
    const QString path = QString::fromStdString(base.string());
    data::TDMform dm(env, messenger, path);
    dm.SetBaseFolder(path);
    ASSERT_TRUE(dm.OpenAll());
    ASSERT_TRUE(lang::OpenWorkAreaTables(dm));
    lang::BaseWorkAreas areas(dm);
    lang::SetDefaultWorkAreas(&areas);

    lang::MainCalculation calc(dm);
    ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    ASSERT_TRUE(calc.CompileMainCalc()) << calc.StartupError().toStdString();

    xbase::Table &sr = *dm.TableSR.get();
    ASSERT_TRUE(dm.SetOrder(dm.TableSR, QStringLiteral("SR_1")));
    int calculated = 0;
    for (sr.goTop(); !sr.eof(); sr.skip()) {
        if (sr.number(sr.fieldIndex("IS_FOLDER")) != 0)
            continue;
        sr.edit();
        sr.setLogical(sr.fieldIndex("NO_RAS"), false);
        sr.post();
        const auto r = calc.RunMainCalc();
        EXPECT_NE(r, lang::MainCalculation::RunResult::Failed) << calc.StartupError().toStdString();
        calculated += r == lang::MainCalculation::RunResult::Calculated;
    }
    EXPECT_GT(calculated, 0);
    lang::SetDefaultWorkAreas(nullptr);

    // The employees' live rows, by payment type, and what each is to be paid.
    std::map<int, std::map<int, double>> sums;
    std::map<int, double> toPay;
    xbase::Table &zar = *dm.TableZarRas.get();
    zar.clearScope();
    zar.setOrder("");
    for (zar.goTop(); !zar.eof(); zar.skip()) {
        const int tn = int(zar.number(zar.fieldIndex("TN")));
        const int vop = int(zar.number(zar.fieldIndex("VOP")));
        const double sm = zar.number(zar.fieldIndex("SM"));
        sums[tn][vop] += sm;
        toPay[tn] += vop < 300 ? sm : -sm; // the demo's accruals are 1xx, deductions 3xx
    }
    const auto expected = expectedRows();
    ASSERT_FALSE(expected.empty());
    for (const auto &[tn, e] : expected) {
        for (const auto &[vop, amount] : e.amounts)
            EXPECT_NEAR(sums[tn][vop], amount, 0.005) << "employee " << tn << ", type " << vop;
        for (int vop : e.absent)
            EXPECT_EQ(sums[tn].count(vop), 0u) << "employee " << tn << ", type " << vop;
        EXPECT_NEAR(toPay[tn], e.toPay, 0.005) << "employee " << tn;
    }
    common::SetPayMonthProvider({});
}

} // namespace
