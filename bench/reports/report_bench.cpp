// The report engine on a synthetic base of 10,000 employees (bench/synthetic), two reports:
//
//   1. "SR": eight columns stored for every employee, read back ordered by department with a
//      total per department, the sheet and report totals, through a sink that only counts;
//   2. "SRS": the pay rows of one closed month (about ten per employee) grouped by payment
//      type, with the type's name and its accrued and deducted sums.
//
// Each report prints its store (the walk) and read-back (the sorted output) times apart, in
// processor time (the target is for one core) with the wall time beside. Targets: the first
// report under 1.5 s, the second under 3 s. The output is checked: every employee has a row
// and each department a total in the first, and the second's sums equal the month's rows.
//
//   report_bench [N]        a base of N employees (10,000 unless given)
#include "bench_clock.h"
#include "synthetic_base.h"

#include "reports/definitions/definition_texts.h"
#include "reports/definitions/text_formats.h"
#include "reports/engine/report_engine.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "lang/analyzer.h"
#include "lang/tables/base_work_areas.h"
#include "lang/vars.h"
#include "xbase/table.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

using namespace reports;

namespace {

namespace fs = std::filesystem;

// The closed month the second report reads, and the pay month of the synthetic base.
const QString kClosedMonth = QStringLiteral("202511");
const QString kPayMonth = QStringLiteral("202512");

using benchclock::Clock;

// Counts what the output would draw.
struct CountingSink : OutputSink
{
    int sheets = 0, rows = 0, groupRows = 0, totalRows = 0, lines = 0;
    long long characters = 0;

