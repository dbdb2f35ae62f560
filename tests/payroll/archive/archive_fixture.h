// Bases for the archive and restore tests: the generated demonstration base (with a table of DBF
// the program has no tag list for, a further table of dbfp with two tags, templates in Sablon and
// a sub-folder of it, and an icon), and the "archived" base: a copy of it whose tables, memos,
// further table and templates were changed, packed once per test program by the archive dialog's
// logic. A restore of that archive into a copy of the demo base must make the copy's tables dump
// exactly as the archived base's.
#pragma once

#include "../../data/base_files_fixture.h"
#include "../../platform/zip_fixtures.h"
#include "../closing/closing_fixture.h"

#include "payroll/archive/archive_shape.h"
#include "payroll/archive/base_archiver.h"
#include "payroll/archive/base_restore.h"
#include "platform/zip_archive.h"

#include <QDirIterator>

#include <csignal>
#include <sys/resource.h>

namespace archivetest {

namespace fs = std::filesystem;
using closingtest::BaseFolder;
using closingtest::dumpBase;
using closingtest::sameDumps;
using closingtest::Station;

inline const char *kExtra = "dbfp/EXTRA.dbf";
inline const QDate kToday(2025, 3, 14);

inline void writeText(const fs::path &file, const QByteArray &bytes)
{
    fs::create_directories(file.parent_path());
    ziptest::writeFile(QString::fromStdString(file.string()), bytes);
}

// The further table: NAME and NUM, tags ENAME (upper(NAME)) and ENUM (str(NUM,5)).
inline void writeExtra(const fs::path &base, const std::vector<std::pair<const char *, int>> &rows)
{
    xbase::Environment env;
    const std::string path = (base / kExtra).string();
    fs::create_directories((base / kExtra).parent_path());
    fs::remove(path);
    fs::remove(fs::path(path).replace_extension(".cdx"));
    env.createTable(path, {{"NAME", 'C', 0, 20, 0}, {"NUM", 'N', 0, 5, 0}});
    xbase::OpenOptions o;
    o.path = path;
    o.exclusive = true;
    o.openIndex = false;
    auto t = env.open(o);
    for (const auto &[name, num] : rows) {
        t->append();
        t->setText(0, name);
        t->setNumber(1, num);
        t->post();
    }
    t->createTag("ENAME", "upper(NAME)");
    t->createTag("ENUM", "str(NUM,5)");
    t->close();
}

inline void writeArchiveDemoBase(const fs::path &out)
{
    basefiles::writeDemoBase(out);
    for (const char *folder : {"BACK", "TXT"})
        fs::create_directories(out / folder);
    writeExtra(out, {{"Старый", 7}, {"Прежний", 8}});
    writeText(out / "dbfp/EXTRA.txt", "пояснение");
    writeText(out / "Sablon/Приказ.rtf", "{\\rtf1 старый приказ}");
    writeText(out / "Sablon/Ot/Отчет.rvf", "старый отчет");
    writeText(out / "ico/Сотрудники.ico", QByteArray(300, 'i'));
}

inline const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_archive_demo_", writeArchiveDemoBase);
    return base.path();
}

// Writes a field of every row of a table of DBF.
inline void setField(const fs::path &base, const char *table, const char *field,
                     const std::string &value)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = xbase::Environment::tablePath((base / "DBF" / table).string());
    o.exclusive = true;
    auto t = env.open(o);
    const int i = t->fieldIndex(field);
    ASSERT_GE(i, 0) << table << "." << field;
    for (t->goTop(); !t->eof(); t->skip()) {
        t->edit();
        t->setText(i, value);
        t->post();
    }
    t->close();
}

