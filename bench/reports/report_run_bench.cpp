// The base's "Расчетная ведомость" run as the runner window runs it, over a synthetic base of
// 10,000 employees (bench/synthetic), after one main calculation of the month that is not
// timed:
//
//   1. with the pre-run switched off (no main calculation before the report): the walk over
//      the employees, the sorted read-back with the document, the layout of the result on A4
//      and the saving, each apart;
//   2. the whole run with its pre-run (every employee marked for calculation is calculated
//      again first, as the report asks).
//
// Beside each it prints the longest gap between two event pumps (the window's responsiveness)
// during the walk and the read-back. Targets: walk, read-back and document under 3 s; layout
// under 1 s; no gap over 0.2 s. Processor time (the targets are for one core), wall time beside.
// The result is checked: a row for every employee and the report total of "К выплате" equal to
// the month's accruals less its deductions.
//
//   report_run_bench [N]        a base of N employees (10,000 unless given)
#include "bench_clock.h"
#include "synthetic_base.h"

#include "reports/definitions/report_kinds.h"
#include "reports/run/report_run.h"
#include "reports/run/run_host.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "common/progress_sink.h"
#include "data/base_list.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "gui/services.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "richtext/document_io.h"
#include "richtext/pagination.h"
#include "xbase/table.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;

const QString kPayMonth = QStringLiteral("202512");

// Marks the phases of a run by what it asks of its window: the gauge's maximum is set when the
// walk starts and again when the read-back starts; events go through after every employee and
// row; the document is shown once it was saved.
class TimingHost : public reports::RunHost, public common::ProgressSink
{
public:
    common::Messenger &messenger() override { return messages; }
    common::ProgressSink *progress() override { return this; }
    bool AskParameters(std::vector<reports::InfoParm> &, const QString &) override { return true; }
    void RunStarted() override { started = Clock::now(); }
    void RunEnded() override {}
    void ShowStatus(const QString &) override {}
    void ShowTimeEstimate(const QString &, const QString &) override {}
    void ProcessEvents() override
    {
        const Clock now = Clock::now();
        if (lastEvent)
            longestGap = std::max(longestGap, (now - *lastEvent).wall);
        lastEvent = now;
    }
    QString ChooseTextFile(const QString &) override { return {}; }
    bool ShowDocument(const gui::DocumentWindowRequest &request) override
    {
        shownAt = Clock::now();
        shown = request;
        return true;
    }
    QString OfferCopy(int, const QString &folder) override { return folder; }

    void begin(const common::ProgressTexts &) override {}
    void setMaximum(int) override
    {
        phases.push_back(Clock::now());
        lastEvent = phases.back();
    }
    void setPosition(int) override {}
    void end() override {}

    common::RecordingMessenger messages;
    Clock started, shownAt;
    std::vector<Clock> phases;
    std::optional<Clock> lastEvent;
    double longestGap = 0;
    std::optional<gui::DocumentWindowRequest> shown;
};

void printLine(const char *what, const Clock &c)
{
    std::printf("    %-28s %6.3f s processor (%6.3f s wall)\n", what, c.cpu, c.wall);
}

// The month's accruals less its deductions, in kopecks.
long long monthToPay(data::TDMform &dm)
{
    long long sum = 0;
    xbase::Table &zar = *dm.TableZar.get();
    zar.setOrder("");
    for (zar.goTop(); !zar.eof(); zar.skip()) {
        const int vop = int(zar.number(zar.fieldIndex("VOP")));
        const long long sm = std::llround(zar.number(zar.fieldIndex("SM")) * 100);
        sum += data::GetProp(dm, vop, QStringLiteral("PVP")) ? sm : -sm;
    }
    return sum;
}

// Rows of the result's tables and the last row's last cell (the report total of "К выплате").
struct ResultCheck
{
    int employeeRows = 0;
    long long toPay = 0;
};

ResultCheck checkResult(const richtext::Document &doc)
{
    ResultCheck r;
    QTextFrame *root = doc.textDocument()->rootFrame();
    for (QTextFrame *f : root->childFrames()) {
        auto *t = qobject_cast<QTextTable *>(f);
        if (!t)
            continue;
        for (int row = 1; row < t->rows(); ++row) {
            const QString first = t->cellAt(row, 1).firstCursorPosition().block().text().trimmed();
            const QString last =
                t->cellAt(row, t->columns() - 1).firstCursorPosition().block().text().trimmed();
            if (first.toInt() > 0)
                ++r.employeeRows;
            if (t->cellAt(row, 0).firstCursorPosition().block().text() ==
                QStringLiteral("Итого по ведомости"))
                r.toPay = std::llround(last.toDouble() * 100);
        }
    }
    return r;
}

