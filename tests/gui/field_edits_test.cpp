// The numeric field and the field with a button: what they accept, show and tell.
#include "gui/button_edit.h"
#include "gui/numeric_edit.h"

#include "../common/qstring_printer.h"

#include <QAction>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(NumericEdit, TypesAndShowsWithThePointWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); // a decimal comma
    const struct
    {
        int decimals;
        const char *typed;
        const char *kept;
        double value;
    } cases[] = {
        {2, "1234.567", "1234.56", 1234.56}, // no more decimals than the field
        {2, "-12,5", "-125", -125},          // the comma is no separator
        {2, "1-2", "12", 12},                // the minus in front only
        {0, "12.5", "125", 125},             // no point without decimals
        {2, "abc", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        gui::NumericEdit edit;
        edit.setDecimals(c.decimals);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.kept));
        EXPECT_DOUBLE_EQ(edit.value(), c.value);
    }
    gui::NumericEdit money;
    money.setDecimals(2);
    money.setValue(40000);
    EXPECT_EQ(money.text(), "40000.00");
    gui::NumericEdit count;
    count.setValue(3);
    EXPECT_EQ(count.text(), "3");
    QLocale::setDefault(before);
}

TEST(ButtonEdit, TheButtonSaysItWasPressedAndMayBeHidden)
{
    gui::ButtonEdit edit;
    QSignalSpy pressed(&edit, &gui::ButtonEdit::buttonClicked);
    edit.buttonAction()->trigger();
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(edit.isButtonVisible());
    edit.setButtonVisible(false);
    EXPECT_FALSE(edit.isButtonVisible());
}

} // namespace
