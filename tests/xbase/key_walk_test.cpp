// The bounded key walk and the change stamp: what a list builds its rows from and what tells it
// that another workstation wrote to its table.
#include "table_process.h"
#include "table_testkit.h"

#include "xbase/change_stamp.h"
#include "xbase/error.h"
#include "xbase/key_walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

using namespace xbase;
using tabletest::openTable;
using tabletest::ScratchDir;

namespace {

// Accruals of closed months: MES, TN and VOP with the archive's tag NK_2.
struct ArchiveRow
{
    // Six characters, year then month, so that months compared as text fall in date order.
    const char *mes;
    int tn, vop;
    bool deleted;
};
// A row's place here, counted from 1, is its record number, and the expected lists below use those
// numbers. The rows are out of key order on purpose of the tests: a walk by record number and a
// walk by the tag give different lists.
const ArchiveRow kRows[] = {
    {"200503", 12, 1, false}, // 1
    {"200412", 1, 1, false},  // 2
    {"200501", 5, 2, false},  // 3
    {"200503", 3, 1, true},   // 4: deleted
    {"200502", 7, 1, false},  // 5
    {"200504", 1, 1, false},  // 6
    {"200501", 5, 1, false},  // 7
    {"200503", 3, 2, false},  // 8
};

// Gives each test a freshly built table, opened anew after the writing handle was closed, so the
// walks start from what was stored and not from the state the appends left.
class KeyWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("ZARARC");
        // The zeros before the lengths are offsets still to be worked out. Byte 0 of a record is
        // the deletion mark, so MES lies at bytes 1 to 6, TN at 7 to 12 and VOP at 13 to 15.
        env.createTable(path, {{"MES", 'C', 0, 6, 0}, {"TN", 'N', 0, 6, 0}, {"VOP", 'N', 0, 3, 0}});
        auto t = openTable(env, path, true);
        for (const ArchiveRow &r : kRows) {
            t->append();
            t->setText(0, r.mes);
            t->setNumber(1, r.tn);
            t->setNumber(2, r.vop);
            t->post();
            // Deletion only marks the record just posted: row 4 keeps its number and its key,
            // which is why walks with skipDeleted off still return it.
            if (r.deleted)
                t->remove();
        }
        // str() pads on the left with blanks, so numbers compared as text keep their numeric
        // order: TN 5 sorts before TN 12. Row 3 gets the 15-character key "200501     5  2".
        t->createTag("NK_2", "MES+str(TN,6)+str(VOP,3)");
        t->close();
        table = openTable(env, path);
    }

    // Members are destroyed in reverse order, so the table goes before its environment and the
    // scratch directory goes last. Keep this order when adding members.
    ScratchDir dir;
    Environment env;
    std::string path;
    std::unique_ptr<Table> table;
};

} // namespace

