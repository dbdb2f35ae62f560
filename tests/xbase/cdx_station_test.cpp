// The index with a second workstation (a helper process): writers killed at random moments,
// two stations appending at once, and an open cursor that sees another station's new rows and
// changed keys without reopening.
#include "cdx_process.h"
#include "cdx_testkit.h"

#include "xbase/cdx_opener.h"
#include "xbase/table.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

using namespace cdxtest;

namespace {

// A ZARVX-shaped table with its six tags in a scratch folder.
struct ZarvxBase
{
    TempDir dir;
    std::string path = dir.file("ZARVX"); // without extension: the structural index opens too

    ZarvxBase()
    {
        Environment env;
        env.createTable(path + ".dbf", zarvxFields());
        auto t = open(env, true);
        for (const auto &[name, expr] : zarvxTags())
            t->createTag(name, expr);
    }
    std::unique_ptr<Table> open(Environment &env, bool exclusive, bool index = true) const
    {
        OpenOptions o;
        o.path = path;
        o.exclusive = exclusive;
        o.openIndex = index;
        return env.open(o);
    }
    std::string open(Station &s, const char *mode) const
    {
        return s.ask("open " + path + " " + mode);
    }
    // Station `a` opens the table shared and appends rows ("count seed firstTn label"); the
    // returned cursor of this process stands on the same table in `order`.
    std::unique_ptr<Table> withRows(Station &a, Environment &env, const std::string &rows,
                                    const char *order) const
    {
        EXPECT_EQ(open(a, "shared"), "ok");
        EXPECT_EQ(a.ask("append " + rows), "ok");
        auto b = open(env, false);
        EXPECT_TRUE(b->setOrder(order));
        return b;
    }
};

// What is wrong with the tags of `path` against the table's records (the index error itself
// when the index does not even open).
std::vector<std::string> tagProblems(const std::string &path)
{
    try {
        return checkStructuralIndex(path);
    } catch (const Error &e) {
        EXPECT_TRUE(e.isIndexDamage()) << e.what();
        return {e.what()};
    }
}

// The .cdx a fresh build of the six tags gives for the records of `path`.
std::string freshBuild(const ZarvxBase &base)
{
    std::string fresh = base.dir.file("FRESH");
    std::filesystem::copy_file(base.path + ".dbf", fresh + ".dbf",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(fresh + ".cdx");
    {
        Environment env;
        OpenOptions o;
        o.path = fresh;
        o.exclusive = true;
        auto t = env.open(o);
        for (const auto &[name, expr] : zarvxTags())
            t->createTag(name, expr);
    }
    return readAll(fresh + ".cdx");
}

// The update counter differs between two files with the same tags; nothing else may.
void expectSameTrees(std::string a, std::string b)
{
    ASSERT_GE(a.size(), 12u);
    ASSERT_GE(b.size(), 12u);
    a.replace(8, 4, 4, '\0');
    b.replace(8, 4, 4, '\0');
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the rebuilt index differs from a fresh build";
}

} // namespace

// A station appending, changing keys, deleting and recalling is killed at random moments (in
// shared use, exclusive, exclusive with appends kept back, and shared in write batches).
// Afterwards the table opens, every tag is either sound or reported as damaged, and a reindex
// gives exactly the file a fresh build gives.
TEST(CdxCrash, KilledWriterLeavesTagsSoundOrReportedAndReindexEqualsAFreshBuild)
{
    // Looped with --gtest_repeat and --gtest_shuffle, every repeat kills its own way.
    const unsigned loop = unsigned(testing::UnitTest::GetInstance()->random_seed());
    const unsigned seed = 4711 + loop;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    ZarvxBase base;
    {
        Station a;
        ASSERT_EQ(base.open(a, "exclusive"), "ok");
        ASSERT_EQ(a.ask("append 2000 1 1 START"), "ok");
        ASSERT_EQ(a.ask("close"), "ok");
    }
    int reported = 0, sound = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            Station a;
            ASSERT_EQ(base.open(a, round % 4 == 1 || round % 4 == 2 ? "exclusive" : "shared"),
                      "ok");
            if (round % 4 == 2) // appends and their keys kept back, edits written in place
                ASSERT_EQ(a.ask("writebehind"), "ok");
            if (round % 4 == 3) // index pages written once per eight changes
                ASSERT_EQ(a.ask("batches"), "ok");
            ASSERT_EQ(a.ask("churn " + std::to_string(loop + unsigned(round))), "ok churning");
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 120));
            a.kill();
        }
        Environment env;
        {
            auto plain = base.open(env, false, false);
            uint64_t size = std::filesystem::file_size(base.path + ".dbf");
            uint32_t headerLength = 32 + 15 * 32 + 1, recordLength = 197;
            EXPECT_EQ(plain->recCount(), (size - headerLength) / recordLength);
        }
        bool opens = true;
        try {
            base.open(env, false);
        } catch (const Error &e) {
            EXPECT_TRUE(e.isIndexDamage()) << e.what();
            opens = false;
        }
        std::vector<std::string> problems = tagProblems(base.path);
        (opens && problems.empty() ? sound : reported)++;

        if (opens) {
            auto t = base.open(env, true);
            t->reindex();
        } else { // what the program's recovery does with an index that does not open
            std::filesystem::remove(base.path + ".cdx");
            auto t = base.open(env, true);
            for (const auto &[name, expr] : zarvxTags())
                t->createTag(name, expr);
        }
        EXPECT_EQ(tagProblems(base.path), std::vector<std::string>());
        expectSameTrees(readAll(base.path + ".cdx"), freshBuild(base));
    }
    // Some kills must have hit a write, or the test did not exercise the damage path.
    EXPECT_GT(reported, 0) << sound << " rounds left every tag sound";
    std::printf("kill rounds: %d sound, %d reported damaged\n", sound, reported);
}

