// xdbtool. The bar of the engine fixtures: its dump of every fixture table equals the
// dump file byte for byte, and its walk of every tag equals the walk file, as the other
// program wrote the index and after our own reindex (there on the keys without ё/Ё, which our
// upper() pairs with each other and the other program's does not). Then escaping, and the
// repairs it makes.
#include "cdx_testkit.h"
#include "engine_fixtures.h"

#include "xbase/table.h"

#include <cstdio>

using namespace cdxtest;

namespace {

// What `xdbtool <arguments>` writes on its standard output; fails the test on a non-zero exit.
std::string xdbtool(const std::string &arguments)
{
    const std::string command = MARDIAN_BINARY_DIR "/bin/xdbtool " + arguments + " 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

// The lines of a walk whose key holds neither ё nor Ё.
std::string withoutYo(const std::string &walk)
{
    std::istringstream in(walk);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("ё") == std::string::npos && line.find("Ё") == std::string::npos)
            out += line + "\n";
    return out;
}

struct FixtureTable
{
    const char *table;
    std::vector<const char *> tags;
};

const FixtureTable kTables[] = {
    {"zarvx", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}},
    {"kadrs", {"KD1", "KD2", "KD3", "KD4", "KD5", "KD6"}},
    {"sprrab", {"SR_1", "SR_2", "SR_3", "SR_4", "SR_5"}},
    {"desc", {"DSC"}},
};

} // namespace

TEST(FixtureBar, DumpsAndWalksEqualTheFixtureFiles)
{
    ASSERT_TRUE(enginefixtures::present());
    const std::string fixtures = enginefixtures::folder();
    for (const FixtureTable &ft : kTables) {
        SCOPED_TRACE(ft.table);
        TempDir dir;
        enginefixtures::copyTable(ft.table, dir.path());
        const std::string dbf = dir.file(std::string(ft.table) + ".dbf");
        const std::string expectedDump = readAll(fixtures + "/" + ft.table + ".dump.txt");
        EXPECT_TRUE(xdbtool("dump " + dbf) == expectedDump) << "dump differs";
        for (const char *tag : ft.tags) {
            const std::string expected =
                readAll(fixtures + "/" + ft.table + "." + tag + ".walk.txt");
            EXPECT_TRUE(xdbtool("walk " + dbf + " " + tag) == expected) << tag << " as written";
        }
        xdbtool("reindex " + dbf);
        EXPECT_EQ(xdbtool("check " + dbf), "");
        EXPECT_TRUE(xdbtool("dump " + dbf) == expectedDump) << "dump after reindex differs";
        for (const char *tag : ft.tags) {
            const std::string expected =
                readAll(fixtures + "/" + ft.table + "." + tag + ".walk.txt");
            EXPECT_TRUE(withoutYo(xdbtool("walk " + dbf + " " + tag)) == withoutYo(expected))
                << tag << " after our reindex";
        }
    }
}

// Memo texts and keys are written so that a line reads back unambiguously: backslashes, line
// breaks, tabs and other control bytes escaped.
TEST(FixtureBar, DumpAndWalkEscapeControlBytes)
{
    TempDir dir;
    const std::string path = dir.file("ESC");
    {
        Environment env;
        env.createTable(path + ".dbf", {{"NAME", 'C', 0, 12, 0}, {"NOTE", 'M', 0, 10, 0}});
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        auto t = env.open(o);
        t->append();
        t->setRaw(0, std::string("a\\b\tc\x01", 6));
        t->setText(1, "строка 1\r\nстрока\t2\\конец\x1f");
        t->post();
        t->createTag("NAME", "NAME");
    }
    EXPECT_EQ(xdbtool("dump " + path + ".dbf"),
              "NAME\tNOTE\n1\t-\ta\\\\b\\tc\\x01\tстрока 1\\r\\nстрока\\t2\\\\конец\\x1F\n");
    EXPECT_EQ(xdbtool("walk " + path + ".dbf NAME"), "a\\\\b\\tc\\x01\t1\n");
}

namespace {

// A table T with two tags and `rows` rows in `dir`.
std::string taggedTable(const TempDir &dir, int rows)
{
    const std::string path = dir.file("T");
    Environment env;
    env.createTable(path + ".dbf", {{"TN", 'N', 0, 6, 0}, {"FIO", 'C', 0, 20, 0}});
    OpenOptions o;
    o.path = path;
    o.exclusive = true;
    auto t = env.open(o);
    for (int i = 0; i < rows; ++i) {
        t->append();
        t->setNumber(0, i);
        t->setText(1, "Имя " + std::to_string(i));
        t->post();
    }
    t->createTag("TN", "str(TN,6)");
    t->createTag("FIO", "upper(FIO)");
    return path + ".dbf";
}

} // namespace

// An index whose writer died in the middle of a batch does not open; xdbtool reindex builds it
// again from the tags it names, and check passes afterwards.
TEST(XdbtoolRepair, ReindexRebuildsAnIndexThatNoLongerOpens)
{
    TempDir dir;
    const std::string dbf = taggedTable(dir, 30);
    std::string cdx = readAll(dir.file("T.cdx"));
    cdx.replace(24, 4, "WRIT");
    writeAll(dir.file("T.cdx"), cdx);
    EXPECT_NE(xdbtool("check " + dbf + " || true"), "");
    xdbtool("reindex " + dbf);
    EXPECT_EQ(xdbtool("check " + dbf), "");
    EXPECT_EQ(xdbtool("walk " + dbf + " FIO").rfind("ИМЯ 0\t1\n", 0), 0u);
}

// Rows loaded through the file name (with its extension) get their keys in the index.
TEST(XdbtoolRepair, LoadByFileNameKeepsTheIndexCurrent)
{
    TempDir dir;
    const std::string dbf = taggedTable(dir, 40);
    writeAll(dir.file("rows.csv"), "TN,FIO\n1001,Новый\n");
    xdbtool("load " + dbf + " " + dir.file("rows.csv"));
    EXPECT_EQ(xdbtool("check " + dbf), "");
    EXPECT_EQ(xdbtool("seek " + dbf + " TN \"  1001\""), "41\n");
}

// check reports a half-written date and a memo reference past the end of the memo file in a
// live row; in a deleted row they are what a writer killed while it posted over its reserved
// record leaves, and no damage.
TEST(XdbtoolCheck, ValuesOfADeletedRowAreNotDamage)
{
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "live");
        TempDir dir;
        const std::string path = dir.file("T");
        {
            Environment env;
            env.createTable(path + ".dbf", {{"D", 'D', 0, 8, 0}, {"NOTE", 'M', 0, 10, 0}});
            OpenOptions o;
            o.path = path;
            o.exclusive = true;
            auto t = env.open(o);
            t->append();
            t->setRaw(0, "    0315");
            t->setRaw(1, "     99999");
            t->post();
            if (deleted)
                t->remove();
        }
        const std::string report = xdbtool("check " + path + ".dbf || true");
        if (deleted) {
            EXPECT_EQ(report, "");
        } else {
            EXPECT_NE(report.find("запись 1: неверная дата в поле D\n"), std::string::npos);
            EXPECT_NE(report.find("запись 1: "), report.rfind("запись 1: ")) << report;
        }
    }
}