// A bound is compared only over its own length. High "200503" therefore takes in the longer key
// "200503    12  1", and low "200501     5  2" starts at row 3, leaving out row 7, whose key ends
// in 1. No key begins with "2005021"; the blank after "200502" in row 5's key sorts below the "1",
// so the backward walk starts at row 5.
TEST_F(KeyWalkTest, CollectsTheKeysWithinBoundsInKeyOrder)
{
    // NK_2 order: 2 (200412), 7 3 (200501 TN 5, VOP 1 then 2), 5 (200502), 4 8 1 (200503 TN 3,
    // 3, 12), 6 (200504).
    struct Case
    {
        const char *name;
        KeyWalk walk;
        // Record numbers in the order the walk must give them; a right set in the wrong order
        // fails.
        std::vector<uint32_t> rows;
    } cases[] = {
        {"whole tag", {.tag = "nk_2"}, {2, 7, 3, 5, 8, 1, 6}},
        {"deleted rows kept", {.tag = "NK_2", .skipDeleted = false}, {2, 7, 3, 5, 4, 8, 1, 6}},
        {"a period takes every key of its last month",
         {.tag = "NK_2", .low = "200501", .high = "200503"},
         {7, 3, 5, 8, 1}},
        {"one month as both bounds", {.tag = "NK_2", .low = "200503", .high = "200503"}, {8, 1}},
        {"a longer low bound", {.tag = "NK_2", .low = "200501     5  2"}, {3, 5, 8, 1, 6}},
        {"backward", {.tag = "NK_2", .backward = true}, {6, 1, 8, 5, 3, 7, 2}},
        {"backward within bounds",
         {.tag = "NK_2", .low = "200501", .high = "200503", .backward = true},
         {1, 8, 5, 3, 7}},
        {"backward from a high bound no key begins with",
         {.tag = "NK_2", .high = "2005021", .backward = true},
         {5, 3, 7, 2}},
        {"an empty scope", {.tag = "NK_2", .low = "200506", .high = "200512"}, {}},
        {"bounds the wrong way round", {.tag = "NK_2", .low = "200503", .high = "200501"}, {}},
        {"a predicate",
         {.tag = "NK_2",
          .keep = [](const RecordSource &r) { return r.record().substr(1, 6) == "200503"; }},
         {8, 1}},
        {"deleted rows kept, then refused by a predicate",
         {.tag = "NK_2",
          .skipDeleted = false,
          .keep = [](const RecordSource &r) { return !r.deleted(); }},
         {2, 7, 3, 5, 8, 1, 6}},
        {"record order", {}, {1, 2, 3, 5, 6, 7, 8}},
        {"record order backward, deleted kept",
         {.backward = true, .skipDeleted = false},
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"record order ignores bounds", {.low = "200504"}, {1, 2, 3, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table->walkKeys(c.walk), c.rows);
    }
}

// A list may rebuild its rows while the user stands on a record, so the walk has to leave the
// table's own position and order alone.
TEST_F(KeyWalkTest, MovesNoCursorAndRefusesATagTheIndexLacks)
{
    table->setOrder("NK_2");
    table->goTo(5);
    table->walkKeys({.tag = "NK_2", .low = "200503"});
    EXPECT_EQ(table->recno(), 5u);
    // After row 5 the tag has row 4, which is deleted and passed over, then row 8. In record order
    // the next would be 6, so this also shows that the order set above is still in force.
    table->skip();
    EXPECT_EQ(table->recno(), 8u); // the cursor walks on from where it stood

    // Caught by hand because the error code matters here, not just that something is thrown.
    try {
        table->walkKeys({.tag = "NK_9"});
        FAIL() << "a missing tag must not be walked in record order";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::IndexMissing);
    }
    OpenOptions o;
    o.path = path + ".dbf"; // by a name with extension: no orders
    auto plain = env.open(o);
    EXPECT_THROW(plain->walkKeys({.tag = "NK_2"}), Error);
    // Without a tag name no index is needed, so the same table can still be walked by record
    // number.
    EXPECT_EQ(plain->walkKeys({}), (std::vector<uint32_t>{1, 2, 3, 5, 6, 7, 8}));
}

