// Fixture of the tests on the demonstration base: a fresh copy of it after the main calculation
// of its pay month (December 2025), the language's work areas over it, and an engine prepared for
// a definition made of column texts; the month's pay rows by department and by payment type to
// compare a report with.
#pragma once

#include "engine_fixture.h"

#include "demo_source.h"

#include "data/lookups.h"
#include "data/record_services.h"
#include "lang/payroll/pay_main_calc.h"

namespace enginetest {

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
        if (calculateFirst)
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

    // False: the month is left as the base ships it (a test whose run calculates it).
    bool calculateFirst = true;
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

} // namespace enginetest
