// How long month closing takes on the synthetic bases of the month-calculation benchmark: each
// base is calculated first (not timed), then December is closed by the base's own closing
// algorithm, stage by stage, and the seconds of each stage are printed (wall time: the archive
// and the commit wait for the disk). Then the same base, killed just before the closing's commit,
// is started again, and the seconds of that recovery (every table put back from the archive) are
// printed. Last, the closed base is rolled back to December from its closing archive, and the
// seconds of the roll-back's extraction, safety archive and replace are printed.
//
// Targets: 1,000 employees closed, archive included, in under 30 s; the roll-back of 10,000
// employees in under 60 s.
//
//   closing_bench [N ...]     bases of N employees (1,000 and 10,000 unless given)
//   closing_bench --close DIR N  only close the month of the calculated base of N employees in
//                             DIR (e.g. under strace: count_syscalls.sh counts its calls)
#include "closing_station.h"
#include "synthetic_base.h"

#include "common/messenger.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "lang/payroll/pay_main_calc.h"
#include "payroll/closing/month_closing.h"
#include "payroll/paymonth/pay_month.h"
#include "xbase/table.h"

#include <QDateTime>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The first few messages go to stderr: nobody answers a benchmark, and a question is "Нет". The
// base is opened as a start opens it (the closing tests' workstation).
struct StderrMessenger : common::Messenger
{
    int shown = 0;

protected:
    common::DialogResult show(const common::MessageRequest &m) override
    {
        if (++shown <= 5)
            std::fprintf(stderr, "  message: %s\n", m.text.toUtf8().constData());
        return common::DialogResult::No;
    }
};

bool calculate(closingtest::Station &s)
{
    data::TDMform &dm = s.dm();
    lang::MainCalculation calc(dm);
    if (!calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")) ||
        !calc.CompileMainCalc())
        return false;
    data::CheckPerAll(dm);
    xbase::Table &sr = *dm.TableSR.get();
    dm.SetOrder(dm.TableSR, QStringLiteral("SR_1"));
    lang::MainCalculation::MonthRun month(calc);
    int failed = 0;
    for (sr.goTop(); !sr.eof(); sr.skip())
        if (sr.number(sr.fieldIndex("IS_FOLDER")) == 0)
            failed += calc.RunMainCalc() == lang::MainCalculation::RunResult::Failed;
    return failed == 0;
}

double seconds(const std::function<bool()> &stage, bool &ok)
{
    const double t0 = now();
    ok = ok && stage();
    return now() - t0;
}

// A stage between marks of its own, inside those of the whole closing: count_syscalls.sh gives
// its calls too.
double marked(const char *stage, const std::function<bool()> &run, bool &ok)
{
    const std::string mark = std::string("closing_bench: ") + stage;
    ::access((mark + " begins").c_str(), F_OK);
    const double t = seconds(run, ok);
    ::access((mark + " ends").c_str(), F_OK);
    return t;
}

double megabytes(const fs::path &file)
{
    std::error_code e;
    return double(fs::file_size(file, e)) / 1e6;
}

// Closes the month of the calculated base; prints the stages.
bool closeMonth(const fs::path &folder, int employees)
{
    StderrMessenger messenger;
    closingtest::Station s(QString::fromStdString(folder.string()), messenger);
    if (!s.open())
        return false;
    payroll::ClosingHooks hooks;
    hooks.clock = [] { return QDateTime(QDate(2026, 1, 1), QTime(9, 0)); };
    payroll::MonthClosing closing(s.dm(), messenger, hooks);
    bool ok = true;
    // Marks for count_syscalls.sh: what a tracer sees between them is the closing.
    ::access("closing_bench: month closing begins", F_OK);
    const double pre = marked(
        "pre-check", [&] { return closing.PrepareEndOfMonth(); }, ok);
    const double totals = marked(
        "control totals", [&] { return closing.CheckControlTotals(); }, ok);
    const double archive = marked(
        "archive", [&] { return closing.ArchiveMonthFiles(); }, ok);
    const double close = marked(
        "closing step", [&] { return closing.CloseMonth(); }, ok);
    ::access("closing_bench: month closing ends", F_OK);
    std::printf("  %6d employees: pre-check %.2f s, control totals %.2f s, archive %.2f s "
                "(%.1f MB), closing %.2f s; in all %.2f s%s\n",
                employees, pre, totals, archive, megabytes(folder / "ARC" / "202512.zip"), close,
                pre + totals + archive + close, ok ? "" : "  -- the closing did not pass");
    return ok;
}

