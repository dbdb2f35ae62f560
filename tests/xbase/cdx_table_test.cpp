// The index as the table cursor uses it: navigation in tag order with hidden deleted rows,
// seeks, scopes, filters and counts on a 15-row table; the key forms the base's tags rely on.
#include "cdx_testkit.h"
#include "engine_fixtures.h"

#include "xbase/table.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace cdxtest;

namespace {

// 15 rows with duplicates; the first and the last are deleted.
//   tag N (NAME):            AAA 2,7  BBB 4,11  CCC 3,5,9  DDD 1*  EEE 6  FFF 8  GGG 10  HHH 12
//                            III 13  JJJ 14  KKK 15*
//   tag D (NAME descending): the same backwards
struct NavTable
{
    TempDir dir;
    Environment env;
    std::unique_ptr<Table> t;

    NavTable()
    {
        std::string path = dir.file("NAV");
        env.createTable(path + ".dbf", {{"NAME", 'C', 0, 10, 0}, {"NUM", 'N', 0, 10, 0}});
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        t = env.open(o);
        const char *names[] = {"DDD", "AAA", "CCC", "BBB", "CCC", "EEE", "AAA", "FFF",
                               "CCC", "GGG", "BBB", "HHH", "III", "JJJ", "KKK"};
        for (int i = 0; i < 15; ++i) {
            t->append();
            t->setText(0, names[i]);
            t->setNumber(1, names[i][0] - 'A' + 1);
            t->post();
        }
        t->createTag("N", "NAME");
        t->createTag("D", "NAME", true);
        t->createTag("V", "str(NUM,10)");
        for (uint32_t r : {1u, 15u}) {
            t->goTo(r);
            t->remove();
        }
    }

    // Closes the exclusive cursor; the options open the table shared, with its index.
    OpenOptions reopenShared()
    {
        const std::string path = t->path();
        t.reset();
        OpenOptions o;
        o.path = path.substr(0, path.size() - 4);
        return o;
    }
};

struct NavCase
{
    const char *name;
    const char *tag;
    bool hideDeleted;
    std::function<void(Table &)> act;
    uint32_t recno; // 16 = the phantom record at EOF
    bool bof, eof, found;
};

} // namespace

