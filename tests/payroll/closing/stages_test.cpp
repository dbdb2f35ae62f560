// Stages 1 and 2 of month closing: the control totals and their refusals, the name of the month's
// archive, and a failed or cancelled archive, which stops before stage 3 with the base unchanged.
#include "../../data/data_fixture.h"
#include "closing_fixture.h"

#include "data/record_services.h"
#include "data/run_lock.h"
#include "platform/zip_archive.h"

#include <QFile>

namespace closingtest {
namespace {

using payroll::MonthClosing;

const QString kCancelled = QStringLiteral("Завершение месяца отменено оператором!");

TEST(ControlTotals, SumEveryEmployeeOfTheMonth)
{
    ClosingSession s;
    auto c = s.closing();
    ASSERT_TRUE(c->PrepareEndOfMonth());
    ASSERT_TRUE(c->CheckControlTotals()) << s.lastMessage();
    // A's rows and B's: B is not calculated, but his balance is carried as A's is; C has none,
    // the group is no employee.
    EXPECT_DOUBLE_EQ(c->Totals().accrued, 54000);
    EXPECT_DOUBLE_EQ(c->Totals().deducted, 6500);
    EXPECT_DOUBLE_EQ(c->Totals().toPay, 47500);
    EXPECT_EQ(c->NotRecalculated(), 0);
    EXPECT_EQ(c->stage(), MonthClosing::Stage::Archive);
    EXPECT_EQ(c->ArchiveName(), QStringLiteral("ARC\\202503.zip"));
    // The pay-record function still writes into ZARVX until stage 3's loop runs.
    EXPECT_FALSE(s.dm().PayRowsToWork);
    ASSERT_FALSE(s.progress.runs.empty());
    EXPECT_EQ(s.progress.runs[0].maxima, std::vector<int>{4});
    EXPECT_TRUE(s.progress.runs[0].ended);
}

// The refusal names the employees still to be recalculated: the first five and how many.
TEST(ControlTotals, RefuseWhileACalculatedEmployeeIsToBeRecalculated)
{
    const VariantBase seven([](mkbase::BaseSource &b) {
        std::vector<Row> rows;
        for (int tn = 11; tn <= 16; ++tn)
            rows.push_back({{"TN", std::to_string(tn)}, {"YES_RAS", "T"}, {"NO_RAS", "F"}});
        langbase::addRows(b, "DBF", "SPRRAB", rows);
    });
    const struct
    {
        const char *what;
        const fs::path &base;
        int count;
        const char *named;
    } cases[] = {
        {"one", pristineBase(), 1, "Всего 1: 3."},
        {"seven", seven.path(), 7, "Всего 7: 3, 11, 12, 13, 14 и другие."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClosingSession s(c.base);
        s.dm().SetOrder(s.dm().TableSR, QStringLiteral("SR_1"));
        ASSERT_TRUE(s.dm().TableSR->seek("     3"));
        ASSERT_TRUE(data::CheckPer(s.dm(), s.dm().TableSR, false));
        auto closing = s.closing();
        ASSERT_TRUE(closing->PrepareEndOfMonth());
        EXPECT_FALSE(closing->Continue());
        EXPECT_EQ(closing->NotRecalculated(), c.count);
        EXPECT_EQ(
            s.errors(),
            std::vector<QString>{QStringLiteral("Остались не пересчитанные табельные номера!!!\n") +
                                 QString::fromUtf8(c.named) +
                                 QStringLiteral("\nНеобходимо выполнить \"Расчет\" ==> "
                                                "\"Основной расчет зарплаты\".")});
    }
}

TEST(ControlTotals, RefuseWhileAnotherWindowIsOpen)
{
    ClosingSession s;
    payroll::ClosingHooks hooks;
    hooks.openWindows = [] { return 1; };
    auto c = s.closing(hooks);
    ASSERT_TRUE(c->PrepareEndOfMonth());
    EXPECT_FALSE(c->Continue());
    EXPECT_EQ(s.errors(),
              std::vector<QString>{QStringLiteral("Перед завершением месяца закройте все окна!")});
}

// The closing closes the workstation's other windows after saying so; a window its user keeps
// open stops it.
TEST(ControlTotals, CloseTheOtherWindowsFirst)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        ClosingSession s;
        int open = 2;
        payroll::ClosingHooks hooks;
        hooks.openWindows = [&open] { return open; };
        hooks.closeWindows = [&open, closed] {
            open = closed ? 0 : 1;
            return closed;
        };
        auto c = s.closing(hooks);
        ASSERT_TRUE(c->PrepareEndOfMonth());
        EXPECT_EQ(c->Continue(), closed);
        EXPECT_EQ(open, closed ? 0 : 1);
        EXPECT_EQ(s.messenger.texts(common::MessageKind::Info),
                  std::vector<QString>{QStringLiteral("Завершение месяца требует монопольного "
                                                      "режима работы: окна программы будут "
                                                      "закрыты.")});
        EXPECT_TRUE(s.errors().empty());
        EXPECT_EQ(c->stage(), closed ? MonthClosing::Stage::Archive : MonthClosing::Stage::Totals);
    }
}

TEST(ControlTotals, EachStageWaitsForAReportThatRuns)
{
    ClosingSession s;
    const auto before = dumpBase(s.path());
    auto c = s.closing();
    ASSERT_TRUE(c->PrepareEndOfMonth());
    {
        data::RunLock report(QStringLiteral("отчет"));
        EXPECT_FALSE(c->Continue());
        EXPECT_EQ(s.messenger.texts(common::MessageKind::Warning),
                  std::vector<QString>{data::RunLock::BusyMessage()});
        EXPECT_EQ(c->stage(), MonthClosing::Stage::Totals);
    }
    ASSERT_TRUE(c->Continue()) << s.lastMessage();
    ASSERT_EQ(c->stage(), MonthClosing::Stage::Archive);
    {
        data::RunLock report(QStringLiteral("отчет"));
        EXPECT_FALSE(c->Continue());
        EXPECT_EQ(c->stage(), MonthClosing::Stage::Archive);
    }
    c.reset();
    s.station.close();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
}

TEST(ControlTotals, ACancelStopsThemWithNothingChanged)
{
    ClosingSession s;
    const auto before = dumpBase(s.path());
    s.progress.cancelAtPosition = 2;
    {
        auto c = s.closing();
        ASSERT_TRUE(c->PrepareEndOfMonth());
        EXPECT_FALSE(c->Continue());
        EXPECT_EQ(s.errors(), std::vector<QString>{kCancelled});
        EXPECT_TRUE(s.progress.runs[0].cancelAllowed);
    }
    s.station.close();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
}

// ---- the archive's name ----

struct NameCase
{
    const char *name;
    std::vector<std::string> existing; // archives of March already there
    bool answer;                       // to "Архив за ... уже существует!"
    const char *archive;               // what the closing writes; empty: it stops
};

std::ostream &operator<<(std::ostream &os, const NameCase &c)
{
    return os << c.name;
}

class ArchiveName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ArchiveName, IsNeverOneOfAnEarlierClosing)
{
    const NameCase &p = GetParam();
    ClosingSession s;
    std::map<std::string, QByteArray> earlier;
    for (const std::string &name : p.existing) {
        QFile f(QString::fromStdString((s.path() / "ARC" / name).string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        earlier[name] = QByteArray("an earlier closing of ") + name.c_str();
        f.write(earlier[name]);
    }
    s.messenger.scriptAnswer(p.answer ? common::DialogResult::Yes : common::DialogResult::No);
    const bool closed = s.closeMonth();
    EXPECT_EQ(closed, *p.archive != 0) << s.lastMessage();
    if (!p.existing.empty()) {
        const auto questions = s.messenger.texts(common::MessageKind::Confirm);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], QStringLiteral("Архив за Март 2025 года уже существует!\nХотите "
                                               "продолжить завершение месяца ?"));
    }
    if (closed) {
        EXPECT_TRUE(fs::exists(s.path() / "ARC" / p.archive));
        // The latest closing is the month's last archive, as a roll-back looks for it.
        EXPECT_EQ(payroll::ClosingArchives(s.qpath(), QStringLiteral("202503")).last(),
                  QStringLiteral("ARC\\") + p.archive);
    } else
        EXPECT_EQ(s.errors(), std::vector<QString>{kCancelled});
    for (const auto &[name, bytes] : earlier)
        EXPECT_EQ(datatest::readBytes(s.path() / "ARC" / name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveName,
    ::testing::Values(NameCase{"First", {}, true, "202503.zip"},
                      NameCase{"Second", {"202503.zip"}, true, "202503_1.zip"},
                      NameCase{"Third", {"202503.zip", "202503_1.zip"}, true, "202503_2.zip"},
                      NameCase{"AfterAGap", {"202503.zip", "202503_2.zip"}, true, "202503_3.zip"},
                      NameCase{"FirstRemoved", {"202503_1.zip"}, true, "202503_2.zip"},
                      NameCase{"Refused", {"202503.zip"}, false, ""}));

// ---- a failed archive ----

struct FailureCase
{
    const char *name;
    std::function<void(ClosingSession &)> arrange;
    QString error; // the beginning of the message
};

std::ostream &operator<<(std::ostream &os, const FailureCase &c)
{
    return os << c.name;
}

class FailedArchive : public ::testing::TestWithParam<FailureCase>
{
protected:
    void TearDown() override { platform::SetZipVerifyHook({}); }
};

TEST_P(FailedArchive, StopsBeforeStageThreeWithTheBaseUnchanged)
{
    ClosingSession s;
    const auto before = dumpBase(s.path());
    auto c = s.closing();
    ASSERT_TRUE(c->PrepareEndOfMonth());
    ASSERT_TRUE(c->Continue());
    GetParam().arrange(s);
    EXPECT_TRUE(c->Continue());
    EXPECT_EQ(c->stage(), MonthClosing::Stage::Stopped);
    ASSERT_EQ(s.errors().size(), 1u);
    EXPECT_TRUE(s.errors()[0].startsWith(GetParam().error)) << s.errors()[0].toStdString();
    // The base is open again as it was; the closing's files are gone.
    EXPECT_TRUE(s.dm().TableSR.isOpen());
    EXPECT_FALSE(s.dm().PayRowsToWork);
    EXPECT_FALSE(fs::exists(s.file("ARC/202503.zip")));
    EXPECT_FALSE(fs::exists(s.file("WORK/End0.dbf")));
    EXPECT_FALSE(fs::exists(s.file("WORK/CloseMonth.operation")));
    c.reset();
    s.station.close();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
    if (fs::is_directory(s.path() / "ARC"))
        for (const auto &e : fs::directory_iterator(s.path() / "ARC"))
            ADD_FAILURE() << "left in ARC: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedArchive,
    ::testing::Values(FailureCase{"WriteFails",
                                  [](ClosingSession &s) {
                                      // No folder to write the archive into.
                                      fs::remove_all(s.path() / "ARC");
                                      QFile f(QString::fromStdString((s.path() / "ARC").string()));
                                      f.open(QIODevice::WriteOnly);
                                  },
                                  QStringLiteral("Архив базы не записан:\n")},
                      FailureCase{"Cancelled",
                                  [](ClosingSession &s) { s.progress.cancelAtPosition = 30; },
                                  kCancelled},
                      FailureCase{"DamagedBeforeItsVerify",
                                  [](ClosingSession &) {
                                      platform::SetZipVerifyHook([](const QString &temporary) {
                                          QFile f(temporary);
                                          f.open(QIODevice::ReadWrite);
                                          f.seek(f.size() / 2);
                                          const char byte = f.peek(1).at(0);
                                          f.write(QByteArray(1, char(byte ^ 0x55)));
                                      });
                                  },
                                  QStringLiteral("Архив базы не записан:\n")}));

} // namespace
} // namespace closingtest
