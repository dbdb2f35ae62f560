// Restoring a base from an archive: every table and file comes back exactly, indexes match the
// restored tables wherever they lie, archives that are no base's or cannot be read change
// nothing, and the base as it was is kept in a safety archive.
#include "archive_fixture.h"

#include "xbase/cdx_opener.h"

namespace archivetest {
namespace {

using Status = payroll::RestoreOutcome::Status;

QString zipOf(const fs::path &p)
{
    return QString::fromStdString(p.string());
}

// The table without its extension, so that its structural index opens with it.
std::string withIndex(const fs::path &table)
{
    // For example, dbfp/EXTRA.dbf becomes dbfp/EXTRA; the folder is kept and the last extension
    // dropped.
    return (table.parent_path() / table.stem()).string();
}

// The names of the rows a tag finds from its first key on.
std::vector<std::string> walk(const fs::path &table, const char *tag)
{
    // A new environment for each call reads the files as they now lie on disk, and the read-only
    // open keeps the check from changing them.
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = withIndex(table);
    o.readOnly = true;
    auto t = env.open(o);
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(t->setOrder(tag)) << tag;
    std::vector<std::string> out;
    // Rows come in the order of the tag, so the result shows both which rows the index reaches and
    // how it sorts them. Field 0 is taken as the row's name.
    for (t->goTop(); !t->eof(); t->skip())
        out.push_back(QString::fromStdString(t->text(0)).trimmed().toStdString());
    return out;
}

// The key must be written as the tag stores it: in upper case for ENAME ("ТРЕТИЙ" for the row
// "Третий"), and right-aligned in five characters for ENUM ("    3").
bool seek(const fs::path &table, const char *tag, const std::string &key)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = withIndex(table);
    o.readOnly = true;
    auto t = env.open(o);
    t->setOrder(tag);
    return t->seek(key);
}

// `before` has to be a snapshot taken just ahead of the restore that gave `out`. A failed ASSERT
// in here leaves this helper but not the test that called it.
void expectSafetyArchiveOf(const Session &s, const payroll::RestoreOutcome &out,
                           const std::map<std::string, QByteArray> &before)
{
    ASSERT_FALSE(out.safetyArchive.isEmpty());
    // The outcome names the archive relative to the base and with a backslash, as in
    // ARC\20250314Restore.zip, so it is turned into a real path before use.
    const QString zip = payroll::BaseFilePath(s.qpath(), out.safetyArchive);
    std::string why;
    ASSERT_TRUE(verifies(zip, &why)) << why;
    platform::ZipReader r;
    ASSERT_TRUE(r.open(zip));
    // The safety archive holds the base's tables as they were.
    const int zsetup = r.find(QStringLiteral("DBF/ZSETUP.DBF"));
    // A missing entry gives a negative index, which must not reach the read below.
    ASSERT_GE(zsetup, 0);
    QByteArray bytes;
    ASSERT_TRUE(r.read(zsetup, bytes));
    // The snapshot is searched without regard to case because the base's own spelling of the name
    // may differ from the one written here.
    for (const auto &[rel, content] : before)
        if (QString::fromStdString(rel).compare(QLatin1String("DBF/ZSETUP.DBF"),
                                                Qt::CaseInsensitive) == 0)
            EXPECT_EQ(bytes, content);
}

std::vector<std::string> leftovers(const fs::path &base)
{
    // The call is qualified because the bare name would find this function and recurse without
    // end.
    std::vector<std::string> out = basefiles::leftovers(base);
    // Whatever remains in BACK counts as a leftover. The iterator throws when the folder is
    // missing, so BACK itself has to survive the operation.
    for (const auto &e : fs::directory_iterator(base / "BACK"))
        out.push_back(e.path().filename().string());
    return out;
}

TEST(Restore, ReproducesEveryTableAndFileOfTheArchivedBase)
{
    Session s;
    // This snapshot is not for proving that nothing changed: it is what the safety archive is
    // compared with at the end.
    const auto before = filesOf(s.path());
    const payroll::RestoreOutcome out = s.restore(zipOf(archivedChangedBase().zip));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    // The name is built from the day's date and the word "Restore".
    EXPECT_EQ(out.safetyArchive, QStringLiteral("ARC\\20250314Restore.zip"));
    EXPECT_TRUE(leftovers(s.path()).empty());

    std::string differing;
    // Tables are compared through their dumps, while the other files below must match byte for
    // byte. `differing` says where two dumps part.
    EXPECT_TRUE(
        sameDumps(dumpBase(s.path(), {kExtra}), dumpBase(changedBase(), {kExtra}), &differing))
        << differing;
    for (const char *file :
         {"dbfp/EXTRA.txt", "Sablon/Приказ.rtf", "Sablon/Ot/Отчет.rvf", "ico/Сотрудники.ico"})
        EXPECT_EQ(datatest::readBytes(s.path() / file), datatest::readBytes(changedBase() / file))
            << file;
    expectSafetyArchiveOf(s, out, before);

    // Every index of the base serves its restored table.
    for (const auto &e : fs::recursive_directory_iterator(s.path())) {
        // Both spellings of the extension occur in a base, and the comparison of paths is exact,
        // so each is tested for.
        if (e.path().extension() != ".cdx" && e.path().extension() != ".CDX")
            continue;
        // An index lies beside its table under the same stem, so the table is found from the
        // index's own path, in whatever folder that is.
        const fs::path table = e.path().parent_path() / e.path().stem();
        EXPECT_TRUE(
            xbase::checkStructuralIndex(xbase::Environment::tablePath(table.string())).empty())
            << e.path();
    }
    // The program opens the restored base and reads its pay month.
    s.station.close();
    // Closing and opening the station again makes it read the restored tables. The demo base is in
    // December 2025, so the month 202507 below can come only from the archive.
    ASSERT_TRUE(s.station.open());
    EXPECT_EQ(s.station.payMonth(), QStringLiteral("202507"));
    EXPECT_EQ(
        QString::fromStdString(s.dm().TableSR->text(s.dm().TableSR->fieldIndex("FAM"))).trimmed(),
        QStringLiteral("Восстановленный"));
}

TEST(Restore, AFurtherTableKeepsBothTagsAndTheyFindTheRestoredRows)
{
    Session s;
    ASSERT_TRUE(s.restore(zipOf(archivedChangedBase().zip)).ok());
    const fs::path extra = s.path() / kExtra;
    // The two tags give different orders of the same three rows, so neither result can be the
    // other tag's order under a wrong name.
    EXPECT_EQ(walk(extra, "ENAME"), (std::vector<std::string>{"Другой", "Новый", "Третий"}));
    EXPECT_EQ(walk(extra, "ENUM"), (std::vector<std::string>{"Новый", "Другой", "Третий"}));
    EXPECT_TRUE(seek(extra, "ENAME", "ТРЕТИЙ"));
    EXPECT_TRUE(seek(extra, "ENUM", "    3"));
    // No restored row has these keys, as the walks above show. The misses mean something because
    // the same tags found their keys just before.
    EXPECT_FALSE(seek(extra, "ENAME", "СТАРЫЙ"));
    EXPECT_FALSE(seek(extra, "ENUM", "    7"));
}

TEST(Restore, AnEncryptedArchiveNeedsItsPasswordAndAWrongOneChangesNothing)
{
    // The archive is made in the source's own ARC folder. That keeps the ARC of `s` empty for the
    // checks below.
    Session source(changedBase());
    const payroll::ArchiveOutcome secret =
        source.archive(QStringLiteral("secret.zip"), QStringLiteral("тайна"));
    ASSERT_TRUE(secret.ok());

    Session s;
    const auto before = filesOf(s.path());
    // The snapshot is narrowed to index files, so that a change to an index is reported apart from
    // the tables.
    const auto indexes = [&] {
        std::map<std::string, QByteArray> out;
        for (const auto &[rel, bytes] : filesOf(s.path()))
            if (QString::fromStdString(rel).endsWith(QLatin1String(".cdx"), Qt::CaseInsensitive))
                out[rel] = bytes;
        return out;
    };
    const auto indexesBefore = indexes();
    // Two empty maps would compare equal, and the index check in the loop would then prove
    // nothing.
    ASSERT_FALSE(indexesBefore.empty());
    // A missing password and a wrong one go through the same session, so each failure has to leave
    // the base fit for the next attempt and for the right password at the end.
    for (const char *password : {"", "неверный"}) {
        const payroll::RestoreOutcome wrong =
            s.restore(secret.archivePath, QString::fromUtf8(password));
        EXPECT_EQ(wrong.status, Status::ArchiveFailed) << password;
        EXPECT_FALSE(wrong.error.isEmpty());
        EXPECT_EQ(filesOf(s.path()), before) << password;
        EXPECT_EQ(indexes(), indexesBefore);
        EXPECT_TRUE(leftovers(s.path()).empty());
        // Not even a safety archive may remain from a restore that could not read its source.
        EXPECT_TRUE(fs::is_empty(s.path() / "ARC"));
    }
    // The password is trimmed here as it is when archiving: " тайна " opens what "тайна"
    // encrypted.
    const payroll::RestoreOutcome right = s.restore(secret.archivePath, QStringLiteral(" тайна "));
    ASSERT_TRUE(right.ok()) << right.error.toStdString();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), dumpBase(changedBase())));
}