TEST(CdxTableNavigation, FifteenRowTable)
{
    const NavCase cases[] = {
        {"top", "N", true, [](Table &t) { t.goTop(); }, 2, false, false, false},
        {"bottom hides the deleted last key", "N", true, [](Table &t) { t.goBottom(); }, 14, false,
         false, false},
        {"bottom with deleted rows shown", "N", false, [](Table &t) { t.goBottom(); }, 15, false,
         false, false},
        {"skip -1 at the top stays with BOF", "N", true,
         [](Table &t) {
             t.goTop();
             t.skip(-1);
         },
         2, true, false, false},
        {"skip 1 at the bottom reaches EOF", "N", true,
         [](Table &t) {
             t.goBottom();
             t.skip(1);
         },
         16, false, true, false},
        {"skip -1 from EOF is the last row", "N", true,
         [](Table &t) {
             t.goBottom();
             t.skip(1);
             t.skip(-1);
         },
         14, false, false, false},
        {"skip 0 stays", "N", true,
         [](Table &t) {
             t.goTop();
             t.skip(1);
             t.skip(0);
         },
         7, false, false, false},
        {"seek hit is the first duplicate", "N", true, [](Table &t) { t.seek("CCC"); }, 3, false,
         false, true},
        {"seek partial key", "N", true, [](Table &t) { t.seek("C"); }, 3, false, false, true},
        {"seek miss without soft seek", "N", true, [](Table &t) { t.seek("CCD"); }, 16, false, true,
         false},
        {"soft seek skips the hidden deleted key", "N", true,
         [](Table &t) { t.seek("CCD", {.soft = true}); }, 6, false, false, false},
        {"soft seek past every key", "N", true, [](Table &t) { t.seek("ZZZ", {.soft = true}); }, 16,
         false, true, false},
        {"exact comparison refuses a partial key", "N", true,
         [](Table &t) { t.seek("CC", {.exact = true}); }, 16, false, true, false},
        {"exact comparison with the whole key", "N", true,
         [](Table &t) { t.seek("CCC", {.exact = true}); }, 3, false, false, true},
        {"last of the duplicates", "N", true, [](Table &t) { t.seek("CCC", {.last = true}); }, 9,
         false, false, true},
        {"deleted row found only when shown", "N", true,
         [](Table &t) { t.seek("DDD", {.showDeleted = true}); }, 1, false, false, true},
        {"deleted row hidden", "N", true, [](Table &t) { t.seek("DDD"); }, 16, false, true, false},
        {"descending top", "D", true, [](Table &t) { t.goTop(); }, 14, false, false, false},
        {"descending seek is the highest record of the key", "D", true,
         [](Table &t) { t.seek("CCC"); }, 9, false, false, true},
        {"descending soft seek goes down", "D", true,
         [](Table &t) { t.seek("BBA", {.soft = true}); }, 7, false, false, false},
        {"scope top", "N", true,
         [](Table &t) {
             t.setScope("B", "C");
             t.goTop();
         },
         4, false, false, false},
        {"scope bottom", "N", true,
         [](Table &t) {
             t.setScope("B", "C");
             t.goBottom();
         },
         9, false, false, false},
        {"seek outside the scope", "N", true,
         [](Table &t) {
             t.setScope("B", "C");
             t.seek("EEE");
         },
         16, false, true, false},
        {"set order keeps the record", "N", true,
         [](Table &t) {
             t.setOrder("");
             t.goTo(5);
             t.setOrder("n");
         },
         5, false, false, false},
        {"and the walk goes on in the new order", "N", true,
         [](Table &t) {
             t.setOrder("");
             t.goTo(5);
             t.setOrder("n");
             t.skip(1);
         },
         9, false, false, false},
        {"numeric-text tag", "V", true, [](Table &t) { t.seek("         3"); }, 3, false, false,
         true},
    };
    NavTable nav;
    Table &t = *nav.t;
    for (const NavCase &c : cases) {
        SCOPED_TRACE(c.name);
        t.clearScope();
        t.clearFilter();
        nav.env.settings().hideDeleted = c.hideDeleted;
        nav.env.settings().softSeek = false;
        nav.env.settings().exact = false;
        ASSERT_TRUE(t.setOrder(c.tag));
        c.act(t);
        EXPECT_EQ(t.recno(), c.recno);
        EXPECT_EQ(t.bof(), c.bof);
        EXPECT_EQ(t.eof(), c.eof);
        EXPECT_EQ(t.found(), c.found);
    }
}

TEST(CdxTableNavigation, CountsFiltersAndUnknownTags)
{
    NavTable nav;
    Table &t = *nav.t;
    nav.env.settings().hideDeleted = true;
    ASSERT_TRUE(t.setOrder("N"));
    EXPECT_EQ(t.countRows(), 13u);
    t.setScope("B", "C");
    EXPECT_EQ(t.countRows(), 5u);
    t.setScope("D", "E");
    EXPECT_EQ(t.countRows(), 1u);
    nav.env.settings().hideDeleted = false;
    EXPECT_EQ(t.countRows(), 2u);
    nav.env.settings().hideDeleted = true;
    t.setScope("A", "C");
    t.setFilter("NUM > 1");
    EXPECT_EQ(t.countRows(), 5u);
    t.goTop();
    EXPECT_EQ(t.recno(), 4u);
    EXPECT_EQ(t.locate("NUM = 3"), 3u); // in index order, the first CCC
    t.clearFilter();
    t.clearScope();
    t.goTo(8);
    EXPECT_FALSE(t.setOrder("nope"));
    EXPECT_EQ(t.order(), "");
    EXPECT_EQ(t.recno(), 8u);
    EXPECT_EQ(t.tagNames(), (std::vector<std::string>{"N", "D", "V"}));
}

