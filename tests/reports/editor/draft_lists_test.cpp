// The rules of the editor's lists: names of new entries, add, delete and move, type changes,
// decimals, output choices, alignment and the status-bar position.
#include "reports/definitions/text_formats.h"
#include "reports/editor/draft_lists.h"

#include "common/dates.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace reports;
using namespace Qt::StringLiterals;

namespace {

// Checks the rules behind the editor's lists on plain vectors and single records, with no window
// or table. Adding a column gives back its index, while deleting and moving give back the row to
// select next, with -1 for none; the tests pass such indexes in and compare them along with the
// order of names. The rules for a single column are checked by changing the record and then asking
// which controls, output choices or positions follow from it. The names helper turns a list into
// its names so that one comparison covers both content and order.
template <typename Entry> QStringList names(const std::vector<Entry> &entries)
{
    QStringList n;
    for (const Entry &e : entries)
        n << e.Name;
    return n;
}

} // namespace

TEST(DraftLists, NewEntriesTakeTheSmallestFreeNumber)
{
    std::vector<TInfoColumn> columns;
    // The first call passes -1 on an empty list, which is allowed; each new column lands after the
    // one before.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AddColumn(columns, i - 1), i);
    EXPECT_EQ(names(columns), (QStringList{u"Новый1"_s, u"Новый2"_s, u"Новый3"_s}));
    EXPECT_EQ(DeleteEntry(columns, 1), 1);
    // Deleting the middle entry freed number 2. The new column takes that number but goes to the
    // end, so the names no longer run in order.
    EXPECT_EQ(AddColumn(columns, -1), 2);
    EXPECT_EQ(names(columns), (QStringList{u"Новый1"_s, u"Новый3"_s, u"Новый2"_s}));

    std::vector<InfoParm> params;
    AddParam(params);
    EXPECT_EQ(params[0].Name, u"Новый1"_s);
    EXPECT_EQ(params[0].Msg, u"Новый1"_s);
    EXPECT_EQ(params[0].Type, u"N"_s);
    EXPECT_EQ(params[0].Len, 10);
}

TEST(DraftLists, ANewColumnCopiesTheTypeOfTheSelectedOne)
{
    std::vector<TInfoColumn> columns(1);
    columns[0].Name = u"Дата"_s;
    columns[0].Type = u"D"_s;
    columns[0].Len = 8;
    // Type and length are copied, the name is not: the new column is called Новый1, and the one
    // added with no selection gets Новый2 and the numeric defaults.
    AddColumn(columns, 0);
    EXPECT_EQ(columns[1].Type, u"D"_s);
    EXPECT_EQ(columns[1].Len, 8);
    AddColumn(columns, -1);
    EXPECT_EQ(columns[2].Type, u"N"_s);
    EXPECT_EQ(columns[2].Len, 10);
    std::vector<TInfoColumn> sums(columns);
    // A sum line is added without a selected row, so it starts as "N" although the list begins
    // with a date column. Новый1 and Новый2 are taken, hence Новый3.
    AddSumLine(sums);
    EXPECT_EQ(sums.back().Name, u"Новый3"_s);
    EXPECT_EQ(sums.back().Type, u"N"_s);
}

TEST(DraftLists, DeleteAndMoveKeepASensibleSelection)
{
    // Built once and kept const; each case works on its own copy, so no case sees the moves of
    // another.
    const std::vector<TInfoColumn> three = [] {
        std::vector<TInfoColumn> c;
        for (int i = 0; i < 3; ++i)
            AddColumn(c, -1);
        return c;
    }();
    struct Case
    {
        const char *what;
        std::function<int(std::vector<TInfoColumn> &)> act;
        int selected;
        QStringList order;
    };
    const QStringList same{u"Новый1"_s, u"Новый2"_s, u"Новый3"_s};
    // A move past either end returns the same row and keeps the order. Deleting the last of three
    // selects row 1, while deleting the first keeps row 0, where the next entry has moved up.
    const std::vector<Case> cases{
        {"first up", [](auto &c) { return MoveEntry(c, 0, true); }, 0, same},
        {"last down", [](auto &c) { return MoveEntry(c, 2, false); }, 2, same},
        {"nothing selected", [](auto &c) { return MoveEntry(c, -1, false); }, -1, same},
        {"middle up",
         [](auto &c) { return MoveEntry(c, 1, true); },
         0,
         {u"Новый2"_s, u"Новый1"_s, u"Новый3"_s}},
        {"first down",
         [](auto &c) { return MoveEntry(c, 0, false); },
         1,
         {u"Новый2"_s, u"Новый1"_s, u"Новый3"_s}},
        {"delete last", [](auto &c) { return DeleteEntry(c, 2); }, 1, {u"Новый1"_s, u"Новый2"_s}},
        {"delete first", [](auto &c) { return DeleteEntry(c, 0); }, 0, {u"Новый2"_s, u"Новый3"_s}},
        {"delete nothing", [](auto &c) { return DeleteEntry(c, -1); }, -1, same},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TInfoColumn> columns = three;
        EXPECT_EQ(c.act(columns), c.selected);
        EXPECT_EQ(names(columns), c.order);
    }
    std::vector<TInfoColumn> one(1);
    // Removing the only entry leaves nothing to select, so the result is -1 rather than 0.
    EXPECT_EQ(DeleteEntry(one, 0), -1);
    EXPECT_TRUE(one.empty());
}