// An exclusive table's appends, with edits in between, on both of its paths: rows written at
// their post with the index's changes kept back (the ordinary path), and rows kept back too
// (write-behind). The files as they are at any moment (what a crash would leave) have sound
// tags or an index reported as damaged, never tags that silently disagree with the rows; on
// the ordinary path they hold every row posted so far. At the end of a write batch, flush,
// unlock, the end of keeping back and close they hold every row with sound tags.
TEST(CdxWriteBehind, FilesOnDiskAreSoundOrMarkedAndWholeAtEveryBoundary)
{
    for (bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "rows kept back" : "rows written at their post");
        ZarvxBase base;
        TempDir copies;
        int copy = 0;
        // The table's files as another program (or a restart after a crash) would find them.
        auto filesNow = [&](uint32_t *rows) {
            std::string path = copies.file("C" + std::to_string(copy++));
            for (const char *ext : {".dbf", ".cdx"})
                std::filesystem::copy_file(base.path + ext, path + ext);
            Environment env;
            OpenOptions o;
            o.path = path;
            o.openIndex = false;
            *rows = env.open(o)->recCount();
            return tagProblems(path);
        };
        Environment env;
        auto t = base.open(env, true);
        t->setWriteBehind(behind);
        std::mt19937 rng(99);
        const int labelField = t->fieldIndex("LABEL"), tnField = t->fieldIndex("TN");
        std::unique_ptr<Table::WriteBatch> batch;
        const std::pair<const char *, std::function<void()>> boundaries[] = {
            {"end of a write batch", [&] { batch->finish(); }},
            {"flush", [&] { t->flush(); }},
            {"unlock", [&] { t->unlockAll(); }},
            {"end of keeping back", [&] { t->setWriteBehind(false); }},
            {"close", [&] { t->close(); }}};
        uint32_t appended = 0, rows = 0;
        int marked = 0;
        for (const auto &[what, boundary] : boundaries) {
            SCOPED_TRACE(what);
            batch.reset();
            if (std::string(what) == "end of a write batch")
                batch = std::make_unique<Table::WriteBatch>(*t);
            for (int i = 0; i < 3000; ++i) {
                t->append();
                t->setNumber(tnField, double(rng() % 500));
                t->setText(labelField, "row " + std::to_string(++appended));
                t->post();
                if (i % 97 == 0) { // an edit written in place while keys are kept back
                    t->goTo(1 + rng() % appended);
                    t->edit();
                    t->setNumber(tnField, double(rng() % 500));
                    t->post();
                }
                if (i % 1000 == 999) {
                    std::vector<std::string> problems = filesNow(&rows);
                    if (behind)
                        EXPECT_LE(rows, appended);
                    else
                        EXPECT_EQ(rows, appended) << "a posted row is not in the file";
                    if (!problems.empty()) {
                        ++marked;
                        EXPECT_NE(problems.front().find("не была завершена"), std::string::npos)
                            << problems.front();
                    }
                }
            }
            boundary();
            if (behind && batch) // rows kept back outlast a write batch: they wait for a flush
                continue;
            EXPECT_EQ(filesNow(&rows), std::vector<std::string>());
            EXPECT_EQ(rows, appended);
        }
        EXPECT_GT(marked, 0) << "no look at the files caught keys kept back";
    }
}

