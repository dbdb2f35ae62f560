// Tag trees under random maintenance against an in-memory model, bulk build against
// incremental maintenance, cursors that continue in order after changes, the shared-mode
// update counter and damaged files.
#include "cdx_testkit.h"

#include <fcntl.h>
#include <set>
#include <unistd.h>

using namespace cdxtest;
using namespace xbase::cdx;

namespace {

using Model = std::set<std::pair<std::string, uint32_t>>;

std::vector<std::pair<std::string, uint32_t>> treeWalk(Tree &t, bool backwards = false)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    for (Pos p = backwards ? t.last() : t.first(); p.valid(); p = backwards ? t.prev(p) : t.next(p))
        out.emplace_back(t.keyAt(p), t.recnoAt(p));
    if (backwards)
        std::reverse(out.begin(), out.end());
    return out;
}

std::unique_ptr<CdxIndex> zarvxIndex(const std::string &path, MemTable &t, bool build,
                                     LockPolicy lock = LockPolicy::Exclusive)
{
    CdxOptions opt;
    opt.lock = lock;
    opt.layout = &t;
    opt.compiler = [](const std::string &e, const RecordSource &l) {
        return testKeyCompiler(e, l);
    };
    auto index = CdxIndex::create(path, opt);
    for (auto &[name, expr] : zarvxTags())
        index->addTag(name, expr, false, build ? t.visitor() : MemTable(t.fields()).visitor(), {});
    return index;
}

} // namespace