TEST(DraftLists, ATypeChangeSetsLengthDecimalsAndTheOutput)
{
    struct Case
    {
        int position;
        QString type;
        int len;
        bool decimals, length, sums, cutLine;
        QStringList output;
    };
    const QStringList plain{u"Результат расчета"_s, u"Таблицу номер"_s};
    const std::vector<Case> cases{
        {0, u"N"_s, 10, true, true, true, false, plain},
        {1, u"C"_s, 10, false, true, false, true, plain},
        {2, u"D"_s, 8, false, true, false, false, plain},
        {3, u"L"_s, 1, false, true, false, false, plain},
        {4, u"G"_s, 10, false, false, false, false, {u"Гипертекст номер"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        TInfoColumn column;
        // Starting values differ from the expected ones, so a field that was not reset shows. Even
        // choosing "N" again takes the length from 15 to 10 and the decimals from 2 to 0.
        column.Type = u"N"_s;
        column.Len = 15;
        column.Dec = 2;
        column.NumberTable = 3;
        ChangeColumnType(column, c.position);
        EXPECT_EQ(column.Type, c.type);
        EXPECT_EQ(column.Len, c.len);
        EXPECT_EQ(column.Dec, 0);
        const TypeControls controls = ControlsForType(column.Type);
        EXPECT_EQ(controls.decimalsEnabled, c.decimals);
        EXPECT_EQ(controls.lengthEnabled, c.length);
        EXPECT_EQ(controls.sumsEnabled, c.sums);
        EXPECT_EQ(controls.cutLineEnabled, c.cutLine);
        const OutputChoice out = OutputFor(column);
        EXPECT_EQ(out.entries, c.output);
        // Position 0 also shows that table number 3 was dropped; had it stayed, a plain type would
        // show the table choice at position 1.
        EXPECT_EQ(out.position, 0);
    }
    // A sum line has no hypertext.
    TInfoColumn sum;
    // A sum line has four types, so position 4 is past the end and gives the last one, "L".
    ChangeSumLineType(sum, 4);
    EXPECT_EQ(sum.Type, u"L"_s);
    EXPECT_EQ(ValueTypeNames().size(), 4);
    // A stored type outside the list shows as "Цифровой".
    EXPECT_EQ(TypePosition(u"SN"_s), 0);
}

TEST(DraftLists, TheOutputRuleStoresTheTableOrHypertextNumber)
{
    TInfoColumn column;
    column.Type = u"N"_s;
    EXPECT_FALSE(OutputFor(column).numberEnabled);
    ChooseOutput(column, 1);
    // With the table choice made, the number goes to NumberTable; going back to the calculated
    // result below sets it to 0 again.
    SetOutputNumber(column, 4);
    EXPECT_EQ(column.NumberTable, 4);
    OutputChoice out = OutputFor(column);
    EXPECT_EQ(out.position, 1);
    EXPECT_EQ(out.number, 4);
    EXPECT_TRUE(out.numberEnabled);
    ChooseOutput(column, 0);
    EXPECT_EQ(column.NumberTable, 0);

    TInfoColumn link;
    link.Type = u"G"_s;
    link.Number = 2;
    out = OutputFor(link);
    EXPECT_EQ(out.number, 2);
    EXPECT_TRUE(out.numberEnabled);
    // For type "G" the same setter writes Number instead and leaves NumberTable at 0.
    SetOutputNumber(link, 7);
    EXPECT_EQ(link.Number, 7);
    EXPECT_EQ(link.NumberTable, 0);
}

TEST(DraftLists, DecimalsLeaveRoomForThePointAndOneDigit)
{
    // Each entry is length, decimals, result. The limit is length minus 2 and not below 0: 3
    // allows 1, 4 allows 2, and lengths 0 to 2 allow none.
    const std::vector<std::tuple<int, int, int>> cases{
        {3, 2, 1}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {10, 2, 2}, {4, 2, 2}, {0, 0, 0},
    };
    for (const auto &[len, dec, fitted] : cases)
        EXPECT_EQ(FitDecimals(len, dec), fitted) << len << "," << dec;
}

TEST(DraftLists, AlignmentByTypeIsStoredAsNoAlignment)
{
    TInfoColumn column;
    EXPECT_EQ(AlignPosition(column), -1); // nothing stored: no choice shown
    ChooseAlign(column, 2);
    EXPECT_EQ(AlignPosition(column), 2);
    // The fourth choice is kept as -1, not 3, and the save and load that follow must return the
    // same -1.
    ChooseAlign(column, 3);
    EXPECT_EQ(column.Align, -1);
    column.Name = u"Сумма"_s;
    const WrittenText text = SaveFields({column});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(LoadColumnDefs(text.text).columns.at(0).Align, -1);
    // An older row that stored 3 shows the fourth choice.
    column.Align = 3;
    EXPECT_EQ(AlignPosition(column), 3);
}

TEST(DraftLists, FormatsPerTypeAndThePositionText)
{
    EXPECT_EQ(FormatEntries(u"C"_s).size(), 4);
    EXPECT_EQ(FormatEntries(u"N"_s).size(), 5);
    EXPECT_EQ(FormatEntries(u"SU"_s).size(), 2);
    EXPECT_TRUE(FormatEntries(u"L"_s).isEmpty());
    const QStringList dates = FormatEntries(u"D"_s);
    // Stops here on a wrong count, because the next line reads entry 1. That entry is today's date
    // written in format 1, so the expected text is worked out at run time.
    ASSERT_EQ(dates.size(), 14);
    EXPECT_EQ(dates[1], common::DateToText(1, QDate::currentDate()));

    // Rows count from 0 but are shown from 1, so row 1 of 5 reads 2:5. With no selection a filled
    // list shows 1, and an empty one shows 0:0.
    for (const auto &[selected, count, text] : std::vector<std::tuple<int, int, QString>>{
             {1, 5, u"Поля 2:5"_s}, {-1, 3, u"Поля 1:3"_s}, {-1, 0, u"Поля 0:0"_s}})
        EXPECT_EQ(FieldsPositionText(selected, count), text);
}
