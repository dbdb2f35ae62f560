// The rows of each list kind: table, tag, scope and the rows shown, the count the engine gives
// for the same order and scope, the statements' sums, and what a refresh shows after another
// workstation wrote.
#include "list_fixture.h"

#include "data/color_rules.h"

#include <QBrush>

#include <QSignalSpy>

#include <chrono>

namespace liststest {
namespace {

using lists::ListModel;
using lists::ListRequest;

class ListRows : public ListTest
{
protected:
    // Rows of every kind's table; the comments give their record numbers.
    void writeRows()
    {
        append("SPRRAB", {
                             {{"FAM", "Цех"}, {"COD", "1"}, {"IS_FOLDER", "1"}},    // 1 group
                             {{"TN", "5"}, {"FAM", "Борисов"}, {"OKLAD", "40000"}}, // 2
                             {{"TN", "3"}, {"FAM", "Андреев"}},                     // 3
                             {{"TN", "7"}, {"FAM", "Васильев"}, {"PARENT", "1"}}, // 4 in the group
                             {{"TN", "4"}, {"FAM", "Удаленный"}},                 // 5 deleted
                         });
        remove("SPRRAB", 5);
        append("SPRVOP", {{{"VOP", "25"}, {"NAMEO", "Доплата"}, {"PVP", "T"}}}); // 15
        append("ZARVX", {
                            {{"NP", "99999"}, {"TN", "5"}, {"VOP", "110"}, {"SM", "1000"}}, // 1
                            {{"NP", "7"}, {"TN", "3"}, {"VOP", "310"}, {"SM", "200.50"}},   // 2
                            {{"NP", "7"}, {"TN", "5"}, {"VOP", "310"}, {"SM", "300.25"}},   // 3
                            {{"NP", "99998"}, {"TN", "3"}, {"VOP", "120"}, {"SM", "50"}},   // 4
                            {{"NP", "7"}, {"TN", "7"}, {"VOP", "310"}, {"SM", "99"}}, // 5 deleted
                        });
        remove("ZARVX", 5);
        append("ZARVED", {
                             {{"MES", "200502"}, {"NP", "3"}, {"TN", "8"}, {"SM", "10"}}, // 1
                             {{"MES", "200502"}, {"NP", "3"}, {"TN", "2"}, {"SM", "20"}}, // 2
                             {{"MES", "200502"}, {"NP", "4"}, {"TN", "1"}, {"SM", "30"}}, // 3
                             {{"MES", "200503"}, {"NP", "3"}, {"TN", "1"}, {"SM", "40"}}, // 4
                         });
        append("VED",
               {
                   {{"MES", "200503"}, {"NP", "7"}, {"IDDOC", "Аванс"}, {"NAME", "Аванс за март"}},
                   {{"MES", "200502"}, {"NP", "3"}, {"IDDOC", "Касса"}, {"NAME", "Касса"}},
                   {{"MES", "200503"}, {"NP", "8"}, {"IDDOC", "Банк"}, {"NAME", "Банк"}},
               });
        append("ZARARC", {
                             {{"MES", "200501"}, {"TN", "1"}, {"VOP", "110"}}, // 1
                             {{"MES", "200502"}, {"TN", "2"}, {"VOP", "110"}}, // 2
                             {{"MES", "200502"}, {"TN", "1"}, {"VOP", "110"}}, // 3
                             {{"MES", "200503"}, {"TN", "1"}, {"VOP", "110"}}, // 4
                             {{"MES", "200504"}, {"TN", "1"}, {"VOP", "110"}}, // 5
                         });
        append("KADRS", {
                            {{"ID", "ПРИЕМ"}, {"NUMP", "1"}, {"DATP", "01.02.2005"}, {"TN", "5"}},
                            {{"ID", "ОТПУСК"}, {"NUMP", "7"}, {"DATP", "10.03.2005"}, {"TN", "5"}},
                            {{"ID", "ПРИЕМ"}, {"NUMP", "2"}, {"DATP", "05.01.2005"}, {"TN", "3"}},
                        });
        append("JUR1", {{{"TN", "9"}, {"FIO", "Б"}}, {{"TN", "2"}, {"FIO", "А"}}});
        indexAll();
    }

