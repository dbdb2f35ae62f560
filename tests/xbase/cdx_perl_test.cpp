// An independent reader (index_dump of the Perl XBase package) reads every tag our engine
// writes for a ZARVX-shaped table of 50,000 rows (trees of three levels and more, Cyrillic
// keys, deleted rows) and gives the same (key, record) sequence as our walk.
#include "cdx_testkit.h"

#include <cstdio>

using namespace cdxtest;

namespace {

std::vector<std::pair<std::string, uint32_t>> indexDump(const std::string &cdx,
                                                        const std::string &tag)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    std::string cmd = "index_dump --type=char '" + cdx + "' " + tag + " 2>/dev/null";
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::string line;
    for (int ch; (ch = std::fgetc(p)) != EOF;) {
        if (ch != '\n') {
            line += char(ch);
            continue;
        }
        size_t sp = line.rfind(' '); // "key recno"; the key may hold blanks itself
        out.emplace_back(line.substr(0, sp), uint32_t(std::stoul(line.substr(sp + 1))));
        line.clear();
    }
    ::pclose(p);
    return out;
}

} // namespace

TEST(CdxPerlCrossCheck, IndexDumpReadsEveryTagAsWeWalkIt)
{
    if (std::system("command -v index_dump >/dev/null 2>&1") != 0)
        GTEST_FAIL()
            << "index_dump (libdbd-xbase-perl) is not installed";
    std::mt19937 rng(50000);
    TempDir dir;
    MemTable table(zarvxFields());
    for (uint32_t i = 0; i < 47000; ++i)
        table.append(zarvxRow(table, rng, i));
    CdxOptions opt;
    opt.layout = &table;
    opt.compiler = [](const std::string &e, const RecordSource &l) {
        return testKeyCompiler(e, l);
    };
    std::string path = dir.file("zarvx.cdx");
    auto index = CdxIndex::create(path, opt);
    for (auto &[name, expr] : zarvxTags())
        index->addTag(name, expr, false, table.visitor(), {});
    // The rest arrives by maintenance, so the file holds split pages as well as built ones.
    MemTable before(table.fields());
    for (uint32_t i = 0; i < 3000; ++i) {
        uint32_t r = table.append(zarvxRow(table, rng, 47000 + i));
        index->recordChanged(r, nullptr, table.at(r));
    }
    for (int i = 0; i < 500; ++i) {
        uint32_t r = 1 + rng() % table.rows.size();
        std::string old = table.rows[r - 1];
        table.rows[r - 1] = zarvxRow(table, rng, uint32_t(rng() % 50000));
        index->recordChanged(r, &before.image(old, r), table.at(r));
    }
    index->flush();
    for (size_t t = 0; t < zarvxTags().size(); ++t) {
        const std::string &tag = zarvxTags()[t].first;
        std::vector<std::pair<std::string, uint32_t>> ours;
        for (auto [key, recno] : walk(*index, int(t))) {
            key.erase(key.find_last_not_of(' ') + 1);
            ours.emplace_back(key, recno);
        }
        ASSERT_EQ(ours.size(), 50000u);
        EXPECT_EQ(indexDump(path, tag), ours) << tag;
    }
}
