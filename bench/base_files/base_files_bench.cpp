// Prints how long the archive of a base's tables and its restore take on synthetic bases of
// 1,000 and 10,000 employees: "dbf\*.dbf" and "dbf\*.fpt" zipped with a password (written,
// verified, fsynced, renamed), then the archive extracted into an empty folder and every table
// put back with the all-or-nothing replace. Generating the base is timed apart and not counted.
// Target: under 5 s for each on the 1,000-employee base.
//
//   base_files_bench [N ...]      other sizes instead of 1,000 and 10,000
#include "synthetic_base.h"

#include "data/base_files/base_replace.h"
#include "platform/zip_archive.h"

#include <QDir>
#include <QDirIterator>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double megabytes(const fs::path &folder)
{
    double bytes = 0;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            bytes += double(e.file_size());
    return bytes / 1e6;
}

bool benchmark(int employees)
{
    const fs::path root =
        fs::temp_directory_path() /
        ("base_files_bench_" + std::to_string(::getpid()) + "_" + std::to_string(employees));
    fs::remove_all(root);
    const fs::path base = root / "base";
    const double g0 = now();
    const payrollbench::SyntheticSource source =
        payrollbench::syntheticSource(MARDIAN_SOURCE_DIR "/base", employees);
    if (!payrollbench::writeSyntheticBase(source.source, base)) {
        std::printf("N=%d: cannot write the base into %s\n", employees, base.string().c_str());
        return false;
    }
    fs::create_directories(base / "ARC");
    fs::create_directories(base / "WORK");
    std::printf("N=%d: base generated in %.2f s (not counted), DBF %.1f MB\n", employees,
                now() - g0, megabytes(base / "DBF"));

    const QString qbase = QString::fromStdString(base.string());
    const QString zip = qbase + QStringLiteral("/ARC/bench.zip");
    platform::ZipWriteOptions options;
    options.password = QStringLiteral("пароль");
    const double z0 = now();
    const QString zipped = platform::WriteZipFromMasks(
        zip, qbase, {{QStringLiteral("dbf\\*.dbf")}, {QStringLiteral("dbf\\*.fpt")}}, options);
    const double zipSeconds = now() - z0;
    if (!zipped.isEmpty()) {
        std::printf("N=%d: %s\n", employees, zipped.toUtf8().constData());
        return false;
    }
    std::printf("N=%d: zip with password, verified and renamed: %.2f s (archive %.1f MB)\n",
                employees, zipSeconds, double(fs::file_size(zip.toStdString())) / 1e6);

    const QString staging = QString::fromStdString((root / "staging").string());
    const double r0 = now();
    platform::ZipReader reader;
    if (!reader.open(zip, options.password) ||
        !reader.extractAll(staging, platform::ZipLayout::StoredFolders)) {
        std::printf("N=%d: %s\n", employees, reader.error().toUtf8().constData());
        return false;
    }
    const double extracted = now() - r0;
    data::BaseReplace replace(qbase);
    QDirIterator it(staging, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        replace.Replace(file, QDir(staging).relativeFilePath(file));
    }
    const data::ReplaceOutcome out = replace.Run();
    const double restoreSeconds = now() - r0;
    if (!out.ok()) {
        std::printf("N=%d: %s\n", employees, out.error.toUtf8().constData());
        return false;
    }
    std::printf("N=%d: extract and replace: %.2f s (extract %.2f s, replace %.2f s)\n", employees,
                restoreSeconds, extracted, restoreSeconds - extracted);
    fs::remove_all(root);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    return payrollbench::runForSizes(argc, argv, benchmark);
}
