// The restore of a base from an archive of any bytes (payroll/archive/base_restore.h): the
// input is the archive, restored with the password into a fresh copy of a small base by the data
// module under the base lock; an interrupted replace is finished by the recovery a start runs.
// An input whose first byte is odd is not the archive's bytes but a recipe for a sound archive
// (entries.h), so that the fuzzer also reaches the replace with damaged tables, doubled names and
// names in another case, which mutated archive bytes rarely get past the CRC to.
// Fails on anything written beside the base or the archive, on files of the restore's own left
// in the base (staging folder, journals, .new copies), on a base changed by a restore that did
// not succeed, and on a succeeded restore whose files differ from the archive's entries.
#include "fuzz_restore_base.h"
#include "fuzz_restore_recipe.h"

#include "common/messenger.h"
#include "common/paths.h"
#include "data/base_files/base_lock.h"
#include "data/base_files/base_recovery.h"
#include "data/data_module.h"
#include "payroll/archive/archive_shape.h"
#include "payroll/archive/base_restore.h"
#include "platform/zip_archive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using restorefuzz::scratchRoot;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "fuzz_restore: %s\n", what.c_str());
    std::abort();
}

std::string readFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the base but the lock, the archives in ARC and the indexes, by relative path.
std::map<std::string, std::string> contentOf(const fs::path &base)
{
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        if (!e.is_regular_file())
            continue;
        const std::string rel = fs::relative(e.path(), base).string();
        if (rel.rfind("ARC/", 0) == 0 || rel == data::BaseLock::FileName().toStdString() ||
            e.path().extension() == ".cdx")
            continue;
        out[rel] = readFile(e.path());
    }
    return out;
}

// What only an unfinished restore leaves; `restored` (paths) are the archive's own files.
void checkNothingLeft(const fs::path &base, const std::set<fs::path> &restored = {})
{
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string name = e.path().filename().string();
        const std::string rel = fs::relative(e.path(), base).string();
        if (restored.contains(e.path()))
            continue;
        if (rel.rfind("BACK/", 0) == 0)
            fail("left in the base: " + rel);
        // A folder of the archive's may have any name.
        if (e.is_regular_file() &&
            (name.ends_with(".new") || name.ends_with(".journal") || name.ends_with(".operation") ||
             name.ends_with(".tmp") || name.find(".part") != std::string::npos))
            fail("left in the base: " + rel);
    }
}

// The entries the restore puts in place and their bytes, as the archive holds them.
std::map<QString, QByteArray> restoredEntries(const QString &zip)
{
    std::map<QString, QByteArray> out;
    platform::ZipReader r;
    if (!r.open(zip, QString::fromUtf8(restorefuzz::kPassword)))
        fail("a restored archive does not open again: " + r.error().toStdString());
    for (int i = 0; i < int(r.entries().size()); ++i) {
        const platform::ZipEntryInfo &e = r.entries()[size_t(i)];
        if (e.isFolder() || payroll::UseOfEntry(e.name) != payroll::EntryUse::Restore)
            continue;
        QByteArray bytes;
        if (!r.read(i, bytes))
            fail("a restored entry does not read again: " + r.error().toStdString());
        out[e.name] = bytes;
    }
    return out;
}

// Whether a table's header agrees with its file's length: the records it counts fill the file,
// an end-of-file mark at most after them.
bool soundTable(const QByteArray &bytes)
{
    if (bytes.size() < 32)
        return false;
    const auto at = [&bytes](int i) { return quint64(quint8(bytes[i])); };
    const quint64 count = at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
    const quint64 header = at(8) | at(9) << 8, record = at(10) | at(11) << 8;
    const quint64 size = quint64(bytes.size()), data = header + count * record;
    return header >= 33 && record > 0 && (size == data || size == data + 1);
}

