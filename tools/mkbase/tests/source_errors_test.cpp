// Faults in the source are refused with the file and line, before anything is written.
#include "base_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using mkbase::SourceError;

namespace {

const char *kFields = R"(# test table
| Field | Type | Width | Dec | Caption |
|---|---|---|---|---|
| NAME  | C | 10 |   | Название |
| SUM   | N | 8  | 2 | Сумма |
| DAT   | D |    |   | Дата |
| OK    | L |    |   | Признак |
| NOTE  | M |    |   | Памятка |
)";

mkbase::TableSpec tableWithRows(const std::string &rows, const fs::path &dir = ".")
{
    mkbase::TableSpec t = mkbase::parseFieldsText(kFields, "T.fields");
    t.name = "T";
    t.rows = mkbase::parseRowsText(rows, "T.rows", dir, dir);
    mkbase::checkTable(t);
    return t;
}

std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const SourceError &e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(SourceValues, CanonicalForms)
{
    auto t = tableWithRows("| NAME | SUM | DAT | OK |\n"
                           "| Иванов | -12.5 | 31.12.2025 | y |\n"
                           "| «Шило» | 12345.67 | 2024-02-29 | F |\n");
    ASSERT_EQ(t.rows.size(), 2u);
    using V = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(t.rows[0].values,
              (V{{"NAME", "Иванов"}, {"SUM", "-12.5"}, {"DAT", "20251231"}, {"OK", "T"}}));
    // Typographic quotes have a plain form in the code page and pass.
    EXPECT_EQ(t.rows[1].values[2].second, "20240229");
}

TEST(SourceValues, RecordBlocksAndMemoFiles)
{
    fs::path dir = fs::temp_directory_path() / "mkbase_memo_test";
    fs::create_directories(dir / "memo");
    // Bare LF and CR LF line ends both come out as CR LF, the program's own form.
    std::ofstream(dir / "memo" / "p.prg") << "* программа\nx = 1\r\ny = 2\n";
    auto t =
        tableWithRows("@record\nNAME = Один\nNOTE = @file memo/p.prg\n\n@record\nSUM = 1\n", dir);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].values[1].second, "* программа\r\nx = 1\r\ny = 2\r\n");
    EXPECT_EQ(t.rows[1].values[0].second, "1");
    fs::remove_all(dir);
}

TEST(SourceValues, EachTableHasItsOwnHeader)
{
    // Comment lines do not break a table; a blank line or a record block ends it.
    auto t = tableWithRows("| NAME | SUM |\n|---|---|\n| a | 1 |\n# more\n| b | 2 |\n\n"
                           "| OK | NAME |\n| T | c |\n@record\nNAME = d\n| SUM |\n| 3 |\n");
    ASSERT_EQ(t.rows.size(), 5u);
    EXPECT_EQ(t.rows[1].values[1].second, "2");
    EXPECT_EQ(t.rows[2].values[0], (std::pair<std::string, std::string>{"OK", "T"}));
    EXPECT_EQ(t.rows[3].values[0].second, "d");
    EXPECT_EQ(t.rows[4].values[0], (std::pair<std::string, std::string>{"SUM", "3"}));
}

TEST(SourceValues, EscapedBarInCell)
{
    auto t = tableWithRows("| NAME |\n| a\\|b |\n");
    EXPECT_EQ(t.rows[0].values[0].second, "a|b");
}

struct BadRows
{
    const char *what;
    const char *rows;
    const char *expected; // part of the message
};

class BadRowsTest : public ::testing::TestWithParam<BadRows>
{
};

