// Index files written by another xBase program: our reader must list their tags, walk and
// seek them exactly as that program does, and keep them sound when it maintains them.
#include "cdx_testkit.h"
#include "engine_fixtures.h"

#include <map>

using namespace cdxtest;

namespace {

const std::string kFixtures = enginefixtures::folder();

struct Walked
{
    std::string key; // UTF-8, trailing blanks removed
    uint32_t recno;
    bool operator==(const Walked &o) const { return key == o.key && recno == o.recno; }
};

std::vector<Walked> readWalk(const std::string &file)
{
    std::vector<Walked> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.rfind('\t');
        out.push_back({line.substr(0, tab), uint32_t(std::stoul(line.substr(tab + 1)))});
    }
    return out;
}

std::string shown(std::string_view key)
{
    size_t n = key.size();
    while (n > 0 && key[n - 1] == ' ')
        --n;
    return toUtf8(key.substr(0, n), CodePage::Cp866);
}

std::vector<Walked> ourWalk(TableIndex &index, int tag)
{
    std::vector<Walked> out;
    for (auto &[key, recno] : walk(index, tag))
        out.push_back({shown(key), recno});
    return out;
}

// Copies a fixture table into a fresh directory (the originals are read-only).
std::string copyFixture(const TempDir &dir, const std::string &table)
{
    enginefixtures::copyTable(table, dir.path());
    return dir.file(table + ".cdx");
}

struct FixtureTable
{
    std::string table;
    std::vector<std::string> tags;
    std::vector<bool> descending;
};

const std::vector<FixtureTable> &fixtureTables()
{
    static const std::vector<FixtureTable> tables = {
        {"zarvx", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}, {}},
        {"kadrs", {"KD1", "KD2", "KD3", "KD4", "KD5", "KD6"}, {}},
        {"sprrab", {"SR_1", "SR_2", "SR_3", "SR_4", "SR_5"}, {}},
        {"desc", {"DSC"}, {true}},
    };
    return tables;
}

} // namespace

TEST(CdxFixtures, TagsWalkExactlyAsTheirWriterWalksThem)
{
    ASSERT_TRUE(enginefixtures::present());
    for (const FixtureTable &ft : fixtureTables()) {
        TempDir dir;
        auto index = CdxIndex::open(copyFixture(dir, ft.table), {});
        std::vector<TagInfo> tags = index->tags();
        ASSERT_EQ(tags.size(), ft.tags.size()) << ft.table;
        for (size_t i = 0; i < tags.size(); ++i) {
            SCOPED_TRACE(ft.table + "." + ft.tags[i]);
            EXPECT_EQ(tags[i].name, ft.tags[i]); // creation order
            EXPECT_EQ(tags[i].descending, !ft.descending.empty() && ft.descending[i]);
            std::vector<Walked> expected =
                readWalk(kFixtures + "/" + ft.table + "." + ft.tags[i] + ".walk.txt");
            std::vector<Walked> ours = ourWalk(*index, int(i));
            ASSERT_EQ(ours.size(), expected.size());
            for (size_t k = 0; k < ours.size(); ++k)
                ASSERT_EQ(ours[k], expected[k]) << "entry " << k;
        }
        EXPECT_EQ(index->check(), std::vector<std::string>()) << ft.table;
    }
}