// Rows appended while kept back have their index entries inserted later, in bulk: every look
// at a tag in between (a walk, a step from where the cursor stood, a seek, an edit of a new
// row) must already see them.
TEST(CdxWriteBehind, EntriesInsertedLaterAreSeenByEveryLookAtATag)
{
    ZarvxBase base;
    Environment env;
    env.settings().hideDeleted = false;
    auto t = base.open(env, true);
    t->setWriteBehind(true);
    const int vop = t->fieldIndex("VOP"), tn = t->fieldIndex("TN");
    std::multimap<std::pair<int, int>, uint32_t> model;
    std::mt19937 rng(7);
    auto key = [](int v, int n) {
        std::string a = std::to_string(v), b = std::to_string(n);
        return std::string(3 - a.size(), ' ') + a + std::string(6 - b.size(), ' ') + b;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Appends in record order leave their entries waiting; in key order each post places
        // the cursor on its key.
        t->setOrder(round % 8 < 6 ? "" : "ZAR_4");
        for (int i = 0; i < 50; ++i) {
            int v = int(rng() % 30), n = int(rng() % 1000);
            uint32_t r = t->append();
            t->setNumber(vop, v);
            t->setNumber(tn, n);
            t->post();
            model.emplace(std::make_pair(v, n), r);
        }
        if (round % 4 != 3)
            t->goTo(t->recCount() + 1); // from the end no key is looked up when the order changes
        ASSERT_TRUE(t->setOrder("ZAR_4")); // str(VOP,3)+str(TN,6)
        switch (round % 4) {
        case 0: { // the whole walk in key order
            std::vector<uint32_t> walked, expected;
            for (t->goTop(); !t->eof(); t->skip())
                walked.push_back(t->recno());
            for (const auto &[k, r] : model)
                expected.push_back(r);
            ASSERT_EQ(walked, expected);
            break;
        }
        case 1: { // a seek for a row just appended, then a step back
            auto [k, r] = *std::prev(model.end());
            ASSERT_TRUE(t->seek(key(k.first, k.second)));
            auto first = model.lower_bound(k);
            EXPECT_EQ(t->recno(), first->second);
            break;
        }
        case 2: { // a new row changes its key
            uint32_t r = t->recCount();
            auto it = std::find_if(model.begin(), model.end(),
                                   [&](const auto &e) { return e.second == r; });
            t->goTo(r);
            t->edit();
            t->setNumber(tn, 5000 + round);
            t->post();
            model.erase(it);
            model.emplace(std::make_pair(int(t->number(vop)), 5000 + round), r);
            break;
        }
        default: // the cursor steps on from the last row appended
            EXPECT_EQ(t->recno(), t->recCount());
            t->skip(1);
            t->skip(-1);
            EXPECT_EQ(t->recno(), t->recCount());
        }
    }
    t->close();
    EXPECT_EQ(tagProblems(base.path), std::vector<std::string>());
}

// Scenario: two stations append 10,000 rows each at the same time into the six-tag table.
TEST(CdxStations, ConcurrentAppendsGiveEveryTagEveryRow)
{
    ZarvxBase base;
    Station a, b;
    ASSERT_EQ(base.open(a, "shared"), "ok");
    ASSERT_EQ(base.open(b, "shared"), "ok");
    std::string ra, rb;
    std::thread ta([&] { ra = a.ask("append 10000 1 1 A"); });
    std::thread tb([&] { rb = b.ask("append 10000 2 1 B"); });
    ta.join();
    tb.join();
    ASSERT_EQ(ra, "ok");
    ASSERT_EQ(rb, "ok");

    EXPECT_EQ(tagProblems(base.path), std::vector<std::string>());
    Environment env;
    auto t = base.open(env, false);
    ASSERT_EQ(t->recCount(), 20000u);
    std::set<std::string> labels;
    int label = t->fieldIndex("LABEL");
    for (uint32_t r = 1; r <= 20000; ++r) {
        t->goTo(r);
        std::string l = t->text(label);
        labels.insert(l.substr(0, l.find(' ')));
    }
    EXPECT_EQ(labels.size(), 20000u) << "a row was lost or written twice";
    EXPECT_TRUE(labels.count("A-9999") && labels.count("B-0"));
    for (const auto &[name, expr] : zarvxTags()) {
        t->setOrder(name);
        EXPECT_EQ(t->countRows(), 20000u) << name;
    }
}

