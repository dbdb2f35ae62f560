// What the cells of a list show: the display chosen for each column, the leading column's icons
// and the colour rules as the model answers them.
#include "list_fixture.h"

#include "data/color_rules.h"
#include "lists/model/list_icons.h"

#include <QBrush>
#include <QFont>

namespace liststest {
namespace {

using lists::ListModel;

class ListCells : public ListTest
{
protected:
    void writeRows()
    {
        append("SPRONE", {{{"ID", "NC"}, {"NPP", "10"}, {"NAME", "Бухгалтерия"}},
                          {{"ID", "DOLJ"}, {"NPP", "3"}, {"NAME", "Бухгалтер"}}});
        append("SPRRAB", {
                             {{"FAM", "Цех"}, {"COD", "1"}, {"IS_FOLDER", "1"}, {"OKLAD", "5"}},
                             {{"TN", "5"},
                              {"FAM", "Борисов"},
                              {"IMIA", "Борис"},
                              {"OTCH", "Борисович"},
                              {"NC", "10"},
                              {"DOLJ", "3"},
                              {"OKLAD", "40000"},
                              {"YES_RAS", "T"}},
                             {{"TN", "3"}, {"FAM", "Андреев"}, {"NC", "99"}, {"YES_RAS", "F"}},
                         });
        append("SPRVOP", {{{"VOP", "25"}, {"NAMEO", "Доплата"}, {"PVP", "T"}},
                          {{"NAMEO", "Удержания"}, {"COD", "5"}, {"IS_FOLDER", "1"}}});
        append("ZARVX", {
                            {{"NP", "99999"}, {"TN", "5"}, {"VOP", "25"}, {"SM", "1234.5"}},
                            {{"NP", "99998"}, {"TN", "5"}, {"VOP", "302"}, {"SM", "0"}},
                            {{"NP", "0"}, {"TN", "5"}, {"VOP", "999"}, {"SM", "7"}},
                            {{"NP", "0"}, {"TN", "6"}, {"SM", "1"}},
                        });
        append("KADRS", {{{"ID", "ПРИЕМ"},
                          {"DATP", "01.02.2005"},
                          {"TN", "5"},
                          {"NC1", "10"},
                          {"DOLJ1", "3"}}});
        append("ZARARC", {{{"MES", "200502"}, {"TN", "5"}, {"VOP", "110"}},
                          {{"MES", "200502"}, {"TN", "77"}, {"VOP", "110"}}});
        indexAll();
    }

    static QString rule(const QString &condition, int column, int background, bool bold = false)
    {
        data::ColorRule r;
        r.condition = condition;
        r.column = column;
        r.background = background;
        r.fontColor = 0;
        r.size = 8;
        r.bold = bold;
        return data::WriteColorRules({data::ColorRule{}, r}).section(QStringLiteral("\r\n"), 1, 1);
    }

