// The journal of a closing as the recovery at start reads it: only the closing's own files are
// ever named, and a damaged journal refuses the start without touching a file.
#include "../../data/data_fixture.h"
#include "../declaring_archive.h"
#include "closing_fixture.h"

#include "data/base_files/operation_journal.h"
#include "payroll/closing/closing_commit.h"
#include "platform/zip_archive.h"

#include <QFile>

namespace closingtest {
namespace {

using payroll::ClosingJournalArgs;

TEST(ClosingJournal, NamesOnlyTheClosingsOwnFiles)
{
    const struct
    {
        const char *what;
        ClosingJournalArgs args;
        bool valid;
    } cases[] = {
        {"the first closing", {"202503", "202504", "ARC\\202503.zip", "WORK\\End0.dbf"}, true},
        {"a later one", {"202503", "202504", "ARC\\202503_2.zip", "WORK\\End12.dbf"}, true},
        {"the year's end", {"202512", "202601", "ARC\\202512.zip", "WORK\\End0.dbf"}, true},
        {"no month", {"", "202504", "ARC\\202503.zip", "WORK\\End0.dbf"}, false},
        {"a month that does not follow",
         {"202503", "202505", "ARC\\202503.zip", "WORK\\End0.dbf"},
         false},
        {"a table outside WORK", {"202503", "202504", "ARC\\202503.zip", "DBF\\ZARVX.dbf"}, false},
        {"a way out", {"202503", "202504", "ARC\\202503.zip", "WORK\\..\\..\\x\\End0.dbf"}, false},
        {"an archive elsewhere", {"202503", "202504", "..\\202503.zip", "WORK\\End0.dbf"}, false},
        {"an archive of another name",
         {"202503", "202504", "ARC\\base.zip", "WORK\\End0.dbf"},
         false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(payroll::JournalArgsValid(c.args), c.valid) << c.what;
}

TEST(ClosingJournal, ADamagedOneRefusesTheStartAndTouchesNothing)
{
    BaseFolder base;
    const fs::path victim = base.path() / "DBF" / "ZARVX.dbf";
    const QByteArray before = [&] {
        QFile f(QString::fromStdString(victim.string()));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(data::WriteOperationLine(base.qpath(), payroll::kClosingOperation,
                                       "Operation=CloseMonth, Step=archived, Month=202503, "
                                       "NextMonth=202504, Archive=\"ARC\\202503.zip\", "
                                       "Table=\"DBF\\ZARVX.dbf\";"),
              "");
    common::RecordingMessenger messenger;
    Station station(base.qpath(), messenger);
    EXPECT_FALSE(station.open());
    ASSERT_FALSE(messenger.messages.empty());
    EXPECT_TRUE(messenger.messages.back().text.startsWith(
        QStringLiteral("Журнал завершения месяца поврежден")));
    QFile f(QString::fromStdString(victim.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The bytes of every file under the base's DBF folder.
std::map<std::string, QByteArray> tableFiles(const fs::path &base)
{
    std::map<std::string, QByteArray> out;
    for (const auto &e : fs::directory_iterator(base / "DBF"))
        out[e.path().filename().string()] = datatest::readBytes(e.path());
    return out;
}

// A closing interrupted while it wrote the base is undone from its archive at the next start; the
// archive lies in the shared base, so one that would not give sound tables back, or would fill
// the disk, refuses the start with the journal kept and no table of the base replaced.
TEST(ClosingJournal, AnUndoFromAnArchiveThatWouldNotServeReplacesNothing)
{
    const struct
    {
        const char *what;
        std::function<void(const fs::path &base, const fs::path &zip)> write;
        const char *refusal;
    } cases[] = {
        {"a table cut short",
         [](const fs::path &base, const fs::path &zip) {
             datatest::TempFolder copy;
             fs::copy(base / "DBF", copy.path() / "DBF");
             const fs::path sprrab = copy.path() / "DBF" / "SPRRAB.dbf";
             datatest::writeBytes(sprrab, datatest::readBytes(sprrab).left(100));
             const QString e = platform::WriteZipFromMasks(
                 QString::fromStdString(zip.string()), copy.qpath(),
                 {{QStringLiteral("DBF\\*.dbf")}, {QStringLiteral("DBF\\*.fpt")}}, {});
             ASSERT_TRUE(e.isEmpty()) << e.toStdString();
         },
         "SPRRAB"},
        {"sizes beyond the disk",
         [](const fs::path &, const fs::path &zip) {
             datatest::writeBytes(zip, payrolltest::declaringArchive(5, 0xFFFFFF00u));
         },
         "МБ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        BaseFolder base;
        c.write(base.path(), base.path() / "ARC" / "202503.zip");
        ASSERT_EQ(data::WriteOperationLine(base.qpath(), payroll::kClosingOperation,
                                           "Operation=CloseMonth, Step=closing, Month=202503, "
                                           "NextMonth=202504, Archive=\"ARC\\202503.zip\", "
                                           "Table=\"WORK\\End0.dbf\";"),
                  "");
        const auto before = tableFiles(base.path());
        common::RecordingMessenger messenger;
        Station station(base.qpath(), messenger);
        EXPECT_FALSE(station.open());
        ASSERT_FALSE(messenger.messages.empty());
        EXPECT_TRUE(messenger.messages.back().text.contains(QString::fromUtf8(c.refusal)))
            << messenger.messages.back().text.toStdString();
        EXPECT_TRUE(tableFiles(base.path()) == before);
        EXPECT_TRUE(fs::exists(base.path() / "WORK" / "CloseMonth.operation"));
    }
}

} // namespace
} // namespace closingtest
