// How long the change of one personnel number takes on the synthetic bases (the demonstration
// employees repeated, each with his eleven closed months of the year): the check of a new number
// (every table that keys rows by number opened and sought), the search of a free number from the
// first synthetic employee on (every employee's number tried until the first free one), and the
// renumbering of the employee in the middle of the base under the base lock and its journal.
//
// Target: the check and the renumbering each under 1 s on the base of 10,000 employees.
//
//   tn_change_bench [N ...]     bases of N employees (1,000 and 10,000 unless given)
#include "closing_station.h"
#include "synthetic_base.h"

#include "common/messenger.h"
#include "payroll/tn_change/tn_change.h"
#include "payroll/tn_change/tn_tables.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The question of the change is answered "Да"; the first messages go to stderr.
struct YesMessenger : common::Messenger
{
    int shown = 0;

protected:
    common::DialogResult show(const common::MessageRequest &m) override
    {
        if (m.kind == common::MessageKind::Confirm)
            return common::DialogResult::Yes;
        if (++shown <= 3)
            std::fprintf(stderr, "  message: %s\n", m.text.toUtf8().constData());
        return common::DialogResult::Ok;
    }
};

bool benchmark(int employees)
{
    const fs::path folder =
        fs::temp_directory_path() / ("tn_change_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    if (!payrollbench::writeSyntheticBase(
            payrollbench::syntheticSource(MARDIAN_SOURCE_DIR "/base", employees).source, folder))
        return false;
    for (const char *sub : {"WORK", "ARC"})
        fs::create_directories(folder / sub);
    YesMessenger messenger;
    bool ok = false;
    {
        closingtest::Station s(QString::fromStdString(folder.string()), messenger);
        if (s.open()) {
            payroll::TnChange change(s.dm(), messenger);
            const qint64 tn = payrollbench::kFirstTn + employees / 2;
            const qint64 target = payroll::kMaxTn;
            ok = change.AcceptOldNumber(tn);
            double t0 = now();
            ok = ok && change.CheckNewNumber(QString::number(target), true) ==
                           payroll::TnChange::Check::Free;
            const double check = now() - t0;
            QString from = QString::number(payrollbench::kFirstTn);
            t0 = now();
            const qint64 found = change.FindFreeNumber(from, QString::number(target));
            const double search = now() - t0;
            ok = ok && found == payrollbench::kFirstTn + employees;
            t0 = now();
            ok = ok && change.ChangeNumber(target) == payroll::TnChange::Outcome::Done;
            const double renumber = now() - t0;
            std::printf("  %6d employees: check of a new number %.3f s, search past %d numbers "
                        "%.3f s, renumbering %.3f s%s\n",
                        employees, check, employees, search, renumber, ok ? "" : "  -- it failed");
        }
    }
    fs::remove_all(folder);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    return payrollbench::runForSizes(argc, argv, benchmark);
}