    static QColor background(const ListModel &m, int row, int column)
    {
        return m.data(m.index(row, column), Qt::BackgroundRole).value<QBrush>().color();
    }
};

constexpr int kRed = 0x0000FF, kGreen = 0x00FF00; // stored colours are 0x00BBGGRR

} // namespace

TEST_F(ListCells, EachColumnShowsItsDisplay)
{
    writeRows();
    ListModel sr(dm, user);
    ASSERT_TRUE(sr.open({"SR", {}, 0, false})); // rows: the group, 3, 5
    const struct
    {
        int row;
        const char *field, *text;
    } srCells[] = {
        {0, "FAM", "Цех"},        {0, "TN", ""},
        {0, "OKLAD", ""}, // a group shows its name alone
        {1, "TN", "3"},           {1, "NC", ""},
        {1, "OKLAD", ""}, // a code not in the book; 0
        {1, "YES_RAS", ""},       {2, "TN", "5"},
        {2, "NC", "Бухгалтерия"}, {2, "DOLJ", "Бухгалтер"},
        {2, "OKLAD", "40000.00"}, {2, "YES_RAS", "X"},
    };
    for (const auto &c : srCells)
        EXPECT_EQ(text(sr, c.row, c.field), QString::fromUtf8(c.text)) << c.row << " " << c.field;
    EXPECT_EQ(cell(sr, 2, "OKLAD", Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(cell(sr, 2, "YES_RAS", Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
    EXPECT_EQ(cell(sr, 2, "NC", Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(sr.headerData(1, Qt::Horizontal).toString(), "Таб.№");
    EXPECT_EQ(sr.headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(sr.columnWidth(0), 20);

    ListModel zar(dm, user);
    ASSERT_TRUE(zar.open({"ZAR"}));
    const struct
    {
        int row;
        const char *vop, *np, *sm;
    } zarCells[] = {
        {0, "+25", "Доплата", "1234.50"},
        {1, "-302", "НДФЛ", ""},
        {2, "999", "", "7.00"}, // a type SPRVOP lacks
        {3, "", "", "1.00"},    // no type
    };
    for (const auto &c : zarCells) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(text(zar, c.row, "VOP"), QString::fromUtf8(c.vop));
        EXPECT_EQ(text(zar, c.row, "NP"), QString::fromUtf8(c.np));
        EXPECT_EQ(text(zar, c.row, "SM"), QString::fromUtf8(c.sm));
    }
    EXPECT_EQ(cell(zar, 0, "VOP", Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);

    ListModel orders(dm, user);
    ASSERT_TRUE(orders.open({"KADRS"}));
    EXPECT_EQ(text(orders, 0, "ID"), "Приказ о приеме на работу");
    EXPECT_EQ(text(orders, 0, "NC1"), "Бухгалтерия"); // the book NC, named by the layout
    EXPECT_EQ(text(orders, 0, "DOLJ1"), "Бухгалтер");
    EXPECT_EQ(orders.SpravMap(), "NC1,NC;DOLJ1,DOLJ;");
    EXPECT_EQ(dm.FieldBookMap, orders.SpravMap());

    writeForms("ARC", data::FormsMemo::List,
               "Name=\"MES\", Caption=\"Месяц\";\r\nName=\"LABEL\", Caption=\"Работник\";\r\n");
    ListModel archive(dm, user);
    ASSERT_TRUE(archive.open({"ARC"}));
    EXPECT_EQ(text(archive, 0, "MES"), "2005 Февраль");
    EXPECT_EQ(text(archive, 0, "LABEL"), "Борисов Борис Борисович");
    EXPECT_EQ(text(archive, 1, "LABEL"), QString()); // an employee SPRRAB lacks
}

TEST_F(ListCells, TheLeadingColumnShowsTheIcons)
{
    writeRows();
    ListModel vop(dm, user);
    ASSERT_TRUE(vop.open({"VOP"})); // the group (VOP 0), 25, then the shipped types
    const auto icon = [](const ListModel &m, int row) {
        return m.data(m.index(row, 0), ListModel::IconRole).toInt();
    };
    EXPECT_EQ(text(vop, 0, "NAMEO"), "Удержания");
    EXPECT_EQ(text(vop, 0, "VOP"), QString()); // a group shows its name alone
    EXPECT_EQ(icon(vop, 1), lists::kAccrualIcon);
    EXPECT_EQ(icon(vop, 10), lists::kDeductionIcon); // 302
    EXPECT_FALSE(vop.data(vop.index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(vop.data(vop.index(1, 1), Qt::DecorationRole), QVariant());

    ListModel sr(dm, user);
    ASSERT_TRUE(sr.open({"SR", {}, 0, false}));
    EXPECT_EQ(icon(sr, 0), lists::kGroupIcon);
    EXPECT_EQ(icon(sr, 1), -1);
    EXPECT_TRUE(sr.data(sr.index(0, 0), ListModel::GroupRowRole).toBool());
    sr.setCurrentGroup(1);
    EXPECT_EQ(icon(sr, 0), lists::kOpenGroupIcon);
}

TEST_F(ListCells, RulesColourTheColumnTheyNumber)
{
    writeRows();
    // In the employee list grid column 1 is the code column: Column 1 colours nothing, Column 2
    // the first layout column (TN). Column 51 and a condition that does not compile colour
    // nothing; a later rule wins over an earlier one.
    writeForms("SR", data::FormsMemo::Colors,
               data::WriteColorRules({data::ColorRule{}}) + rule("TN=5", 1, kRed) + "\r\n" +
                   rule("TN=5", 2, kGreen) + "\r\n" + rule("TN=5", 51, kRed) + "\r\n" +
                   rule("TN=", 0, kRed) + "\r\n");
    ListModel sr(dm, user);
    ASSERT_TRUE(sr.open({"SR", {}, 0, false}));
    const QColor base = sr.painter().baseLook().background;
    EXPECT_EQ(background(sr, 2, 0), base);              // the code column
    EXPECT_EQ(background(sr, 2, 1), QColor(0, 255, 0)); // TN
    EXPECT_EQ(background(sr, 2, 2), base);              // FAM
    EXPECT_EQ(background(sr, 1, 1), base);              // TN 3: the condition is false
    EXPECT_EQ(sr.ColumnFields().at(0), QString());
    EXPECT_EQ(sr.ColumnFields().at(1), "TN");
    // An operator without rows of his own gets a copy of the common one when his list opens;
    // the rules it carries colour his list as well.
    user.UserId = 7;
    ListModel own(dm, user);
    ASSERT_TRUE(own.open({"SR", {}, 0, false}));
    EXPECT_EQ(background(own, 2, 1), QColor(0, 255, 0));
    user.UserId = 0;

    // In the pay-month list Column 1 is the first layout column; the shipped rules paint the
    // main calculation's rows navy and the other algorithms' rows green.
    ListModel zar(dm, user);
    ASSERT_TRUE(zar.open({"ZAR"}));
    const auto foreground = [&](int row) {
        return zar.data(zar.index(row, 0), Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(foreground(0), QColor(0, 0, 128)); // NP 99999
    EXPECT_EQ(foreground(1), QColor(0, 128, 0)); // NP 99998
    EXPECT_EQ(foreground(2), zar.painter().baseLook().foreground);
    writeForms("ZAR", data::FormsMemo::Colors,
               data::WriteColorRules({data::ColorRule{}}) + rule("NP=0", 1, kRed, true) + "\r\n");
    ASSERT_TRUE(zar.reopen());
    EXPECT_EQ(background(zar, 2, 0), QColor(255, 0, 0));
    EXPECT_EQ(background(zar, 2, 1), zar.painter().baseLook().background);
    EXPECT_TRUE(zar.data(zar.index(2, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(zar.data(zar.index(2, 0), ListModel::HighlightedFontRole).value<QFont>().bold());
}

} // namespace liststest
