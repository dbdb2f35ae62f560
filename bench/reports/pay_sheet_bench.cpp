// The base's pay sheet ("Расчетный листок") of one employee of the demonstration base, headless,
// as the toolbar button makes it: from the call to the document saved (the employee calculated
// again, the sheet's code and entries, the template filled and saved as txt\Temp<n>.rvf). Twice:
// with the employee marked for calculation (the toolbar's usual case after an edit) and already
// calculated. Best of the repetitions, processor time (the target is for one core), wall beside.
// Target: under 0.3 s. The sheet is checked: it shows the amount to pay.
//
//   pay_sheet_bench [repetitions]     10 unless given
#include "bench_clock.h"

#include "reports/definitions/report_kinds.h"
#include "reports/employee/employee_document.h"
#include "reports/workspace/report_workspace.h"

#include "base_writer.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "data/base_list.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "demo_source.h"
#include "gui/services.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "richtext/document_io.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;

constexpr int kEmployee = 1003;

// Answers nothing is asked of the pay sheet; marks when the saved sheet is shown.
class TimingHost : public reports::EmployeeDocumentHost
{
public:
    common::Messenger &messenger() override { return messages; }
    Interval AskInterval(QString &, QString &, const QString &) override
    {
        return Interval::Cancelled;
    }
    bool AskParameters(std::vector<reports::InfoParm> &) override { return true; }
    void Progress(int, int) override {}
    void ProcessEvents() override {}
    bool ShowDocument(const gui::DocumentWindowRequest &) override
    {
        shownAt = Clock::now();
        return true;
    }

    common::RecordingMessenger messages;
    Clock shownAt;
};

// Best time from the call to the saved sheet over the repetitions; negative when one failed.
double bestOf(int repetitions, data::TDMform &dm, const reports::EmployeeDocumentSetup &setup,
              bool calculateAgain, Clock &best)
{
    TimingHost host;
    best = {1e9, 1e9};
    for (int i = 0; i < repetitions; ++i) {
        if (!data::FindSR(dm, kEmployee))
            return -1;
        if (calculateAgain)
            data::CheckPer(dm, dm.TableSR, false);
        const Clock t0 = Clock::now();
        if (!reports::PrintEmployeeDocument(dm, host, setup, 0)) {
            std::printf("    the sheet was not made: %s\n",
                        host.messages.messages.empty()
                            ? "no message"
                            : host.messages.messages.back().text.toUtf8().constData());
            return -1;
        }
        const Clock took = host.shownAt - t0;
        if (took.cpu < best.cpu)
            best = took;
    }
    return best.cpu;
}

// The saved sheet names the amount to pay.
bool sheetShowsAmountToPay(const QString &base, int tempFileNumber)
{
    richtext::Document doc;
    QString error;
    if (!richtext::loadDocumentFile(
            common::PathUnder(base, reports::EmployeeDocumentFile(tempFileNumber)), doc, &error))
        return false;
    return doc.textDocument()->toPlainText().contains(QStringLiteral("К выплате: 18800.00"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
    const fs::path folder =
        fs::temp_directory_path() / ("pay_sheet_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    bool ok = false;
    try {
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
        mkbase::writeBase(source, folder);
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
        reports::ReportWorkspace workspace(messenger);
        reports::EmployeeDocumentSetup setup;
        setup.mainCalculation = &calc;
        setup.workspace = &workspace;

        std::printf("pay sheet of employee %d, best of %d (target 0.3 s):\n", kEmployee,
                    repetitions);
        Clock best;
        ok = bestOf(repetitions, dm, setup, true, best) >= 0;
        std::printf("    %-34s %6.3f s processor (%6.3f s wall)\n",
                    "marked for calculation:", best.cpu, best.wall);
        ok = ok && bestOf(repetitions, dm, setup, false, best) >= 0;
        std::printf("    %-34s %6.3f s processor (%6.3f s wall)\n", "already calculated:", best.cpu,
                    best.wall);
        const bool shows = sheetShowsAmountToPay(base, dm.TempFileNumber);
        std::printf("    the sheet shows the amount to pay: %s\n", shows ? "yes" : "NO");
        ok = ok && shows;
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