// Scenario: one station appends and changes keys while another stands open and positioned;
// the second one's seeks and bottom see the changes without reopening.
TEST(CdxStations, AnOpenCursorSeesNewRowsAndChangedKeysWithoutReopening)
{
    ZarvxBase base;
    Station a;
    Environment env;
    auto b = base.withRows(a, env, "400 1 1 OLD", "zar_1"); // TN 1..20
    ASSERT_FALSE(::testing::Test::HasFailure());
    b->goTop();
    ASSERT_FALSE(b->eof());
    EXPECT_FALSE(b->seek("   500"));
    b->goBottom();
    uint32_t bottomBefore = b->recno();

    ASSERT_EQ(a.ask("append 40 2 500 NEW"), "ok"); // TN 500 and 501
    ASSERT_EQ(a.ask("settn 7 777"), "ok");

    EXPECT_TRUE(b->seek("   500"));
    EXPECT_GT(b->recno(), 400u);
    EXPECT_EQ(b->text(b->fieldIndex("TN")), "500");
    EXPECT_TRUE(b->seek("   777"));
    EXPECT_EQ(b->recno(), 7u);
    b->goBottom();
    EXPECT_EQ(b->recno(), 7u) << "bottom was " << bottomBefore << " before the change";
    b->setScope(std::string("   501"), std::string("   501"));
    EXPECT_EQ(b->countRows(), 20u);
    b->clearScope();
    EXPECT_EQ(b->countRows(), 440u);
    // The old key of record 7 is gone from the tag.
    ASSERT_TRUE(b->seek("     1"));
    for (; !b->eof() && b->text(b->fieldIndex("TN")) == "1"; b->skip())
        EXPECT_NE(b->recno(), 7u);
}

// Scenario: another station deletes and recalls the row a seek finds, between seeks of this
// one, which reads it from the start, as the program does (deleted rows hidden). Each seek
// follows the row's mark at once, by itself or under a read hold.
TEST(CdxStations, ASeekFollowsAnotherStationsDeletionAndRecallAtOnce)
{
    ZarvxBase base;
    Station a;
    Environment env;
    env.settings().hideDeleted = true;
    auto b = base.withRows(a, env, "400 7 1 ROW", "ZAR_1"); // TN 1..20
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(b->seek("    13"));
    const uint32_t first = b->recno();
    auto found = [&](bool held) {
        std::optional<Table::ReadHold> hold;
        if (held)
            hold.emplace(*b);
        EXPECT_TRUE(b->seek("    13"));
        return b->recno();
    };
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "alone");
        ASSERT_EQ(a.ask("delete " + std::to_string(first)), "ok");
        EXPECT_NE(found(held), first) << "a row deleted elsewhere was found";
        ASSERT_EQ(a.ask("recall " + std::to_string(first)), "ok");
        EXPECT_EQ(found(held), first) << "a row recalled elsewhere stayed hidden";
    }
}

// Scenario: another station changes the key of the row a walk stands on (moving it before the
// walk's place); the walk's next skip continues in order and no row is visited twice or missed.
TEST(CdxStations, AWalkGoesOnInOrderWhenAnotherStationMovesItsRow)
{
    ZarvxBase base;
    Station a;
    Environment env;
    auto b = base.withRows(a, env, "400 3 1 ROW", "ZAR_1"); // TN 1..20
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::string key = "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC";
    std::vector<uint32_t> visited;
    std::string previous;
    int step = 0;
    for (b->goTop(); !b->eof(); b->skip(), ++step) {
        std::string k = b->evaluate(key).str;
        EXPECT_LE(previous, k) << "out of order at record " << b->recno();
        previous = k;
        visited.push_back(b->recno());
        if (step % 23 == 11) // TN 0 sorts before every row still to come
            ASSERT_EQ(a.ask("settn " + std::to_string(b->recno()) + " 0"), "ok");
    }
    std::vector<uint32_t> sorted = visited;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "a row was visited twice";
    EXPECT_EQ(visited.size(), 400u) << "rows were skipped";
}

