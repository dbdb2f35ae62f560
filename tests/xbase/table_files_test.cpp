// Stored paths resolved without regard to case, long writes, and file replacement that a failure
// cannot leave half done.
#include "table_testkit.h"

#include "xbase/error.h"
#include "xbase/file_io.h"

#include <gtest/gtest.h>

using namespace xbase;
using tabletest::ScratchDir;

TEST(Files, StoredPathsResolveWithoutRegardToCase)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "DBF");
    std::filesystem::create_directories(dir.path() / "Работа");
    std::filesystem::create_directories(dir.path() / "Архив.2026");
    tabletest::writeAll(dir.file("DBF/ZarVx.DBF"), "x");
    tabletest::writeAll(dir.file("Работа/Отчёт.dbf"), "x");
    tabletest::writeAll(dir.file("Архив.2026/SPRRAB.DBF"), "x");
    std::string base = dir.path().string();
    struct Case
    {
        std::string stored, expected;
    } cases[] = {
        {base + "\\dbf\\zarvx.dbf", base + "/DBF/ZarVx.DBF"},
        {base + "/Dbf/ZARVX.dbf", base + "/DBF/ZarVx.DBF"},
        {base + "/РАБОТА/ОТЧЁТ.DBF", base + "/Работа/Отчёт.dbf"},
        {base + "/dbf/missing.dbf", base + "/dbf/missing.dbf"}, // unchanged when absent
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolvePath(c.stored), c.expected) << c.stored;
    // The environment finds the table however the name is written, ".dbf" added to a name
    // without an extension (a dot in a folder's name is none).
    const Case tables[] = {
        {base + "\\DBF\\ZARVX", base + "/DBF/ZarVx.DBF"},
        {base + "/dbf/zarvx.dbf", base + "/DBF/ZarVx.DBF"},
        {base + "\\архив.2026\\sprrab", base + "/Архив.2026/SPRRAB.DBF"},
        {base + "/Работа/ОТЧЁТ", base + "/Работа/Отчёт.dbf"},
    };
    for (const Case &c : tables)
        EXPECT_EQ(Environment::tablePath(c.stored), c.expected) << c.stored;
}

TEST(Files, MissingTableIsFileNotFoundWithTheMessage)
{
    ScratchDir dir;
    Environment env;
    try {
        tabletest::openTable(env, dir.file("NOPE"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::FileNotFound);
        EXPECT_NE(std::string(e.what()).find("Не нахожу файл"), std::string::npos);
    }
    EXPECT_FALSE(env.canOpenExclusive(dir.file("NOPE")));
}

// Long writes go to the system in pieces: every byte lands where it belongs, whatever the length
// and the offset against the pieces' size.
TEST(Files, LongWritesLandWhole)
{
    ScratchDir dir;
    const size_t mb = size_t(1) << 20;
    struct Case
    {
        uint64_t offset;
        size_t size;
    } cases[] = {{0, mb - 1}, {0, mb}, {7, mb + 1}, {4096, 2 * mb}, {450, 3 * mb + 197}};
    for (const Case &c : cases) {
        std::string bytes(c.size, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7919 % 251); // no period the pieces could hide
        const std::string path = dir.file("LONG.BIN");
        std::filesystem::remove(path);
        {
            File f(path, File::Mode::Create);
            f.writeAt(c.offset, bytes.data(), bytes.size());
            EXPECT_EQ(f.size(), c.offset + c.size) << c.offset << "+" << c.size;
        }
        const std::string back = tabletest::readAll(path);
        ASSERT_EQ(back.size(), c.offset + c.size);
        EXPECT_TRUE(back.compare(c.offset, c.size, bytes) == 0) << c.offset << "+" << c.size;
    }
}

TEST(Files, ReplaceFilesSwapsAllOrRollsBack)
{
    ScratchDir dir;
    std::string dbf = dir.file("T.DBF"), fpt = dir.file("T.FPT");
    tabletest::writeAll(dbf, "old dbf");
    tabletest::writeAll(fpt, "old fpt");
    tabletest::writeAll(dbf + ".new", "new dbf");
    tabletest::writeAll(fpt + ".new", "new fpt");
    replaceFiles({{dbf + ".new", dbf}, {fpt + ".new", fpt}});
    EXPECT_EQ(tabletest::readAll(dbf), "new dbf");
    EXPECT_EQ(tabletest::readAll(fpt), "new fpt");
    EXPECT_FALSE(std::filesystem::exists(dbf + ".bak")); // backups go once all is done
    EXPECT_FALSE(std::filesystem::exists(dbf + ".new"));

    // The second rename fails (its folder is gone): the first swap is undone.
    tabletest::writeAll(dbf + ".new", "newer dbf");
    tabletest::writeAll(fpt + ".new", "newer fpt");
    try {
        replaceFiles({{dbf + ".new", dbf}, {fpt + ".new", dir.file("gone/T.FPT")}});
        FAIL() << "a missing new file was not reported";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::FileNotFound);
    }
    EXPECT_EQ(tabletest::readAll(dbf), "new dbf");
    EXPECT_EQ(tabletest::readAll(fpt), "new fpt");
    EXPECT_FALSE(std::filesystem::exists(dbf + ".bak"));
}
