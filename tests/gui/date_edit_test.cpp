// The date field: blank, real and bad entries with the messages of the two checks.
#include "common/dates.h"
#include "common/messenger.h"
#include "gui/date_edit.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using common::MessageKind;
using gui::DateEdit;

namespace {

// A window with the date field and another field to leave it for.
struct DateWindow
{
    DateWindow()
    {
        auto *box = new QVBoxLayout(&window);
        edit = new DateEdit;
        other = new QLineEdit;
        box->addWidget(edit);
        box->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void type(const char *keys)
    {
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, QString::fromUtf8(keys));
    }
    QWidget window;
    DateEdit *edit;
    QLineEdit *other;
};

} // namespace

TEST(DateEditTest, BlankRealAndBadEntries)
{
    struct Case
    {
        const char *typed;
        QDate date; // invalid: no real date
        bool blank;
    } cases[] = {
        {"", common::EmptyDate(), true},
        {"05012005", QDate(2005, 1, 5), false},
        {"29022004", QDate(2004, 2, 29), false},
        {"29022005", QDate(), false}, // no 29 February in 2005
        {"01132005", QDate(), false}, // month 13
        {"0101", QDate(), false},     // the year not typed
        {"01010000", QDate(), false}, // year 0000
        {"00012005", QDate(), false}, // day 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        DateWindow w;
        w.type(c.typed);
        EXPECT_EQ(w.edit->isBlank(), c.blank);
        EXPECT_EQ(w.edit->date(), c.date);
        EXPECT_EQ(w.edit->isValidEntry(), c.date.isValid());

        common::RecordingMessenger messenger;
        EXPECT_EQ(gui::CheckDateEdit(messenger, *w.edit), c.date.isValid());
        if (c.date.isValid()) {
            EXPECT_TRUE(messenger.messages.empty());
            continue;
        }
        ASSERT_EQ(messenger.messages.size(), 1u);
        const common::MessageRequest &m = messenger.messages[0];
        EXPECT_EQ(m.kind, MessageKind::Error);
        EXPECT_EQ(m.text, "Дата задана неверно !!!");
        EXPECT_EQ(m.control, w.edit);
        EXPECT_FALSE(m.withSound) << "a bad date is reported without the error sound";
        // A window's own text replaces the default.
        gui::CheckDateEdit(messenger, *w.edit, QStringLiteral("Неверная дата приказа"));
        EXPECT_EQ(messenger.messages.back().text, "Неверная дата приказа");
    }
}

TEST(DateEditTest, TheEmptyDateShowsBlankAndADateShowsWithTheCentury)
{
    DateEdit edit;
    edit.setDate(QDate(2005, 1, 5));
    EXPECT_EQ(edit.displayText(), "05.01.2005");
    edit.setDate(common::EmptyDate());
    EXPECT_EQ(edit.displayText(), "  .  .    ");
    EXPECT_TRUE(edit.isBlank());
    edit.setDate(QDate(1999, 12, 31));
    edit.setDate(QDate());
    EXPECT_TRUE(edit.isBlank());
}

TEST(DateEditTest, LeavingABadDateShowsTheCalloutAndComesBackUnlessLeftWithEsc)
{
    common::RecordingMessenger messenger;
    {
        DateWindow w;
        w.edit->checkOnLeave(messenger);
        w.type("31042005"); // 31 April
        w.other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(messenger.texts(MessageKind::Error),
                  std::vector<QString>{QStringLiteral("Дата задана неверно !!!")});
        EXPECT_TRUE(w.edit->hasFocus()) << "the focus comes back to the bad date";

        // A good date leaves quietly.
        w.edit->selectAll();
        w.type("30042005");
        w.other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(messenger.messages.size(), 1u);
        EXPECT_TRUE(w.other->hasFocus());
    }
    {
        DateWindow w;
        w.edit->checkOnLeave(messenger);
        w.type("31042005");
        QTest::keyClick(w.edit, Qt::Key_Escape);
        w.other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(messenger.messages.size(), 1u) << "Esc leaves without a check";
    }
}

TEST(DateEditTest, PeriodOrder)
{
    struct Case
    {
        const char *from, *to;
        bool ok;
    } cases[] = {
        {"200501", "200503", true},
        {"200503", "200503", true}, // equal keys pass
        {"200503", "200501", false},
        {"200412", "200501", true}, // keys compare as texts, which orders them in time
    };
    DateWindow w;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        common::RecordingMessenger messenger;
        w.other->setFocus();
        EXPECT_EQ(gui::CheckPeriodOrder(messenger, c.from, c.to, w.edit), c.ok);
        if (c.ok) {
            EXPECT_TRUE(messenger.messages.empty());
            continue;
        }
        ASSERT_EQ(messenger.messages.size(), 1u);
        EXPECT_EQ(messenger.messages[0].text,
                  "Неправильно задан интервал дат !!!\nДата начала больше, чем дата конца");
        EXPECT_EQ(messenger.messages[0].control, w.edit);
        EXPECT_TRUE(messenger.messages[0].withSound);
        EXPECT_TRUE(w.edit->hasFocus());
    }
}
