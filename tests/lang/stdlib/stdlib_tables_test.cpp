// The table functions over in-memory work areas: SELECT, EOF, BOF, SKIP, GO, RECNO, RECCOUNT,
// APPEND and SEEK.
#include "lang/run_state.h"
#include "lang/stdlib/stdlib_tables.h"
#include "stdlib_test_util.h"

#include <gtest/gtest.h>

#include <map>

using namespace stdlibtest;

namespace {

// Records 1..n with one index key each; a seek finds the first key that begins with the key.
class FakeCursor : public lang::TableCursor
{
public:
    explicit FakeCursor(std::vector<std::string> k) : keys(std::move(k)) {}

    bool eof() override { return atEof; }
    bool bof() override { return atBof; }
    void skip(int32_t n) override { place(rec + n); }
    void goTop() override { place(1); }
    void goBottom() override { place(count()); }
    void goTo(int32_t n) override { place(n); }
    int32_t recNo() override { return rec; }
    int32_t recCount() override { return count(); }
    int32_t appendBlank() override
    {
        keys.push_back("");
        place(count());
        return rec;
    }
    bool seek(std::string_view key, std::string_view tag) override
    {
        seeks.emplace_back(std::string(key), std::string(tag));
        if (!tag.empty())
            order = tag;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].compare(0, key.size(), key) == 0) {
                place(int32_t(i + 1));
                return true;
            }
        rec = count() + 1;
        atEof = true;
        return false;
    }

    std::vector<std::string> keys;
    int32_t rec = 1;
    bool atEof = false, atBof = false;
    std::string order;
    std::vector<std::pair<std::string, std::string>> seeks;

private:
    int32_t count() const { return int32_t(keys.size()); }
    void place(int32_t n)
    {
        atBof = n < 1 || keys.empty();
        atEof = n > count() || keys.empty();
        rec = n < 1 ? 1 : n > count() ? count() + 1 : n;
    }
};

class FakeCursorAreas : public langtest::FakeAreas, public lang::TableCursors
{
public:
    FakeCursorAreas()
        : sr({"     1", "     2", "    15"}), vop({"  1", "  2", "  3", "  4"}), nak({"200501"}),
          kdr({}), jur3({"a"}), mine({"x", "y"})
    {
        names = {{"SPRRAB", "SR"},  {"SR", "SR"},   {"SPRVOP", "VOP"}, {"VOP", "VOP"},
                 {"ZARARC", "NAK"}, {"NAK", "NAK"}, {"KADRS", "KDR"},  {"KDR", "KDR"},
                 {"JUR3", "JUR3"},  {"МОЯ", "МОЯ"}};
        cursors = {{"SR", &sr},   {"VOP", &vop},   {"NAK", &nak},
                   {"KDR", &kdr}, {"JUR3", &jur3}, {"МОЯ", &mine}};
    }
    std::string workAreaName(std::string_view upperName) override
    {
        auto it = names.find(lang::fromCp1251(upperName).toStdString());
        return it == names.end() ? std::string()
                                 : lang::toCp1251(QString::fromStdString(it->second));
    }
    lang::TableCursor *cursor(std::string_view area) override
    {
        auto it = cursors.find(lang::fromCp1251(area).toStdString());
        return it == cursors.end() ? nullptr : it->second;
    }

    FakeCursor sr, vop, nak, kdr, jur3, mine;
    std::map<std::string, std::string> names;
    std::map<std::string, FakeCursor *> cursors;
};

} // namespace

TEST(StdTables, SelectThenSkipUntilEofCountsTheRows)
{
    FakeCursorAreas areas;
    const std::string program = "A = SELECT('sprvop')\n"
                                "GO()\n"
                                "N = 0\n"
                                "DO WHILE !EOF()\n"
                                "  N = N + 1\n"
                                "  SKIP()\n"
                                "ENDDO\n"
                                "RETURN A + ' ' + STR(N, 1) + ' ' + STR(RECNO(), 1)";
    EXPECT_EQ(eval(program, &areas), "VOP 4 5");
    EXPECT_EQ(areas.sr.rec, 1) << "the employees did not move";
}