// A closing killed just before its commit, then the start that puts the base back.
bool recoverKilled(const fs::path &folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        data::SetStepHook([](const QString &step) {
            if (step == QLatin1String("CloseMonth: tables closed"))
                ::raise(SIGKILL);
        });
        StderrMessenger messenger;
        closingtest::Station s(QString::fromStdString(folder.string()), messenger);
        if (!s.open())
            ::_exit(1);
        payroll::MonthClosing closing(s.dm(), messenger);
        closing.PrepareEndOfMonth() && closing.CheckControlTotals() && closing.Continue();
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status))
        return false;
    StderrMessenger messenger;
    closingtest::Station s(QString::fromStdString(folder.string()), messenger);
    bool ok = true;
    const double t = seconds([&] { return s.open(); }, ok);
    std::printf("  %6s            next start after a closing killed before its commit (every "
                "table back from the archive, the base opened): %.2f s%s\n",
                "", t, ok ? "" : "  -- it failed");
    return ok;
}

// The closed base rolled back to the month before; the seconds between the roll-back's steps.
bool rollBack(const fs::path &folder, int employees)
{
    static std::map<QString, double> passed;
    passed.clear();
    data::SetStepHook([](const QString &step) { passed[step] = now(); });
    StderrMessenger messenger;
    closingtest::Station s(QString::fromStdString(folder.string()), messenger);
    bool ok = s.open();
    double total = 0;
    if (ok) {
        payroll::PayMonthHooks hooks;
        hooks.today = [] { return QDate(2026, 1, 20); };
        payroll::PayMonth pm(s.dm(), messenger, hooks);
        total = seconds(
            [&] { return pm.RollBackMonth() == payroll::PayMonth::RollBackOutcome::Done; }, ok);
    }
    data::SetStepHook({});
    const auto at = [](const char *step) { return passed[QString::fromLatin1(step)]; };
    std::printf("  %6d employees: roll-back: extraction %.2f s, checks and safety archive %.2f s, "
                "replace %.2f s; in all %.2f s%s\n",
                employees, at("RollBack: extracted") - at("RollBack: extracting"),
                at("RollBack: safety") - at("RollBack: extracted"),
                at("RollBack: replaced") - at("RollBack: safety"), total,
                ok ? "" : "  -- the roll-back did not pass");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--close") == 0) {
        for (const char *sub : {"WORK", "ARC"})
            fs::create_directories(fs::path(argv[2]) / sub);
        return closeMonth(argv[2], std::atoi(argv[3])) ? 0 : 1;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000};
    bool ok = true;
    for (int employees : sizes) {
        const fs::path folder =
            fs::temp_directory_path() / ("closing_bench_" + std::to_string(::getpid()));
        const fs::path killed = folder.string() + "_killed";
        fs::remove_all(folder);
        fs::remove_all(killed);
        if (!payrollbench::writeSyntheticBase(
                payrollbench::syntheticSource(MARDIAN_SOURCE_DIR "/base", employees).source,
                folder)) {
            std::printf("the base of %d employees could not be written\n", employees);
            return 1;
        }
        for (const char *sub : {"WORK", "ARC"})
            fs::create_directories(folder / sub);
        {
            StderrMessenger messenger;
            closingtest::Station s(QString::fromStdString(folder.string()), messenger);
            if (!s.open() || !calculate(s)) {
                std::printf("the base of %d employees could not be calculated\n", employees);
                return 1;
            }
        }
        fs::copy(folder, killed, fs::copy_options::recursive);
        ok = closeMonth(folder, employees) && ok;
        ok = recoverKilled(killed) && ok;
        ok = rollBack(folder, employees) && ok;
        fs::remove_all(folder);
        fs::remove_all(killed);
    }
    return ok ? 0 : 1;
}
