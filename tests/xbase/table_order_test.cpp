// Navigation in index order through the table cursor: tag selection, seek with soft seek,
// exact comparison and hidden deleted rows, scopes, counts, and key changes while walking.
#include "table_testkit.h"

#include "xbase/error.h"

#include <gtest/gtest.h>

using namespace xbase;
using tabletest::openTable;
using tabletest::ScratchDir;

namespace {

// 15 rows with duplicates; the first and the last row are deleted.
const char *kNames[] = {"ZETA",  "ALPHA", "BETA",  "ALPHA", "GAMMA", "DELTA", "BETA", "OMEGA",
                        "ALPHA", "KAPPA", "BETAX", "ETA",   "IOTA",  "THETA", "AAA"};

class OrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("NAV"); // no extension: the structural index opens with the table
        env.createTable(path, {{"NAME", 'C', 0, 10, 0}, {"NUM", 'N', 0, 10, 0}});
        auto t = openTable(env, path, true);
        for (int i = 0; i < 15; ++i) {
            t->append();
            t->setText(0, kNames[i]);
            t->setNumber(1, 100 - i);
            t->post();
        }
        t->goTo(1);
        t->remove();
        t->goTo(15);
        t->remove();
        t->createTag("NAME", "NAME");
        t->createTag("NUM", "str(NUM,10)");
        t->close();
        table = openTable(env, path);
    }
    std::vector<uint32_t> walk()
    {
        std::vector<uint32_t> seen;
        for (table->goTop(); !table->eof(); table->skip())
            seen.push_back(table->recno());
        return seen;
    }
    std::vector<uint32_t> walkBack()
    {
        std::vector<uint32_t> seen;
        for (table->goBottom(); !table->bof() && !table->eof(); table->skip(-1)) {
            seen.push_back(table->recno());
            if (seen.size() > 20)
                break;
        }
        return seen;
    }

    ScratchDir dir;
    Environment env;
    std::string path;
    std::unique_ptr<Table> table;
};

} // namespace

