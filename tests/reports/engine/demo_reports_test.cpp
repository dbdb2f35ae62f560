// The engine on the demonstration base after its main calculation: a summary by department and
// a summary by payment type come out equal to the month's pay rows.
#include "engine_fixture.h"

#include "demo_source.h"

#include "data/lookups.h"
#include "data/record_services.h"
#include "lang/payroll/pay_main_calc.h"

using namespace enginetest;

namespace {

class DemoReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
        mkbase::writeBase(source, base);
        fs::create_directories(base / "WORK");
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        dm.SetBaseFolder(path);
        ASSERT_TRUE(dm.OpenAll());
        ASSERT_TRUE(lang::OpenWorkAreaTables(dm));
        areas = std::make_unique<lang::BaseWorkAreas>(dm);
        lang::SetDefaultWorkAreas(areas.get());
        calculateTheMonth();
        data::SetDate(dm, QStringLiteral("202512"), QStringLiteral("202512"));
    }
    void TearDown() override
    {
        engine.reset();
        analyzer.reset();
        dm.CloseAllFiles();
        lang::SetDefaultWorkAreas(nullptr);
        common::SetPayMonthProvider({});
    }

    void calculateTheMonth()
    {
        lang::MainCalculation calc(dm);
        ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
        ASSERT_TRUE(calc.CompileMainCalc()) << calc.StartupError().toStdString();
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip()) {
            if (sr.number(sr.fieldIndex("IS_FOLDER")) != 0)
                continue;
            ASSERT_TRUE(data::CheckPer(dm, dm.TableSR, false));
            ASSERT_NE(calc.RunMainCalc(), lang::MainCalculation::RunResult::Failed);
        }
    }

    // A compiled engine for the definition, its work table made.
    void prepare(const char *kind, const std::vector<TInfoColumn> &rec)
    {
        engine = std::make_unique<ReportEngine>(dm);
        ReportDefinition def;
        def.ID = QStringLiteral("OT");
        def.ID_OT = QString::fromLatin1(kind);
        def.NO_OT = 3;
        RunContext &ctx = engine->ctx;
        ctx.setDefinition(def);
        ctx.vars = &vars;
        ctx.RunFileKey = QStringLiteral("3_0");
        ctx.PeriodFromKey = ctx.PeriodToKey = QStringLiteral("202512");
        ctx.SortIndex = -1;
        DefinitionTexts texts;
        texts.columns = rec;
        engine->StartRun();
        engine->LoadColumnDefinitions(texts, true);
        engine->DescribeColumns();
        ASSERT_TRUE(engine->CreateWorkTable());
        analyzer = std::make_unique<lang::TLexicalAnalyzer>();
        ctx.analyzer = analyzer.get();
    }

    // The month's pay rows: accruals by department, and every type's sum.
    void payRows(std::map<int, double> &accruedByDepartment, std::map<int, double> &byType)
    {
        std::map<int, int> department;
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            department[int(sr.number(sr.fieldIndex("TN")))] = int(sr.number(sr.fieldIndex("NC")));
        xbase::Table &zar = *dm.TableZarRas.get();
        zar.setOrder("");
        for (zar.goTop(); !zar.eof(); zar.skip()) {
            const int vop = int(zar.number(zar.fieldIndex("VOP")));
            const double sm = zar.number(zar.fieldIndex("SM"));
            byType[vop] += sm;
            if (data::GetProp(dm, vop, QStringLiteral("PVP")))
                accruedByDepartment[department[int(zar.number(zar.fieldIndex("TN")))]] += sm;
        }
    }

    datatest::TempFolder folder;
    const fs::path base = folder.path() / "base";
    const QString path = QString::fromStdString(base.string());
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, path};
    std::unique_ptr<lang::BaseWorkAreas> areas;
    lang::TVars vars;
    std::unique_ptr<lang::TLexicalAnalyzer> analyzer; // made after the work areas are set
    std::unique_ptr<ReportEngine> engine;
    RecordingSink sink;
    ScriptedHost host;
};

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
    ASSERT_EQ(dm.TableWork->recCount(), byType.size());
    for (uint32_t r = 1; r <= work.recCount(); ++r) {
        work.goTo(r);
        const int vop = int(work.number(0));
        EXPECT_NEAR(work.number(1), byType[vop], 0.005) << "type " << vop;
    }
    EXPECT_EQ(sink.rows.size(), byType.size());
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
