// The archive of a whole base: its name, its password, what goes inside, and what a failure or
// another workstation leaves.
#include "archive_fixture.h"

#include "data/base_files/base_lock.h"

namespace archivetest {
namespace {

using Status = payroll::ArchiveOutcome::Status;

// The two functions tested here work on the name alone, so this test sets up no base.
TEST(ArchiveName, OnlyAPlainZipNameIsTaken)
{
    // Each row pairs a name with its verdict. The extension is matched without regard to case, so
    // "Архив.ZIP" passes, while ".zip" fails because nothing stands before the extension. Either
    // kind of slash, a drive prefix such as "C:" and the dots of "..zip" are refused too.
    const struct
    {
        const char *name;
        bool ok;
    } cases[] = {
        {"20250301.zip", true}, {"Архив.ZIP", true}, {"", false},          {"x.txt", false},
        {".zip", false},        {"a/b.zip", false},  {"..\\x.zip", false}, {"C:x.zip", false},
        {"a\\b.zip", false},    {"..zip", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(payroll::IsArchiveName(QString::fromUtf8(c.name)), c.ok) << c.name;
    // Year, month and day are run together with zeros kept: 1 March 2025 gives 20250301, a name
    // the first row of the table accepts.
    EXPECT_EQ(payroll::DefaultArchiveName(QDate(2025, 3, 1)), QStringLiteral("20250301.zip"));
}

TEST(BaseArchive, BadNamesWriteNothing)
{
    Session s;
    // Taken once before the loop, so a change made by one of the four refused calls shows in the
    // comparison at the end.
    const auto before = filesOf(s.path());
    for (const char *name : {"", "x.txt", "a/b.zip", "..\\x.zip"}) {
        const payroll::ArchiveOutcome out = s.archive(QString::fromUtf8(name));
        EXPECT_EQ(out.status, Status::BadName) << name;
    }
    // fs::is_empty throws on a missing path, so this also needs the ARC folder itself to be there.
    EXPECT_TRUE(fs::is_empty(s.path() / "ARC"));
    EXPECT_EQ(filesOf(s.path()), before);
}

TEST(BaseArchive, HoldsTheBaseInItsShapeWithTemplatesOfSubFoldersAndNoIndex)
{
    Session s;
    const payroll::ArchiveOutcome out = s.archive(QStringLiteral("20250314.zip"));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    // The caller passes a bare name and gets back the full path under ARC, with forward slashes.
    EXPECT_EQ(out.archivePath, s.qpath() + QStringLiteral("/ARC/20250314.zip"));
    const QStringList names = entryNames(out.archivePath);
    // Case is ignored because the test is about which files go in, not how their names are
    // spelled. "dbfp/EXTRA.txt" shows that a file beside a table is packed as well, and
    // "Sablon/Ot/Отчет.rvf" that the walk goes down into sub-folders.
    for (const char *wanted :
         {"DBF/ZSETUP.DBF", "DBF/MASSOT.FPT", "DBF/MYTAB.dbf", "dbfp/EXTRA.dbf", "dbfp/EXTRA.txt",
          "Sablon/Приказ.rtf", "Sablon/Ot/Отчет.rvf", "ico/Сотрудники.ico"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(wanted), Qt::CaseInsensitive))
            << wanted << " in " << names.join(u' ').toStdString();
    // These rules hold for each entry, not just for known names. With nothing from ARC inside, the
    // archive cannot contain itself or the ones made before it.
    for (const QString &n : names) {
        EXPECT_FALSE(n.endsWith(QLatin1String(".cdx"), Qt::CaseInsensitive)) << n.toStdString();
        EXPECT_FALSE(n.startsWith(QLatin1String("ARC/"), Qt::CaseInsensitive)) << n.toStdString();
    }
    // The base's tables are open again only when the caller opens them.
    EXPECT_FALSE(s.dm().TableSR.isOpen());
}

// A restructuring a crash interrupted leaves its new table beside the old one until the next
// start: no archive packs it.
TEST(BaseArchive, LeftoversOfAnInterruptedRestructuringStayOut)
{
    Session s;
    // The contents are plain text: the names alone, with "~upg-" or ".upgrade" in them, must keep
    // these three files out.
    writeText(s.path() / "DBF/~upg-SPRRAB-7-1.dbf", "a half-written table");
    writeText(s.path() / "DBF/~upg-SPRRAB-7-1.fpt", "its memo file");
    writeText(s.path() / "DBF/SPRRAB.upgrade.new", "a journal never given its name");
    const payroll::ArchiveOutcome out = s.archive(QStringLiteral("20250314.zip"));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    const QStringList names = entryNames(out.archivePath);
    // The real table shares "SPRRAB" with the leftovers, so a filter that matched too widely would
    // lose it and fail here.
    EXPECT_TRUE(names.contains(QStringLiteral("DBF/SPRRAB.DBF"), Qt::CaseInsensitive));
    for (const QString &n : names)
        EXPECT_FALSE(n.contains(QLatin1String("~upg-")) || n.contains(QLatin1String(".upgrade")))
            << n.toStdString();
}

TEST(BaseArchive, APasswordEncryptsEveryEntryAndABlankOneNone)
{
    Session s;
    // The password goes in with two spaces on each side and the archive opens below with the bare
    // word, so the archiver has to trim it before encrypting.
    const payroll::ArchiveOutcome secret =
        s.archive(QStringLiteral("secret.zip"), QStringLiteral("  тайна  "));
    ASSERT_TRUE(secret.ok()) << secret.error.toStdString();
    platform::ZipReader r;
    ASSERT_TRUE(r.open(secret.archivePath, QStringLiteral("тайна")));
    for (const platform::ZipEntryInfo &e : r.entries())
        EXPECT_TRUE(e.encrypted) << e.name.toStdString();
    QByteArray bytes;
    // Reading an entry proves the password on real data, beyond the flags in the entry list.
    EXPECT_TRUE(r.read(0, bytes)) << r.error().toStdString();

    // Two spaces trim to an empty password, which means no encryption; the reader then opens the
    // file without one.
    const payroll::ArchiveOutcome open =
        s.archive(QStringLiteral("open.zip"), QStringLiteral("  "));
    ASSERT_TRUE(open.ok());
    platform::ZipReader plain;
    ASSERT_TRUE(plain.open(open.archivePath));
    for (const platform::ZipEntryInfo &e : plain.entries())
        EXPECT_FALSE(e.encrypted) << e.name.toStdString();
}

TEST(BaseArchive, LastMonthsClosingArchivesGoInsideOnlyWhenAsked)
{
    Session s;
    // The demo's pay month is December 2025: November's closings.
    writeText(s.path() / "ARC/202511.zip", "first closing");
    writeText(s.path() / "ARC/202511_1.zip", "second closing");
    writeText(s.path() / "ARC/202510.zip", "older");
    // The archiver is used directly because the test needs Open and the request's third member,
    // the flag for last month's archives.
    payroll::BaseArchiver archiver(s.dm());
    const payroll::ArchiveOpening opening = archiver.Open(kToday);
    // Last month follows the base's pay month and not today's date: December 2025 gives 202511,
    // although kToday makes the proposed name 20250314.zip.
    EXPECT_EQ(opening.lastMonth, QStringLiteral("202511"));
    EXPECT_TRUE(opening.lastMonthArchive);
    EXPECT_EQ(opening.name, QStringLiteral("20250314.zip"));
    EXPECT_FALSE(opening.exists);

    // With the flag set, both 202511.zip and 202511_1.zip are packed, so the suffixed name counts
    // as the same month, and 202510.zip stays out.
    const payroll::ArchiveOutcome with = archiver.Make({QStringLiteral("with.zip"), {}, true});
    ASSERT_TRUE(with.ok()) << with.error.toStdString();
    const QStringList names = entryNames(with.archivePath);
    EXPECT_TRUE(names.contains(QStringLiteral("ARC/202511.zip")));
    EXPECT_TRUE(names.contains(QStringLiteral("ARC/202511_1.zip")));
    EXPECT_FALSE(names.contains(QStringLiteral("ARC/202510.zip")));

    // The same base with the flag off; with.zip now lies in ARC too and must not be packed either.
    const payroll::ArchiveOutcome without =
        archiver.Make({QStringLiteral("without.zip"), {}, false});
    ASSERT_TRUE(without.ok());
    for (const QString &n : entryNames(without.archivePath))
        EXPECT_FALSE(n.startsWith(QLatin1String("ARC/"))) << n.toStdString();

    // An existing archive of today's name is announced; without a closing archive of last month
    // there is nothing to offer.
    writeText(s.path() / "ARC/20250314.zip", "earlier");
    // Both closings go, which leaves 202510.zip, with.zip and without.zip in ARC; none of them may
    // turn lastMonthArchive on.
    fs::remove(s.path() / "ARC/202511.zip");
    fs::remove(s.path() / "ARC/202511_1.zip");
    const payroll::ArchiveOpening again = archiver.Open(kToday);
    EXPECT_TRUE(again.exists);
    EXPECT_EQ(again.fullPath, s.qpath() + QStringLiteral("/ARC/20250314.zip"));
    EXPECT_FALSE(again.lastMonthArchive);
}

TEST(BaseArchive, AFailedWriteKeepsAnEarlierArchiveOfTheName)
{
    Session s;
    writeText(s.path() / "ARC/20250314.zip", "an earlier archive");
    {
        // The limit has a block of its own, which keeps the two causes of failure apart: first a
        // write that meets the limit, then a file damaged after it was written.
        FileSizeLimit limit(20000);
        const payroll::ArchiveOutcome out = s.archive(QStringLiteral("20250314.zip"));
        EXPECT_EQ(out.status, Status::Failed);
        EXPECT_FALSE(out.error.isEmpty());
    }
    // The hook is given the temporary file's path and overwrites six bytes in its middle. The file
    // keeps its length, so the damage has to be found by verifying the contents before the file
    // takes the archive's name.
    platform::SetZipVerifyHook([](const QString &temporary) {
        QFile f(temporary);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write("damage");
    });
    const payroll::ArchiveOutcome damaged = s.archive(QStringLiteral("20250314.zip"));
    // The hook is global state. Clearing it right after the call, ahead of the checks, keeps it
    // from damaging archives made by later tests in the same process.
    platform::SetZipVerifyHook({});
    EXPECT_EQ(damaged.status, Status::Failed);
    EXPECT_EQ(datatest::readBytes(s.path() / "ARC/20250314.zip"), QByteArray("an earlier archive"));
    // One name in the folder means that neither failed attempt left its temporary file behind.
    EXPECT_EQ(ziptest::tree(s.qpath() + QStringLiteral("/ARC")),
              QStringList({QStringLiteral("20250314.zip")}));
}

TEST(ArchiveCopy, IsWholeOrLeavesTheFileThereAsItWas)
{
    Session s;
    const payroll::ArchiveOutcome out = s.archive(QStringLiteral("20250314.zip"));
    ASSERT_TRUE(out.ok());
    datatest::TempFolder elsewhere;
    const QString target = elsewhere.qpath() + QStringLiteral("/копия.zip");
    writeText(elsewhere.path() / "копия.zip", "an earlier copy");
    {
        // CopyArchive returns the error text, and an empty string means success.
        FileSizeLimit limit(20000);
        EXPECT_FALSE(payroll::CopyArchive(out.archivePath, target).isEmpty());
    }
    EXPECT_EQ(datatest::readBytes(elsewhere.path() / "копия.zip"), QByteArray("an earlier copy"));
    // The broken copy must leave no partial file next to the target.
    EXPECT_EQ(ziptest::tree(elsewhere.qpath()), QStringList({QStringLiteral("копия.zip")}));

    // Without the limit the same call replaces the earlier copy, so an existing target is no
    // reason to refuse.
    EXPECT_EQ(payroll::CopyArchive(out.archivePath, target), QString());
    EXPECT_EQ(datatest::readBytes(elsewhere.path() / "копия.zip"),
              datatest::readBytes(out.archivePath.toStdString()));
    // The archive itself chosen: nothing to copy.
    EXPECT_EQ(payroll::CopyArchive(out.archivePath, out.archivePath), QString());
    // Opening the archive as its own target could have cut it to nothing, so it is verified once
    // more.
    EXPECT_TRUE(verifies(out.archivePath));
}

TEST(BaseArchive, IsRefusedWhileAnotherWorkstationIsInTheBase)
{
    Session s;
    // The other workstation is played by a child process that takes the base in "shared" mode and
    // keeps it until told to finish.
    testproc::ChildPipes holder =
        testproc::startChild(basefiles::kTool, {"hold", s.path().string(), "shared"});
    char line[64] = {};
    // Waiting for the child's "ok" line fixes the order; without it the archive could start before
    // the base is held.
    ASSERT_TRUE(std::fgets(line, sizeof line, holder.fromChild));
    ASSERT_EQ(std::string(line), "ok\n");
    const payroll::ArchiveOutcome out = s.archive(QStringLiteral("20250314.zip"));
    EXPECT_EQ(out.status, Status::Busy);
    // Busy with a count of 0 says that the base as a whole is in use; a held table gives 1 below.
    EXPECT_EQ(out.busyFiles, 0);
    // The child has to be gone before the second half, or its hold would explain the second Busy
    // as well.
    basefiles::finish(holder);
    EXPECT_TRUE(fs::is_empty(s.path() / "ARC"));

    // A table held open by something else than the program counts as busy too.
    datatest::Holder table(xbase::Environment::tablePath((s.path() / "DBF/SPRRAB").string()));
    // If the table were not really held, the refusal below would prove nothing.
    ASSERT_TRUE(table.holding());
    const payroll::ArchiveOutcome busy = s.archive(QStringLiteral("20250314.zip"));
    EXPECT_EQ(busy.status, Status::Busy);
    EXPECT_EQ(busy.busyFiles, 1);
    EXPECT_TRUE(fs::is_empty(s.path() / "ARC"));
}

} // namespace
} // namespace archivetest
