// The pay-month window, offscreen, on the month-closing fixture closed once (pay month April
// 2025): both tabs' rules for the action button, the confirmation code, the keys, the links,
// setting a month that closes the window, and a roll-back that enters the base again.
#include "paymonth_fixture.h"

#include "fake_window_host.h"
#include "payroll/paymonth/pay_month_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace paymonthtest {
namespace {

using payroll::PayMonthWindow;

// Each test gets a fresh base and a host that records what the window asks of it: commands run,
// windows shown, messages and calls to refresh. The month and the archive rows behind the expected
// values come from the one closing already done, with April current and March archived.
class PayMonthWindowTest : public ::testing::Test
{
protected:
    PayMonthWindowTest() { host.dm = &session.dm(); }
    // The windows are deleted here, in the destructor's body, while the host and the session they
    // work with still exist; the members go after it.
    ~PayMonthWindowTest() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    // Sends the press and the release straight to the widget and returns once both are handled, so
    // the effect can be checked on the next line and the widget needs no keyboard focus.
    static void key(QWidget *to, int code, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, mods, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, code, mods, text);
        QApplication::sendEvent(to, &release);
    }

    // Declared before the host, which keeps a pointer to this session's data module. Members are
    // destroyed in reverse order, so the host goes first.
    Session session;
    gui::FakeWindowHost host;
};