// Maintenance through the table: every edit of a key field, delete, recall, pack and zap
// leaves each tag holding exactly each record's key.
TEST(CdxTableMaintenance, EditsPackAndZapKeepTagsExact)
{
    NavTable nav;
    Table &t = *nav.t;
    auto checkTags = [&] {
        t.flush(); // an exclusive table writes index pages back lazily
        auto index = CdxIndex::open(nav.dir.file("NAV.cdx"), {});
        EXPECT_EQ(index->check(), std::vector<std::string>());
        std::vector<std::pair<std::string, uint32_t>> keys = walk(*index, 0);
        EXPECT_EQ(keys.size(), t.recCount());
        return keys;
    };
    t.setOrder("N");
    t.goTo(3);
    t.edit();
    t.setText(0, "ZZZ");
    t.post();
    t.goTo(4);
    t.recall();
    t.goTo(15);
    t.recall();
    auto keys = checkTags();
    EXPECT_EQ(keys.back(), (std::pair<std::string, uint32_t>{"ZZZ       ", 3}));
    t.goTo(2);
    t.remove();
    t.pack();
    keys = checkTags();
    EXPECT_EQ(t.recCount(), 13u);
    EXPECT_EQ(keys.front(), (std::pair<std::string, uint32_t>{"AAA       ", 5}));
    t.zap();
    EXPECT_TRUE(checkTags().empty());
    t.append();
    t.setText(0, "NEW");
    t.post();
    EXPECT_EQ(checkTags().size(), 1u);
}