// Random inserts and removals, with many duplicates and key lengths that give shallow and deep
// trees, must leave exactly the model's entries in order, with every tree rule kept.
TEST(CdxTree, RandomMaintenanceMatchesAModel)
{
    for (int keyLength : {6, 50, 240}) {
        unsigned seed = 1000 + keyLength;
        SCOPED_TRACE("key length " + std::to_string(keyLength) + ", seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        TempDir dir;
        int fd = ::open(dir.file("t.cdx").c_str(), O_RDWR | O_CREAT, 0644);
        PageFile file(fd, dir.file("t.cdx"), LockPolicy::Exclusive);
        Tree tree(file, 0, keyLength, ' ');
        {
            Batch b(file, true);
            TagHeader h;
            h.keyLength = uint16_t(keyLength);
            file.appendRaw(encodeTagHeader(h));
            tree.makeEmpty();
        }
        Model model;
        auto randomKey = [&] {
            std::string k(keyLength, ' ');
            int used = 1 + int(rng() % std::min(keyLength, 8));
            for (int i = 0; i < used; ++i)
                k[i] = char('A' + rng() % 4);
            return k;
        };
        for (int step = 0; step < 6000; ++step) {
            Batch b(file, true);
            bool grow = step < 3500 ? rng() % 4 != 0 : rng() % 4 == 0;
            if (grow || model.empty()) {
                std::string k = randomKey();
                uint32_t r = 1 + rng() % 300000;
                EXPECT_EQ(tree.insert(k, r), model.emplace(k, r).second);
            } else {
                auto it = model.begin();
                std::advance(it, rng() % model.size());
                EXPECT_TRUE(tree.remove(it->first, it->second));
                EXPECT_FALSE(tree.remove(it->first, it->second + 1000000));
                model.erase(it);
            }
            if (step % 500 == 0)
                ASSERT_EQ(tree.check(), std::vector<std::string>()) << "step " << step;
        }
        Batch b(file, false);
        std::vector<std::pair<std::string, uint32_t>> want(model.begin(), model.end());
        EXPECT_EQ(treeWalk(tree), want);
        EXPECT_EQ(treeWalk(tree, true), want);
        EXPECT_EQ(tree.check(), std::vector<std::string>());
    }
}

// The bulk build's key sort against a plain sort of (key, recno): duplicates, keys that share
// long prefixes, keys that differ only in their last byte, record numbers in and out of order.
TEST(CdxKeySort, OrdersByKeyThenRecordNumber)
{
    enum class Bytes
    {
        FewLetters,
        Digits,
        Any
    };
    struct Case
    {
        const char *name;
        int keyLength;
        size_t count;
        bool shuffledRecnos;
        Bytes bytes = Bytes::FewLetters;
        bool share = false;  // keys met again kept once
        size_t distinct = 0; // keys drawn from this many (0: each made afresh)
    } cases[] = {
        {"short keys", 6, 20000, false},
        {"long keys with long common prefixes", 50, 30000, false},
        {"record numbers out of order", 24, 20000, true},
        {"small set", 240, 100, false},
        // Enough keys for the sort to split them first: keys of digits and blanks take few
        // values of the bits it splits by, any bytes take many.
        {"numbers", 17, 200000, false, Bytes::Digits},
        {"any bytes", 12, 200000, false, Bytes::Any},
        // Keys kept once: few of them, on many rows, in and out of record order; more of
        // them than are kept once; and every key different.
        {"names on many rows", 50, 100000, false, Bytes::FewLetters, true, 3000},
        {"few names on a few thousand rows", 16, 5000, false, Bytes::FewLetters, true, 40},
        {"names, record numbers out of order", 30, 50000, true, Bytes::Digits, true, 500},
        {"too many names to keep once", 20, 150000, false, Bytes::Digits, true, 90000},
        {"every key different", 24, 60000, false, Bytes::Digits, true},
    };
    // Heads packed a key word at a time and a byte at a time (as where the processor cannot
    // pack words).
    for (bool wordHeads : {true, false})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wordHeads ? "" : ", heads by bytes"));
            std::mt19937 rng(c.keyLength * 31 + unsigned(c.count));
            auto makeKey = [&] {
                std::string k(c.keyLength, ' ');
                int used = 1 + int(rng() % c.keyLength);
                for (int j = 0; j < used; ++j) {
                    switch (c.bytes) {
                    case Bytes::FewLetters: // few distinct bytes: long runs of equal prefixes
                        k[j] = char(j < used - 1 && rng() % 8 ? 'A' : 'A' + rng() % 3);
                        break;
                    case Bytes::Digits: // numbers as str() shows them, the blanks first
                        k[c.keyLength - used + j] = char('0' + rng() % 10);
                        break;
                    case Bytes::Any:
                        k[j] = char(rng());
                        break;
                    }
                }
                return k;
            };
            std::vector<std::string> pool;
            for (size_t i = 0; i < c.distinct; ++i)
                pool.push_back(makeKey());
            KeySet ks;
            ks.keyLength = c.keyLength;
            ks.wordHeads = wordHeads;
            if (c.share)
                ks.shareRepeatedKeys();
            std::vector<std::pair<std::string, uint32_t>> want;
            for (size_t i = 0; i < c.count; ++i) {
                std::string k = pool.empty() ? makeKey() : pool[rng() % pool.size()];
                uint32_t recno = c.shuffledRecnos ? 1 + rng() % 1000000 : uint32_t(i + 1);
                ks.add(k, recno);
                want.emplace_back(k, recno);
            }
            ks.sort();
            std::sort(want.begin(), want.end());
            std::vector<std::pair<std::string, uint32_t>> got;
            for (const KeySet::Item &item : ks.items)
                got.emplace_back(ks.key(item.index), item.recno);
            EXPECT_TRUE(got == want);
            for (size_t j = 1; j < got.size(); ++j)
                if (ks.repeats(j))
                    ASSERT_EQ(got[j].first, got[j - 1].first) << "entry " << j;
        }
}

TEST(CdxTree, RemovingEverythingLeavesAnEmptyRootLeaf)
{
    TempDir dir;
    int fd = ::open(dir.file("t.cdx").c_str(), O_RDWR | O_CREAT, 0644);
    PageFile file(fd, dir.file("t.cdx"), LockPolicy::Exclusive);
    Tree tree(file, 0, 24, ' ');
    Batch b(file, true);
    file.appendRaw(encodeTagHeader(TagHeader{.keyLength = 24}));
    tree.makeEmpty();
    for (uint32_t r = 1; r <= 3000; ++r)
        tree.insert(padCharKey(std::to_string(r * 7919 % 3001), 24), r);
    for (uint32_t r = 1; r <= 3000; ++r)
        ASSERT_TRUE(tree.remove(padCharKey(std::to_string(r * 7919 % 3001), 24), r));
    EXPECT_FALSE(tree.first().valid());
    EXPECT_EQ(tree.check(), std::vector<std::string>());
    const Node &root = file.node(file.root(0), 24, ' ');
    EXPECT_EQ(root.attr, kAttrRoot | kAttrLeaf);
}

