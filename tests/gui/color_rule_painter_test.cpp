// The colour rules of a list on the screen: which rule's look each cell takes.
#include "gui/color_rule_painter.h"
#include "gui/stored_look.h"

#include "xbase/environment.h"
#include "xbase/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using data::ColorRule;
using gui::ColorRulePainter;

constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000; // 0x00BBGGRR

ColorRule rule(const char *condition, int column, int background, bool bold = false,
               bool italic = false)
{
    ColorRule r;
    r.condition = QString::fromUtf8(condition);
    r.column = column;
    r.background = background;
    r.fontColor = kBlue;
    r.fontName = QStringLiteral("Arial");
    r.size = 12;
    r.bold = bold;
    r.italic = italic;
    return r;
}

class Painter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath(QStringLiteral("T")).toStdString();
        env.createTable(path, {{"TN", 'N', 0, 6, 0}, {"FAM", 'C', 0, 20, 0}});
        xbase::OpenOptions o;
        o.path = path;
        table = env.open(o);
        table->append();
        table->setNumber(0, 5);
        table->setText(1, "Иванов");
        table->post();
        table->goTo(1);
    }

    // The base rule: the list's own font and background.
    static ColorRule baseRule()
    {
        ColorRule b;
        b.background = kGreen;
        b.fontColor = kRed;
        b.fontName = QStringLiteral("Courier New");
        b.size = 10;
        return b;
    }

    ColorRulePainter painter(std::vector<ColorRule> rules)
    {
        rules.insert(rules.begin(), baseRule());
        return ColorRulePainter(rules, *table, {QString(), "TN", "FAM"}, QString(), palette);
    }

    QTemporaryDir dir;
    xbase::Environment env;
    std::unique_ptr<xbase::Table> table;
    QPalette palette{QColor(200, 200, 200)};
};

} // namespace

TEST_F(Painter, TheLastTrueRuleThatAppliesGivesTheCellItsLook)
{
    const ColorRulePainter p = painter({
        rule("TN=5", 0, kRed, true, true), // the whole row
        rule("FAM='Ив'", 0, kBlue),        // later: its background wins, and it is not bold
        rule("TN=5", 2, kGreen, true),     // grid column 2 is TN
        rule("TN=5", 3, kRed),             // grid column 3 is FAM... but a false rule follows
        rule("TN=6", 3, kGreen),
    });
    const gui::RuleMask mask = p.evaluate(*table);
    EXPECT_EQ(mask, (gui::RuleMask{true, true, true, true, false}));

    const gui::CellLook &fam = p.cellLook(mask, "FAM", false);
    EXPECT_EQ(fam.background, QColor(255, 0, 0));
    const gui::CellLook &other = p.cellLook(mask, "IMIA", false);
    EXPECT_EQ(other.background, QColor(0, 0, 255));
    EXPECT_FALSE(other.font.bold()); // the earlier rule's bold does not stay
    EXPECT_FALSE(other.font.italic());
    EXPECT_EQ(other.foreground, QColor(0, 0, 255));
    EXPECT_EQ(other.font.pixelSize(), gui::StoredFont("Arial", 12).pixelSize());
    const gui::CellLook &tn = p.cellLook(mask, "tn", false);
    EXPECT_EQ(tn.background, QColor(0, 255, 0));
    EXPECT_TRUE(tn.font.bold());

    // Highlighted: the selection's colours and the list's font, with the rule's styles.
    const gui::CellLook &current = p.cellLook(mask, "TN", true);
    EXPECT_EQ(current.background, palette.color(QPalette::Highlight));
    EXPECT_EQ(current.foreground, palette.color(QPalette::HighlightedText));
    EXPECT_TRUE(current.font.bold());
    EXPECT_EQ(current.font.pixelSize(), p.baseLook().font.pixelSize());
    EXPECT_EQ(current.font.family(), p.baseLook().font.family());
    EXPECT_FALSE(p.cellLook(mask, "IMIA", true).font.bold());

    // No true rule: the base rule's look.
    const gui::CellLook &none = p.cellLook(gui::RuleMask(5, false), "FAM", false);
    EXPECT_EQ(none.background, QColor(0, 255, 0));
    EXPECT_EQ(none.foreground, QColor(255, 0, 0));
    EXPECT_EQ(none.font.pixelSize(), gui::StoredFont("Courier New", 10).pixelSize());
}

TEST_F(Painter, RulesThatColourNothing)
{
    const ColorRulePainter p = painter({
        rule("TN=", 0, kRed),   // does not compile
        rule("TN+1", 0, kRed),  // not a condition
        rule("", 0, kRed),      // no condition
        rule("TN=5", 51, kRed), // above 50
        rule("TN=5", 9, kRed),  // a column the list does not have
        rule("TN=5", 1, kRed),  // the code column: no field
    });
    EXPECT_FALSE(p.compiled(0));
    EXPECT_FALSE(p.compiled(1));
    EXPECT_FALSE(p.compiled(2));
    EXPECT_TRUE(p.compiled(3));
    const gui::RuleMask mask = p.evaluate(*table);
    for (const char *field : {"TN", "FAM", "COD", ""})
        EXPECT_EQ(p.cellLook(mask, field, false).background, QColor(0, 255, 0)) << field;

    // A grouped list's code column takes no rule at all.
    std::vector<ColorRule> rules{baseRule(), rule("TN=5", 0, kRed)};
    const ColorRulePainter grouped(rules, *table, {QString(), "TN"}, "COD", palette);
    const gui::RuleMask all = grouped.evaluate(*table);
    EXPECT_EQ(grouped.cellLook(all, "COD", false).background, QColor(0, 255, 0));
    EXPECT_EQ(grouped.cellLook(all, "TN", false).background, QColor(255, 0, 0));

    // No rules at all: the palette and the application's font.
    const ColorRulePainter plain({}, *table, {}, QString(), palette);
    EXPECT_EQ(plain.baseLook().background, palette.color(QPalette::Base));
    EXPECT_EQ(plain.baseLook().foreground, palette.color(QPalette::Text));
}