TEST(Restore, UnsafeNamesRefuseTheArchiveAndNothingIsWrittenAnywhere)
{
    datatest::TempFolder dir;
    // A name nothing else on the machine has.
    const std::string x = "restored_outside_" + std::to_string(::getpid());
    const std::string tmpX = fs::temp_directory_path() / x;
    // The names cover a step up, an absolute path, a drive prefix, and steps up hidden behind a
    // folder the base has, with either slash. Taken from the base folder, dbf/../../x goes into
    // dbf, back out and up once more, so it would land beside the base.
    for (const std::string &name :
         {"../" + x, tmpX, "C:\\" + x, "dbf\\..\\..\\" + x, "dbf/../../" + x}) {
        // Each name gets a fresh base, so the outcome of one cannot hide that of another.
        Session s;
        const auto before = filesOf(s.path());
        const QString zip = dir.qpath() + QStringLiteral("/bad.zip");
        // The archive also holds dbf/ZSETUP.DBF, so it cannot be refused for lacking that table
        // and the second name has to be the reason.
        ziptest::writeFile(zip,
                           ziptest::rawArchive({{"dbf/ZSETUP.DBF", "settings"},
                                                {QByteArray::fromStdString(name), "outside"}}));
        const payroll::RestoreOutcome out = s.restore(zip);
        EXPECT_EQ(out.status, Status::ArchiveFailed) << name;
        EXPECT_EQ(filesOf(s.path()), before) << name;
        EXPECT_TRUE(leftovers(s.path()).empty()) << name;
        EXPECT_TRUE(fs::is_empty(s.path() / "ARC")) << name;
        EXPECT_FALSE(fs::exists(s.path().parent_path() / x)) << name;
        EXPECT_FALSE(fs::exists(s.path().parent_path().parent_path() / x)) << name;
        // The folder the archive was read from must hold nothing new either.
        EXPECT_EQ(ziptest::tree(dir.qpath()), QStringList({QStringLiteral("bad.zip")})) << name;
    }
    EXPECT_FALSE(fs::exists(tmpX));
}