// The table-level property test: appends, key edits, deletes and recalls, pack and reindex on
// a ZARVX-shaped table with its six tags; after each round every tag holds exactly each
// record's key.
TEST(CdxIndexProperty, RandomTableOperationsKeepEveryTagExact)
{
    const unsigned seed = 20260;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TempDir dir;
    MemTable table(zarvxFields());
    auto index = zarvxIndex(dir.file("z.cdx"), table, false);
    MemTable before(table.fields());
    auto visit = table.visitor();
    for (int round = 0; round < 12; ++round) {
        for (int op = 0; op < 400; ++op) {
            int kind = int(rng() % 10);
            if (kind < 5 || table.rows.empty()) {
                uint32_t r = table.append(zarvxRow(table, rng, uint32_t(table.rows.size())));
                index->recordChanged(r, nullptr, table.at(r));
                continue;
            }
            uint32_t r = 1 + rng() % table.rows.size();
            std::string old = table.rows[r - 1];
            std::string rec = old;
            if (kind < 8) {
                std::string other = zarvxRow(table, rng, uint32_t(rng() % 4000));
                for (const char *f : {"TN", "FIO", "VOP", "NP", "NUMDOC", "NC"})
                    if (rng() % 2) {
                        const FieldInfo &fi = table.fields()[table.field(f)];
                        rec.replace(fi.offset, fi.length, other.substr(fi.offset, fi.length));
                    }
            } else {
                rec[0] = rec[0] == '*' ? ' ' : '*'; // delete or recall: keys stay
            }
            table.rows[r - 1] = rec;
            index->recordChanged(r, &before.image(old, r), table.at(r));
        }
        if (round % 4 == 3) { // pack: deleted rows go, the rest are renumbered
            std::erase_if(table.rows, [](const std::string &r) { return r[0] == '*'; });
            index = zarvxIndex(dir.file("z" + std::to_string(round) + ".cdx"), table, true);
        } else if (round % 4 == 1) { // reindex: a new file built from the records
            index = zarvxIndex(dir.file("z" + std::to_string(round) + ".cdx"), table, true);
        }
        ASSERT_EQ(index->check(&visit), std::vector<std::string>()) << "round " << round;
    }
}

TEST(CdxIndexProperty, BulkBuiltAndIncrementallyMaintainedTagsWalkIdentically)
{
    std::mt19937 rng(5);
    TempDir dir;
    MemTable table(zarvxFields());
    for (uint32_t i = 0; i < 8000; ++i)
        table.append(zarvxRow(table, rng, i));
    auto bulk = zarvxIndex(dir.file("bulk.cdx"), table, true);
    auto incremental = zarvxIndex(dir.file("inc.cdx"), table, false);
    for (uint32_t r = 1; r <= table.rows.size(); ++r)
        incremental->recordChanged(r, nullptr, table.at(r));
    auto visit = table.visitor();
    EXPECT_EQ(bulk->check(&visit), std::vector<std::string>());
    EXPECT_EQ(incremental->check(&visit), std::vector<std::string>());
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(walk(*bulk, t), walk(*incremental, t)) << zarvxTags()[t].first;
        EXPECT_EQ(bulk->countKeys(t), table.rows.size());
    }
    // Reopened from disk, the tag list and the walks are the same.
    incremental->flush();
    CdxOptions opt;
    auto reopened = CdxIndex::open(dir.file("inc.cdx"), opt);
    ASSERT_EQ(reopened->tags().size(), 6u);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(reopened->tags()[t].name, zarvxTags()[t].first);
        EXPECT_EQ(reopened->tags()[t].expression, zarvxTags()[t].second);
        EXPECT_EQ(walk(*reopened, t), walk(*bulk, t));
    }
}

