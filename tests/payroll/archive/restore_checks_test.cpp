// What a restore refuses before it changes the base: tables of the archive that would not open,
// and, when entering the base after a replace fails all the same, the offer to put the safety
// archive back instead of ending.
#include "../declaring_archive.h"
#include "archive_fixture.h"

#include "payroll/archive/base_reentry.h"

namespace archivetest {
namespace {

using Status = payroll::RestoreOutcome::Status;

QString zipOf(const fs::path &p)
{
    return QString::fromStdString(p.string());
}

// The archived changed base with one entry's bytes replaced (found without regard to case).
QString archiveWith(const fs::path &folder, const QString &entry, const QByteArray &bytes)
{
    platform::ZipReader r;
    EXPECT_TRUE(r.open(zipOf(archivedChangedBase().zip))) << r.error().toStdString();
    std::vector<platform::ZipMemoryEntry> entries;
    for (int i = 0; i < int(r.entries().size()); ++i) {
        const platform::ZipEntryInfo &e = r.entries()[size_t(i)];
        if (e.isFolder())
            continue;
        QByteArray data;
        EXPECT_TRUE(r.read(i, data));
        if (e.name.compare(entry, Qt::CaseInsensitive) == 0)
            data = bytes;
        entries.push_back({e.name, data});
    }
    const QString zip = zipOf(folder / "bad.zip");
    fs::remove(folder / "bad.zip");
    EXPECT_EQ(platform::WriteZipFromMemory(zip, entries, {}), QString());
    return zip;
}

QByteArray entryOf(const QString &name)
{
    platform::ZipReader r;
    EXPECT_TRUE(r.open(zipOf(archivedChangedBase().zip)));
    QByteArray data;
    EXPECT_TRUE(r.read(r.find(name), data)) << name.toStdString();
    return data;
}

TEST(RestoreChecks, TablesThatWouldNotOpenStopTheRestoreBeforeAnythingChanges)
{
    const QByteArray sprrab = entryOf(QStringLiteral("DBF/SPRRAB.DBF"));
    QByteArray countTooHigh = sprrab;
    countTooHigh[6] = char(0x01); // the record count says far more rows than the file holds
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut to 100 bytes", sprrab.left(100)},
        {"random bytes", random},
        {"empty", QByteArray()},
        {"another table under its name", entryOf(QStringLiteral("DBF/SPRVOP.DBF"))},
        {"more records counted than held", countTooHigh},
    };
    Session s;
    datatest::TempFolder zips;
    const auto before = filesOf(s.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = archiveWith(zips.path(), QStringLiteral("DBF/SPRRAB.DBF"), c.bytes);
        const payroll::RestoreOutcome out = s.restore(zip);
        EXPECT_EQ(out.status, Status::ArchiveFailed);
        EXPECT_TRUE(out.error.contains(QLatin1String("SPRRAB"), Qt::CaseInsensitive))
            << out.error.toStdString();
        EXPECT_EQ(filesOf(s.path()), before);
        EXPECT_TRUE(fs::is_empty(s.path() / "ARC")) << "no safety archive for a refused restore";
        EXPECT_TRUE(fs::is_empty(s.path() / "BACK"));
        EXPECT_FALSE(data::HasInterruptedWork(s.qpath()));
    }
    // The sound archive itself still restores.
    EXPECT_TRUE(s.restore(zipOf(archivedChangedBase().zip)).ok());
}

TEST(RestoreChecks, ABaseThatDoesNotOpenAfterTheReplaceCanBePutBackFromItsSafetyArchive)
{
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree ? "put back" : "declined");
        Session s;
        const auto dumps = dumpBase(s.path());
        const payroll::RestoreOutcome out = s.restore(zipOf(archivedChangedBase().zip));
        ASSERT_TRUE(out.ok()) << out.error.toStdString();
        s.messenger.scriptAnswer(agree ? common::DialogResult::Yes : common::DialogResult::No);
        int attempts = 0;
        const bool entered = payroll::EnterAgainOrPutSafetyBack(
            s.dm(), s.messenger, out.safetyArchive, [&] { return ++attempts > 1; }, kToday);
        EXPECT_EQ(entered, agree);
        EXPECT_EQ(attempts, agree ? 2 : 1);
        EXPECT_EQ(s.messenger.texts(common::MessageKind::Confirm),
                  std::vector<QString>{payroll::PutSafetyBackQuestion(out.safetyArchive)});
        std::string differing;
        if (agree)
            EXPECT_TRUE(sameDumps(dumpBase(s.path()), dumps, &differing)) << differing;
        else
            EXPECT_TRUE(sameDumps(dumpBase(s.path()), dumpBase(changedBase()), &differing))
                << differing;
    }
}

TEST(RestoreChecks, DeclaredSizesAreWeighedAgainstTheFreeSpaceBeforeUnpacking)
{
    struct Case
    {
        qint64 declared, entries, free;
        const char *refusal; // a piece of the text, or empty when the restore may go on
    };
    const qint64 mb = qint64(1) << 20;
    const Case cases[] = {
        {10 * mb, 50, 1000 * mb, ""},
        {2048 * mb, 1, 1000 * mb, "нужно 4365 МБ свободного места на диске базы, а свободно 1000"},
        {400 * mb, 3, 800 * mb, "нужно 904 МБ"},
        {payroll::kMaxBaseArchiveBytes + 1, 1, qint64(1) << 50, "больше, чем может занимать"},
        {mb, payroll::kMaxBaseArchiveEntries + 1, qint64(1) << 50, "больше, чем может занимать"},
    };
    for (const Case &c : cases) {
        const QString refusal = payroll::RestoreSpaceRefusal(c.declared, c.entries, c.free);
        if (*c.refusal)
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        else
            EXPECT_EQ(refusal, QString());
    }

    // Five entries of nearly 4 GB of zeros each, in an archive of a few hundred bytes: refused
    // before anything is unpacked, whatever the disk has free.
    Session s;
    datatest::TempFolder zips;
    const fs::path zip = zips.path() / "zeros.zip";
    writeText(zip, payrolltest::declaringArchive(5, 0xFFFFFF00u));
    const auto before = filesOf(s.path());
    const payroll::RestoreOutcome out = s.restore(zipOf(zip));
    EXPECT_EQ(out.status, Status::ArchiveFailed);
    EXPECT_TRUE(out.error.contains(QStringLiteral("МБ"))) << out.error.toStdString();
    EXPECT_EQ(filesOf(s.path()), before);
    EXPECT_TRUE(fs::is_empty(s.path() / "BACK"));
    EXPECT_TRUE(fs::is_empty(s.path() / "ARC"));
}

} // namespace
} // namespace archivetest
