// Prints how long the archive of a whole base and its restore take on synthetic bases of 1,000
// and 10,000 employees, phase by phase, as the archive and restore dialogs run them:
//   archive: the base's tables, memos and templates zipped (with a password), verified and
//            renamed into ARC;
//   restore: that archive extracted into a staging folder and verified, the safety archive of
//            the base written and verified, every file put in place by the all-or-nothing
//            replace (indexes of the replaced tables deleted or rebuilt), the staging removed.
// Generating the base is timed apart and not counted; so is the first open of every table after
// the restore, which rebuilds the deleted indexes (printed apart). Wall-clock seconds: the
// machine may be shared, run it on a quiet one for the figures.
// Targets at 10,000 employees: the archive under 30 s, the restore under 60 s.
//
//   archive_bench [N ...]      other sizes instead of 1,000 and 10,000
#include "synthetic_base.h"

#include "common/messenger.h"
#include "data/base_files/base_recovery.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "payroll/archive/base_archiver.h"
#include "payroll/archive/base_restore.h"
#include "xbase/environment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double megabytes(const fs::path &path)
{
    if (fs::is_regular_file(path))
        return double(fs::file_size(path)) / 1e6;
    double bytes = 0;
    for (const auto &e : fs::recursive_directory_iterator(path))
        if (e.is_regular_file())
            bytes += double(e.file_size());
    return bytes / 1e6;
}

bool benchmark(int employees)
{
    const fs::path base =
        fs::temp_directory_path() /
        ("archive_bench_" + std::to_string(::getpid()) + "_" + std::to_string(employees));
    fs::remove_all(base);
    // Declared before the data module, so the base goes after its tables are closed, whatever
    // the end.
    struct Removal
    {
        fs::path path;
        ~Removal() { fs::remove_all(path); }
    } removal{base};
    const double g0 = now();
    const payrollbench::SyntheticSource source =
        payrollbench::syntheticSource(MARDIAN_SOURCE_DIR "/base", employees);
    if (!payrollbench::writeSyntheticBase(source.source, base)) {
        std::printf("N=%d: cannot write the base into %s\n", employees, base.string().c_str());
        return false;
    }
    for (const char *folder : {"ARC", "WORK", "BACK"})
        fs::create_directories(base / folder);
    std::printf("N=%d: base generated in %.2f s (not counted), DBF %.1f MB\n", employees,
                now() - g0, megabytes(base / "DBF"));

    xbase::Environment env;
    common::RecordingMessenger messenger;
    const QString folder = QString::fromStdString(base.string());
    data::TDMform dm(env, messenger, folder);
    dm.SetBaseFolder(folder);
    payroll::RegisterRestoreFinisher();
    if (!data::EnterBase(dm) || !data::RecoverInterruptedWork(dm)) {
        std::printf("N=%d: the base cannot be entered\n", employees);
        return false;
    }

    payroll::BaseArchiver archiver(dm);
    archiver.Open(QDate(2025, 3, 14));
    const double a0 = now();
    const payroll::ArchiveOutcome archived =
        archiver.Make({QStringLiteral("bench.zip"), QStringLiteral("пароль"), false});
    const double archiveSeconds = now() - a0;
    if (!archived.ok()) {
        std::printf("N=%d: %s\n", employees, archived.error.toUtf8().constData());
        return false;
    }
    std::printf("N=%d: archive (zip with password, verify, rename): %.2f s, %.1f MB\n", employees,
                archiveSeconds, megabytes(archived.archivePath.toStdString()));

    // The restore's phases end at its named steps.
    std::map<QString, double> at;
    data::SetStepHook([&at](const QString &step) { at[step] = now(); });
    const double r0 = now();
    const payroll::RestoreOutcome restored = payroll::BaseRestore(dm).Run(
        archived.archivePath, QStringLiteral("пароль"), QDate(2025, 3, 14));
    const double r1 = now();
    data::SetStepHook({});
    if (!restored.ok()) {
        std::printf("N=%d: %s\n", employees, restored.error.toUtf8().constData());
        return false;
    }
    const double extracted = at[QStringLiteral("Restore: extracted")];
    const double safety = at[QStringLiteral("Restore: safety")];
    std::printf("N=%d: restore %.2f s: extract and verify %.2f s, safety archive %.2f s, "
                "replace %.2f s\n",
                employees, r1 - r0, extracted - r0, safety - extracted, r1 - safety);
    // Not part of the restore: entering the base again opens its tables, which rebuilds the
    // indexes the replace deleted.
    const double o0 = now();
    dm.InitFiles();
    for (const data::InfoFiles &f : dm.FileList()) {
        data::OpenRequest request;
        request.folder = QStringLiteral("DBF\\");
        request.name = f.Name;
        request.tag = f.Tag;
        dm.OpenApDBF(*f.Table, request);
    }
    std::printf("N=%d: then every table of the file list opened, indexes rebuilt: %.2f s\n",
                employees, now() - o0);
    std::fflush(stdout);
    dm.CloseAllFiles();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    return payrollbench::runForSizes(argc, argv, benchmark);
}