// The demo base changed everywhere a restore must reach: rows, memos, the pay month, the
// further table, templates and icons.
inline void writeChangedBase(const fs::path &out)
{
    fs::copy(demoBase(), out, fs::copy_options::recursive);
    setField(out, "ZSETUP.DBF", "DT_C", "202507");
    setField(out, "SPRRAB.DBF", "FAM", "Восстановленный");
    setField(out, "MASSOT.DBF", "FORMULA", "* из архива");
    setField(out, "MYTAB.dbf", "NAME", "Архивный");
    writeExtra(out, {{"Новый", 1}, {"Другой", 2}, {"Третий", 3}});
    writeText(out / "dbfp/EXTRA.txt", "новое пояснение");
    writeText(out / "Sablon/Приказ.rtf", "{\\rtf1 новый приказ}");
    writeText(out / "Sablon/Ot/Отчет.rvf", "новый отчет");
    writeText(out / "ico/Сотрудники.ico", QByteArray(300, 'n'));
}

inline const fs::path &changedBase()
{
    static const testbase::GeneratedBase base("payroll_archive_changed_", writeChangedBase);
    return base.path();
}

// A workstation on a fresh copy of a base, opened as a start opens it.
class Session : public BaseFolder
{
public:
    explicit Session(const fs::path &pristine = demoBase())
        : BaseFolder(pristine), station(qpath(), messenger)
    {
        payroll::RegisterRestoreFinisher();
        EXPECT_TRUE(station.open());
    }
    data::TDMform &dm() { return station.dm(); }

    payroll::ArchiveOutcome archive(const QString &name, const QString &password = {},
                                    bool withLastMonth = false)
    {
        payroll::BaseArchiver archiver(dm());
        archiver.Open(kToday);
        return archiver.Make({name, password, withLastMonth}, &progress);
    }
    payroll::RestoreOutcome restore(const QString &zip, const QString &password = {})
    {
        return payroll::BaseRestore(dm()).Run(zip, password, kToday, {&progress, {}});
    }

    common::RecordingMessenger messenger;
    common::RecordingProgress progress;
    Station station;
};

// The changed base packed once per program with the archive dialog's logic, without a password.
struct Archived
{
    fs::path zip;
    std::map<std::string, std::string> dumps; // of the changed base's tables
};

inline const Archived &archivedChangedBase()
{
    static const testbase::GeneratedBase folder("payroll_archived_", [](const fs::path &out) {
        fs::create_directories(out);
        Session s(changedBase());
        const payroll::ArchiveOutcome a = s.archive(QStringLiteral("changed.zip"));
        ASSERT_TRUE(a.ok()) << a.error.toStdString();
        fs::copy_file(a.archivePath.toStdString(), out / "changed.zip");
    });
    static const Archived archived{folder.path() / "changed.zip", dumpBase(changedBase())};
    return archived;
}

// The bytes of every file under the base but the program's working folders, by relative path.
inline std::map<std::string, QByteArray> filesOf(const fs::path &base)
{
    std::map<std::string, QByteArray> out;
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        if (!e.is_regular_file())
            continue;
        const std::string rel = fs::relative(e.path(), base).string();
        if (rel.rfind("WORK/", 0) == 0 || rel.rfind("BACK/", 0) == 0 || rel.rfind("ARC/", 0) == 0)
            continue;
        out[rel] = datatest::readBytes(e.path());
    }
    return out;
}

// Whether a zip verifies: listed and every entry read with its CRC.
inline bool verifies(const QString &zip, std::string *why = nullptr)
{
    platform::ZipReader r;
    if (!r.open(zip)) {
        if (why)
            *why = r.error().toStdString();
        return false;
    }
    QByteArray bytes;
    for (int i = 0; i < int(r.entries().size()); ++i)
        if (!r.entries()[size_t(i)].isFolder() && !r.read(i, bytes)) {
            if (why)
                *why = r.error().toStdString();
            return false;
        }
    return true;
}

inline QStringList entryNames(const QString &zip, const QString &password = {})
{
    platform::ZipReader r;
    EXPECT_TRUE(r.open(zip, password)) << r.error().toStdString();
    QStringList out;
    for (const platform::ZipEntryInfo &e : r.entries())
        out << e.name;
    return out;
}

// Writes of more than `bytes` bytes to any file of this process fail while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};

} // namespace archivetest