bool runRegister(data::TDMform &dm, lang::MainCalculation *calc, int employees, bool preRun)
{
    TimingHost host;
    reports::ReportRun run(dm, host, preRun ? calc : nullptr);
    reports::RunChoices choices;
    choices.DefRecNo = payrollbench::payRegisterRecNo(dm);
    choices.SortEnabled = true;
    choices.SortIndex = -1;
    const Clock t0 = Clock::now();
    const reports::RunOutcome outcome = run.Run(choices);
    const Clock t1 = Clock::now();
    if (outcome != reports::RunOutcome::Done || !host.shown || host.phases.size() < 2) {
        std::printf("    the run did not go through: %s\n",
                    host.messages.messages.empty()
                        ? "no message"
                        : host.messages.messages.back().text.toUtf8().constData());
        return false;
    }
    richtext::Document doc;
    QString error;
    if (!richtext::loadDocumentFile(common::PathUnder(dm.BaseFolder(), host.shown->loadFile), doc,
                                    &error)) {
        std::printf("    %s\n", error.toUtf8().constData());
        return false;
    }
    if (preRun) {
        std::printf("  with the pre-run (main calculation of the marked employees first):\n");
        printLine("whole run", t1 - t0);
    } else {
        const Clock &walkStart = host.phases[host.phases.size() - 2];
        const Clock &readBackStart = host.phases.back();
        std::printf("  without the pre-run:\n");
        printLine("walk", readBackStart - walkStart);
        printLine("read-back with the document", *host.lastEvent - readBackStart);
        printLine("closing parts and saving", host.shownAt - *host.lastEvent);
        printLine("walk, read-back, document", *host.lastEvent - walkStart);
        richtext::PageSetup page;
        page.landscape = host.shown->landscape;
        const Clock l0 = Clock::now();
        richtext::PageLayout layout(doc, {}, page);
        const Clock l1 = Clock::now();
        printLine("layout on A4", l1 - l0);
        std::printf("    %d pages\n", layout.pageCount());
        printLine("whole run", t1 - t0);
    }
    std::printf("    longest gap between event pumps: %.3f s wall\n", host.longestGap);
    const ResultCheck check = checkResult(doc);
    const long long want = monthToPay(dm);
    const bool ok = check.employeeRows == employees && check.toPay == want;
    std::printf("    %d employee rows, to pay %lld.%02lld: %s\n", check.employeeRows,
                check.toPay / 100, check.toPay % 100, ok ? "as the month's rows" : "WRONG");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 10000;
    common::SetPayMonthProvider([] { return kPayMonth; });
    const fs::path folder =
        fs::temp_directory_path() / ("report_run_bench_" + std::to_string(::getpid()));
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
        xbase::Environment env;
        common::RecordingMessenger messenger;
        const QString base = QString::fromStdString(folder.string());
        data::TDMform dm(env, messenger, base);
        dm.SetBaseFolder(base);
        if (!data::CreateWorkFolders(base, messenger) || !dm.OpenAll() ||
            !lang::OpenWorkAreaTables(dm))
            throw std::runtime_error("the base could not be opened");
        lang::BaseWorkAreas areas(dm);
        lang::SetDefaultWorkAreas(&areas);
        lang::MainCalculation calc(dm);
        if (!calc.FindSystemAlgorithm(reports::kMainCalculationId) || !calc.CompileMainCalc())
            throw std::runtime_error("the main calculation does not compile");
        {
            lang::MainCalculation::MonthRun month(calc);
            xbase::Table &sr = *dm.TableSR.get();
            for (sr.goTop(); !sr.eof(); sr.skip())
                calc.RunMainCalc();
        }
        std::printf("N=%d: base generated and calculated in %.2f s (not counted)\n", employees,
                    (Clock::now() - g0).wall);
        ok = runRegister(dm, &calc, employees, false);
        data::CheckPerAll(dm); // everyone to be calculated again by the pre-run
        ok = runRegister(dm, &calc, employees, true) && ok;
        lang::SetDefaultWorkAreas(nullptr);
        dm.CloseAllFiles();
    } catch (const std::exception &e) {
        std::printf("%s\n", e.what());
        ok = false;
    }
    fs::remove_all(folder);
    common::SetPayMonthProvider({});
    std::printf(ok ? "all checks passed\n" : "FAILED\n");
    return ok ? 0 : 1;
}