TEST(Restore, ArchivesOfNoBaseAndFilesOfTheProgramsOwnAreRefused)
{
    datatest::TempFolder dir;
    const struct
    {
        std::vector<ziptest::RawEntry> entries;
        // The text the error must contain: the table that is lacking in the first two rows, the
        // offending entry in the others. Other tables do not make a base, and ZSETUP.DBF outside
        // the dbf folder does not count.
        const char *why;
    } cases[] = {
        {{{"dbf/SPRRAB.DBF", "x"}, {"Sablon/a.rtf", "y"}}, "dbf\\ZSETUP.DBF"},
        {{{"ZSETUP.DBF", "x"}}, "dbf\\ZSETUP.DBF"},
        {{{"dbf/ZSETUP.DBF", "x"}, {"WORK/Restore.operation", "Operation=Restore;"}},
         "WORK/Restore.operation"},
        {{{"dbf/ZSETUP.DBF", "x"}, {"back/a", "x"}}, "back/a"},
        {{{"dbf/ZSETUP.DBF", "x"}, {"mardian-base.lock", ""}}, "mardian-base.lock"},
        // A file where the base has a folder (found without regard to case).
        {{{"dbf/ZSETUP.DBF", "x"}, {"sablon", "x"}}, "sablon"},
    };
    for (const auto &c : cases) {
        Session s;
        const auto before = filesOf(s.path());
        const QString zip = dir.qpath() + QStringLiteral("/other.zip");
        ziptest::libzipArchive(zip, c.entries);
        const payroll::RestoreOutcome out = s.restore(zip);
        EXPECT_EQ(out.status, Status::ArchiveFailed) << c.why;
        // The status is the same in every row, so the message is what shows that each archive was
        // refused for its own reason.
        EXPECT_TRUE(out.error.contains(QString::fromUtf8(c.why))) << out.error.toStdString();
        EXPECT_EQ(filesOf(s.path()), before) << c.why;
        EXPECT_TRUE(leftovers(s.path()).empty()) << c.why;
    }
}