// A walk whose current entry changes key under it goes on from where that entry was: every
// other row is visited once, in order.
TEST(CdxCursor, WalkContinuesInOrderWhenTheCurrentKeyChanges)
{
    std::mt19937 rng(9);
    TempDir dir;
    MemTable table(zarvxFields());
    for (uint32_t i = 0; i < 3000; ++i)
        table.append(zarvxRow(table, rng, i));
    auto index = zarvxIndex(dir.file("z.cdx"), table, true);
    MemTable before(table.fields());
    auto c = index->cursor(0);
    std::set<uint32_t> visited;
    std::string lastKey;
    uint32_t moved = 0;
    int steps = 0;
    for (bool ok = c->first(); ok; ok = c->next(), ++steps) {
        std::string key(c->key());
        uint32_t r = c->recno();
        ASSERT_GE(key, lastKey);
        lastKey = key;
        if (r != moved)
            ASSERT_TRUE(visited.insert(r).second) << "row " << r << " twice";
        if (steps % 100 == 50) { // move this row's key to the start of the tag
            std::string old = table.rows[r - 1];
            table.set(table.rows[r - 1], "TN", "0");
            index->recordChanged(r, &before.image(old, r), table.at(r));
            moved = r;
        }
    }
    EXPECT_TRUE(c->eof());
    EXPECT_EQ(visited.size(), table.rows.size());
}

TEST(CdxCursor, DescendingTagSeekAndEnds)
{
    TempDir dir;
    MemTable table({{"NAME", 'C', 0, 6, 0}});
    for (const char *name : {"BB", "AA", "CC", "BB", "DD"}) {
        std::string rec = table.blank();
        table.set(rec, "NAME", name);
        table.append(rec);
    }
    CdxOptions opt;
    opt.layout = &table;
    opt.compiler = [](const std::string &e, const RecordSource &l) {
        return testKeyCompiler(e, l);
    };
    auto index = CdxIndex::create(dir.file("d.cdx"), opt);
    index->addTag("dsc", "NAME", true, table.visitor(), {});
    auto c = index->cursor(index->tagNumber("DSC"));
    std::vector<uint32_t> order;
    for (bool ok = c->first(); ok; ok = c->next())
        order.push_back(c->recno());
    EXPECT_EQ(order, (std::vector<uint32_t>{5, 3, 4, 1, 2}));
    EXPECT_TRUE(c->eof());
    EXPECT_TRUE(c->prev());
    EXPECT_EQ(c->recno(), 2u);

    struct Case
    {
        const char *key;
        bool exact, last;
        uint32_t recno; // 0: past the end
        bool found;
    } cases[] = {
        {"BB", false, false, 4, true}, {"BB", false, true, 1, true},
        {"B", false, false, 4, true},  {"BC", false, false, 4, false}, // soft: the next key down
        {"A", false, false, 2, true},  {"0", false, false, 0, false},
        {"E", false, false, 5, false}, {"B", true, false, 2, false},
    };
    for (const Case &k : cases) {
        bool found = false;
        if (k.last)
            found = c->seekLast(k.key, k.exact);
        else
            c->seek(k.key, k.exact, &found);
        EXPECT_EQ(found, k.found) << k.key;
        EXPECT_EQ(c->recno(), k.recno) << k.key;
        EXPECT_EQ(c->eof(), k.recno == 0) << k.key;
    }
}

