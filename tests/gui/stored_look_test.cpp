// Stored colours and fonts on the screen: system colours through the palette, RGB numbers as
// their colours, and the number kept when a colour goes back; the reference font's pixel size.
#include "gui/stored_look.h"

#include "richtext/font_names.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// A palette whose roles all differ, so a wrong role shows.
QPalette distinctPalette()
{
    QPalette p;
    int shade = 1;
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        p.setColor(QPalette::Active, QPalette::ColorRole(role), QColor(shade++, 100, 200));
    return p;
}

TEST(StoredLook, ColoursShowAndGoBackAsTheirNumbers)
{
    const QPalette palette = distinctPalette();
    const struct
    {
        int stored;
        QColor shown;
    } cases[] = {
        {data::kButtonFaceColor, palette.color(QPalette::Button)},
        {data::kWindowTextColor, palette.color(QPalette::WindowText)},
        {-16777211, palette.color(QPalette::Base)},            // window
        {-16777203, palette.color(QPalette::Highlight)},       // highlight
        {-16777202, palette.color(QPalette::HighlightedText)}, // highlighted text
        {-16777198, palette.color(QPalette::ButtonText)},      // button text
        {-16777193, palette.color(QPalette::ToolTipText)},     // info text
        {-16777192, palette.color(QPalette::ToolTipBase)},     // info background
        {-16777186, palette.color(QPalette::Window)},          // menu bar, 30
        {-16777185, QColor(Qt::black)},                        // 31: no such colour
        {255, QColor(Qt::red)},
        {16777215, QColor(Qt::white)},
        {0x00FF0000, QColor(Qt::blue)},
        {0x00008000, QColor(0, 128, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const gui::StoredColor color(c.stored);
        EXPECT_EQ(color.color(palette), c.shown);
        EXPECT_EQ(color.stored(), c.stored);
        if (!color.isSystem()) {
            EXPECT_EQ(gui::StoredColor::fromColor(c.shown).stored(), c.stored);
        }
    }
    EXPECT_EQ(gui::StoredColor::fromColor(QColor(255, 0, 0, 10)).stored(), 255);
}

TEST(StoredLook, FontsKeepTheStoredGeometry)
{
    const QString appFamily = QGuiApplication::font().family();
    const struct
    {
        const char *name;
        int points;
        QString family;
        int pixels;
    } cases[] = {
        {"MS Sans Serif", 8, appFamily, 11},
        {"", 0, appFamily, 11},
        {"ms sans serif", 10, appFamily, 13},
        {"Arial", 8, QStringLiteral("Liberation Sans"), 11},
        {"Times New Roman", 12, QStringLiteral("Liberation Serif"), 16},
        {"Tahoma", 9, QStringLiteral("Tahoma"), 12},
        {"MS Sans Serif", 2000000000, appFamily, 1333},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QFont f = gui::StoredFont(QString::fromUtf8(c.name), c.points);
        EXPECT_EQ(f.family(), c.family);
        EXPECT_EQ(f.pixelSize(), c.pixels);
    }
    data::ColorRule rule;
    rule.fontName = QStringLiteral("Courier New");
    rule.bold = rule.underline = true;
    const QFont f = gui::RuleFont(rule);
    EXPECT_TRUE(f.bold() && f.underline() && !f.italic() && !f.strikeOut());
    EXPECT_EQ(f.family(), QStringLiteral("Liberation Mono"));
}

} // namespace