// Scenario: appends of this process and of another station take turns. Each append of this
// process takes the next record even though it knows the count its last append left: the other
// station's append in between changed the index, and so the count is looked at again.
TEST(CdxStations, AppendsTakingTurnsWithAnotherStationEachTakeANewRecord)
{
    ZarvxBase base;
    Station a;
    Environment env;
    ASSERT_EQ(base.open(a, "shared"), "ok");
    auto b = base.open(env, false);
    const int label = b->fieldIndex("LABEL");
    for (int i = 0; i < 3; ++i) {
        b->append();
        b->setNumber(b->fieldIndex("TN"), 900 + i);
        b->setText(label, "MINE-" + std::to_string(i));
        b->post();
        ASSERT_EQ(a.ask("append 1 " + std::to_string(i + 1) + " 1 THEIRS" + std::to_string(i)),
                  "ok");
    }
    std::set<std::string> labels;
    for (b->goTop(); !b->eof(); b->skip())
        labels.insert(b->text(label).substr(0, 8));
    EXPECT_EQ(b->recCount(), 6u);
    EXPECT_EQ(labels.size(), 6u);
    b->close();
    EXPECT_TRUE(tagProblems(base.path).empty());
}

// Scenario: a walk takes the leaf it stands in as it was for a moment after it looked at the
// file, not at every step; a seek looks at once, and a step made after a pause looks again:
// another station's change to a row ahead of the walk, in the same leaf, is seen.
TEST(CdxStations, AStepAfterAPauseAndASeekSeeAnotherStationsChangeInTheLeaf)
{
    ZarvxBase base;
    Station a;
    Environment env;
    auto b = base.withRows(a, env, "400 5 1 ROW", "ZAR_1"); // TN 1..20, 20 rows each
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<uint32_t> firstRows; // in key order
    b->goTop();
    for (int i = 0; i < 8 && !b->eof(); ++i, b->skip())
        firstRows.push_back(b->recno());
    ASSERT_EQ(firstRows.size(), 8u);
    b->goTop();
    b->skip(4);
    ASSERT_EQ(b->recno(), firstRows[4]);
    // The row after it goes before the top (TN 0).
    ASSERT_EQ(a.ask("settn " + std::to_string(firstRows[5]) + " 0"), "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    b->skip();
    EXPECT_EQ(b->recno(), firstRows[6]);
    ASSERT_EQ(a.ask("settn " + std::to_string(firstRows[7]) + " 0"), "ok");
    EXPECT_TRUE(b->seek("     0"));
    b->skip();
    EXPECT_TRUE(b->recno() == firstRows[5] || b->recno() == firstRows[7]) << b->recno();
}

// Scenario: a station scans under a read hold while another station changes a key. The change
// waits for the hold to end, so the scan sees one state of the index; after the hold the
// change is seen, record bytes included (nothing read under the hold is kept).
TEST(CdxStations, AReadHoldMakesAnotherStationsChangeWaitAndSeesItAfterwards)
{
    ZarvxBase base;
    Station a;
    Environment env;
    auto b = base.withRows(a, env, "400 3 1 ROW", "ZAR_1"); // TN 1..20
    ASSERT_FALSE(::testing::Test::HasFailure());
    const int tn = b->fieldIndex("TN");
    auto rowsOf = [&](const char *key) {
        b->setScope(std::string(key), std::string(key));
        std::vector<uint32_t> rows;
        for (b->goTop(); !b->eof(); b->skip())
            rows.push_back(b->recno());
        b->clearScope();
        return rows;
    };

    std::vector<uint32_t> before = rowsOf("     7");
    ASSERT_FALSE(before.empty());
    const uint32_t moved = before.front();
    std::atomic<bool> done{false};
    std::thread writer;
    {
        Table::ReadHold hold(*b);
        writer = std::thread([&] {
            EXPECT_EQ(a.ask("settn " + std::to_string(moved) + " 777"), "ok");
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(done) << "the other station changed the index under a read hold";
        EXPECT_EQ(rowsOf("     7"), before);
    }
    writer.join();
    ASSERT_TRUE(done);
    std::vector<uint32_t> after = rowsOf("     7");
    EXPECT_EQ(after.size(), before.size() - 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), moved), 0);
    Table::ReadHold hold(*b);
    EXPECT_EQ(rowsOf("   777"), std::vector<uint32_t>{moved});
    b->goTo(moved);
    EXPECT_EQ(b->number(tn), 777) << "a record read before the change was kept";
}

// Scenario: a station reads under a yielding hold while another station changes a key: the
// change waits, as for a read hold, until the first station writes the table itself; then the
// hold steps aside, both writes go through and the index has both.
TEST(CdxStations, AYieldingHoldMakesAnotherStationWaitUntilThisOneWrites)
{
    ZarvxBase base;
    Station a;
    Environment env;
    auto b = base.withRows(a, env, "100 3 1 ROW", "ZAR_1"); // TN 1..5
    ASSERT_FALSE(::testing::Test::HasFailure());
    const int tn = b->fieldIndex("TN");
    b->goTop();
    const uint32_t theirs = b->recno();
    b->skip();
    const uint32_t ours = b->recno();
    std::atomic<bool> done{false};
    std::thread writer;
    Table::YieldingReadHold hold(*b);
    writer = std::thread([&] {
        EXPECT_EQ(a.ask("settn " + std::to_string(theirs) + " 777"), "ok");
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the other station changed the index under the hold";
    b->goTo(ours);
    b->edit();
    b->setNumber(tn, 888);
    b->post();
    EXPECT_FALSE(hold.holding());
    writer.join();
    ASSERT_TRUE(done);
    for (auto [key, recno] :
         {std::pair<const char *, uint32_t>{"   777", theirs}, {"   888", ours}}) {
        ASSERT_TRUE(b->seek(key)) << key;
        EXPECT_EQ(b->recno(), recno) << key;
    }
}

// Scenario: a station writes one employee's rows in a write batch (appends through two cursors,
// a changed key, a deletion) while another station wants to append and to seek. The other
// station waits for the batch; afterwards it finds every row, the index agrees with the
// records and the header counts them. A batch left by an exception writes what it holds too.
TEST(CdxStations, AWriteBatchKeepsOtherStationsOutAndLeavesEveryRowKeyed)
{
    ZarvxBase base;
    Station a;
    Environment env;
    auto b = base.withRows(a, env, "100 4 1 ROW", "ZAR_1"); // TN 1..5
    ASSERT_FALSE(::testing::Test::HasFailure());
    auto second = base.open(env, false);
    const int tn = b->fieldIndex("TN"), label = b->fieldIndex("LABEL");
    auto addRow = [&](Table &t, double number, const char *text) {
        t.append();
        t.setNumber(tn, number);
        t.setText(label, text);
        t.post();
    };
    std::atomic<bool> appended{false}, sought{false};
    std::thread appender, seeker;
    std::string seekAnswer;
    {
        Table::WriteBatch batch(*b);
        appender = std::thread([&] {
            EXPECT_EQ(a.ask("append 1 9 700 LATE"), "ok");
            appended = true;
        });
        addRow(*b, 600, "MINE-1");
        addRow(*second, 600, "MINE-2"); // another cursor of this program shares the batch
        b->goTo(3);
        b->edit();
        b->setNumber(tn, 601);
        b->post();
        b->goTo(4);
        b->remove();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(appended) << "another station appended inside the batch";
        seeker = std::thread([&] {
            EXPECT_EQ(a.ask("order ZAR_4"), "ok"); // str(VOP,3)+str(TN,6): the new rows come first
            seekAnswer = a.ask("top");
            sought = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(sought) << "another station read the index inside the batch";
        batch.finish();
    }
    appender.join();
    seeker.join();
    EXPECT_EQ(seekAnswer, "ok 101");
    EXPECT_EQ(tagProblems(base.path), std::vector<std::string>());
    EXPECT_EQ(b->recCount(), 103u);
    {
        std::ifstream dbf(base.path + ".dbf", std::ios::binary);
        char header[8] = {};
        dbf.read(header, sizeof header);
        uint32_t count = 0;
        std::memcpy(&count, header + 4, 4);
        EXPECT_EQ(count, 103u) << "the header does not count the rows of the batch";
    }

    try {
        Table::WriteBatch batch(*b);
        addRow(*b, 602, "FAILED-RUN");
        throw std::runtime_error("the program failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(tagProblems(base.path), std::vector<std::string>());
    Environment other;
    auto fresh = base.open(other, false);
    ASSERT_TRUE(fresh->setOrder("ZAR_1"));
    EXPECT_TRUE(fresh->seek("   602"));
    EXPECT_EQ(fresh->recno(), 104u);
}