    // What the engine counts on a cursor of its own for the same order and scope.
    uint32_t engineCount(const lists::ListSource &s)
    {
        xbase::OpenOptions o;
        o.path = table(s.table.toStdString());
        auto t = env.open(o);
        t->setOrder(s.tag.toStdString());
        const auto low = s.scopeLow(), high = s.scopeHigh();
        t->setScope(low ? std::optional(low->toStdString()) : std::nullopt,
                    high ? std::optional(high->toStdString()) : std::nullopt);
        return t->countRows();
    }
};

} // namespace

TEST_F(ListRows, EachKindListsItsTableInTheOrderOfItsTagWithinItsScope)
{
    writeRows();
    const struct
    {
        const char *name;
        ListRequest request;
        const char *table, *tag;
        std::vector<uint32_t> rows;
        int current; // the row the list stands on
        double sum;  // statements only
    } cases[] = {
        {"employees, group view: the root's groups first",
         {"SR"},
         "SPRRAB",
         "SR_4",
         {1, 3, 2},
         0,
         0},
        {"employees, flat", {"SR", {}, 0, false}, "SPRRAB", "SR_1", {1, 3, 2, 4}, 0, 0},
        {"an employee named in flat view",
         {"SR", "7", 0, false},
         "SPRRAB",
         "SR_1",
         {1, 3, 2, 4},
         3,
         0},
        {"the timesheet grid", {"TAB"}, "SPRRAB", "SR_4", {1, 3, 2}, 0, 0},
        {"payment types",
         {"VOP"},
         "SPRVOP",
         "SVOP_1",
         {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         0,
         0},
        {"a payment type named",
         {"VOP", "302"},
         "SPRVOP",
         "SVOP_1",
         {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         9,
         0},
        {"the pay month's entries", {"ZAR"}, "ZARVX", "ZAR_1", {4, 2, 1, 3}, 0, 0},
        {"a statement of the pay month", {"ZARVED", {}, 1}, "ZARVX", "ZAR_5", {2, 3}, 0, 500.75},
        {"a statement of another month", {"ZARVED", {}, 2}, "ZARVED", "ved1", {2, 1}, 0, 30},
        {"the archive: the month before the pay month", {"ARC"}, "ZARARC", "NK_2", {3, 2}, 0, 0},
        {"statements of the pay month", {"VED"}, "VED", "VED1", {1, 3}, 0, 0},
        {"all orders, on the last", {"KADRS"}, "KADRS", "KD1", {3, 1, 2}, 2, 0},
        {"one employee's orders", {"KADRS", "5"}, "KADRS", "KD2", {1, 2}, 1, 0},
        {"a user journal", {"JUR1"}, "JUR1", "JUR1", {2, 1}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ListModel m(dm, user);
        ASSERT_TRUE(m.open(c.request));
        EXPECT_EQ(m.source().table, QString::fromUtf8(c.table));
        EXPECT_EQ(m.order(), QString::fromUtf8(c.tag));
        EXPECT_EQ(recNos(m), c.rows);
        EXPECT_EQ(m.RowCount(), int(c.rows.size()));
        EXPECT_EQ(uint32_t(m.RowCount()), engineCount(m.source()));
        EXPECT_EQ(m.currentRow(), c.current);
        EXPECT_DOUBLE_EQ(m.RowSum(), c.sum);
        EXPECT_TRUE(m.hasColumns());
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(ListRows, ScopeFilterAndOrderRebuildTheRowsAndKeepTheCurrentRecord)
{
    writeRows();
    ListModel m(dm, user);
    ASSERT_TRUE(m.open({"ARC"}));
    m.setPeriod("200501", "200503"); // the last month's keys all belong to the period
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{1, 3, 2, 4}));
    EXPECT_EQ(m.source().listFrom, "200501");

    ASSERT_TRUE(m.open({"ZAR"}));
    ASSERT_EQ(m.goToRecNo(3), 3);
    QSignalSpy moved(&m, &ListModel::currentRowChanged);
    EXPECT_EQ(m.setFilter("TN=5"), QString());
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(m.currentRecNo(), 3u);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last().at(0).toInt(), 1);

    // The record that was current is filtered out: the list stands on the next that stayed.
    m.goToRecNo(1);
    EXPECT_EQ(m.setFilter("NP=7"), QString());
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(m.currentRecNo(), 3u);
    EXPECT_FALSE(m.setFilter("TN=").isEmpty()); // the engine's message; the rows stay
    EXPECT_FALSE(m.setFilter("FIO").isEmpty()); // not a condition
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{2, 3}));
    m.clearFilter();
    EXPECT_EQ(m.RowCount(), 4);

    EXPECT_TRUE(m.setOrder("ZAR_4")); // str(VOP,3)+str(TN,6)
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{1, 4, 2, 3}));
    EXPECT_EQ(m.currentRecNo(), 3u);
    EXPECT_FALSE(m.setOrder("NOTAG")); // record order
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{1, 2, 3, 4}));

    EXPECT_TRUE(m.setOrder("ZAR_1"));
    EXPECT_EQ(m.seek("     5", true), 2);
    EXPECT_EQ(m.currentRecNo(), 1u);
    EXPECT_EQ(m.seek("     4", true), 2); // soft: the next key
    EXPECT_EQ(m.seek("     9", false), -1);
    EXPECT_EQ(m.currentRecNo(), 1u);
}