// A delete or a recall leaves every field as it was: keys made of fields alone stay, while a
// key that reads the delete flag moves with it. After each step both tags hold exactly the key
// of every record.
TEST(CdxTableMaintenance, DeleteAndRecallMoveOnlyTheKeysThatReadTheFlag)
{
    NavTable nav;
    Table &t = *nav.t;
    t.createTag("F", "iif(deleted(), 'D', 'L') + NAME");
    struct Step
    {
        uint32_t recno;
        bool remove; // else recall
    };
    const Step steps[] = {{3, true}, {3, false}, {1, false}, {7, true}, {15, false}, {7, false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(std::to_string(step.recno) + (step.remove ? " deleted" : " recalled"));
        t.goTo(step.recno);
        step.remove ? t.remove() : t.recall();
        t.flush(); // an exclusive table writes index pages back lazily
        std::vector<std::pair<std::string, uint32_t>> byName, byFlag;
        for (uint32_t r = 1; r <= t.recCount(); ++r) {
            t.goTo(r);
            const std::string name(t.rawField(0));
            byName.emplace_back(name, r);
            byFlag.emplace_back((t.isDeleted() ? "D" : "L") + name, r);
        }
        std::sort(byName.begin(), byName.end());
        std::sort(byFlag.begin(), byFlag.end());
        auto index = CdxIndex::open(nav.dir.file("NAV.cdx"), {});
        EXPECT_EQ(walk(*index, index->tagNumber("N")), byName);
        EXPECT_EQ(walk(*index, index->tagNumber("F")), byFlag);
    }
}

// An edit changes in each tag only what the tag's key reads: the fields its expression names,
// however they are combined. After each edit (a field no tag reads, then each field) every tag
// holds exactly the key its expression gives for every record.
TEST(CdxTableMaintenance, AnEditMovesTheKeysOfTheFieldsItChanges)
{
    TempDir dir;
    Environment env;
    const std::string path = dir.file("EDIT");
    env.createTable(path + ".dbf", {{"NAME", 'C', 0, 10, 0},
                                    {"TN", 'N', 0, 6, 0},
                                    {"IS_FOLDER", 'N', 0, 1, 0},
                                    {"NOTE", 'C', 0, 10, 0}});
    auto t = tabletest::openTable(env, path, true);
    for (int i = 0; i < 12; ++i) {
        t->append();
        t->setText(0, std::string(1, char('A' + i % 5)) + "name");
        t->setNumber(1, 100 - i);
        t->setNumber(2, i % 2);
        t->post();
    }
    const std::vector<std::pair<std::string, std::string>> tags = {
        {"GROUP", "str(2-IS_FOLDER,1)+str(TN,6)"},
        {"NAME3", "upper(left(NAME,3))+str(recno(),4)"},
        {"NOTES", "NOTE+iif(deleted(),'D','L')"},
    };
    for (const auto &[name, expression] : tags)
        t->createTag(name, expression);
    struct Edit
    {
        const char *what;
        int field;
        const char *value;
    } edits[] = {{"NOTE", 3, "note"}, {"IS_FOLDER", 2, "1"}, {"TN", 1, "7"}, {"NAME", 0, "zzz"}};
    for (const Edit &e : edits)
        for (uint32_t r : {2u, 5u, 11u}) {
            SCOPED_TRACE(std::string(e.what) + " of record " + std::to_string(r));
            t->goTo(r);
            t->edit();
            t->setText(e.field, e.value);
            t->post();
            t->flush(); // an exclusive table writes index pages back lazily
            auto index = CdxIndex::open(path + ".cdx", {});
            for (const auto &[name, expression] : tags) {
                std::vector<std::pair<std::string, uint32_t>> expected;
                for (uint32_t k = 1; k <= t->recCount(); ++k) {
                    t->goTo(k);
                    expected.emplace_back(t->evaluate(expression).str, k);
                }
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(walk(*index, index->tagNumber(name)), expected) << name;
            }
        }
}

// The key forms the base's tags rely on, on tables built as the program builds them.
TEST(CdxTableKeys, KeyFormsOfTheBaseTags)
{
    TempDir dir;
    Environment env;
    env.settings().hideDeleted = false;
    std::string path = dir.file("SPRONE");
    env.createTable(path + ".dbf", {{"ID", 'C', 0, 15, 0},
                                    {"NPP", 'N', 0, 10, 0},
                                    {"CODC", 'C', 0, 10, 0},
                                    {"NAME", 'C', 0, 60, 0}});
    OpenOptions o;
    o.path = path;
    o.exclusive = true;
    auto t = env.open(o);
    for (int i = 1; i <= 9; ++i) {
        t->append();
        t->setText(0, i % 2 ? "NC" : "NCX");
        t->setNumber(1, i);
        t->post();
    }
    t->createTag("ONE_1", "ID+str(NPP,10)");
    ASSERT_TRUE(t->setOrder("one_1"));
    // The book "NC" row 5: the id padded to 15 characters, then the number in ten.
    EXPECT_TRUE(t->seek(std::string("NC") + std::string(13, ' ') + "         5"));
    EXPECT_EQ(t->recno(), 5u);
    EXPECT_FALSE(t->seek(std::string("NC") + std::string(13, ' ') + "         4"));
}

TEST(CdxTableKeys, PartialPersonnelNumberAndGroupOrderOnFixtureData)
{
    ASSERT_TRUE(enginefixtures::present());
    const std::string fixtures = enginefixtures::folder();
    TempDir dir;
    for (const char *table : {"sprrab", "zarvx", "kadrs"})
        enginefixtures::copyTable(table, dir.path());
    Environment env;
    env.settings().hideDeleted = false;
    // Rebuilt by our engine, SR_4 (groups of a parent before its items) and KD5 (one year's
    // numbers zero-padded) walk as the program that wrote the files walks them.
    for (auto [table, tag] : {std::pair{"sprrab", "SR_4"}, {"kadrs", "KD5"}, {"kadrs", "KD1"}}) {
        OpenOptions o;
        o.path = dir.file(table);
        o.exclusive = true;
        auto t = env.open(o);
        t->reindex();
        t.reset();
        auto index = CdxIndex::open(dir.file(std::string(table) + ".cdx"), {});
        std::ifstream in(fixtures + "/" + table + "." + tag + ".walk.txt");
        std::string line;
        auto c = index->cursor(index->tagNumber(tag));
        bool ok = c->first();
        for (; std::getline(in, line); ok = c->next()) {
            ASSERT_TRUE(ok);
            std::string key(c->key());
            key.erase(key.find_last_not_of(' ') + 1);
            ASSERT_EQ(toUtf8(key, CodePage::Cp866) + "\t" + std::to_string(c->recno()), line)
                << table << "." << tag;
        }
        EXPECT_FALSE(ok);
    }
    // A six-character str(TN,6) is a partial key of ZAR_1: personnel numbers of two to four
    // rows, with leading blanks (the smallest such number first) and without.
    OpenOptions o;
    o.path = dir.file("zarvx");
    auto z = env.open(o);
    ASSERT_TRUE(z->setOrder("zar_1"));
    int tn = z->fieldIndex("TN");
    for (const char *key : {"    20", "   728", "196012", "331365"}) {
        ASSERT_TRUE(z->seek(key)) << key;
        uint32_t first = z->recno();
        EXPECT_EQ(z->text(tn), std::to_string(std::atoi(key)));
        z->skip(-1);
        if (!z->bof()) // the row before holds a smaller personnel number
            EXPECT_LT(z->number(tn), std::atoi(key));
        z->seek(key, {.last = true});
        EXPECT_EQ(z->number(tn), std::atoi(key));
        EXPECT_NE(z->recno(), first);
    }
}

// While any cursor holds a file for reading, changing it is refused with a clear error (the
// write would have to upgrade the held lock); a pending edit is written when the hold begins,
// and the hold ends with its last holder, even when that cursor is closed inside it.
TEST(CdxTableReadHold, WritesWaitForTheEndOfEveryHold)
{
    NavTable nav;
    const OpenOptions o = nav.reopenShared();
    auto a = nav.env.open(o), b = nav.env.open(o);
    a->setOrder("N");

    a->goTo(2);
    a->edit();
    a->setText(0, "ZZZ");
    {
        Table::ReadHold hold(*a);
        EXPECT_EQ(a->state(), Table::State::Browse) << "the edit was not posted first";
        a->seek("ZZZ");
        EXPECT_EQ(a->recno(), 2u);
        const std::vector<std::function<void()>> writes = {
            [&] { a->edit(); },
            [&] { b->goTo(3), b->edit(); },
            [&] { b->append(); },
            [&] { b->goTo(4), b->remove(); },
            [&] { b->goTo(1), b->recall(); },
        };
        for (size_t i = 0; i < writes.size(); ++i) {
            try {
                writes[i]();
                ADD_FAILURE() << "write " << i << " was let through";
            } catch (const Error &e) {
                EXPECT_EQ(e.code, ErrorCode::Busy) << i;
                EXPECT_NE(std::string(e.what()).find("читается"), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(b->state(), Table::State::Browse);
    }
    b->goTo(3);
    b->edit();
    b->setText(0, "YYY");
    b->post();

    auto c = nav.env.open(o);
    {
        Table::ReadHold outer(*c);
        Table::ReadHold inner(*c);
        c->close();
    }
    b->goTo(5);
    b->edit();
    b->setNumber(1, 55);
    EXPECT_NO_THROW(b->post()) << "a closed cursor's hold was left behind";
}

// A yielding hold keeps the file held over reads like a ReadHold, but a write of this process
// ends it (all such holds on the file at once) instead of being refused, unless a plain hold is
// open too. A hold that stepped aside, or whose cursor closed, leaves a later hold alone.
TEST(CdxTableReadHold, AYieldingHoldStepsAsideForThisProcesssWrites)
{
    NavTable nav;
    const OpenOptions o = nav.reopenShared();
    auto a = nav.env.open(o), b = nav.env.open(o);
    a->setOrder("N");
    auto rename = [&](uint32_t recno, const char *name) {
        b->goTo(recno);
        b->edit();
        b->setText(0, name);
        b->post();
    };

    std::optional<Table::YieldingReadHold> later;
    {
        Table::YieldingReadHold outer(*a), inner(*a), beside(*b);
        ASSERT_TRUE(a->seek("EEE"));
        EXPECT_EQ(a->recno(), 6u);
        {
            Table::ReadHold plain(*a);
            try {
                rename(6, "QQQ");
                ADD_FAILURE() << "a write under a plain hold was let through";
            } catch (const Error &e) {
                EXPECT_EQ(e.code, ErrorCode::Busy);
            }
            EXPECT_TRUE(outer.holding() && inner.holding() && beside.holding());
        }
        EXPECT_NO_THROW(rename(6, "QQQ"));
        EXPECT_FALSE(outer.holding() || inner.holding() || beside.holding());
        ASSERT_TRUE(a->seek("QQQ")) << "the write did not reach the index";
        EXPECT_EQ(a->recno(), 6u);
        later.emplace(*a);
    }
    EXPECT_TRUE(later->holding()) << "holds that had stepped aside ended a later one";
    {
        auto d = nav.env.open(o);
        Table::YieldingReadHold closed(*b), destroyed(*d);
        b->close(); // ends the hold with the cursor
        d.reset();
        EXPECT_FALSE(closed.holding() || destroyed.holding());
    }
    EXPECT_TRUE(later->holding());
    later.reset();
    // Every hold is over: a plain write goes through.
    auto c = nav.env.open(o);
    c->goTo(7);
    c->edit();
    c->setText(0, "RRR");
    EXPECT_NO_THROW(c->post());
}

namespace {

// A table with the tag N on NAME, its rows written by `fill(table, recno)` in an exclusive open,
// then opened shared three times: `a` in tag order and `b` by this program, `theirs` by another
// workstation.
struct HeldTable
{
    TempDir dir;
    Environment env, other;
    std::unique_ptr<Table> a, b, theirs;

    HeldTable(std::vector<FieldInfo> fields, uint32_t rows,
              const std::function<void(Table &, uint32_t)> &fill)
    {
        const std::string path = dir.file("HELD");
        env.createTable(path + ".dbf", std::move(fields));
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        {
            auto t = env.open(o);
            for (uint32_t r = 1; r <= rows; ++r) {
                t->append();
                fill(*t, r);
                t->post();
            }
            t->createTag("N", "NAME");
        }
        o.exclusive = false;
        a = env.open(o);
        b = env.open(o);
        theirs = other.open(o);
        a->setOrder("N");
    }
};

} // namespace

// Rows read under a hold of a shared table come from blocks of the file read during the hold:
// wide rows lying across the blocks' boundaries read whole in key order, and what another
// workstation or this program writes once the hold is over is read anew, the file's grown end
// included. Each case changes the table, then every row is read under a hold.
TEST(CdxTableReadHold, HeldReadsSeeTheRowsAsTheFileHoldsThem)
{
    std::vector<double> num{0};
    std::vector<std::string> pad{""};
    auto padOf = [](uint32_t recno, int writing) {
        return std::string(233, char('A' + (recno * 7 + uint32_t(writing)) % 26));
    };
    auto fill = [&](Table &t, uint32_t recno, double n, int writing) {
        t.setNumber(1, n);
        t.setText(2, padOf(recno, writing));
        if (num.size() <= recno)
            num.resize(recno + 1), pad.resize(recno + 1);
        num[recno] = n;
        pad[recno] = padOf(recno, writing);
    };
    // 254-byte rows: many lie across a boundary of the blocks read.
    HeldTable held({{"NAME", 'C', 0, 10, 0}, {"NUM", 'N', 0, 10, 0}, {"PAD", 'C', 0, 233, 0}}, 1000,
                   [&](Table &t, uint32_t r) {
                       t.setText(0, std::to_string((r * 389) % 1000 + 1000)); // order jumps about
                       fill(t, r, r, 0);
                   });
    auto &a = held.a, &b = held.b, &theirs = held.theirs;
    auto change = [&](Table &t, uint32_t recno, int writing) {
        t.goTo(recno);
        t.edit();
        fill(t, recno, recno * 10 + writing, writing);
        t.post();
    };

    struct Case
    {
        const char *name;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [] {}},
        {"another workstation changes rows after the hold",
         [&] {
             for (uint32_t r : {1u, 258u, 500u, 1000u})
                 change(*theirs, r, 1);
         }},
        {"this program changes a row under a yielding hold",
         [&] {
             Table::YieldingReadHold hold(*a);
             a->goTo(258);
             EXPECT_EQ(a->number(1), num[258]);
             change(*b, 258, 2);
             EXPECT_FALSE(hold.holding());
             Table::YieldingReadHold again(*a);
             a->goTo(258);
             EXPECT_EQ(a->number(1), num[258]) << "a row read before this program's write";
             EXPECT_EQ(a->text(2), pad[258]);
         }},
        {"another workstation appends to the file's last block",
         [&] {
             for (uint32_t r = 1001; r <= 1003; ++r) {
                 theirs->append();
                 theirs->setText(0, std::to_string(r + 1000));
                 fill(*theirs, r, r, 3);
                 theirs->post();
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        Table::ReadHold hold(*a);
        std::vector<bool> seen(num.size());
        for (a->goTop(); !a->eof(); a->skip()) {
            const uint32_t r = a->recno();
            ASSERT_LT(r, num.size());
            seen[r] = true;
            EXPECT_EQ(a->number(1), num[r]) << r;
            EXPECT_EQ(a->text(2), pad[r]) << r;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), ptrdiff_t(num.size() - 1));
    }
}

// Leaves read ahead under a hold serve only that hold: once it ends, a key changed by another
// workstation or by this program on a leaf read ahead but not looked at yet is found where it
// now is. Each case reads the first leaf under a hold, changes a key far along, and walks the
// whole tag under a new hold.
TEST(CdxTableReadHold, LeavesReadAheadAreReadAgainAfterAChange)
{
    std::vector<std::string> names{""};
    // Leaves enough for several read-aheads.
    HeldTable held({{"NAME", 'C', 0, 10, 0}}, 3000, [&](Table &t, uint32_t r) {
        names.push_back("K" + std::to_string(100000 + (r * 1237) % 3000));
        t.setText(0, names.back());
    });
    auto &a = held.a, &b = held.b, &theirs = held.theirs;
    auto rename = [&](Table &t, uint32_t recno, const std::string &name) {
        t.goTo(recno);
        t.edit();
        t.setText(0, name);
        t.post();
        names[recno] = name;
    };
    struct Case
    {
        const char *name;
        Table *writer;
        std::string newName;
    };
    const std::vector<Case> cases = {
        {"another workstation", theirs.get(), "K102999X"},
        {"this program", b.get(), "K102998X"},
    };
    uint32_t recno = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            Table::ReadHold hold(*a);
            a->goTop();
            EXPECT_EQ(a->text(0).substr(0, 7), "K100000");
        }
        // A row near the end of the order, on a leaf read ahead with the first ones.
        while (names[recno] < "K101500")
            ++recno;
        rename(*c.writer, recno, c.newName);
        std::vector<std::pair<std::string, uint32_t>> expected;
        for (uint32_t r = 1; r < names.size(); ++r)
            expected.push_back({names[r], r});
        std::sort(expected.begin(), expected.end());
        Table::ReadHold hold(*a);
        std::vector<std::pair<std::string, uint32_t>> walked;
        for (a->goTop(); !a->eof(); a->skip()) {
            std::string name = a->text(0);
            name.erase(name.find_last_not_of(' ') + 1);
            walked.push_back({name, a->recno()});
        }
        EXPECT_EQ(walked, expected);
        ++recno;
    }
}

// Index files are shared with other workstations and kept from one run of the program to the
// next: a bulk build writes the same bytes for the same rows, whatever the engine does inside
// (page order, compression, unused space, the free list). The digests are of files as the
// engine has always built them; each case builds one tag into a fresh index by reindex.
TEST(CdxTableBuild, BuiltIndexFilesKeepTheirBytes)
{
    struct BuildCase
    {
        const char *tag, *expression;
        bool descending;
        uint64_t digestSmall, digestLarge; // of the file at 300 and at 40000 rows
    };
    const BuildCase cases[] = {
        // Eight surnames of mixed case: every key agrees with thousands of others on its
        // first eight bytes and more.
        {"ZAR_2", "upper(FIO)", false, 0x623d6fbf3a8a7eb, 0xcd0aecedbf9ed1cf},
        {"ZAR_1", "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC", false, 0x3a71eec8c0dc57bd,
         0xb85db6be3580cf57},
        {"ZAR_3", "str(NC,3)+str(TN,6)+str(VOP,3)", false, 0x6ff9158207d40d6f, 0x7c6d27dd99f67ae},
        {"ZAR_6", "str(NP,5)+upper(FIO)", false, 0xa2fc17144f711297, 0x3c573e85c7e9dec6},
        {"DOWN", "upper(FIO)", true, 0x70a93614852bb46f, 0xe5363dd314c029b7},
        // Keys under eight bytes; one key for every row; ties that run past the fiftieth
        // byte; numbers (negative ones among them) and dates (empty ones among them).
        {"SHORT", "str(NC,3)", false, 0x6ed87da4f19949c8, 0xce0c7e37db0f9d81},
        {"SAME", "IDDOC", false, 0x66c923e3d303f04d, 0xdf0b715e60843c57},
        {"LONG", "FIO+IDDOC+FIO+ZT", false, 0x50d6b22f78ad46cc, 0x6a05a03134ce75cc},
        {"SUM", "SM", false, 0x2fa5b5424cbb148f, 0xcdb49003e45dad96},
        {"DAY", "DATDOC", false, 0x99e187c95aacdb89, 0x37994dea99233ae4},
        // A field never filled: every key blank, leaves as full of entries as they get.
        {"BLANK", "LABEL", false, 0x20f62beb6ba20740, 0x78e0027bda928212},
        // Thousands of different keys, each on a few rows.
        {"DAYZT", "dtos(DATDOC)+ZT", false, 0x9147dccc3572e2c1, 0x9bfcc69945d6b7a9},
        // Megabytes of keys, all different in the first rows and met again later.
        {"MANY", "str(mod(recno(),36000),5)+FIO+IDDOC+FIO", false, 0x62381e0dae7ba9eb,
         0xcb8a045d40f5ad5b},
    };
    static const char *surnames[] = {"Алёшин",  "воробьёв", "ЁЛКИНА",  "Журавлёва",
                                     "Королёв", "Семёнова", "фёдоров", "ЩЁголев"};
    static const char *initials[] = {"А.Б.", "Ё.В.", "и.и.", "Ю.Я."};
    auto fnv = [](const std::string &bytes) {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : bytes)
            h = (h ^ c) * 1099511628211ull;
        return h;
    };
    TempDir dir;
    Environment env;
    env.createTable(dir.file("ROWS.dbf"), zarvxFields());
    OpenOptions o;
    o.path = dir.file("ROWS");
    o.exclusive = true;
    auto t = env.open(o);
    t->setWriteBehind(true);
    auto field = [&](const char *name) { return t->fieldIndex(name); };
    int64_t rows = 0;
    for (int64_t n : {int64_t(300), int64_t(40000)}) {
        for (int64_t i = rows + 1; i <= n; ++i) {
            const int64_t tn = 1 + (7919 * i) % 2000;
            t->append();
            t->setNumber(field("TN"), double(tn));
            t->setNumber(field("VOP"), double(1 + (31 * i) % 400));
            t->setNumber(field("NP"), double(1 + (37 * i) % 99998));
            t->setNumber(field("NC"), double(1 + i % 50));
            t->setText(field("FIO"), std::string(surnames[i % 8]) + " " + initials[i % 4] + " " +
                                         std::to_string(tn));
            t->setText(field("ZT"), "З" + std::to_string(i % 100));
            t->setNumber(field("SM"), double((102947 * i) % 1000000) / (i % 97 ? 100 : -100));
            t->setText(field("IDDOC"), "Ведомость");
            t->setText(field("NUMDOC"), std::to_string(i % 1000));
            if (i % 13)
                t->setDate(field("DATDOC"), 2460311 + int32_t(i % 365));
            t->post();
        }
        rows = n;
        t->flush();
        for (const BuildCase &c : cases) {
            t->reindex({TagInfo{c.tag, c.expression, 0, 'C', c.descending}});
            const uint64_t digest = fnv(readAll(dir.file("ROWS.cdx")));
            EXPECT_EQ(digest, n == 300 ? c.digestSmall : c.digestLarge)
                << c.tag << " at " << n << " rows: 0x" << std::hex << digest;
        }
    }
    // Every tag in one index, created one after another: each build may reuse what the one
    // before it left, long keys after short ones and back.
    t->reindex({TagInfo{cases[0].tag, cases[0].expression, 0, 'C', cases[0].descending}});
    for (const BuildCase &c : cases)
        if (&c != &cases[0])
            t->createTag(c.tag, c.expression, c.descending);
    t->flush();
    const uint64_t digest = fnv(readAll(dir.file("ROWS.cdx")));
    EXPECT_EQ(digest, 0x5041c919a835c365ull) << "all tags: 0x" << std::hex << digest;
}
