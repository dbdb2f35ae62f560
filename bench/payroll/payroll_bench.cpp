// Prints how many employees per second the base's own main calculation ("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")
// handles for the December pay month of synthetic bases of 1,000 and 10,000 employees, each with
// eleven closed months in the archive. Generating and opening a base is timed apart and not
// counted. Target: at least 2,000 employees per second on one core.
//
//   payroll_bench [N ...]      other sizes instead of 1,000 and 10,000
#include "synthetic_base.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "xbase/table.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Messages of the run go to stderr, the first few only: a benchmark has nobody to answer them,
// and a fault repeated for every employee would bury the figures.
struct StderrMessenger : common::Messenger
{
    int shown = 0;
    common::DialogResult show(const common::MessageRequest &m) override
    {
        if (++shown <= 3)
            std::fprintf(stderr, "message: %s\n", m.text.toUtf8().constData());
        return common::DialogResult::Ok;
    }
};

// Processor time of the process: the machine may be shared, and the target is for one core.
double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The month's rows of every employee: personnel number -> payment type -> amount.
std::map<int, std::map<int, double>> payRows(data::TDMform &dm)
{
    std::map<int, std::map<int, double>> sums;
    if (!dm.TableZarRas.isOpen())
        return sums; // the calculation never opened the month's pay table
    xbase::Table &zar = *dm.TableZarRas.get();
    zar.clearScope();
    zar.setOrder("");
    for (zar.goTop(); !zar.eof(); zar.skip())
        sums[int(zar.number(zar.fieldIndex("TN")))][int(zar.number(zar.fieldIndex("VOP")))] +=
            zar.number(zar.fieldIndex("SM"));
    return sums;
}

// Copies of one model must get the rows of the model's first copy: a copy that differs means the
// generator gave it other data, or the calculation depends on something besides the employee.
int copiesThatDiffer(const std::map<int, std::map<int, double>> &sums, int employees, int models)
{
    int differ = 0;
    for (int i = models; i < employees; ++i) {
        auto rowsOf = [&](int k) {
            auto it = sums.find(payrollbench::kFirstTn + k);
            return it == sums.end() ? std::map<int, double>() : it->second;
        };
        const auto mine = rowsOf(i), first = rowsOf(i % models);
        bool same = mine.size() == first.size() && !first.empty();
        for (auto a = mine.begin(), b = first.begin(); same && a != mine.end(); ++a, ++b)
            same = a->first == b->first && std::fabs(a->second - b->second) < 0.005;
        differ += !same;
    }
    return differ;
}

struct Counts
{
    int calculated = 0, failed = 0, other = 0;
};

Counts calculateAll(data::TDMform &dm, lang::MainCalculation &calc)
{
    Counts c;
    xbase::Table &sr = *dm.TableSR.get();
    for (sr.goTop(); !sr.eof(); sr.skip()) {
        if (sr.number(sr.fieldIndex("IS_FOLDER")) != 0)
            continue;
        switch (calc.RunMainCalc()) {
        case lang::MainCalculation::RunResult::Calculated:
            ++c.calculated;
            break;
        case lang::MainCalculation::RunResult::Failed:
            ++c.failed;
            break;
        default:
            ++c.other;
        }
    }
    return c;
}

// Calculates every employee of the base at `folder` and prints the figures; true when every
// employee was calculated and every copy got its model's rows. The tables are opened shared, as
// the program opens them on a networked base.
bool calculateBase(const fs::path &folder, int employees, int models)
{
    xbase::Environment env;
    StderrMessenger messenger;
    const QString path = QString::fromStdString(folder.string());
    data::TDMform dm(env, messenger, path);
    dm.SetBaseFolder(path);
    lang::MainCalculation calc(dm);
    if (!dm.OpenAll() || !lang::OpenWorkAreaTables(dm)) {
        std::printf("N=%d: the base does not open\n", employees);
        return false;
    }
    lang::BaseWorkAreas areas(dm);
    lang::SetDefaultWorkAreas(&areas);
    bool ok = false;
    if (!calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")) ||
        !calc.CompileMainCalc() || !dm.SetOrder(dm.TableSR, QStringLiteral("SR_1"))) {
        std::printf("N=%d: the main calculation does not compile: %s\n", employees,
                    calc.StartupError().toUtf8().constData());
    } else {
        const double t0 = now(), cpu0 = cpuNow();
        const Counts c = calculateAll(dm, calc);
        const double t = now() - t0, cpu = cpuNow() - cpu0;
        const int done = c.calculated + c.failed;
        const auto rows = payRows(dm);
        const int differ = copiesThatDiffer(rows, employees, models);
        // The total of the month's rows, to compare runs of the same size.
        double total = 0;
        for (const auto &[tn, byVop] : rows)
            for (const auto &[vop, sm] : byVop)
                total += sm;
        std::printf("N=%d: the month's rows total %.2f\n", employees, total);
        std::printf("N=%d: main calculation of %d employees: %.2f s wall = %.0f employees/s; "
                    "%.2f s processor = %.0f employees/s (%d failed, %d not calculated, %d copies "
                    "with rows other than their model's first copy)\n",
                    employees, done, t, done / t, cpu, done / cpu, c.failed, c.other, differ);
        ok = c.failed == 0 && c.other == 0 && differ == 0;
    }
    lang::SetDefaultWorkAreas(nullptr);
    return ok;
}

// Generates a base of `employees` and calculates it.
bool benchmark(int employees)
{
    const fs::path root =
        fs::temp_directory_path() /
        ("payroll_bench_" + std::to_string(::getpid()) + "_" + std::to_string(employees));
    fs::remove_all(root);
    const double g0 = now();
    const payrollbench::SyntheticSource source =
        payrollbench::syntheticSource(MARDIAN_SOURCE_DIR "/base", employees);
    if (!payrollbench::writeSyntheticBase(source.source, root)) {
        std::printf("N=%d: cannot write the index marker into %s\n", employees,
                    root.string().c_str());
        return false;
    }
    const double generated = now() - g0;
    auto rowsOf = [&](const char *name) {
        const mkbase::TableSpec *t = source.source.find("DBF", name);
        return t ? t->rows.size() : size_t(0);
    };
    std::printf("N=%d: base generated in %.2f s (not counted): %zu ZARARC and %zu ARCHIV rows\n",
                employees, generated, rowsOf("ZARARC"), rowsOf("ARCHIV"));
    const bool ok = calculateBase(root, employees, source.models);
    fs::remove_all(root);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000};
    // The demo base's pay month; the calculation takes its period from it.
    common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
    bool ok = true;
    for (int n : sizes) {
        try {
            ok = benchmark(n) && ok;
        } catch (const std::exception &e) {
            std::printf("N=%d: %s\n", n, e.what());
            ok = false;
        }
        std::fflush(stdout);
    }
    common::SetPayMonthProvider({});
    return ok ? 0 : 1;
}