// Random tables with random deletions: the walk gives what the cursor's own walk gives for the
// same tag, scope, filter and deleted rule, and as many rows as countRows().
TEST(KeyWalkRandom, EqualsTheCursorWalkAndTheCount)
{
    ScratchDir dir;
    Environment env;
    // A fixed seed repeats the same number sequence on each run, so a failing round and probe can
    // be reproduced.
    std::mt19937 rng(20240613);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::string path = dir.file("R" + std::to_string(round));
        env.createTable(path, {{"K", 'C', 0, 4, 0}, {"N", 'N', 0, 5, 0}});
        // Rounds 0 to 2 make at most 300 rows, the later ones up to 9000, so both small and larger
        // indexes are walked.
        const int rows = 1 + int(rng() % (round < 3 ? 300 : 9000));
        {
            auto t = openTable(env, path, true);
            for (int i = 0; i < rows; ++i) {
                t->append();
                std::string k;
                // Four letters give only 256 values of K, so short bounds match many rows and
                // equal K values are common.
                for (int j = 0; j < 4; ++j)
                    k += char('A' + rng() % 4);
                t->setText(0, k);
                t->setNumber(1, double(rng() % 100));
                t->post();
                if (rng() % 5 == 0)
                    t->remove();
            }
            t->createTag("K", "K+str(N,5)");
            t->close();
        }
        auto t = openTable(env, path);
        t->setOrder("K");
        for (int probe = 0; probe < 8; ++probe) {
            KeyWalk w{.tag = "K"};
            std::string low(1 + rng() % 2, char('A' + rng() % 4));
            std::string high = low;
            // The upper bound is the lower one or its next letter: "BB" gives "BB" or "BC". From
            // "D" it may become "E", which no key begins with.
            high.back() = char(high.back() + rng() % 2);
            // Probes 0 and 4 run over the whole tag, the others within bounds. Filters go with odd
            // probes and deleted rows are kept in probes 2 and 5, so probe 5 combines bounds, a
            // filter and deleted rows.
            if (probe % 4 != 0) {
                w.low = low;
                w.high = high;
                t->setScope(low, high);
            } else {
                t->clearScope();
            }
            const int limit = int(rng() % 100);
            if (probe % 2) {
                w.keep = [limit](const RecordSource &r) {
                    // N follows the deletion mark and the four bytes of K, so it starts at byte 5;
                    // stoi skips its leading blanks. A limit of 0 refuses every row, which tests
                    // an empty result.
                    return std::stoi(std::string(r.record().substr(5, 5))) < limit;
                };
                t->setFilter(w.keep);
            } else {
                t->clearFilter();
            }
            w.skipDeleted = probe % 3 != 2;
            // The cursor takes the deleted rule from the environment, while the walk takes it from
            // its own field. Both must be set alike or the lists could not be compared.
            env.settings().hideDeleted = w.skipDeleted;

            std::vector<uint32_t> forward, backward;
            for (t->goTop(); !t->eof(); t->skip())
                forward.push_back(t->recno());
            // Both ends are tested, so the loop also stops at once when no row qualifies,
            // whichever end goBottom() reports.
            for (t->goBottom(); !t->eof() && !t->bof(); t->skip(-1))
                backward.push_back(t->recno());
            EXPECT_EQ(t->walkKeys(w), forward);
            // countRows() is given no bounds: it goes by the scope, filter and deleted rule set on
            // the table above.
            EXPECT_EQ(t->countRows(), forward.size());
            {
                // Inside a write batch the records read are kept in memory and read from
                // there.
                Table::WriteBatch batch(*t);
                EXPECT_EQ(t->walkKeys(w), forward);
                batch.finish();
            }
            w.backward = true;
            EXPECT_EQ(t->walkKeys(w), backward);
        }
        env.settings().hideDeleted = true;
        t->close();
    }
}

// ---- the change stamp ----

namespace {

// Only the table file is described; the memo, index and record count keep their defaults, so two
// such stamps differ in nothing but times.
ChangeStamp stampAt(int64_t takenNs, int64_t modifiedNs)
{
    ChangeStamp s;
    s.takenNs = takenNs;
    s.dbf = {.exists = true, .size = 100, .modifiedNs = modifiedNs, .changedNs = modifiedNs};
    return s;
}

constexpr int64_t kSecond = 1'000'000'000;

} // namespace

