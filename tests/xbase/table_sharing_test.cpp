// Sharing between workstations (a helper process) and between table objects of one program:
// exclusive opens, record, header and file locks, killed lock holders, file swaps, and
// processes killed while writing.
#include "table_process.h"
#include "table_testkit.h"

#include "xbase/error.h"
#include "xbase/file_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

using namespace xbase;
using tabletest::errorOf;
using tabletest::HelperProcess;
using tabletest::openTable;
using tabletest::ScratchDir;

namespace {

std::string err(ErrorCode c)
{
    return "error " + std::to_string(int(c));
}

bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

class SharingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("T.DBF");
        env.createTable(path, tabletest::allKindsFields());
        auto t = openTable(env, path);
        for (int i = 0; i < 10; ++i) {
            t->append();
            t->setText(0, "row" + std::to_string(i + 1));
            t->post();
        }
        env.settings().lockWaitMs = 200;
    }
    ScratchDir dir;
    Environment env;
    std::string path;
};

} // namespace

TEST_F(SharingTest, ExclusiveOpenWaitsForEveryOtherWorkstationToClose)
{
    HelperProcess a;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    EXPECT_FALSE(env.canOpenExclusive(path));
    EXPECT_EQ(errorOf([&] { openTable(env, path, true); }), ErrorCode::SharingViolation);
    ASSERT_EQ(a.ask("close"), "ok");
    EXPECT_TRUE(env.canOpenExclusive(path));
    auto t = openTable(env, path, true);
    EXPECT_TRUE(t->exclusive());
    // And the other way round: while this workstation holds it, the other cannot even share.
    EXPECT_TRUE(startsWith(a.ask("open " + path + " shared"), err(ErrorCode::SharingViolation)));
    t->close();
    EXPECT_EQ(a.ask("open " + path + " exclusive"), "ok");
    EXPECT_EQ(errorOf([&] { openTable(env, path); }), ErrorCode::SharingViolation);
}

TEST_F(SharingTest, TwoTableObjectsOfOneProgramConflictLikeTwoWorkstations)
{
    auto first = openTable(env, path);
    auto second = openTable(env, path);
    EXPECT_FALSE(env.canOpenExclusive(path)); // "another window of this program has it"
    EXPECT_EQ(errorOf([&] { openTable(env, path, true); }), ErrorCode::SharingViolation);
    first->goTo(5);
    first->edit();
    second->goTo(5);
    EXPECT_EQ(errorOf([&] { second->edit(); }), ErrorCode::LockConflict);
    second->goTo(6);
    second->edit(); // the second object holds record 6
    first->cancel();
    first->close(); // closing one object must not drop the other's locks
    HelperProcess b;
    ASSERT_EQ(b.ask("open " + path + " shared"), "ok");
    EXPECT_TRUE(startsWith(b.ask("lock 6"), err(ErrorCode::LockConflict)));
    EXPECT_EQ(b.ask("lock 5"), "ok");
    second->cancel();
    EXPECT_EQ(b.ask("lock 6"), "ok");
}

TEST_F(SharingTest, ARecordLockedElsewhereGivesLockConflictAfterTheWait)
{
    HelperProcess a;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    ASSERT_EQ(a.ask("edit 5"), "ok");
    auto t = openTable(env, path);
    t->goTo(5);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf([&] { t->edit(); }), ErrorCode::LockConflict);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(t->state(), Table::State::Browse);
    t->goTo(6);
    t->edit();
    t->setText(0, "mine");
    t->post();
    // Once A posts, the record is free again.
    ASSERT_EQ(a.ask("post"), "ok");
    t->goTo(5);
    EXPECT_NO_THROW(t->edit());
    t->cancel();
}

TEST_F(SharingTest, AppendWaitsForAFileLockAndWritesNothingOnConflict)
{
    HelperProcess a;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    ASSERT_EQ(a.ask("lockfile"), "ok");
    auto t = openTable(env, path);
    uint32_t before = t->recCount();
    EXPECT_EQ(errorOf([&] { t->append(); }), ErrorCode::LockConflict);
    EXPECT_EQ(t->recCount(), before);
    EXPECT_EQ(std::filesystem::file_size(path), 32u + 5 * 32 + 1 + before * 52u + 1);
    t->goTo(1);
    EXPECT_EQ(errorOf([&] { t->edit(); }), ErrorCode::LockConflict);
    a.kill();
    EXPECT_EQ(t->append(), before + 1);
    t->post();
}

TEST_F(SharingTest, WithHeaderLockKeepsOtherAppendsOutUntilItEnds)
{
    HelperProcess a;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    auto t = openTable(env, path);
    uint32_t appended = 0;
    t->withHeaderLock([&] {
        // "highest number + 1" and its append cannot interleave with another workstation's.
        EXPECT_TRUE(startsWith(a.ask("append 1 X"), err(ErrorCode::LockConflict)));
        appended = t->append();
        t->post();
    });
    EXPECT_EQ(appended, 11u);
    EXPECT_EQ(a.ask("append 1 X"), "ok");
    EXPECT_EQ(t->recCount(), 12u);
}