TEST(Restore, AnArchiveOfTheOriginalPlatformRestoresWithItsPassword)
{
    // As a Windows archiver wrote a base: DOS code page names with '\', no UTF-8 flag, the
    // traditional encryption, a password in the Windows code page, index files left out.
    std::vector<ziptest::RawEntry> entries;
    // Names are rebuilt from the changed base's files: DBF/MYTAB.dbf goes in as DBF\MYTAB.DBF. The
    // restore must match such names to the base's files despite the other slash and case.
    for (const auto &[rel, bytes] : filesOf(changedBase())) {
        const QString name = QString::fromStdString(rel);
        if (name.startsWith(QLatin1String("DBF/"), Qt::CaseInsensitive) &&
            !name.endsWith(QLatin1String(".cdx"), Qt::CaseInsensitive) &&
            !name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            entries.push_back(
                {ziptest::cp866(QString(name).replace(u'/', u'\\')).toUpper(), bytes});
    }
    // The loop takes files of the DBF folder alone, so this template is added by hand; its name
    // keeps its case and tests the Cyrillic letters.
    entries.push_back({ziptest::cp866(QStringLiteral("Sablon\\Приказ.rtf")),
                       datatest::readBytes(changedBase() / "Sablon/Приказ.rtf")});
    datatest::TempFolder dir;
    const QString zip = dir.qpath() + QStringLiteral("/old.zip");
    ziptest::libzipArchive(zip, entries, ziptest::cp1251(QStringLiteral("Пароль")));

    Session s;
    // The password is passed as Unicode text, while the archive was encrypted with its cp1251
    // bytes, so the restore has to arrive at those bytes itself.
    const payroll::RestoreOutcome out = s.restore(zip, QStringLiteral("Пароль"));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    std::string differing;
    // The dumps are taken without kExtra, because the loop above packed nothing from dbfp.
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), dumpBase(changedBase()), &differing)) << differing;
    EXPECT_EQ(datatest::readBytes(s.path() / "Sablon/Приказ.rtf"),
              datatest::readBytes(changedBase() / "Sablon/Приказ.rtf"));
    // No second folder of another case beside the base's own.
    EXPECT_FALSE(fs::exists(s.path() / "dbf"));
}

TEST(Restore, EachRestoreKeepsTheBaseAsItWasUnderANewName)
{
    Session s;
    const auto first = filesOf(s.path());
    const payroll::RestoreOutcome one = s.restore(zipOf(archivedChangedBase().zip));
    ASSERT_TRUE(one.ok());
    expectSafetyArchiveOf(s, one, first);
    // By now the base is the changed one, so the second safety archive has to hold that state and
    // not the first.
    const auto second = filesOf(s.path());
    const payroll::RestoreOutcome two = s.restore(zipOf(archivedChangedBase().zip));
    ASSERT_TRUE(two.ok());
    // The plain name is already taken by the first restore of the same date, so a number is added
    // and the earlier archive stays in place.
    EXPECT_EQ(two.safetyArchive, QStringLiteral("ARC\\20250314Restore_1.zip"));
    expectSafetyArchiveOf(s, two, second);
    // The first safety archive is a base's archive too: it brings the base of before back.
    const payroll::RestoreOutcome back =
        s.restore(payroll::BaseFilePath(s.qpath(), one.safetyArchive));
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    // The session began with the demo base, and after two restores of the changed one its tables
    // are back.
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), dumpBase(demoBase())));
}

TEST(Restore, IsRefusedWhileAnotherWorkstationIsInTheBase)
{
    Session s;
    const auto before = filesOf(s.path());
    testproc::ChildPipes holder =
        testproc::startChild(basefiles::kTool, {"hold", s.path().string(), "shared"});
    char line[64] = {};
    // The child answers once it holds the base; starting the restore earlier would leave the
    // result to chance.
    ASSERT_TRUE(std::fgets(line, sizeof line, holder.fromChild));
    ASSERT_EQ(std::string(line), "ok\n");
    const payroll::RestoreOutcome out = s.restore(zipOf(archivedChangedBase().zip));
    EXPECT_EQ(out.status, Status::Busy);
    // The child is ended before the files are compared, so the comparison runs with the base
    // released.
    basefiles::finish(holder);
    EXPECT_EQ(filesOf(s.path()), before);
    EXPECT_TRUE(fs::is_empty(s.path() / "ARC"));
    // A refused restore must not have begun unpacking: nothing in BACK and nothing else half done.
    EXPECT_TRUE(leftovers(s.path()).empty());
}

} // namespace
} // namespace archivetest