// Equal file times prove nothing when the earlier look came too close to the write, since a second
// write could leave the same time. A file 10 seconds old at the look counts as unchanged, one half
// a second old does not, although its times are equal in both stamps.
TEST(ChangeStamp, ALookSoonAfterAWriteNeverCountsAsUnchanged)
{
    const int64_t now = 1'700'000'000 * kSecond;
    struct Case
    {
        const char *name;
        ChangeStamp before, after;
        bool unchanged;
    } cases[] = {
        {"settled and the same", stampAt(now, now - 10 * kSecond),
         stampAt(now + kSecond, now - 10 * kSecond), true},
        {"taken in the second of the last write", stampAt(now, now - kSecond / 2),
         stampAt(now + 5 * kSecond, now - kSecond / 2), false},
        {"a file time after the look (another clock)", stampAt(now, now + kSecond),
         stampAt(now + 5 * kSecond, now + kSecond), false},
        {"written since", stampAt(now, now - 10 * kSecond), stampAt(now + kSecond, now), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unchangedSince(c.before, c.after), c.unchanged);
    }
    // With settled and equal times, a different record count or a newly present index must each be
    // enough on its own to deny "unchanged".
    ChangeStamp other = stampAt(now, now - 10 * kSecond);
    other.records = 1;
    EXPECT_FALSE(unchangedSince(stampAt(now, now - 10 * kSecond), other));
    other = stampAt(now, now - 10 * kSecond);
    other.index.exists = true; // an index file appeared
    EXPECT_FALSE(unchangedSince(stampAt(now, now - 10 * kSecond), other));
}

// Another process appends, edits and deletes: each write changes the stamp; reading, seeking,
// walking and record locks of either side do not.
TEST(ChangeStamp, EveryWriteElsewhereChangesItAndReadsDoNot)
{
    ScratchDir dir;
    Environment env;
    const std::string path = dir.file("STAMP");
    env.createTable(path, tabletest::allKindsFields());
    {
        auto t = openTable(env, path, true);
        for (int i = 0; i < 10; ++i) {
            t->append();
            t->setText(0, "row" + std::to_string(i));
            t->setText(4, "memo " + std::to_string(i));
            t->post();
        }
        t->createTag("FAM", "FAM");
        t->close();
    }
    auto table = openTable(env, path);
    table->setOrder("FAM");
    tabletest::HelperProcess other;
    // Later steps need the other process to hold the table open, so a failure here ends the test.
    ASSERT_EQ(other.ask("open " + path + " shared"), "ok");

    // A write in the same clock tick as a look could keep the file's time; the steps below are
    // apart by more than a tick, so each write shows in the times.
    auto tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    // Uses sameState() and not unchangedSince(), which would refuse looks taken this soon after a
    // write. The new stamp becomes the base for the next step, so each check covers only what
    // happened since the previous one.
    auto changed = [&](ChangeStamp &last) {
        ChangeStamp now = table->changeStamp();
        const bool differs = !last.sameState(now);
        last = now;
        return differs;
    };
    ChangeStamp last = table->changeStamp();
    EXPECT_TRUE(last.dbf.exists && last.memo.exists && last.index.exists);
    EXPECT_EQ(last.records, 10u);

    tick();
    table->goTo(3);
    (void)table->text(0);
    (void)table->memoText(4);
    table->seek("row7");
    table->walkKeys({.tag = "FAM"});
    (void)table->countRows();
    // The two sides lock different records, 4 there and 5 here, so neither lock stands in the
    // other's way.
    ASSERT_EQ(other.ask("lock 4"), "ok");
    EXPECT_TRUE(table->lockRecord(5));
    table->unlockRecord(5);
    EXPECT_FALSE(changed(last)) << "reads and locks";

    tick();
    ASSERT_EQ(other.ask("append 1 new"), "ok");
    EXPECT_TRUE(changed(last)) << "an append";
    // The count comes from the other process's append, though this table was opened when there
    // were ten records.
    EXPECT_EQ(last.records, 11u);

    tick();
    ASSERT_EQ(other.ask("edit 2"), "ok");
    ASSERT_EQ(other.ask("post"), "ok");
    EXPECT_TRUE(changed(last)) << "an edit";

    tick();
    ASSERT_EQ(other.ask("delete 6"), "ok");
    EXPECT_TRUE(changed(last)) << "a delete";
    // A deletion only marks the record, so the count stays at 11 and the change has to show
    // elsewhere in the stamp.
    EXPECT_EQ(last.records, 11u);

    tick();
    // The two looks were taken at different moments, yet the state is the same: the time of
    // looking is no part of the comparison.
    EXPECT_FALSE(changed(last)) << "nothing since";
}