TEST_F(ListRows, TheNameFragmentFilterFindsTypesWhateverTheTextHolds)
{
    writeRows();
    append("SPRVOP", {{{"VOP", "26"}, {"NAMEO", "Доплата \"особая\" [а]"}}});
    ListModel m(dm, user);
    ASSERT_TRUE(m.open({"VOP"}));
    EXPECT_EQ(m.setFilter(lists::NameFragmentCondition("NAMEO", "опла")), QString());
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{15, 16, 3})); // 25, 26 and 111
    EXPECT_EQ(m.setFilter(lists::NameFragmentCondition("NAMEO", "\"особая\" [")), QString());
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{16}));
    EXPECT_EQ(lists::NameFragmentCondition("NAMEO", "  "), QString());
}

TEST_F(ListRows, ARefreshShowsWhatAnotherWorkstationWrote)
{
    writeRows();
    for (const char *t : {"SPRRAB", "ZARVX"})
        age(t);
    Station other;
    ListModel sr(dm, user);
    ASSERT_TRUE(sr.open({"SR", {}, 0, false}));
    ListModel statement(dm, user);
    ASSERT_TRUE(statement.open({"ZARVED", {}, 1}));
    ASSERT_EQ(sr.goToRecNo(2), 2);

    // Nothing written: the rows stay, the cells are read again.
    EXPECT_EQ(sr.refresh(), ListModel::Refreshed::Repainted);
    EXPECT_EQ(statement.refresh(), ListModel::Refreshed::Repainted);

    // A row locked elsewhere is read as ever.
    ASSERT_EQ(other.ask("lock " + table("SPRRAB") + " 2"), "ok");
    EXPECT_EQ(sr.refresh(), ListModel::Refreshed::Repainted);
    EXPECT_EQ(text(sr, 2, "FAM"), "Борисов");

    // An append elsewhere: the new row shows and the list stays on its record.
    ASSERT_EQ(other.ask("append " + table("SPRRAB") + " TN=1|FAM=Новиков"), "ok 6");
    EXPECT_EQ(sr.refresh(), ListModel::Refreshed::Rebuilt);
    EXPECT_EQ(recNos(sr), (std::vector<uint32_t>{1, 6, 3, 2, 4}));
    EXPECT_EQ(sr.currentRecNo(), 2u);
    EXPECT_EQ(sr.currentRow(), 3);

    // A delete elsewhere: the row goes, the list stands on the one that followed it.
    ASSERT_EQ(other.ask("delete " + table("SPRRAB") + " 2"), "ok");
    EXPECT_EQ(sr.refresh(), ListModel::Refreshed::Rebuilt);
    EXPECT_EQ(recNos(sr), (std::vector<uint32_t>{1, 6, 3, 4}));
    EXPECT_EQ(sr.currentRecNo(), 4u);

    // A statement line deleted elsewhere: the sum is the sum of the lines that remain, whatever
    // the statement-line window left in the data module.
    dm.LineSumDelta = 300.25;
    dm.LineCountDelta = 1;
    ASSERT_EQ(other.ask("delete " + table("ZARVX") + " 3"), "ok");
    EXPECT_EQ(statement.refresh(), ListModel::Refreshed::Rebuilt);
    EXPECT_EQ(recNos(statement), (std::vector<uint32_t>{2}));
    EXPECT_DOUBLE_EQ(statement.RowSum(), 200.50);
    EXPECT_EQ(statement.RowCount(), 1);
    EXPECT_EQ(dm.LineSumDelta, 0.0);
    EXPECT_EQ(dm.LineCountDelta, 0);
}

