// Masked fields: typing after a click past the typed characters, or after the focus comes in,
// lands in the field instead of being dropped at the end of the mask.
#include "gui/button_edit.h"
#include "gui/date_edit.h"
#include "gui/masked_edit.h"

#include "../common/qstring_printer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct MaskedCase
{
    const char *field;
    std::function<std::unique_ptr<QLineEdit>()> make;
    const char *before; // what is typed before the user comes back
    const char *typed;
    const char *after; // text() once typed
};

std::unique_ptr<QLineEdit> withMask(std::unique_ptr<gui::MaskedEdit> edit, const char *mask)
{
    edit->setInputMask(QString::fromLatin1(mask));
    return edit;
}

const MaskedCase kCases[] = {
    {"personnel number", [] { return withMask(std::make_unique<gui::MaskedEdit>(), "######; "); },
     "", "1026", "1026"},
    {"personnel number, part typed",
     [] { return withMask(std::make_unique<gui::MaskedEdit>(), "######; "); }, "10", "26", "1026"},
    {"date", [] { return std::make_unique<gui::DateEdit>(); }, "", "10122025", "10.12.2025"},
    {"date, day typed", [] { return std::make_unique<gui::DateEdit>(); }, "10", "122025",
     "10.12.2025"},
    {"code with a button", [] { return withMask(std::make_unique<gui::ButtonEdit>(), "###; "); },
     "", "110", "110"},
    {"character code", [] { return withMask(std::make_unique<gui::MaskedEdit>(), "xxxxxx; "); }, "",
     "AB12", "AB12"},
};

void typeInto(QLineEdit &edit, const char *text)
{
    QTest::keyClicks(&edit, QString::fromUtf8(text));
}

TEST(MaskedEdit, TypingAfterAClickPastTheTypedCharactersLands)
{
    for (const MaskedCase &c : kCases) {
        SCOPED_TRACE(c.field);
        std::unique_ptr<QLineEdit> edit = c.make();
        edit->resize(200, 24);
        edit->setText(QString::fromUtf8(c.before));
        // A click into the right part of the field, far past the mask's blanks.
        QTest::mouseClick(edit.get(), Qt::LeftButton, {}, QPoint(190, 12));
        typeInto(*edit, c.typed);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
    }
}

TEST(MaskedEdit, TypingAfterTheFocusComesInLands)
{
    for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::MouseFocusReason}) {
        for (const MaskedCase &c : kCases) {
            SCOPED_TRACE(c.field);
            std::unique_ptr<QLineEdit> edit = c.make();
            // Setting a text leaves the caret at the end of the mask.
            edit->setText(QString::fromUtf8(c.before));
            QFocusEvent in(QEvent::FocusIn, reason);
            QApplication::sendEvent(edit.get(), &in);
            typeInto(*edit, c.typed);
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
        }
    }
}

TEST(MaskedEdit, ACaretInsideTheTypedTextStaysWhereItIs)
{
    gui::DateEdit edit;
    edit.setText(QStringLiteral("10.12.2025"));
    edit.setCursorPosition(3);
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(edit.cursorPosition(), 3);
    // Without a mask the field is a plain line edit.
    gui::MaskedEdit plain;
    plain.setText(QStringLiteral("abc"));
    plain.setCursorPosition(1);
    QApplication::sendEvent(&plain, &in);
    EXPECT_EQ(plain.cursorPosition(), 1);
}

} // namespace
