// The journal of a closing as the recovery at start reads it: only the closing's own files are
// ever named, and a damaged journal refuses the start without touching a file.
#include "closing_fixture.h"

#include "data/base_files/operation_journal.h"
#include "payroll/closing/closing_commit.h"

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

} // namespace
} // namespace closingtest
