// Generating the base: the same bytes every time, every table readable through the engine with
// its rows and Cyrillic text, and nothing left behind when generation fails.
#include "base_writer.h"
#include "test_files.h"

#include "xbase/dbf_format.h"
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/file.h>

namespace fs = std::filesystem;

namespace {

using mkbasetest::baseSource;
using mkbasetest::filesUnder;
using mkbasetest::TempDir;

std::string rtrim(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::unique_ptr<xbase::Table> openTable(xbase::Environment &env, const fs::path &base,
                                        const mkbase::TableSpec &tableSpec)
{
    xbase::OpenOptions o;
    o.path = (base / tableSpec.folder / tableSpec.name).string();
    o.readOnly = true;
    o.codePage = tableSpec.codePage;
    o.openIndex = false;
    return env.open(o);
}

// The value read back in the canonical form of the source.
std::string readBack(xbase::Table &t, int i, char type)
{
    switch (type) {
    case 'N': {
        std::ostringstream s;
        s << t.number(i);
        return s.str();
    }
    case 'D':
        return t.date(i) ? xbase::formatDbfDate(t.date(i)) : "";
    case 'L':
        return t.logical(i) ? "T" : "F";
    case 'M':
        return t.memoText(i);
    default:
        return rtrim(t.text(i));
    }
}

std::string canonicalNumber(const std::string &v)
{
    std::ostringstream s;
    s << std::stod(v);
    return s.str();
}

} // namespace

TEST(BaseWriter, TwoRunsGiveTheSameBytes)
{
    TempDir dir;
    mkbase::writeBase(baseSource(), dir.path() / "a");
    mkbase::writeBase(baseSource(), dir.path() / "b");
    auto a = filesUnder(dir.path() / "a");
    auto b = filesUnder(dir.path() / "b");
    EXPECT_GE(a.size(), baseSource().tables.size());
    EXPECT_TRUE(a == b);
    // The header date is the source's, not the day of the run.
    const std::string &h = a.at("DBF/ZSETUP.dbf");
    EXPECT_EQ(int(uint8_t(h[1])) + 1900, baseSource().headerDate.year);
    EXPECT_EQ(int(uint8_t(h[2])), baseSource().headerDate.month);
    EXPECT_EQ(int(uint8_t(h[3])), baseSource().headerDate.day);
    // Code-page marks: the base list in the Windows code page, everything else in DOS.
    EXPECT_EQ(uint8_t(a.at("COMMONDB/SETUP.dbf")[29]), 0xC9);
    EXPECT_EQ(uint8_t(a.at("KLADR/REGIONS.dbf")[29]), 0x26);
    // Memo files only where a memo field is.
    EXPECT_TRUE(a.count("DBF/MASSOT.fpt"));
    EXPECT_FALSE(a.count("DBF/ZSETUP.fpt"));
}

TEST(BaseWriter, EveryTableReadsBackWithItsRows)
{
    TempDir dir;
    fs::path out = dir.path() / "base";
    mkbase::writeBase(baseSource(), out);
    xbase::Environment env;
    for (const mkbase::TableSpec &tableSpec : baseSource().tables) {
        SCOPED_TRACE(tableSpec.folder + "/" + tableSpec.name);
        auto t = openTable(env, out, tableSpec);
        ASSERT_EQ(t->fields().size(), tableSpec.fields.size());
        for (size_t i = 0; i < tableSpec.fields.size(); ++i) {
            EXPECT_EQ(t->fields()[i].name, tableSpec.fields[i].name);
            EXPECT_EQ(t->fields()[i].type, tableSpec.fields[i].type);
            EXPECT_EQ(t->fields()[i].length, tableSpec.fields[i].width);
            EXPECT_EQ(t->fields()[i].decimals, tableSpec.fields[i].decimals);
        }
        ASSERT_EQ(t->recCount(), tableSpec.rows.size());
        t->goTop();
        for (const mkbase::RowSpec &row : tableSpec.rows) {
            ASSERT_FALSE(t->eof()) << row.origin;
            for (const auto &[name, value] : row.values) {
                const mkbase::FieldSpec &f = tableSpec.fields[tableSpec.fieldIndex(name)];
                std::string want = f.type == 'N' ? canonicalNumber(value) : value;
                EXPECT_EQ(readBack(*t, tableSpec.fieldIndex(name), f.type), want)
                    << row.origin << " " << name;
            }
            t->skip();
        }
    }
}

TEST(BaseWriter, CyrillicIsStoredInTheTablesCodePage)
{
    TempDir dir;
    fs::path out = dir.path() / "base";
    mkbase::writeBase(baseSource(), out);
    xbase::Environment env;
    auto zsetup = openTable(env, out, *baseSource().find("DBF", "ZSETUP"));
    zsetup->goTop();
    int name = zsetup->fieldIndex("NAME_OR");
    EXPECT_EQ(rtrim(zsetup->text(name)), "ООО \"Рога и копыта\"");
    // "Р" is 0x90 in CP866 (0xD0 in CP1251).
    EXPECT_EQ(zsetup->rawField(name).substr(0, 6), "\x8E\x8E\x8E \"\x90");
    auto massot = openTable(env, out, *baseSource().find("DBF", "MASSOT"));
    massot->goTop();
    EXPECT_EQ(massot->memoText(massot->fieldIndex("FORMULA")).rfind("* Основной расчет", 0), 0u);
}

TEST(BaseWriter, NonEmptyTargetIsNeverWrittenOver)
{
    TempDir dir;
    fs::path out = dir.path() / "base";
    fs::create_directories(out / "DBF");
    std::ofstream(out / "DBF" / "SPRRAB.dbf") << "someone's employees";
    EXPECT_THROW(mkbase::writeBase(baseSource(), out), mkbase::WriteError);
    EXPECT_EQ(filesUnder(out).size(), 1u);
    EXPECT_EQ(filesUnder(out).at("DBF/SPRRAB.dbf"), "someone's employees");
}

TEST(BaseWriter, IndexHookRunsOnEachOpenTableAndAFailureLeavesNothing)
{
    TempDir dir;
    fs::path out = dir.path() / "base";
    std::vector<std::string> seen;
    mkbase::WriteOptions options;
    options.buildIndex = [&](xbase::Table &t, const mkbase::TableSpec &tableSpec) {
        EXPECT_TRUE(t.exclusive());
        EXPECT_EQ(t.recCount(), tableSpec.rows.size());
        seen.push_back(tableSpec.name);
        if (tableSpec.name == "SPRONE")
            throw xbase::Error(xbase::ErrorCode::BadExpression, "Invalid index expression [X]");
    };
    try {
        mkbase::writeBase(baseSource(), out, options);
        FAIL() << "no error";
    } catch (const mkbase::WriteError &e) {
        EXPECT_NE(std::string(e.what()).find("DBF/SPRONE"), std::string::npos) << e.what();
    }
    EXPECT_EQ(seen.back(), "SPRONE");
    EXPECT_FALSE(fs::exists(out));
    // No temporary folder is left beside it either.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A run that was killed left its temporary folder (and its lock file, or none); the next run
// removes them, and keeps the folder of a run that is still writing.
TEST(BaseWriter, TemporaryFoldersOfKilledRunsAreRemoved)
{
    TempDir dir;
    const fs::path out = dir.path() / "base";
    for (const char *stale : {"base.tmp-111111", "base.tmp-222222"}) {
        fs::create_directories(dir.path() / stale / "DBF");
        std::ofstream(dir.path() / stale / "DBF" / "SPRRAB.dbf") << "half written";
    }
    std::ofstream(dir.path() / "base.tmp-222222.lock") << "";
    fs::create_directories(dir.path() / "base.tmp-333333");
    const int busy = ::open((dir.path() / "base.tmp-333333.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    fs::create_directories(dir.path() / "other.tmp-444444"); // another target's

    mkbase::writeBase(baseSource(), out);
    std::set<std::string> left;
    for (const fs::directory_entry &e : fs::directory_iterator(dir.path()))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"base", "base.tmp-333333", "base.tmp-333333.lock",
                                           "other.tmp-444444"}));
    ::close(busy);
}

TEST(BaseWriter, CommandLine)
{
    TempDir dir;
    std::string tool = MARDIAN_BINARY_DIR "/bin/mkbase";
    auto run = [&](const std::string &args) {
        int rc = std::system((tool + " " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(run((dir.path() / "b").string()), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "b" / "DBF" / "ZSETUP.dbf"));
    EXPECT_EQ(run((dir.path() / "b").string()), 1); // not empty any more
    EXPECT_EQ(run("--demo " + (dir.path() / "d").string()), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "d" / "DBF" / "ZARARC.dbf"));
    EXPECT_EQ(run(""), 2);
}