TEST_F(OrderTest, TagsInCreationOrderAndCaseInsensitiveSelection)
{
    EXPECT_EQ(table->tagNames(), (std::vector<std::string>{"NAME", "NUM"}));
    table->goTo(6);
    EXPECT_TRUE(table->setOrder("name"));
    EXPECT_EQ(table->recno(), 6u); // the current record is kept
    EXPECT_EQ(table->order(), "NAME");
    EXPECT_FALSE(table->setOrder("NOSUCHTAG")); // natural order, no error
    EXPECT_EQ(table->order(), "");
    EXPECT_EQ(table->recno(), 6u);
    EXPECT_EQ(walk(), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST_F(OrderTest, WalksInKeyOrderWithDuplicatesByRecordNumber)
{
    table->setOrder("NAME");
    // ALPHA 2,4,9; BETA 3,7; BETAX 11; DELTA 6; ETA 12; GAMMA 5; IOTA 13; KAPPA 10; OMEGA 8;
    // THETA 14 (AAA 15 and ZETA 1 are deleted and hidden).
    std::vector<uint32_t> forward = {2, 4, 9, 3, 7, 11, 6, 12, 5, 13, 10, 8, 14};
    EXPECT_EQ(walk(), forward);
    EXPECT_EQ(walkBack(), std::vector<uint32_t>(forward.rbegin(), forward.rend()));
    EXPECT_EQ(table->countRows(), 13u);
    env.settings().hideDeleted = false;
    EXPECT_EQ(walk().front(), 15u);
    EXPECT_EQ(walk().back(), 1u);
    EXPECT_EQ(table->countRows(), 15u);
}

TEST_F(OrderTest, SeekFollowsSoftSeekExactAndDeletedRows)
{
    table->setOrder("NAME");
    struct Case
    {
        const char *key;
        SeekOptions options;
        bool found;
        uint32_t recno; // 0: EOF
    } cases[] = {
        {"BETA", {}, true, 3},                            // first of the duplicates
        {"BETA", {.last = true}, true, 11},               // prefix: BETAX is the last match
        {"BETA", {.exact = true, .last = true}, true, 7}, // exact: BETA only
        {"BET", {}, true, 3},                             // partial key
        {"BET", {.exact = true}, false, 0},               // no partial match when exact
        {"BZ", {.soft = false}, false, 0},                // miss: EOF
        {"BZ", {.soft = true}, false, 6},                 // soft: the next higher key (DELTA)
        {"BZ", {.last = true}, false, 0},                 // miss seeking the last: EOF
        {"BZ", {.soft = true, .last = true}, false, 6},   // soft: still the next higher key
        {"ZZZ", {.soft = true}, false, 0},                // past every key: EOF even when soft
        {"ZETA", {}, false, 0},                           // only a deleted row has it
        {"ZETA", {.showDeleted = true}, true, 1},         // found with deleted rows shown
        {"AAA", {.soft = true}, false, 2},                // the deleted AAA is stepped over
        {"", {}, true, 2},                                // empty key: the first row
    };
    for (const Case &c : cases) {
        bool found = table->seek(c.key, c.options);
        EXPECT_EQ(found, c.found) << c.key;
        EXPECT_EQ(table->found(), c.found) << c.key;
        if (c.recno) {
            EXPECT_FALSE(table->eof()) << c.key;
            EXPECT_EQ(table->recno(), c.recno) << c.key;
        } else {
            EXPECT_TRUE(table->eof()) << c.key;
        }
    }
    // The environment's switches are read at the call.
    env.settings().softSeek = true;
    EXPECT_FALSE(table->seek("BZ"));
    EXPECT_EQ(table->recno(), 6u);
    env.settings().exact = true;
    EXPECT_FALSE(table->seek("BET"));
}

TEST_F(OrderTest, ScopesBoundTheWalkTheSeekAndTheCount)
{
    table->setOrder("NAME");
    table->setScope(std::string("B"), std::string("E")); // bounds shorter than the key
    EXPECT_EQ(walk(), (std::vector<uint32_t>{3, 7, 11, 6, 12}));
    EXPECT_EQ(table->countRows(), 5u);
    table->goBottom();
    EXPECT_EQ(table->recno(), 12u);
    EXPECT_FALSE(table->seek("GAMMA")); // outside the scope
    EXPECT_TRUE(table->eof());
    EXPECT_TRUE(table->seek("DEL"));
    EXPECT_EQ(table->recno(), 6u);
    table->clearScope();
    EXPECT_EQ(table->countRows(), 13u);
    table->setOrder("NUM");
    table->setScope(std::string("        90"), std::string("        95"));
    EXPECT_EQ(walk(), (std::vector<uint32_t>{11, 10, 9, 8, 7, 6}));
}

TEST_F(OrderTest, KeyChangesAndAppendsKeepTheOrder)
{
    table->setOrder("NAME");
    table->seek("OMEGA");
    table->edit();
    table->setText(0, "AARDVARK");
    table->post();
    EXPECT_EQ(walk().front(), 8u);
    uint32_t r = table->append();
    table->setText(0, "BETAA");
    table->setNumber(1, 1);
    table->post();
    EXPECT_TRUE(table->seek("BETAA"));
    EXPECT_EQ(table->recno(), r);
    table->skip(-1);
    EXPECT_EQ(table->recno(), 7u); // the last BETA
    table->setFilter("NUM>90");
    EXPECT_EQ(walk(), (std::vector<uint32_t>{8, 2, 4, 9, 3, 7, 6, 5, 10}));
}

// Positioning does not read a record: the cursor reads it when it first looks at it. Whatever
// another workstation changed meanwhile, a cursor coming back onto a row (by a step, a seek or a
// jump) shows the row as it is now, whether it had read the row before or only passed over it.
TEST_F(OrderTest, ACursorComingBackOntoARowShowsAnotherStationsChange)
{
    Environment stationB;
    auto b = openTable(stationB, path);
    auto change = [&](uint32_t recno, double num) {
        b->goTo(recno);
        b->edit();
        b->setNumber(1, num);
        b->post();
    };
    struct Case
    {
        const char *order;
        bool hideDeleted; // hidden deleted rows make every step look at the delete flag
        uint32_t next;    // the row after row 6 in that order
    } cases[] = {{"", false, 7}, {"", true, 7}, {"NAME", false, 12}, {"NAME", true, 12}};
    double num = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("order ") + c.order + (c.hideDeleted ? ", deleted hidden" : ""));
        env.settings().hideDeleted = c.hideDeleted;
        table->setOrder(c.order);
        table->goTo(6);
        double before = table->number(1); // row 6 read, then left without reading the next
        table->skip(1);
        ASSERT_EQ(table->recno(), c.next);
        change(6, ++num);
        change(c.next, ++num);
        table->skip(-1);
        ASSERT_EQ(table->recno(), 6u);
        EXPECT_NE(table->number(1), before);
        EXPECT_DOUBLE_EQ(table->number(1), num - 1);
        table->skip(1);
        EXPECT_DOUBLE_EQ(table->number(1), num);
        // Standing on a row without looking at it while it changes.
        table->goTo(6);
        change(6, ++num);
        if (*c.order)
            EXPECT_TRUE(table->seek("DELTA"));
        else
            table->goTo(6);
        EXPECT_DOUBLE_EQ(table->number(1), num);
    }
}

TEST_F(OrderTest, PackAndReindexRebuildTheTags)
{
    table->close();
    auto t = openTable(env, path, true);
    t->pack();
    EXPECT_EQ(t->recCount(), 13u);
    t->setOrder("NAME");
    t->goTop();
    EXPECT_EQ(t->text(0), "ALPHA     ");
    t->goBottom();
    EXPECT_EQ(t->text(0), "THETA     ");
    EXPECT_EQ(t->countRows(), 13u);
    t->reindex();
    EXPECT_TRUE(t->seek("KAPPA"));
}

TEST_F(OrderTest, CallsIntoATableWhileItsIndexIsBuiltAreRefused)
{
    table->close();
    auto t = openTable(env, path, true);
    std::optional<ErrorCode> during;
    t->createTag("NUM2", "str(NUM,10)", false, [&](const std::string &, int) {
        // A progress hook that lets the user interface run could reach the same table.
        try {
            t->goTop();
        } catch (const Error &e) {
            during = e.code;
        }
    });
    EXPECT_EQ(during, ErrorCode::Busy);
    EXPECT_NO_THROW(t->goTop());
}