// Every distinct key is found at its first entry in walk order, the last of its duplicates on
// request, and a shorter key finds the first entry that starts with it.
TEST(CdxFixtures, SeekFindsFirstAndLastOfDuplicatesAndPrefixes)
{
    ASSERT_TRUE(enginefixtures::present());
    for (auto [table, tagName] :
         {std::pair{"zarvx", "ZAR_1"}, {"sprrab", "SR_4"}, {"kadrs", "KD5"}, {"desc", "DSC"}}) {
        SCOPED_TRACE(std::string(table) + "." + tagName);
        TempDir dir;
        auto index = CdxIndex::open(copyFixture(dir, table), {});
        int tag = index->tagNumber(tagName);
        ASSERT_GE(tag, 0);
        auto entries = walk(*index, tag);
        std::map<std::string, std::pair<uint32_t, uint32_t>> firstLast;
        std::map<std::string, uint32_t> firstOfPrefix;
        for (auto &[key, recno] : entries) {
            auto [it, fresh] = firstLast.try_emplace(key, recno, recno);
            it->second.second = recno;
            firstOfPrefix.try_emplace(key.substr(0, 6), recno);
        }
        auto c = index->cursor(tag);
        int n = 0;
        for (auto &[key, fl] : firstLast) {
            if (n++ % 7)
                continue;
            bool found = false;
            EXPECT_TRUE(c->seek(key, true, &found));
            EXPECT_TRUE(found);
            EXPECT_EQ(c->recno(), fl.first);
            EXPECT_TRUE(c->seekLast(key, false));
            EXPECT_EQ(c->recno(), fl.second);
        }
        for (auto &[prefix, recno] : firstOfPrefix) {
            bool found = false;
            c->seek(prefix, false, &found);
            EXPECT_TRUE(found);
            EXPECT_EQ(c->recno(), recno) << prefix;
        }
    }
}

// Our maintenance on a file another program wrote: change keys, append rows, and the tags
// still hold exactly each record's key, equal to a fresh build.
TEST(CdxFixtures, MaintainingAPeerWrittenFileKeepsItSound)
{
    ASSERT_TRUE(enginefixtures::present());
    TempDir dir;
    std::string path = copyFixture(dir, "zarvx");
    auto table = loadDbf(dir.file("zarvx.dbf"));
    CdxOptions opt;
    opt.layout = table.get();
    opt.compiler = [](const std::string &e, const RecordSource &l) {
        return testKeyCompiler(e, l, true);
    };
    auto index = CdxIndex::open(path, opt);
    MemTable before(table->fields());
    std::mt19937 rng(3);
    // Keys changed in place over the whole file, then more rows appended than it holds, so
    // that pages the other program wrote split at every level.
    const uint32_t rows = uint32_t(table->rows.size());
    for (uint32_t i = 0; i < rows / 2; ++i) {
        uint32_t r = 1 + rng() % rows;
        std::string old = table->rows[r - 1];
        std::string rec = zarvxRow(*table, rng, uint32_t(rng() % (rows * 20)));
        table->rows[r - 1] = rec;
        index->recordChanged(r, &before.image(old, r), table->at(r));
    }
    for (uint32_t i = 0; i < 2 * rows; ++i) {
        uint32_t r = table->append(zarvxRow(*table, rng, rows * 20 + i));
        index->recordChanged(r, nullptr, table->at(r));
    }
    auto visit = table->visitor();
    EXPECT_EQ(index->check(&visit), std::vector<std::string>());

    auto fresh = CdxIndex::create(dir.file("fresh.cdx"), opt);
    for (auto &[name, expr] : zarvxTags())
        fresh->addTag(name, expr, false, visit, {});
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(walk(*index, t), walk(*fresh, t)) << zarvxTags()[t].first;
}

// Building from the fixture's records by sorting gives the writer's own order.
TEST(CdxFixtures, BulkBuildFromFixtureRecordsMatchesTheWriter)
{
    ASSERT_TRUE(enginefixtures::present());
    TempDir dir;
    copyFixture(dir, "zarvx");
    auto table = loadDbf(dir.file("zarvx.dbf"));
    CdxOptions opt;
    opt.layout = table.get();
    opt.compiler = [](const std::string &e, const RecordSource &l) {
        return testKeyCompiler(e, l, true);
    };
    auto index = CdxIndex::create(dir.file("ours.cdx"), opt);
    for (auto &[name, expr] : zarvxTags()) {
        std::vector<int> seen;
        index->addTag(name, expr, false, table->visitor(),
                      [&](const std::string &, int p) { seen.push_back(p); });
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(seen.back(), 100);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
    for (int t = 0; t < 6; ++t) {
        std::string name = zarvxTags()[t].first;
        std::vector<Walked> expected = readWalk(kFixtures + "/zarvx." + name + ".walk.txt");
        EXPECT_EQ(ourWalk(*index, t), expected) << name;
    }
    EXPECT_EQ(index->check(), std::vector<std::string>());
}