TEST(CdxCursor, EmptyTagIsAtBothEnds)
{
    TempDir dir;
    MemTable table(zarvxFields());
    auto index = zarvxIndex(dir.file("z.cdx"), table, true);
    auto c = index->cursor(1);
    EXPECT_FALSE(c->first());
    EXPECT_TRUE(c->bof());
    EXPECT_TRUE(c->eof());
    bool found = true;
    c->seek("A", false, &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(c->eof());
    EXPECT_EQ(c->recno(), 0u);
}

namespace {

// Two index objects on one file of a ZARVX-shaped table, each with its own descriptor: a writer
// and a reader that behave like two workstations.
struct TwoStations
{
    std::mt19937 rng;
    TempDir dir;
    MemTable table{zarvxFields()};
    std::unique_ptr<CdxIndex> writer, reader;

    TwoStations(unsigned seed, uint32_t rows) : rng(seed)
    {
        for (uint32_t i = 0; i < rows; ++i)
            table.append(zarvxRow(table, rng, i));
        zarvxIndex(dir.file("z.cdx"), table, true);
        CdxOptions opt;
        opt.lock = LockPolicy::Shared;
        opt.layout = &table;
        opt.compiler = [](const std::string &e, const RecordSource &l) {
            return testKeyCompiler(e, l);
        };
        writer = CdxIndex::open(dir.file("z.cdx"), opt);
        reader = CdxIndex::open(dir.file("z.cdx"), opt);
    }
};

} // namespace

// The reader's cached pages are dropped when the writer bumped the update counter.
TEST(CdxShared, ReaderSeesAnotherWritersChangesThroughTheCounter)
{
    TwoStations s(4, 2000);
    auto &[rng, dir, table, writer, reader] = s;
    auto c = reader->cursor(0);
    ASSERT_TRUE(c->last());
    uint32_t lastBefore = c->recno();
    for (int i = 0; i < 500; ++i) {
        std::string rec = zarvxRow(table, rng, 0);
        table.set(rec, "TN", "999999");
        uint32_t r = table.append(rec);
        writer->recordChanged(r, nullptr, table.at(r));
    }
    EXPECT_TRUE(c->next()) << "the new keys past the old last one are seen";
    EXPECT_NE(c->recno(), lastBefore);
    EXPECT_EQ(reader->countKeys(0), table.rows.size());
    auto visit = table.visitor();
    EXPECT_EQ(reader->check(&visit), std::vector<std::string>());
}

// A reader looks at the tree without the lock while the file's header shows nothing changed
// since its pages were cached. Another station's finished write, or one left half done (the
// unfinished-write mark), sends it to the file under the lock.
TEST(CdxShared, LooksWithoutTheLockTrustTheCacheOnlyWhileTheFileShowsNoChange)
{
    TwoStations s(8, 3000);
    auto &[rng, dir, table, writer, reader] = s;
    auto c = reader->cursor(0);
    auto walk = [&] {
        size_t n = 0;
        for (bool ok = c->first(); ok; ok = c->next())
            ++n;
        return n;
    };
    ASSERT_EQ(walk(), table.rows.size()); // every page cached

    // A finished change elsewhere: the key of row 7 moves to the end.
    MemTable old(table.fields());
    old.append(table.rows[6]);
    table.set(table.rows[6], "TN", "999998");
    writer->recordChanged(7, &old.at(1), table.at(7));
    bool found = false;
    ASSERT_TRUE(c->seek(writer->keyOf(0, table.at(7)), true, &found));
    EXPECT_EQ(c->recno(), 7u);
    EXPECT_EQ(walk(), table.rows.size());

    // A writer that died half way: from now on the reader's looks report the damage.
    std::string bytes = readAll(dir.file("z.cdx"));
    bytes.replace(kUnfinishedMarkOffset, 4, kUnfinishedMark, 4);
    writeAll(dir.file("z.cdx"), bytes);
    try {
        c->first();
        ADD_FAILURE() << "a look at a marked file went on from the cache";
    } catch (const Error &e) {
        EXPECT_TRUE(e.isIndexDamage()) << e.what();
    }
    bytes.replace(kUnfinishedMarkOffset, 4, 4, '\0');
    writeAll(dir.file("z.cdx"), bytes);
    EXPECT_EQ(walk(), table.rows.size());
}

// Two stations change rows all over the tags in batches, one after the other: a batch writes
// changed pages a few apart in one write, with the unchanged pages between them again, and
// those must be the file's pages as they are, never what this station held before the other
// one wrote. After every round a fresh open finds each record's key in every tag.
TEST(CdxShared, BatchesOfTwoStationsTakeTurnsAndLeaveEveryTagExact)
{
    TwoStations s(12, 3000);
    auto &[rng, dir, table, writer, reader] = s;
    MemTable before(table.fields());
    auto visit = table.visitor();
    auto batch = [&](CdxIndex &station, int changes) {
        station.holdWrite();
        for (int i = 0; i < changes; ++i) {
            const uint32_t r = 1 + rng() % table.rows.size();
            const std::string old = table.rows[r - 1];
            std::string rec = zarvxRow(table, rng, uint32_t(rng() % 4000));
            rec[0] = old[0];
            table.rows[r - 1] = rec;
            station.recordChanged(r, &before.image(old, r), table.at(r));
        }
        station.releaseWrite();
    };
    for (int round = 0; round < 8; ++round) {
        for (int b = 0; b < 4; ++b)
            batch(*writer, 40);
        batch(*reader, 1 + round * 5);
        CdxOptions opt;
        opt.lock = LockPolicy::Shared;
        opt.layout = &table;
        opt.compiler = [](const std::string &e, const RecordSource &l) {
            return testKeyCompiler(e, l);
        };
        auto fresh = CdxIndex::open(dir.file("z.cdx"), opt);
        ASSERT_EQ(fresh->check(&visit), std::vector<std::string>()) << "round " << round;
    }
}

// A tag that another station adds while the file is open here is seen without reopening, and
// rows appended here get keys in it too.
TEST(CdxShared, TagsAddedElsewhereAreSeenAndMaintained)
{
    std::mt19937 rng(6);
    TempDir dir;
    MemTable table(zarvxFields());
    for (uint32_t i = 0; i < 1500; ++i)
        table.append(zarvxRow(table, rng, i));
    CdxOptions opt;
    opt.lock = LockPolicy::Shared;
    opt.layout = &table;
    opt.compiler = [](const std::string &e, const RecordSource &l) {
        return testKeyCompiler(e, l);
    };
    auto here = CdxIndex::create(dir.file("z.cdx"), opt);
    here->addTag("ZAR_1", zarvxTags()[0].second, false, table.visitor(), {});
    auto c = here->cursor(0);
    ASSERT_TRUE(c->first());

    auto elsewhere = CdxIndex::open(dir.file("z.cdx"), opt);
    elsewhere->addTag("ZAR_2", zarvxTags()[1].second, false, table.visitor(), {});
    elsewhere->addTag("ZAR_1", zarvxTags()[0].second, true, table.visitor(), {}); // rebuilt

    // Tags stand in creation order: the rebuilt ZAR_1 now comes after ZAR_2.
    EXPECT_EQ(here->tagNumber("zar_2"), 0);
    for (int i = 0; i < 300; ++i) {
        uint32_t r = table.append(zarvxRow(table, rng, 1500 + i));
        here->recordChanged(r, nullptr, table.at(r));
    }
    ASSERT_EQ(here->tags().size(), 2u);
    EXPECT_EQ(here->tags()[1].name, "ZAR_1");
    EXPECT_TRUE(here->tags()[1].descending);
    auto visit = table.visitor();
    EXPECT_EQ(here->check(&visit), std::vector<std::string>());
    EXPECT_EQ(elsewhere->check(&visit), std::vector<std::string>());
    EXPECT_TRUE(c->next()) << "a cursor on the rebuilt tag goes on";
}

// An exclusive index keeps changed pages in memory and marks the file meanwhile: a reader of
// the file (as after a crash) finds it damaged until the pages are written. A cache far smaller
// than the trees must write changed pages before letting them go, and drop nothing else.
// An exclusively opened index writes each change when its batch ends: the unfinished-write
// mark is on the file only inside a batch, so a writer killed between changes leaves a file
// that opens and holds every change made so far.
TEST(CdxExclusiveWrites, TheMarkStaysOnlyWhileABatchRunsAndTheCacheIsBounded)
{
    std::mt19937 rng(12);
    TempDir dir;
    MemTable table(zarvxFields());
    for (uint32_t i = 0; i < 3000; ++i)
        table.append(zarvxRow(table, rng, i));
    auto index = zarvxIndex(dir.file("z.cdx"), table, true);
    auto visit = table.visitor();
    auto openAgain = [&] {
        CdxOptions opt;
        opt.lock = LockPolicy::Shared;
        opt.readOnly = true;
        return CdxIndex::open(dir.file("z.cdx"), opt);
    };
    ASSERT_NO_THROW(openAgain()) << "a finished build leaves no mark";

    index->pages().setCacheLimit(64);
    MemTable before(table.fields());
    auto change = [&](int i) {
        if (i % 3 == 0) {
            uint32_t r = table.append(zarvxRow(table, rng, uint32_t(table.rows.size())));
            index->recordChanged(r, nullptr, table.at(r));
        } else {
            uint32_t r = 1 + rng() % table.rows.size();
            std::string old = table.rows[r - 1];
            table.rows[r - 1] = zarvxRow(table, rng, uint32_t(rng() % 4000));
            index->recordChanged(r, &before.image(old, r), table.at(r));
        }
    };
    for (int i = 0; i < 6000; ++i)
        change(i);
    EXPECT_LE(index->pages().cachedPages(), 64u + 6 * 16) << "the cache is bounded";
    EXPECT_EQ(index->check(&visit), std::vector<std::string>());
    auto reader = openAgain();
    EXPECT_EQ(reader->check(), std::vector<std::string>());
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(walk(*reader, t), walk(*index, t)) << zarvxTags()[t].first;
    reader.reset();

    // Inside a batch the file carries the mark; when the batch ends it is gone again.
    index->holdWrite();
    change(1);
    EXPECT_EQ(errorOf([&] { openAgain(); }), ErrorCode::CorruptIndex);
    index->releaseWrite();
    EXPECT_EQ(openAgain()->check(), std::vector<std::string>());
}

TEST(CdxDamage, MalformedFilesGiveIndexErrorsNotCrashes)
{
    std::mt19937 rng(8);
    MemTable table(zarvxFields());
    for (uint32_t i = 0; i < 3000; ++i)
        table.append(zarvxRow(table, rng, i));
    TempDir dir;
    std::string good = dir.file("good.cdx");
    zarvxIndex(good, table, true);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto put32 = [](std::string &b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    // The first tag's header lies right after the directory's root page.
    const size_t tag1 = 1536;
    const uint32_t root1 = uint8_t(bytes[tag1]) | uint8_t(bytes[tag1 + 1]) << 8 |
                           uint8_t(bytes[tag1 + 2]) << 16 |
                           uint32_t(uint8_t(bytes[tag1 + 3])) << 24;
    struct Case
    {
        const char *name;
        std::function<void(std::string &)> spoil;
    } cases[] = {
        {"empty file", [](std::string &b) { b.clear(); }},
        {"cut in the header", [](std::string &b) { b.resize(700); }},
        {"directory key length 0", [](std::string &b) { b[12] = 0; }},
        {"root beyond the end", [&](std::string &b) { put32(b, tag1, 0x7FFFFE00); }},
        {"root not a page multiple", [&](std::string &b) { put32(b, tag1, root1 + 3); }},
        {"key length 300",
         [&](std::string &b) {
             b[tag1 + 12] = char(0x2C);
             b[tag1 + 13] = 1;
         }},
        {"node holds more keys than fit", [&](std::string &b) { b[root1 + 2] = char(0xFF); }},
        {"sibling points to itself",
         [&](std::string &b) {
             uint32_t child = uint8_t(b[root1 + 12 + 24 + 7]) |
                              uint8_t(b[root1 + 12 + 24 + 6]) << 8 |
                              uint8_t(b[root1 + 12 + 24 + 5]) << 16;
             put32(b, child + 8, child);
         }},
        {"interior child points into another tag",
         [&](std::string &b) {
             b[root1 + 12 + 24 + 4] = 0;
             b[root1 + 12 + 24 + 5] = 0;
             b[root1 + 12 + 24 + 6] = 0x04; // the directory's root page
             b[root1 + 12 + 24 + 7] = 0;
         }},
        {"two tags of one name",
         [](std::string &b) {
             size_t p = 1024 + 512 - 10; // stored names at the end of the directory leaf
             for (size_t i = 1024 + 24; i < 1024 + 512; ++i)
                 if (b.compare(i, 5, "ZAR_2") == 0)
                     p = i;
             b[p + 4] = '1';
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string spoilt = bytes;
        c.spoil(spoilt);
        std::string path = dir.file("bad.cdx");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << spoilt;
        }
        try {
            auto index = CdxIndex::open(path, {});
            std::vector<std::string> problems = index->check();
            EXPECT_FALSE(problems.empty()) << "damage went unnoticed";
            if (problems.empty())
                for (size_t t = 0; t < index->tags().size(); ++t)
                    walk(*index, int(t));
        } catch (const Error &e) {
            EXPECT_TRUE(e.isIndexDamage()) << e.what();
        }
    }
    try {
        CdxIndex::open(dir.file("none.cdx"), {});
        ADD_FAILURE() << "a missing file opened";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::IndexMissing);
    }
}