    void count(const std::vector<OutputCell> &cells)
    {
        for (const OutputCell &c : cells)
            characters += c.text.size();
    }
    void AddTitle() override {}
    void StartSheet() override { ++sheets; }
    bool NeedsNewSheet(int rowsOnSheet) override { return rowsOnSheet > 50; }
    void AddBodyRow(const BodyRow &row) override
    {
        ++rows;
        count(row.cells);
    }
    void AddGroupTotalRow(const TotalRow &row) override
    {
        ++groupRows;
        count(row.cells);
    }
    void AddSheetTotalRow(const TotalRow &row) override { count(row.cells); }
    void AddReportTotalRow(const TotalRow &row) override
    {
        ++totalRows;
        count(row.cells);
    }
    void EndSheet() override {}
    void AddTextLine(const QString &) override { ++lines; }
};

// Lets everything through; notes when the walk ends and the sorted output begins.
struct TimingHost : WalkHost
{
    Clock outputStart;
    void StartGauge(int) override {}
    void ShowStatus(const QString &) override { outputStart = Clock::now(); }
    bool NextEmployee(int) override { return true; }
    bool PassesKeyFilter() override { return true; }
    void RunEmployeeCode() override {}
    void NextOutputRow(int) override {}
};

TInfoColumn column(const char *keys, const char *formula)
{
    const QString text = QString::fromUtf8(keys) + QStringLiteral(";\r\n<Formula>\r\n") +
                         QString::fromUtf8(formula) + QStringLiteral("\r\n<\\Formula>\r\n\r\n");
    return LoadColumnDefs(text).columns.front();
}

// One report's run: a compiled engine with its work table made (ordered by `order`), the
// analyzer its formulas run on, a counting sink and a host that lets everything through.
struct BenchRun
{
    explicit BenchRun(data::TDMform &dm) : engine(dm) {}
    lang::TVars vars;
    ReportEngine engine;
    std::unique_ptr<lang::TLexicalAnalyzer> analyzer;
    CountingSink sink;
    TimingHost host;
};

std::unique_ptr<BenchRun> prepare(data::TDMform &dm, const char *kind,
                                  const std::vector<TInfoColumn> &rec, const QString &order,
                                  const QString &month)
{
    auto run = std::make_unique<BenchRun>(dm);
    ReportEngine &engine = run->engine;
    ReportDefinition def;
    def.ID = QStringLiteral("OT");
    def.ID_OT = QString::fromLatin1(kind);
    def.NO_OT = 1;
    engine.ctx.setDefinition(def);
    engine.ctx.vars = &run->vars;
    engine.ctx.RunFileKey = QStringLiteral("1_0");
    engine.ctx.PeriodFromKey = engine.ctx.PeriodToKey = month;
    DefinitionTexts texts;
    texts.columns = rec;
    engine.StartRun();
    engine.LoadColumnDefinitions(texts, true);
    engine.DescribeColumns();
    engine.ctx.SortIndex = int(engine.sortList.entries.indexOf(order));
    if (!engine.CreateWorkTable())
        return nullptr;
    run->analyzer = std::make_unique<lang::TLexicalAnalyzer>();
    engine.ctx.analyzer = run->analyzer.get();
    return run;
}

void printTimes(const char *what, const Clock &store, const Clock &readBack)
{
    const Clock total{store.wall + readBack.wall, store.cpu + readBack.cpu};
    std::printf("  %s\n", what);
    std::printf("    store      %6.3f s processor (%6.3f s wall)\n", store.cpu, store.wall);
    std::printf("    read-back  %6.3f s processor (%6.3f s wall)\n", readBack.cpu, readBack.wall);
    std::printf("    together   %6.3f s processor (%6.3f s wall)\n", total.cpu, total.wall);
}

// "SR": eight columns for every employee, by department with department totals.
bool employeeReport(data::TDMform &dm, int employees)
{
    lang::TVars vars;
    std::unique_ptr<BenchRun> run =
        prepare(dm, "SR",
                {column("Name=\"ТН\", Type=\"N\", Len=6", "SR->TN"),
                 column("Name=\"ФИО\", Type=\"C\", Len=40, CutLine=1",
                        "TRIM(SR->FAM) + \" \" + TRIM(SR->IMIA) + \" \" + TRIM(SR->OTCH)"),
                 column("Name=\"Отдел\", Type=\"N\", Len=3, Sort=1, KeyItog=1", "SR->NC"),
                 column("Name=\"Должность\", Type=\"N\", Len=5", "SR->DOLJ"),
                 column("Name=\"Оклад\", Type=\"N\", Len=15, Dec=2, Sum=1, SumReport=1, SumPage=1",
                        "SR->OKLAD"),
                 column("Name=\"Дней\", Type=\"N\", Len=3, Sum=1, SumReport=1", "SR->DEN"),
                 column("Name=\"Часов\", Type=\"N\", Len=8, Dec=2, Sum=1, SumReport=1", "SR->CHAS"),
                 column("Name=\"Принят\", Type=\"D\"", "SR->DATP")},
                QStringLiteral("Отдел"), kPayMonth);
    if (!run)
        return false;
    ReportEngine &engine = run->engine;
    CountingSink &sink = run->sink;
    TimingHost &host = run->host;

    xbase::Table &sr = *dm.TableSR.get();
    dm.SetOrder(dm.TableSR, QStringLiteral("SR_1"));
    const int folder = sr.fieldIndex("IS_FOLDER"), nc = sr.fieldIndex("NC");
    std::set<int> departments;
    const Clock t0 = Clock::now();
    sr.setReadAhead(true);
    for (sr.goTop(); !sr.eof(); sr.skip()) {
        if (sr.number(folder) == 1)
            continue;
        departments.insert(int(sr.number(nc)));
        if (engine.columns.EmployeeCondition()) {
            ++engine.ctx.RowNumber;
            engine.StoreWorkRow();
        }
    }
    sr.setReadAhead(false);
    const Clock t1 = Clock::now();
    OutputSortedRows(engine, sink, host);
    const Clock t2 = Clock::now();
    engine.CloseWorkTables();

    printTimes("\"SR\", 8 columns by department:", t1 - t0, t2 - t1);
    const bool ok =
        sink.rows == employees && sink.groupRows == int(departments.size()) && sink.totalRows == 1;
    std::printf("    %d rows, %d department totals, %d sheets, %lld characters: %s\n", sink.rows,
                sink.groupRows, sink.sheets, sink.characters, ok ? "as expected" : "WRONG");
    return ok;
}

// The closed month's rows straight from ZARARC: accrued and deducted in kopecks.
std::pair<long long, long long> monthRows(data::TDMform &dm)
{
    long long accrued = 0, deducted = 0;
    std::set<int> accruals;
    xbase::Table &vop = *dm.TableVOP.get();
    for (vop.goTop(); !vop.eof(); vop.skip())
        if (vop.logical(vop.fieldIndex("PVP")))
            accruals.insert(int(vop.number(vop.fieldIndex("VOP"))));
    xbase::Table &arc = *dm.TableZarArc.get();
    const int mes = arc.fieldIndex("MES"), type = arc.fieldIndex("VOP"), sm = arc.fieldIndex("SM");
    for (arc.goTop(); !arc.eof(); arc.skip())
        if (QString::fromStdString(arc.text(mes)) == kClosedMonth)
            (accruals.count(int(arc.number(type))) ? accrued : deducted) +=
                std::llround(arc.number(sm) * 100);
    return {accrued, deducted};
}

// "SRS": one closed month's pay rows grouped by payment type.
bool paymentTypeReport(data::TDMform &dm)
{
    lang::TVars vars;
    std::unique_ptr<BenchRun> run =
        prepare(dm, "SRS",
                {column("Name=\"Код\", Type=\"N\", Len=3, KeyGroup=1, Sort=1", "ZAR->VOP"),
                 column("Name=\"Наименование\", Type=\"C\", Len=40", "ИМЯВОП(ZAR->VOP)"),
                 column("Name=\"Начислено\", Type=\"N\", Len=15, Dec=2, Sum=1, SumReport=1",
                        "IIF(НАЧИСЛЕНИЕ(ZAR->VOP), ZAR->SM, 0)"),
                 column("Name=\"Удержано\", Type=\"N\", Len=15, Dec=2, Sum=1, SumReport=1",
                        "IIF(НАЧИСЛЕНИЕ(ZAR->VOP), 0, ZAR->SM)"),
                 column("Name=\"Записей\", Type=\"N\", Len=8, Sum=1, SumReport=1", "1")},
                QStringLiteral("Код"), kClosedMonth);
    if (!run)
        return false;
    ReportEngine &engine = run->engine;
    CountingSink &sink = run->sink;
    TimingHost &host = run->host;
    const Clock t0 = Clock::now();
    if (!RunCalcList(engine, host, sink))
        return false;
    const Clock t2 = Clock::now();

    long long accrued = 0, deducted = 0, records = 0;
    for (const RunColumn &c : engine.columns.entries) {
        if (c.Name == QStringLiteral("Начислено"))
            accrued = std::llround(c.ReportSum * 100);
        else if (c.Name == QStringLiteral("Удержано"))
            deducted = std::llround(c.ReportSum * 100);
        else if (c.Name == QStringLiteral("Записей"))
            records = std::llround(c.ReportSum);
    }
    engine.CloseWorkTables();
    printTimes("\"SRS\", one closed month by payment type:", host.outputStart - t0,
               t2 - host.outputStart);
    const auto [wantAccrued, wantDeducted] = monthRows(dm);
    const bool ok = accrued == wantAccrued && deducted == wantDeducted && sink.rows > 0;
    std::printf("    %lld pay rows in %d types; accrued %lld.%02lld, deducted %lld.%02lld: %s\n",
                records, sink.rows, accrued / 100, accrued % 100, deducted / 100, deducted % 100,
                ok ? "equal to the month's rows" : "DIFFERENT from the month's rows");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const int employees = argc > 1 ? std::atoi(argv[1]) : 10000;
    common::SetPayMonthProvider([] { return kPayMonth; });
    const fs::path folder =
        fs::temp_directory_path() / ("report_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    bool ok = false;
    try {
        const Clock g0 = Clock::now();
        {
            const payrollbench::SyntheticSource source =
                payrollbench::syntheticSource(MARDIAN_SOURCE_DIR "/base", employees);
            if (!payrollbench::writeSyntheticBase(source.source, folder))
                throw std::runtime_error("the synthetic base could not be written");
        }
        fs::create_directories(folder / "WORK");
        std::printf("N=%d: base generated in %.2f s (not counted)\n", employees,
                    (Clock::now() - g0).wall);

        xbase::Environment env;
        common::RecordingMessenger messenger;
        const QString base = QString::fromStdString(folder.string());
        data::TDMform dm(env, messenger, base);
        dm.SetBaseFolder(base);
        if (!dm.OpenAll() || !lang::OpenWorkAreaTables(dm))
            throw std::runtime_error("the base could not be opened");
        lang::BaseWorkAreas areas(dm);
        lang::SetDefaultWorkAreas(&areas);
        data::SetDate(dm, kPayMonth, kPayMonth);
        ok = employeeReport(dm, employees);
        data::SetDate(dm, kClosedMonth, kClosedMonth);
        ok = paymentTypeReport(dm) && ok;
        lang::SetDefaultWorkAreas(nullptr);
        dm.CloseAllFiles();
        if (!messenger.messages.empty())
            std::printf("%d messages, the first: %s\n", int(messenger.messages.size()),
                        messenger.messages.front().text.toUtf8().constData());
        ok = ok && messenger.messages.empty();
    } catch (const std::exception &e) {
        std::printf("%s\n", e.what());
        ok = false;
    }
    fs::remove_all(folder);
    common::SetPayMonthProvider({});
    std::printf(ok ? "all checks passed\n" : "FAILED\n");
    return ok ? 0 : 1;
}
