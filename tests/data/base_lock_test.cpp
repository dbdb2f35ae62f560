// The base lock between two workstations (this test and data_base_files_tool), and the
// recovery at start: journals of operations this program can or cannot finish.
#include "base_files_fixture.h"

#include "data/base_files/base_lock.h"
#include "data/base_files/base_recovery.h"
#include "data/base_files/operation_journal.h"
#include "data/startup_checks.h"

using namespace basefiles;
using data::BaseLock;

namespace {

// A second workstation holding the base lock until it is destroyed.
class Station
{
public:
    Station(const fs::path &base, const char *mode)
        : child_(testproc::startChild(kTool, {"hold", base.string(), mode}))
    {
        char line[256] = {};
        if (child_.fromChild && std::fgets(line, sizeof line, child_.fromChild))
            answer_ = line;
    }
    ~Station()
    {
        if (child_.pid > 0)
            finish(child_);
    }
    bool holds() const { return answer_.rfind("ok", 0) == 0; }
    void kill()
    {
        ::kill(child_.pid, SIGKILL);
        finish(child_);
        child_.pid = -1;
    }

private:
    testproc::ChildPipes child_;
    std::string answer_;
};

class LockTest : public ::testing::Test
{
protected:
    QString qbase() const { return QString::fromStdString(folder.path().string()); }
    datatest::TempFolder folder;
};

} // namespace

TEST_F(LockTest, SharedBesideSharedButNotExclusive)
{
    Station other(folder.path(), "shared");
    ASSERT_TRUE(other.holds());
    BaseLock lock;
    ASSERT_TRUE(lock.EnterShared(qbase()));
    EXPECT_FALSE(lock.TryExclusive()) << "another workstation is in the base";
    EXPECT_FALSE(data::ExclusiveBaseUse(lock).ok());
    EXPECT_TRUE(lock.isHeld());
    EXPECT_FALSE(lock.isExclusive());
}

TEST_F(LockTest, ExclusiveUseRefusesAStartWithTheMessage)
{
    BaseLock lock;
    ASSERT_TRUE(lock.EnterShared(qbase()));
    {
        data::ExclusiveBaseUse use(lock);
        ASSERT_TRUE(use.ok());
        const ToolRun start = runTool({"enter", folder.path().string()});
        EXPECT_TRUE(start.has("refused")) << start.text();
        EXPECT_TRUE(start.has("error " + data::BaseBusyText().toStdString())) << start.text();
        Station other(folder.path(), "shared");
        EXPECT_FALSE(other.holds());
    }
    EXPECT_FALSE(lock.isExclusive()) << "back to shared when the operation ends";
    EXPECT_TRUE(runTool({"enter", folder.path().string()}).has("ok"));
}

TEST_F(LockTest, StartIsRefusedWhileAnotherHoldsTheBaseAndGoesOnOnceItIsKilled)
{
    Station other(folder.path(), "exclusive");
    ASSERT_TRUE(other.holds());
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, qbase());
    dm.SetBaseFolder(qbase());
    EXPECT_FALSE(data::EnterBase(dm, 0));
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>({data::BaseBusyText()}));
    other.kill();
    EXPECT_TRUE(data::EnterBase(dm, 0)) << "a killed holder lets go of the base";
    EXPECT_TRUE(dm.baseLock().TryExclusive());
}

namespace {

class RecoveryTest : public LockTest
{
protected:
    RecoveryTest()
    {
        fs::create_directories(folder.path() / "WORK");
        dm.SetBaseFolder(qbase());
    }
    ~RecoveryTest() override { data::UnregisterOperationFinisher(QStringLiteral("Renumber")); }

    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, qbase()};
};

} // namespace

TEST_F(RecoveryTest, FinisherGetsTheJournalAndTheStartGoesOn)
{
    data::OperationJournal journal(qbase(), QStringLiteral("Renumber"));
    journal.SetArgument(QStringLiteral("Old"), QStringLiteral("12"));
    journal.SetArgument(QStringLiteral("New"), QStringLiteral("40"));
    ASSERT_EQ(journal.Pass(QStringLiteral("archive")), QString());
    data::OperationRecord seen;
    bool exclusive = false;
    data::RegisterOperationFinisher(
        QStringLiteral("Renumber"), [&](data::TDMform &d, const data::OperationRecord &r) {
            seen = r;
            exclusive = d.baseLock().isExclusive();
            return data::FinishResult{true, QStringLiteral("Смена номера 12 на 40 завершена.")};
        });
    ASSERT_TRUE(data::EnterBase(dm));
    EXPECT_TRUE(data::RecoverInterruptedWork(dm));
    EXPECT_EQ(seen.step, QStringLiteral("archive"));
    EXPECT_EQ(seen.Argument(QStringLiteral("old")), QStringLiteral("12"));
    EXPECT_EQ(seen.Argument(QStringLiteral("New")), QStringLiteral("40"));
    EXPECT_TRUE(exclusive) << "finishers run with the base to themselves";
    EXPECT_FALSE(dm.baseLock().isExclusive());
    EXPECT_EQ(messenger.texts(common::MessageKind::Info),
              std::vector<QString>({QStringLiteral("Смена номера 12 на 40 завершена.")}));
    EXPECT_FALSE(data::HasInterruptedWork(qbase()));
}

TEST_F(RecoveryTest, FailingFinisherRefusesTheStartAndKeepsItsJournal)
{
    ASSERT_EQ(data::OperationJournal(qbase(), QStringLiteral("Renumber")).Pass(QStringLiteral("x")),
              QString());
    data::RegisterOperationFinisher(
        QStringLiteral("Renumber"), [](data::TDMform &, const data::OperationRecord &) {
            return data::FinishResult{false, QStringLiteral("Не могу завершить смену номера")};
        });
    EXPECT_FALSE(data::RecoverInterruptedWork(dm));
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>({QStringLiteral("Не могу завершить смену номера")}));
    EXPECT_TRUE(data::HasInterruptedWork(qbase()));
}

TEST_F(RecoveryTest, OperationWithoutFinisherRefusesTheStartBeforeAnyTableOpens)
{
    const fs::path base = testbase::freshCopy(demoBase(), "data_unknown_op_");
    const QString qb = QString::fromStdString(base.string());
    ASSERT_EQ(
        data::OperationJournal(qb, QStringLiteral("RestoreBase")).Pass(QStringLiteral("extracted")),
        QString());
    {
        data::TDMform onBase(env, messenger, qb);
        onBase.SetBaseFolder(qb);
        data::StartupChecks checks(onBase);
        EXPECT_FALSE(checks.RunChecks());
        const std::vector<QString> errors = messenger.texts(common::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("RestoreBase"))) << errors[0].toStdString();
        EXPECT_FALSE(onBase.TableJOP.isOpen());
        EXPECT_FALSE(onBase.TableSet.isOpen());
    }
    EXPECT_TRUE(data::HasInterruptedWork(qb)) << "the journal waits for a program that knows it";
    fs::remove_all(base);
}
