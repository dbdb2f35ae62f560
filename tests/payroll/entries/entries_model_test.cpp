// The grid of one employee's rows: its columns from STRUC, the texts of the type columns, and
// the colour rules of kind "ZAR" with a rule line the strict reader refuses.
#include "entries_fixture.h"

#include "data/color_rules.h"
#include "data/forms_store.h"
#include "data/lookups.h"
#include "data/user_info.h"
#include "gui/stored_look.h"
#include "payroll/entries/entries_model.h"

#include <QBrush>

namespace entriestest {
namespace {

// Checks what the entries grid shows for employee 1: the columns and type texts in the first test,
// the row backgrounds in the second. Each test opens a Session and builds the model from its
// entries and the columns read from the tables. The colour test writes its rule memo before the
// session opens, parses it, and hands the rules to the model before it reads a cell. Cells are
// found by field name, so the tests do not rely on column order.
std::vector<payroll::EntryColumn> columns(data::TDMform &dm)
{
    return payroll::ReadEntryColumns(dm);
}

// The size arrives with its own quotes, so a caller can pass text that is no number and get a line
// the reader refuses. The closing CRLF keeps one rule to one memo line, which the line number in
// the error message depends on.
QString rule(const char *condition, int column, int color, const char *size = "\"8\"")
{
    return QStringLiteral("Name=\"п\", Condition=\"%1\", Column=%2, Column2=0, Color=\"%3\", "
                          "Font=\"0\", Srift=\"Arial\", Size=%4, Bold=true, Italic=false, "
                          "UnderLine=false, StrikeOut=false;\r\n")
        .arg(QString::fromLatin1(condition))
        .arg(column)
        .arg(color)
        .arg(QString::fromLatin1(size));
}

int columnOf(const payroll::EntriesModel &m, const char *field)
{
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.columns()[size_t(c)].field == QLatin1String(field))
            return c;
    return -1;
}

TEST(EntriesModel, ColumnsComeFromStrucAndTypesShowTheirNamesAndSides)
{
    Session s;
    s.open(1);
    // Leaves SPRVOP on 302, a type none of his rows has, so a lookup through the shared cursor
    // would show up in the last check.
    ASSERT_TRUE(data::FindVop(s.dm(), 302));
    payroll::EntriesModel m(s.dm(), *s.entries, columns(s.dm()));
    const int np = columnOf(m, "NP"), vop = columnOf(m, "VOP"), sm = columnOf(m, "SM");
    ASSERT_GE(np, 0);
    ASSERT_GE(vop, 0);
    ASSERT_GE(sm, 0);
    EXPECT_LT(columnOf(m, "DATTIME"), 0); // not marked for this window
    EXPECT_EQ(m.headerData(sm, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Сумма"));

    std::map<QString, QString> byType; // VOP text -> NP text
    for (int r = 0; r < m.rowCount(); ++r)
        byType[m.index(r, vop).data().toString()] = m.index(r, np).data().toString();
    const std::map<QString, QString> expected = {
        {"+110", "Оклад по дням"},
        {"+130", "Районный коэффициент"},
        {"555", "ВОП=555, нет в справочнике"},
    };
    EXPECT_EQ(byType, expected);
    // Painting named the types through cursors of its own: SPRVOP stays where it was.
    xbase::Table &vopTable = *s.dm().TableVOP.get();
    EXPECT_EQ(vopTable.number(vopTable.fieldIndex("VOP")), 302);
}

TEST(EntriesModel, ColourRulesPaintInOrderAndARefusedLineIsReportedOnce)
{
    Session s;
    data::UserInfo user;
    data::FormsStore store(s.dm(), user);
    const QString memo = QStringLiteral("Color=\"16777215\", Font=\"0\", Srift=\"Arial\", "
                                        "Size=\"8\", Column=0;\r\n") +
                         rule("SM>100", 0, 255) +            // red rows above 100
                         rule("SM>100", 0, 65280, "\"x\"") + // refused: Size is no number
                         rule("SM>500", 0, 16711680);        // blue rows above 500, later
    ASSERT_TRUE(
        store.writeMemo({QStringLiteral("ZAR"), {}, user.UserId}, data::FormsMemo::Colors, memo)
            .written);
    s.open(1);
    const std::vector<data::ColorRule> rules = payroll::ReadEntryColorRules(s.dm(), user);
    // The memo has four lines: the default look, red, the refused one, blue. The bad line is
    // therefore number 3, and the other three still come through as rules.
    ASSERT_EQ(s.errors().size(), 1u);
    EXPECT_TRUE(s.errors()[0].contains(QStringLiteral("строка 3")));
    ASSERT_EQ(rules.size(), 3u);

    payroll::EntriesModel m(s.dm(), *s.entries, columns(s.dm()));
    m.setColorRules(rules);
    const int sm = columnOf(m, "SM");
    std::map<QString, QColor> backgrounds;
    for (int r = 0; r < m.rowCount(); ++r)
        backgrounds[m.index(r, sm).data().toString()] =
            m.index(r, sm).data(Qt::BackgroundRole).value<QBrush>().color();
    // 50 meets no condition and keeps the default white; 150 meets only SM>100; 1000 meets both,
    // and the later rule wins.
    EXPECT_EQ(backgrounds.at("50.00"), QColor(Qt::white));
    EXPECT_EQ(backgrounds.at("150.00"), QColor(Qt::red));
    EXPECT_EQ(backgrounds.at("1000.00"), QColor(Qt::blue));
}

} // namespace
} // namespace entriestest