// A write batch takes the file lock when no record is locked: another station cannot lock a
// record until it ends, the cursors of this program still keep each other's records, a record
// a cursor still edits stays locked after it, and a record posted in it reads back the same
// through another cursor.
TEST_F(SharingTest, AWriteBatchHoldsEveryRecordWhenNoneIsLocked)
{
    HelperProcess a;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    auto t = openTable(env, path);
    auto second = openTable(env, path);
    std::atomic<bool> locked{false};
    std::thread locker;
    {
        Table::WriteBatch batch(*t);
        locker = std::thread([&] {
            EXPECT_EQ(a.ask("lock 3"), "ok");
            locked = true;
        });
        t->goTo(5);
        t->edit();
        t->setText(0, "in the batch");
        t->post();
        second->goTo(5);
        EXPECT_EQ(second->text(0).substr(0, 12), "in the batch");
        second->goTo(6);
        second->edit();
        t->goTo(6);
        EXPECT_EQ(errorOf([&] { t->edit(); }), ErrorCode::LockConflict);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_FALSE(locked) << "another station locked a record inside the batch";
        batch.finish();
    }
    locker.join();
    EXPECT_TRUE(locked);
    EXPECT_TRUE(startsWith(a.ask("lock 6"), err(ErrorCode::LockConflict)));
    second->cancel();
    EXPECT_EQ(a.ask("lock 6"), "ok");
}

// With a record locked elsewhere the batch goes on without the file lock: that record stays
// the other station's, the others are locked one by one.
TEST_F(SharingTest, AWriteBatchBesideALockedRecordLocksRecordByRecord)
{
    HelperProcess a;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    ASSERT_EQ(a.ask("edit 2"), "ok");
    auto t = openTable(env, path);
    {
        Table::WriteBatch batch(*t);
        t->goTo(2);
        EXPECT_EQ(errorOf([&] { t->edit(); }), ErrorCode::LockConflict);
        t->goTo(7);
        t->edit();
        t->setText(0, "mine");
        t->post();
        t->append();
        t->setText(0, "appended");
        t->post();
        batch.finish();
    }
    EXPECT_EQ(a.ask("post"), "ok");
    EXPECT_EQ(a.ask("lock 7"), "ok");
    EXPECT_EQ(a.ask("count"), "ok 11");
}

TEST_F(SharingTest, LocksOfAKilledWorkstationAreGoneAtOnce)
{
    HelperProcess a;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    ASSERT_EQ(a.ask("edit 3"), "ok");
    a.kill();
    auto t = openTable(env, path);
    env.settings().lockWaitMs = 0;
    t->goTo(3);
    EXPECT_NO_THROW(t->edit());
    t->cancel();
}

TEST_F(SharingTest, ConcurrentAppendsLoseNoRow)
{
    HelperProcess a, b;
    ASSERT_EQ(a.ask("open " + path + " shared"), "ok");
    ASSERT_EQ(b.ask("open " + path + " shared"), "ok");
    std::string ra, rb;
    std::thread ta([&] { ra = a.ask("append 1500 A"); });
    std::thread tb([&] { rb = b.ask("append 1500 B"); });
    ta.join();
    tb.join();
    ASSERT_EQ(ra, "ok");
    ASSERT_EQ(rb, "ok");
    auto t = openTable(env, path);
    ASSERT_EQ(t->recCount(), 10u + 3000u);
    std::set<std::string> names;
    for (t->goTop(); !t->eof(); t->skip()) {
        std::string fam = t->text(0);
        names.insert(fam);
        if (t->recno() > 10)
            EXPECT_EQ(t->memoText(4), "memo " + fam.substr(0, fam.find(' ')));
    }
    EXPECT_EQ(names.size(), 3010u);
}

TEST_F(SharingTest, AnOpenDuringAFileSwapSeesTheOldOrTheNewTableNeverAMix)
{
    std::string swapped = dir.file("S.DBF");
    env.createTable(swapped, {{"FAM", 'C', 0, 20, 0}});
    HelperProcess a;
    ASSERT_EQ(a.ask("swap " + swapped), "ok swapping");
    int opened = 0, refused = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
        Environment b;
        try {
            auto t = openTable(b, swapped);
            ++opened;
            // A complete table: every row written by one round, structure of that round.
            uint32_t n = t->recCount();
            ASSERT_TRUE(n == 0 || n == 50) << n;
            if (n == 0)
                continue;
            t->goTo(1);
            std::string first = t->text(0);
            bool extra = t->fieldIndex("EXTRA") >= 0;
            int round = std::stoi(first.substr(4));
            EXPECT_EQ(extra, round % 2 == 1);
            for (t->goTop(); !t->eof(); t->skip())
                ASSERT_EQ(t->text(0), first);
        } catch (const Error &e) {
            ASSERT_TRUE(e.code == ErrorCode::SharingViolation || e.code == ErrorCode::FileNotFound)
                << e.what();
            ++refused;
        }
    }
    EXPECT_GT(opened + refused, 0);
}

TEST_F(SharingTest, AKilledWriterLeavesAReadableTableWithEveryMemo)
{
    std::mt19937 rng(20261212);
    for (int round = 0; round < 8; ++round) {
        {
            HelperProcess a;
            ASSERT_EQ(a.ask("open " + path + (round % 2 ? " exclusive" : " shared")), "ok");
            ASSERT_EQ(a.ask("churn " + std::to_string(round)), "ok churning");
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 60));
            a.kill();
        }
        SCOPED_TRACE("round " + std::to_string(round));
        Environment after;
        after.settings().hideDeleted = false;
        auto t = openTable(after, path);
        File f(path, File::Mode::ReadOnly);
        uint64_t body = f.size() - (32 + 5 * 32 + 1);
        EXPECT_EQ(t->recCount(), body / 52);
        for (t->goTop(); !t->eof(); t->skip()) {
            char flag = t->record()[0];
            ASSERT_TRUE(flag == ' ' || flag == '*');
            ASSERT_NO_THROW(t->memoText(4)) << "record " << t->recno();
        }
        // Writing goes on where the killed writer stopped.
        t->append();
        t->setText(4, "after the crash");
        t->post();
        EXPECT_EQ(t->memoText(4), "after the crash");
    }
}