TEST(StdTables, SelectKnowsEveryNameAndAliasAndRefusesOthers)
{
    FakeCursorAreas areas;
    const Case cases[] = {
        {"SELECT('SVP')", "VOP"},
        {"SELECT('sprrab')", "SR"},
        {"SELECT('Kadrs')", "KDR"},
        {"SELECT('kdr')", "KDR"},
        {"SELECT('jur3')", "JUR3"},
        {"SELECT('МОЯ')", "МОЯ"},
        {"SELECT('XYZ')", "ERR: Неизвестная таблица или псевдоним \"XYZ\""},
        {"SELECT('JUR0')", "ERR: Неизвестная таблица или псевдоним \"JUR0\""},
        {"SELECT('')", "ERR: Неизвестная таблица или псевдоним \"\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.source, &areas), c.shown) << c.source;
    // A refused name leaves the current work area as it was.
    EXPECT_EQ(eval("SELECT('VOP')\nGO(3)\nSELECT('NOSUCH')", &areas).rfind("ERR", 0), 0u);
    EXPECT_EQ(lang::languageState().currentWorkArea, "VOP");
}

TEST(StdTables, MovingAndCounting)
{
    FakeCursorAreas areas;
    const Case cases[] = {
        {"GO(999999999)\nRETURN RECNO()", "3"},
        {"GO(2)\nGO()\nRETURN RECNO()", "1"},
        {"GO(2)", "2"},
        {"GO(3)\nSKIP(-2)\nRETURN RECNO()", "1"},
        {"GO()\nSKIP(-1)\nRETURN BOF()", ".T."},
        {"GO(999999999)\nSKIP()\nRETURN EOF(1)", ".T."}, // the argument is not used
        {"SKIP()", ".T."},
        {"RECCOUNT()", "3"},
        {"RECCOUNT('SPRVOP')", "4"},
        {"RECNO('NOSUCH')", "ERR: Неизвестная таблица или псевдоним \"NOSUCH\""},
        {"GO(2)\nSELECT('VOP')\nGO(3)\nRETURN RECNO('SR') * 10 + RECNO()", "23"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.source, &areas), c.shown) << c.source;
}

TEST(StdTables, AppendAddsARecordToTheTableNamed)
{
    FakeCursorAreas areas;
    EXPECT_EQ(eval("APPEND('JUR3')", &areas), "2");
    EXPECT_EQ(areas.jur3.keys.size(), 2u);
    EXPECT_EQ(eval("SELECT('KDR')\nRETURN APPEND()", &areas), "1");
    EXPECT_EQ(areas.kdr.rec, 1);
}

TEST(StdTables, SeekUsesTheKeyTagOfEmployeesAndArchiveOnly)
{
    FakeCursorAreas areas;
    EXPECT_EQ(eval("SEEK('    15')", &areas), ".T.");
    EXPECT_EQ(areas.sr.rec, 3);
    EXPECT_EQ(eval("SEEK('2005', 'ZARARC')", &areas), ".T.");
    EXPECT_EQ(eval("SEEK('  9', 'VOP')", &areas), ".F.");
    EXPECT_EQ(eval("SELECT('VOP')\nRETURN IIF(SEEK('  3'), RECNO(), 0)", &areas), "3");
    // A key shorter than the index key matches its beginning.
    EXPECT_EQ(eval("SEEK('    ', 'SR')", &areas), ".T.");

    using Seek = std::pair<std::string, std::string>;
    EXPECT_EQ(areas.sr.seeks, (std::vector<Seek>{{"    15", "SR_1"}, {"    ", "SR_1"}}));
    EXPECT_EQ(areas.nak.seeks, (std::vector<Seek>{{"2005", "NK_1"}}));
    EXPECT_EQ(areas.vop.seeks, (std::vector<Seek>{{"  9", ""}, {"  3", ""}}));
    EXPECT_EQ(areas.vop.order, "") << "other tables keep their order";
}

TEST(StdTables, WithoutTablesTheFunctionsFailWithAMessage)
{
    EXPECT_EQ(eval("EOF()"), "ERR: Таблицы базы данных не открыты");
    EXPECT_EQ(eval("SELECT('SR')"), "ERR: Таблицы базы данных не открыты");
}