// A restored table may differ from the archive's in its header's date and in its flag of a
// structural index: the replace rebuilds the table's index, which marks the header. A table whose
// header disagrees with its length is made to agree by the engine that opens it (it counts the
// records the file holds, as rows appended by a station that died before it wrote the count are
// rows): there only its being in place is checked.
bool sameFile(const QByteArray &restored, const QByteArray &archived, bool table)
{
    if (!table)
        return restored == archived;
    if (!soundTable(archived))
        return !restored.isEmpty() || archived.isEmpty();
    constexpr qsizetype kFlags = 28;
    return restored.size() == archived.size() && restored.first(1) == archived.first(1) &&
           restored.sliced(4, kFlags - 4) == archived.sliced(4, kFlags - 4) &&
           restored.sliced(kFlags + 1) == archived.sliced(kFlags + 1);
}

struct Scratch
{
    fs::path root = scratchRoot();
    fs::path pristine = root / "pristine";
    fs::path base = root / "base";
    fs::path zip = root / "in.zip";
    std::map<std::string, std::string> before;

    Scratch()
    {
        fs::remove_all(root);
        restorefuzz::writeBase(pristine);
        before = contentOf(pristine);
        payroll::RegisterRestoreFinisher();
    }
    ~Scratch() { fs::remove_all(root); }
};

Scratch &scratch()
{
    static Scratch s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    std::atexit([] { fs::remove_all(scratchRoot()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The restore makes the base folder current; libFuzzer reads and writes its corpus by
    // relative paths.
    struct KeepFolder
    {
        fs::path folder = fs::current_path();
        ~KeepFolder() { fs::current_path(folder); }
    } keep;
    Scratch &s = scratch();
    fs::remove_all(s.base);
    fs::copy(s.pristine, s.base, fs::copy_options::recursive);
    const std::string input(reinterpret_cast<const char *>(data), size);
    if (size > 0 && (data[0] & 1) != 0) {
        fs::remove(s.zip);
        // A recipe the zip writer refuses (an unsafe name) is not an archive to restore.
        if (!restorefuzz::writeRecipe(input.substr(1), s.pristine, s.zip))
            return 0;
    } else {
        restorefuzz::writeFile(s.zip, input);
    }
    const QString zip = QString::fromStdString(s.zip.string());
    const QString folder = QString::fromStdString(s.base.string());

    payroll::RestoreOutcome out;
    {
        xbase::Environment env;
        common::RecordingMessenger messenger;
        data::TDMform dm(env, messenger, folder);
        dm.SetBaseFolder(folder);
        if (!data::EnterBase(dm))
            fail("the base cannot be entered");
        out = payroll::BaseRestore(dm).Run(zip, QString::fromUtf8(restorefuzz::kPassword),
                                           QDate(2025, 3, 14));
        if (std::getenv("FUZZ_RESTORE_TRACE"))
            std::fprintf(stderr, "restore: status %d %s\n", int(out.status),
                         out.error.toUtf8().constData());
        // A replace that failed half way is finished when the base is entered again.
        if (out.status == payroll::RestoreOutcome::Status::Interrupted &&
            !data::RecoverInterruptedWork(dm))
            fail("the recovery refused: " + (messenger.messages.empty()
                                                 ? std::string()
                                                 : messenger.messages.back().text.toStdString()));
        dm.CloseAllFiles();
    }

    std::set<std::string> around;
    for (const auto &e : fs::directory_iterator(s.root))
        around.insert(e.path().filename().string());
    if (around != std::set<std::string>{"pristine", "base", "in.zip"})
        fail("a file was written beside the base");

    if (!out.baseChanged()) {
        checkNothingLeft(s.base);
        if (contentOf(s.base) != s.before)
            fail("a restore that did not succeed changed the base: " + out.error.toStdString());
        return 0;
    }
    std::set<fs::path> restored;
    for (const auto &[name, bytes] : restoredEntries(zip)) {
        // A name the base's paths read as another system's drive ("::x") is a plain file here.
        const common::ResolvedPath r = common::ResolveStoredPath(folder, name);
        const QString path = r.ok ? r.path : folder + QLatin1Char('/') + name;
        if (!sameFile(QByteArray::fromStdString(readFile(path.toStdString())), bytes,
                      name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive)))
            fail("a restored file differs from the archive's: " + name.toStdString());
        restored.insert(fs::path(path.toStdString()).lexically_normal());
    }
    checkNothingLeft(s.base, restored);
    return 0;
}
