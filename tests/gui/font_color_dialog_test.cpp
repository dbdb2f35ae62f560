// The font dialog with a colour, run modally as its callers run it and answered offscreen.
#include "gui/font_color_dialog.h"

#include "../common/qstring_printer.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using gui::FontChoice;
using gui::FontColorDialog;

// Runs getFont while `answer` works the dialog once it is shown.
bool runModal(FontChoice &choice, const std::function<void(FontColorDialog &)> &answer)
{
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<FontColorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        answer(*d);
    });
    return FontColorDialog::getFont(choice, nullptr, QStringLiteral("Шрифт условия"));
}

void pickColor(FontColorDialog &d, int index)
{
    auto *box = d.findChild<QComboBox *>(QStringLiteral("color"));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

TEST(FontColorDialog, ChoiceComesBackOnlyOnOk)
{
    const FontChoice stored{QStringLiteral("MS Sans Serif"), 8, QColor(0x80, 0, 0)};
    {
        SCOPED_TRACE("a stored name without a font on this machine stays, with its colour");
        FontChoice c = stored;
        EXPECT_TRUE(runModal(c, [&](FontColorDialog &d) {
            EXPECT_EQ(d.choice(), stored);
            EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("color"))->currentText(),
                      QString::fromUtf8("Бордовый"));
            d.accept();
        }));
        EXPECT_EQ(c, stored);
    }
    {
        SCOPED_TRACE("name, size, styles and a colour of the sixteen");
        FontChoice c = stored;
        EXPECT_TRUE(runModal(c, [&](FontColorDialog &d) {
            FontChoice changed = d.choice();
            changed.family = QStringLiteral("Arial");
            changed.size = 12;
            changed.bold = changed.strikeOut = true;
            d.setChoice(changed);
            pickColor(d, 9); // red
            d.accept();
        }));
        EXPECT_EQ(c, (FontChoice{QStringLiteral("Arial"), 12, QColor(255, 0, 0), true, false, false,
                                 true}));
    }
    {
        SCOPED_TRACE("another colour through the colour dialog; cancelled, and then given");
        FontChoice c = stored;
        EXPECT_TRUE(runModal(c, [&](FontColorDialog &d) {
            auto *box = d.findChild<QComboBox *>(QStringLiteral("color"));
            d.colorChooser = [](const QColor &) { return QColor(); };
            pickColor(d, box->count() - 1);
            EXPECT_EQ(d.choice().color, stored.color);
            d.colorChooser = [](const QColor &) { return QColor(1, 2, 3); };
            pickColor(d, box->count() - 1);
            d.accept();
        }));
        EXPECT_EQ(c.color, QColor(1, 2, 3));
    }
    {
        SCOPED_TRACE("cancel changes nothing");
        FontChoice c = stored;
        EXPECT_FALSE(runModal(c, [&](FontColorDialog &d) {
            pickColor(d, 0);
            d.reject();
        }));
        EXPECT_EQ(c, stored);
    }
}

} // namespace