TEST_F(PayMonthWindowTest, OpensOnThePayMonthReadOnlyAndIsBroughtForwardOnceOpen)
{
    PayMonthWindow *w = PayMonthWindow::Execute(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Установка/изменение расчетной даты"));
    EXPECT_EQ(w->tabs()->tabText(0), QStringLiteral("Установка"));
    EXPECT_EQ(w->tabs()->tabText(1), QStringLiteral("Изменение"));
    EXPECT_EQ(w->yearEdit()->value(), 2025);
    EXPECT_EQ(w->monthList()->currentText(), QStringLiteral("Апрель"));
    // The tick is what locks the controls: while it is set, neither the year nor the action button
    // can be used.
    EXPECT_TRUE(w->readOnlyTick()->isChecked());
    EXPECT_FALSE(w->yearEdit()->isEnabled());
    EXPECT_FALSE(w->actionButton()->isEnabled());
    EXPECT_EQ(w->payMonthLabel()->text(), QStringLiteral("Апрель 2025 года"));
    EXPECT_EQ(w->previousMonthLabel()->text(), QStringLiteral("Март 2025 года"));
    EXPECT_EQ(w->ConfirmCode().size(), PayMonthWindow::kCodeLength);
    EXPECT_EQ(w->helpTopic(), QStringLiteral("zardate.htm"));

    // A second call makes no new window. It returns null and asks the host to bring the open one
    // forward, so callers must expect null even when nothing failed.
    EXPECT_EQ(PayMonthWindow::Execute(host), nullptr);
    EXPECT_EQ(host.broughtForward, w);
    EXPECT_EQ(host.childWindows().size(), 1);
}

TEST_F(PayMonthWindowTest, SetButtonFollowsAChangeOfTheMonthAndATabChangeResetsIt)
{
    PayMonthWindow *w = PayMonthWindow::Execute(host);
    w->readOnlyTick()->setChecked(false);
    EXPECT_TRUE(w->yearEdit()->isEnabled());
    EXPECT_TRUE(w->monthList()->isEnabled());
    const struct
    {
        int year, month;
        bool enabled;
    } cases[] = {{2025, 5, true}, {2025, 4, false}, {2026, 4, true}, {2025, 4, false}};
    for (const auto &c : cases) {
        w->yearEdit()->setValue(c.year);
        // The list starts at 0, so month 5 is entry 4.
        w->monthList()->setCurrentIndex(c.month - 1);
        EXPECT_EQ(w->actionButton()->isEnabled(), c.enabled) << c.year << " " << c.month;
    }
    // September, chosen so that the button is on before the tabs change; otherwise the reset
    // checked below could not be told from no change.
    w->monthList()->setCurrentIndex(8);
    ASSERT_TRUE(w->actionButton()->isEnabled());

    // Ctrl+PageUp and Ctrl+PageDown both show the next tab; the first tab starts afresh.
    key(w->monthList(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
    EXPECT_EQ(w->actionButton()->text(), QStringLiteral("Продолжить"));
    EXPECT_FALSE(w->actionButton()->isEnabled());
    // Sent to the code field, which is on the tab now showing. With two tabs the next one after
    // the second is the first.
    key(w->codeEdit(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    EXPECT_EQ(w->actionButton()->text(), QStringLiteral("Установить"));
    EXPECT_EQ(w->monthList()->currentText(), QStringLiteral("Апрель"));
    EXPECT_TRUE(w->readOnlyTick()->isChecked());
    EXPECT_FALSE(w->monthList()->isEnabled());
    EXPECT_FALSE(w->actionButton()->isEnabled());
}

TEST_F(PayMonthWindowTest, ContinueOnlyWithTheCodeTypedExactlyAndAClickRenewsIt)
{
    PayMonthWindow *w = PayMonthWindow::Execute(host);
    w->tabs()->setCurrentIndex(1);
    const QString code = w->ConfirmCode();
    // The code with its letters in the other case. A code that is all lower case is raised, any
    // other is lowered. If it has no letters at all the two are equal, and the table then expects
    // the button to be on.
    QString otherCase = code.toLower() == code ? code.toUpper() : code.toLower();
    const struct
    {
        QString typed;
        // The first entry is one character short. Putting an x in front pushes the code's last
        // character out of the 12 that fit, so it no longer matches, while an x at the end is
        // itself cut off. The exact code comes last so that the button is on before the click.
        bool enabled;
    } cases[] = {{code.left(11), false},
                 {otherCase, otherCase == code},
                 {QLatin1Char('x') + code, false},
                 {code + QLatin1Char('x'), true}, // the edit takes 12 characters
                 {code, true}};
    for (const auto &c : cases) {
        w->codeEdit()->setText(c.typed);
        EXPECT_EQ(w->actionButton()->isEnabled(), c.enabled) << c.typed.toStdString();
    }

    // A click on the code makes a new one: the typed text no longer matches.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    // A mouse release on the label is enough to renew the code. The text typed above stays in the
    // field, so the button has to go off without any typing.
    QApplication::sendEvent(w->codeLabel(), &click);
    EXPECT_NE(w->ConfirmCode(), code);
    EXPECT_EQ(w->codeLabel()->text(), w->ConfirmCode());
    EXPECT_FALSE(w->actionButton()->isEnabled());
}

TEST_F(PayMonthWindowTest, LinksRunTheMonthClosingAndShowTheSecondTab)
{
    PayMonthWindow *w = PayMonthWindow::Execute(host);
    // The labels are looked up by object name, so renaming them in the window breaks this test.
    auto *closing = w->findChild<QLabel *>(QStringLiteral("RzURLLabel1"));
    auto *change = w->findChild<QLabel *>(QStringLiteral("RzURLLabel2"));
    ASSERT_TRUE(closing && change);
    // The signal is emitted directly, which tests what the link does without depending on where
    // its text lies in the label. The host just records the command, and no closing is run.
    emit closing->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(host.commandsRun, QStringList{QStringLiteral("EndItemClick")});
    emit change->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
}

TEST_F(PayMonthWindowTest, ARefusedSettingResetsTheControlsAndASetOneClosesTheWindow)
{
    PayMonthWindow *w = PayMonthWindow::Execute(host);
    w->readOnlyTick()->setChecked(false);
    // March has archive rows: refused, the window shows the pay month again.
    w->monthList()->setCurrentIndex(2);
    host.messages.scriptAnswer(common::DialogResult::Yes);
    // Ctrl+Enter acts as the action button, even when pressed in the month list.
    key(w->monthList(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(host.messages.messages.empty());
    EXPECT_TRUE(host.messages.messages.back().text.startsWith(QStringLiteral("За Март 2025 года")));
    // The message names the button as its control although the key was pressed elsewhere.
    EXPECT_EQ(host.messages.messages.back().control, w->actionButton());
    EXPECT_EQ(w->monthList()->currentText(), QStringLiteral("Апрель"));
    EXPECT_TRUE(w->readOnlyTick()->isChecked());

    // May after both questions: set, the main window follows, the window closes.
    w->readOnlyTick()->setChecked(false);
    // May, entry 4. It is later than April and the archive has rows, so two answers are queued.
    w->monthList()->setCurrentIndex(4);
    host.messages.scriptAnswer(common::DialogResult::Yes);
    host.messages.scriptAnswer(common::DialogResult::Yes);
    // Turns null by itself when the window is deleted, so the last check can ask about it without
    // touching a freed object.
    QPointer<PayMonthWindow> alive(w);
    w->actionButton()->click();
    // Deletions put off with deleteLater are carried out here on request, as no event loop is
    // running.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(session.payMonth(), QStringLiteral("202505"));
    EXPECT_EQ(host.payMonthShown, 1);
    EXPECT_EQ(host.statusBarShown, 1);
    // Either end is accepted, deleted or merely hidden. isNull is asked first, which keeps the
    // call behind it off a null pointer.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(PayMonthWindowTest, ARollBackEntersTheBaseAgainAndARefusedOneEnablesTheButtons)
{
    PayMonthWindow *w = PayMonthWindow::Execute(host);
    w->tabs()->setCurrentIndex(1);

    // Another window is open: refused, the buttons work again.
    auto *other = new gui::ChildWindow(QStringLiteral("FormOther"));
    // An open window other than the pay-month one is enough for the roll-back to be refused.
    other->showInHost(host);
    w->codeEdit()->setText(w->ConfirmCode());
    w->actionButton()->click();
    EXPECT_EQ(host.messages.messages.back().text,
              QStringLiteral("Для выполнения функции отката закройте все окна!"));
    // The buttons come back after the refusal and the typed code still holds, which is why the
    // second click below needs no new typing.
    EXPECT_TRUE(w->actionButton()->isEnabled());
    EXPECT_TRUE(w->closeButton()->isEnabled());
    EXPECT_TRUE(w->helpButton()->isEnabled());
    other->close();
    // The other window must be really gone before the next try, so its pending deletion is carried
    // out now.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w->actionButton()->click();
    EXPECT_EQ(host.messages.messages.back().text, QStringLiteral("Успешное завершение операции!"));
    // Rolling back the one closing returns the base from April to March.
    EXPECT_EQ(session.payMonth(), QStringLiteral("202503"));
    EXPECT_GE(host.gaugeGivenBack, 1);
    EXPECT_FALSE(host.gauge->isVisible());
    // Entering the base again is put off until the click has been handled: the count is still 0
    // here and becomes 1 when the waiting events run. Doing it inside the click would fail this
    // line.
    EXPECT_EQ(host.enteredAgain, 0); // once the click has returned
    QApplication::processEvents();
    EXPECT_EQ(host.enteredAgain, 1);
    // Should the base not open again, its safety archive is offered.
    EXPECT_TRUE(host.safetyArchiveOffered.startsWith(QStringLiteral("ARC\\")))
        << host.safetyArchiveOffered.toStdString();
    // The empty list is tested first, because front() must not be called on one.
    EXPECT_TRUE(host.childWindows().isEmpty() || !host.childWindows().front()->isVisible());
}

} // namespace
} // namespace paymonthtest