TEST_F(ListRows, ARowDeletedSinceTheRowsWereCollectedLeavesWhenItIsRead)
{
    writeRows();
    ListModel m(dm, user);
    ASSERT_TRUE(m.open({"ZARVED", {}, 1}));
    ASSERT_EQ(m.goToRecNo(3), 1);
    Station other;
    ASSERT_EQ(other.ask("delete " + table("ZARVX") + " 3"), "ok");
    QSignalSpy totals(&m, &ListModel::totalsChanged);
    EXPECT_EQ(text(m, 1, "FIO"), QString()); // read now: deleted, shown empty...
    QCoreApplication::processEvents();       // ...and dropped
    EXPECT_EQ(recNos(m), (std::vector<uint32_t>{2}));
    EXPECT_DOUBLE_EQ(m.RowSum(), 200.50);
    EXPECT_EQ(m.currentRecNo(), 2u);
    EXPECT_EQ(totals.count(), 1);
}

TEST_F(ListRows, BadInputGivesAClearStateAndNeverStopsPainting)
{
    writeRows();
    // A layout that names no field of the table: no columns, the window says so.
    writeForms("JUR1", data::FormsMemo::List, "Name=\"NOSUCH\", Caption=\"x\";\r\n");
    ListModel journal(dm, user);
    ASSERT_TRUE(journal.open({"JUR1"}));
    EXPECT_FALSE(journal.hasColumns());
    EXPECT_EQ(journal.columnCount(), 0);
    EXPECT_EQ(journal.RowCount(), 2);

    // A kind no list is kept for, and a statement that is not there.
    ListModel none(dm, user);
    EXPECT_FALSE(none.open({"PRM"}));
    EXPECT_FALSE(none.open({"ZARVED", {}, 99}));
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error).size(), 2u);

    // A damaged index while another workstation has the table: it cannot be rebuilt now, the
    // list says so and stays empty.
    Station other;
    ASSERT_EQ(other.ask("lock " + table("KADRS") + " 1"), "ok");
    std::filesystem::resize_file(table("KADRS") + ".cdx", 100);
    ListModel orders(dm, user);
    messenger.messages.clear();
    EXPECT_FALSE(orders.open({"KADRS"}));
    EXPECT_EQ(messenger.texts(common::MessageKind::Error).size(), 1u);
    EXPECT_EQ(orders.rowCount(), 0);

    // A record cut off the table while it is shown: its cells are empty, the rest show.
    ListModel zar(dm, user);
    ASSERT_TRUE(zar.open({"ZAR"}));
    const std::string dbf = table("ZARVX") + ".dbf";
    xbase::OpenOptions o;
    o.path = dbf;
    o.readOnly = true;
    const xbase::FieldInfo last = env.open(o)->fields().back();
    const uintmax_t recordLength = uintmax_t(last.offset + last.length);
    // Record 5 and half of record 4 (the first row) go; the end-of-file mark with them.
    std::filesystem::resize_file(dbf, std::filesystem::file_size(dbf) - 1 - recordLength -
                                          recordLength / 2);
    EXPECT_EQ(text(zar, 0, "SM"), QString());
    EXPECT_EQ(text(zar, 2, "SM"), "1000.00");
    EXPECT_EQ(text(zar, 3, "SM"), "300.25");
}

} // namespace liststest

namespace liststest {

TEST_F(ListRows, OpeningPaintingAndSeekingChangeNoEngineSwitch)
{
    writeRows();
    data::ColorRule prefix;
    prefix.condition = QStringLiteral("FAM='Бор'"); // a prefix: true only without exact
    prefix.background = 0x0000FF;
    writeForms("SR", data::FormsMemo::Colors, data::WriteColorRules({data::ColorRule{}, prefix}));
    env.settings().softSeek = false;
    env.settings().exact = true;
    xbase::setExactComparison(true);
    struct Restore
    {
        ~Restore() { xbase::setExactComparison(false); }
    } restore;

    lists::ListModel m(dm, user);
    ASSERT_TRUE(m.open({"SR", {}, 0, false})); // the group, 3, 5, 7
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            for (int role : {int(Qt::DisplayRole), int(Qt::BackgroundRole)})
                (void)m.data(m.index(r, c), role);
    EXPECT_EQ(m.seek("     4", true), 2);
    EXPECT_EQ(m.findRecNo("SR_2", "ВАС"), 4u);

    EXPECT_FALSE(env.settings().softSeek);
    EXPECT_TRUE(env.settings().exact);
    EXPECT_TRUE(xbase::exactComparison());
    EXPECT_EQ(cell(m, 2, "FAM", Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_NE(cell(m, 1, "FAM", Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
}

} // namespace liststest