TEST_P(BadRowsTest, RefusedWithPlace)
{
    std::string msg = errorOf([] { tableWithRows(GetParam().rows); });
    EXPECT_NE(msg.find(GetParam().expected), std::string::npos) << msg;
    EXPECT_NE(msg.find("T.rows:"), std::string::npos) << msg;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRowsTest,
    ::testing::Values(BadRows{"unknown field", "| NAME | WHAT |\n| a | b |\n", "нет поля WHAT"},
                      BadRows{"text too long", "| NAME |\n| Абвгдежзийк |\n", "длиннее 10"},
                      BadRows{"number too wide", "| SUM |\n| 123456 |\n", "не помещается"},
                      BadRows{"too many decimals", "| SUM |\n| 1.234 |\n", "знаков после точки"},
                      BadRows{"not a number", "| SUM |\n| 1,5 |\n", "не число"},
                      BadRows{"impossible date", "| DAT |\n| 2025-02-29 |\n", "не дата"},
                      BadRows{"logical", "| OK |\n| да |\n", "T или F"},
                      BadRows{"outside the code page", "| NAME |\n| €1 |\n", "кодовой странице"},
                      BadRows{"twice in a record", "@record\nNAME = a\nNAME = b\n", "дважды"},
                      BadRows{"cells and header differ", "| NAME | SUM |\n| a |\n", "колонок"},
                      BadRows{"stray text", "NAME = a\n", "ожидаю"},
                      BadRows{"memo outside the tree", "| NOTE |\n| @file ../../etc/passwd |\n",
                              "вне исходников"}),
    [](const auto &info) {
        std::string n = info.param.what;
        for (char &c : n)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(SourceStructure, BadStructuresRefused)
{
    struct Case
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"| Field | Type | Width | Dec |\n| 1AB | C | 5 | |\n", "имя поля"},
        {"| Field | Type | Width | Dec |\n| VERYLONGNAME | C | 5 | |\n", "имя поля"},
        {"| Field | Type | Width | Dec |\n| A | X | 5 | |\n", "C, N, D, L или M"},
        {"| Field | Type | Width | Dec |\n| A | C | 300 | |\n", "от 1 до 254"},
        {"| Field | Type | Width | Dec |\n| A | N | 5 | 4 |\n", "дробная часть"},
        {"| Field | Type | Width | Dec |\n| A | L | 5 | |\n", "всегда 1"},
        {"| Field | Type | Width | Dec |\n| A | C | 5 | |\n| A | N | 5 | |\n", "повторяется"},
        {"| Name | Type | Width | Dec |\n| A | C | 5 | |\n", "Field | Type"},
        {"@color red\n| Field | Type | Width | Dec |\n| A | C | 5 | |\n", "директива"},
        {"# nothing\n", "нет ни одного поля"},
    };
    for (const Case &c : cases) {
        std::string msg = errorOf([&] {
            auto t = mkbase::parseFieldsText(c.text, "X.fields");
            t.name = "X";
            mkbase::checkTable(t);
        });
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.text << " -> " << msg;
    }
}

TEST(SourceStructure, DictionaryKindDeclaredTwiceIsRefused)
{
    mkbase::BaseSource base;
    auto struc = mkbase::parseFieldsText("| Field | Type | Width | Dec |\n"
                                         "| FILE_COD | C | 10 | |\n| FIELD_NUMB | N | 6 | |\n"
                                         "| FIELD_NAME | C | 20 | |\n| FIELD_TYPE | C | 1 | |\n"
                                         "| FIELD_LEN | N | 3 | |\n| FIELD_DEC | N | 3 | |\n",
                                         "STRUC.fields");
    struc.folder = "DBF", struc.name = "STRUC";
    auto a = mkbase::parseFieldsText(
        "@struc SR\n| Field | Type | Width | Dec |\n| TN | N | 6 | |\n", "A.fields");
    a.folder = "DBF", a.name = "A";
    auto b = a;
    b.name = "B";
    base.tables = {struc, a, b};
    EXPECT_NE(errorOf([&] { mkbase::addDictionaryRows(base); }).find("объявлен у A и у B"),
              std::string::npos);
}

// Shipped files keep out of the tables' folders and never differ from each other only in case,
// since the program finds files without regard to case.
TEST(SourceFiles, TableFoldersAndCaseTwinsAreRefused)
{
    const fs::path dir = fs::temp_directory_path() / "mkbase_files_test";
    fs::remove_all(dir);
    auto put = [&](const std::string &path) {
        fs::create_directories((dir / path).parent_path());
        std::ofstream(dir / path) << path;
    };
    put("Sablon/SR.rtf");
    put("Ico/calc.bmp");
    put("readme.txt");
    const auto files = mkbase::loadShippedFiles(dir);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "Ico/calc.bmp");
    EXPECT_EQ(files[1].path, "Sablon/SR.rtf");

    put("sablon/sr.RTF");
    EXPECT_NE(errorOf([&] { mkbase::loadShippedFiles(dir); }).find("регистр"), std::string::npos);
    fs::remove_all(dir / "sablon");
    put("dbf/SPRRAB.dbf");
    EXPECT_NE(errorOf([&] { mkbase::loadShippedFiles(dir); }).find("SPRRAB.dbf"),
              std::string::npos);
    fs::remove_all(dir);
}
