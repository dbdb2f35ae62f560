// The personnel-number window, offscreen, on the fixture base: "Записать" only with an accepted
// employee and a free new number, the search filling the new number, the result in the pane, the
// help topic, and a second command bringing the window forward.
#include "tn_change_fixture.h"

#include "data/lookups.h"
#include "fake_window_host.h"
#include "payroll/tn_change/tn_change_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

namespace tntest {
namespace {

using payroll::TnChangeWindow;

// The real window runs against the fixture's session and a fake host that records its messages,
// help calls and child windows. host.dm only borrows the session's data module, so session is
// declared before host: members are destroyed in reverse order and the host goes first.
class TnWindowTest : public ::testing::Test
{
protected:
    TnWindowTest()
    {
        host.dm = &session.dm();
        // Execute is given no employee number, so this position in the directory is what makes the
        // tests expect 1 in the old number box.
        data::FindSR(session.dm(), 1); // the current employee
    }
    ~TnWindowTest() override
    {
        // The windows are deleted here because a destructor body runs before the members are
        // destroyed, so session and host are still alive while the windows go.
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    static QString text(TnChangeWindow &w) { return w.text().textDocument()->toPlainText(); }

    // Types into a box as the user does (the box's change signal runs).
    static void type(QLineEdit *box, const QString &what)
    {
        // Deleting the whole selection empties the box, so an empty `what` is the case of a
        // cleared number. The cursor is then put at the left edge, so that the digits go in from
        // the first position.
        box->setFocus();
        box->selectAll();
        key(box, Qt::Key_Delete);
        box->setCursorPosition(0);
        // Works for digits only: '7' gives Qt::Key_0 + 7, which is Qt::Key_7, while a letter would
        // produce an unrelated key code.
        for (const QChar c : what)
            key(box, Qt::Key_0 + (c.unicode() - '0'), QString(c));
    }

    static void key(QWidget *to, int code, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        // sendEvent delivers at once and takes no ownership, so the events can live on the stack
        // and the box's handlers have run when this returns.
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &release);
    }

    Session session;
    gui::FakeWindowHost host;
};

TEST_F(TnWindowTest, SaveWaitsForAnEmployeeAndAFreeNumber)
{
    TnChangeWindow *w = TnChangeWindow::Execute(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Сменить Табельный номер"));
    EXPECT_EQ(w->oldNumberBox()->text().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(w->fromBox()->text().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(w->toBox()->text().trimmed(), QStringLiteral("999999"));
    EXPECT_FALSE(w->saveButton()->isEnabled());
    EXPECT_TRUE(text(*w).startsWith(QStringLiteral("Антонов Андрей Петрович\n")));
    EXPECT_TRUE(text(*w).contains(QStringLiteral("Табельный номер,")));
    EXPECT_TRUE(text(*w).contains(QStringLiteral("Нажмите кнопочку \"Искать\"")));

    const struct
    {
        const char *typed;
        bool enabled;
    } cases[] = {{"2", false}, {"3", true}, {"", false}, {"6", false}, {"1", false}, {"15", true}};
    // The rows run in one window, so the button has to go off again as well as on: 3 enables it
    // and the empty box after it disables it. 6 belongs to nobody but still has archive rows, and
    // 1 is the employee's own number.
    for (const auto &c : cases) {
        type(w->newNumberBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(w->saveButton()->isEnabled(), c.enabled) << c.typed;
    }
    // Typing shows nothing; leaving the box says why a number is refused.
    EXPECT_TRUE(host.messages.messages.empty());
    type(w->newNumberBox(), QStringLiteral("2"));
    // Called directly in place of moving the focus out of the box.
    w->EditTnExit();
    EXPECT_EQ(host.messages.messages.back().text,
              QStringLiteral(" Табельный номер 2 уже существует !!!"));
    EXPECT_EQ(host.messages.messages.back().control, w->newNumberBox());

    // An old number nobody has: no employee, and "Записать" stays off whatever the new number.
    type(w->oldNumberBox(), QStringLiteral("6"));
    w->EditTnOldExit();
    EXPECT_EQ(host.messages.messages.back().text, QStringLiteral("Нет в справчнике сотрудников"));
    // 3 was accepted in the loop above, so only the missing employee can keep the button off now.
    type(w->newNumberBox(), QStringLiteral("3"));
    EXPECT_FALSE(w->saveButton()->isEnabled());
    // Calling the handler goes past the disabled button: it must refuse by itself, before the
    // question is asked.
    w->SaveClick();
    EXPECT_EQ(host.messages.texts(common::MessageKind::Confirm).size(), 0u);

    // Another employee: his introduction, the new number emptied.
    type(w->oldNumberBox(), QStringLiteral("2"));
    w->EditTnOldExit();
    EXPECT_TRUE(text(*w).startsWith(QStringLiteral("Борисов Борис Петрович\n")));
    // The box held 3 from the step before, so the change of employee is what emptied it.
    EXPECT_TRUE(w->newNumberBox()->text().trimmed().isEmpty());
    EXPECT_FALSE(w->saveButton()->isEnabled());
}

TEST_F(TnWindowTest, SearchesAndRenumbers)
{
    TnChangeWindow *w = TnChangeWindow::Execute(host);
    ASSERT_NE(w, nullptr);
    // From 1 the search passes the employees 1 and 2, finds 3 and moves the start to 4. The second
    // click begins at 4, which is taken, and gives 5.
    w->findButton()->click();
    EXPECT_EQ(w->newNumberBox()->text().trimmed(), QStringLiteral("3"));
    EXPECT_EQ(w->fromBox()->text().trimmed(), QStringLiteral("4"));
    EXPECT_TRUE(w->saveButton()->isEnabled());
    w->findButton()->click();
    EXPECT_EQ(w->newNumberBox()->text().trimmed(), QStringLiteral("5"));

    // The answer has to be queued first, because the question is asked while click() is still
    // running.
    host.messages.scriptAnswer(common::DialogResult::Yes);
    w->saveButton()->click();
    EXPECT_EQ(host.messages.texts(common::MessageKind::Error).size(), 0u);
    const QString result = text(*w);
    EXPECT_TRUE(result.contains(QStringLiteral("старый табельный номер 1")))
        << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("новый табельный номер 5. ")));
    EXPECT_TRUE(result.contains(QStringLiteral(" Процедура успешно завершена  ")));
    // After a change the window is ready for the next one: the new number becomes the old one and
    // the new box is empty, which turns the button off.
    EXPECT_FALSE(w->saveButton()->isEnabled());
    EXPECT_EQ(w->oldNumberBox()->text().trimmed(), QStringLiteral("5"));
    EXPECT_TRUE(w->newNumberBox()->text().trimmed().isEmpty());
    EXPECT_EQ(data::RetKey(session.dm(), 0), QStringLiteral("     5"));
}

TEST_F(TnWindowTest, HelpAndASecondCommand)
{
    TnChangeWindow *w = TnChangeWindow::Execute(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->helpTopic(), QStringLiteral("zartn.htm"));
    w->findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
    EXPECT_EQ(host.helpShown.back(), QStringLiteral("zartn.htm"));
    // Null here means that no second window was made, not that opening failed.
    EXPECT_EQ(TnChangeWindow::Execute(host), nullptr);
    EXPECT_EQ(host.broughtForward, w);
    EXPECT_EQ(host.childWindows().size(), 1);
}

} // namespace
} // namespace tntest
