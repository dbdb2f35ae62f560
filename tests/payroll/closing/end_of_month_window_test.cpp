// The month-closing window, offscreen: its texts and buttons after the pre-check (phase 0), after
// the control totals (1.5) and after the month was closed (5), the gauge it borrows, and its help.
#include "../../xbase/child_process.h"
#include "closing_fixture.h"

#include "fake_window_host.h"
#include "payroll/closing/closing_text.h"
#include "payroll/closing/end_of_month_window.h"
#include "richtext/table.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>

namespace closingtest {
namespace {

using payroll::EndOfMonthWindow;

// Googletest builds this fixture anew for each test, so the messages, help calls and gauge counts
// read from the host come from that test alone.
class WindowTest : public ::testing::Test
{
protected:
    WindowTest() { host.dm = &session.dm(); }

    // Returns a window with no parent that deletes itself once closed, so tests keep it in a
    // QPointer. The result of the pre-check can be read as soon as this returns, because start()
    // has already run.
    EndOfMonthWindow *open()
    {
        payroll::ClosingHooks hooks;
        hooks.clock = [] { return ClosingSession::kClock; };
        // Counted at each call rather than once here, so windows a test opens after this one are
        // included.
        hooks.openWindows = [this] { return int(host.childWindows().size()); };
        hooks.showPayMonth = [this] { host.ShowPayMonth(); };
        auto *w = new EndOfMonthWindow(host, nullptr, hooks);
        w->start();
        return w;
    }

    // Windows close with deleteLater.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Plain text drops the markup, so a sentence matches even where a button's name inside it is
    // formatted differently.
    static QString text(EndOfMonthWindow &w) { return w.text().textDocument()->toPlainText(); }

    // Declared before the host and so destroyed after it, because the host keeps a pointer to this
    // session's data form.
    ClosingSession session;
    gui::FakeWindowHost host;
};

TEST_F(WindowTest, LeadsThroughTheStages)
{
    QPointer<EndOfMonthWindow> w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Завершить Март 2025 года"));
    EXPECT_TRUE(w->isModal() || w->windowModality() != Qt::NonModal);
    // Phase 0.
    EXPECT_EQ(w->continueButton()->text(), QStringLiteral("Продолжить"));
    EXPECT_EQ(w->helpButton()->text(), QStringLiteral("Справка"));
    EXPECT_EQ(w->exitButton()->text(), QStringLiteral("Отменить"));
    EXPECT_TRUE(w->continueButton()->isEnabled());
    EXPECT_TRUE(text(*w).contains(QStringLiteral("Для того, чтобы начать 1-й этап завершения "
                                                 "месяца нажмите Продолжить , в противном случае "
                                                 "нажмите Отменить")));
    EXPECT_TRUE(text(*w).contains(QStringLiteral("1 Расчет контрольных цифр")));
    // The totals table must not appear before stage 1 has calculated it.
    EXPECT_FALSE(text(*w).contains(QStringLiteral("Начислено")));

    // Phase 1.5: the totals and the wider button.
    w->continueButton()->click();
    // The QPointer turns null if the window was deleted during the click, so this stops the test
    // before the pointer is used again.
    ASSERT_TRUE(w);
    EXPECT_EQ(w->continueButton()->text(), QStringLiteral("Продолжить завершение месяца"));
    EXPECT_TRUE(w->continueButton()->isEnabled());
    // The minimum width has to hold the longer caption plus 20 pixels.
    EXPECT_GE(w->continueButton()->minimumWidth(),
              w->continueButton()->fontMetrics().horizontalAdvance(
                  QStringLiteral("Продолжить завершение месяца")) +
                  20);
    EXPECT_TRUE(text(*w).contains(QStringLiteral("Если Вас устраивают контрольные цифры и Вы все "
                                                 "еще хотите завершить месяц нажмите")));
    const QString totals = text(*w);
    // Each cell is sought separately because the plain text breaks the line between table cells.
    // The figures agree with each other: 54 000.00 accrued less 6 500.00 withheld leaves 47 500.00
    // in hand.
    for (const char *cell :
         {"Начислено", "Удержано", "На руки", "54 000.00", "6 500.00", "47 500.00"})
        EXPECT_TRUE(totals.contains(QString::fromUtf8(cell))) << cell;
    // The gauge was lent for stage 1 and went back.
    EXPECT_GE(host.gaugeGivenBack, 1);
    EXPECT_TRUE(host.gauge->isHidden());

    // Phase 5: stages 2 and 3 in one click.
    w->continueButton()->click();
    ASSERT_TRUE(w);
    EXPECT_TRUE(text(*w).contains(QStringLiteral("Успешное завершение месяца! ")));
    EXPECT_FALSE(text(*w).contains(QStringLiteral("Вы можете отложить")));
    EXPECT_EQ(w->exitButton()->text(), QStringLiteral("Выход"));
    EXPECT_FALSE(w->continueButton()->isEnabled());
    EXPECT_EQ(w->statusLine()->text(), QStringLiteral("Месяц завершен"));
    // The hook runs once for the whole closing, not once per stage.
    EXPECT_EQ(host.payMonthShown, 1);
    // With no other window open, even the notice about closing windows is not given.
    EXPECT_TRUE(host.messages.messages.empty());

    w->exitButton()->click();
    // Closing only posts the deletion and no event loop runs here, so the pointer would stay set
    // without this call.
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(EndOfMonthWindow::Open(), nullptr);
}

// The closing says that it closes the workstation's other windows, closes them and goes on.
TEST_F(WindowTest, StageOneClosesTheOtherWindowsAfterSayingSo)
{
    QPointer<EndOfMonthWindow> w = open();
    QPointer<gui::ChildWindow> other = new gui::ChildWindow(QStringLiteral("FormOther"));
    // Makes closing delete the window, so a null pointer below proves it was closed.
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->showInHost(host);
    w->continueButton()->click();
    settle();
    EXPECT_FALSE(other);
    ASSERT_TRUE(w);
    EXPECT_EQ(host.messages.texts(common::MessageKind::Info),
              std::vector<QString>{QStringLiteral("Завершение месяца требует монопольного режима "
                                                  "работы: окна программы будут закрыты.")});
    EXPECT_TRUE(host.messages.texts(common::MessageKind::Error).empty());
    // Stage 1 is complete and the next one waits for another click, so the test leaves the closing
    // halfway.
    EXPECT_EQ(w->closing().stage(), payroll::MonthClosing::Stage::Archive);
    EXPECT_EQ(w->continueButton()->text(), QStringLiteral("Продолжить завершение месяца"));
    w->close();
    settle();
}

// A window whose user keeps it open stops the closing: the window closes and gives the base back.
TEST_F(WindowTest, AWindowKeptOpenStopsStageOne)
{
    QPointer<EndOfMonthWindow> w = open();
    class Keeper : public gui::ChildWindow
    {
    public:
        Keeper() : gui::ChildWindow(QStringLiteral("FormKept")) {}

    protected:
        // An ignored close event makes Qt leave the window open, so it still counts as open when
        // stage 1 asks.
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    auto *kept = new Keeper;
    kept->showInHost(host);
    w->continueButton()->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(host.messages.texts(common::MessageKind::Error),
              std::vector<QString>{QStringLiteral(
                  "Не все окна программы закрыты. Закройте их и повторите операцию.")});
    // The base is given back: a second closing may start.
    EXPECT_FALSE(session.dm().baseLock().isExclusive());
    // It refused to close and has no parent, so the test frees it itself while the host still
    // exists.
    delete kept;
}

// A second process holds the base in shared mode, so the pre-check cannot have it to itself. The
// window still opens, with its continue button disabled and one message tied to that button.
TEST_F(WindowTest, ABlockedPreCheckLeavesOnlyExitAndHelp)
{
    testproc::ChildPipes holder =
        testproc::startChild(MARDIAN_BINARY_DIR "/bin/data_base_files_tool",
                             {"hold", session.path().string(), "shared"});
    char line[64] = {};
    // Blocks until the child writes its first line, so the window is not opened before the child
    // has reported.
    ASSERT_TRUE(std::fgets(line, sizeof line, holder.fromChild));
    QPointer<EndOfMonthWindow> w = open();
    EXPECT_FALSE(w->continueButton()->isEnabled());
    ASSERT_EQ(host.messages.messages.size(), 1u);
    EXPECT_EQ(host.messages.messages[0].control, w->continueButton());
    w->helpButton()->click();
    EXPECT_EQ(host.helpShown, QStringList{QStringLiteral("zarendmonth.htm")});
    w->close();
    settle();
    EXPECT_FALSE(w);
    // The child's input is closed before the wait, so that a child reading until end of input can
    // finish; waiting first could hang.
    std::fclose(holder.toChild);
    ::waitpid(holder.pid, nullptr, 0);
    std::fclose(holder.fromChild);
}

// A second command returns the same window instead of starting another closing. Once that window
// is deleted, Open() gives null again.
TEST_F(WindowTest, TheCommandBringsAnOpenClosingForward)
{
    EndOfMonthWindow *w = EndOfMonthWindow::Execute(host, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(EndOfMonthWindow::Execute(host, nullptr), w);
    w->close();
    settle();
    EXPECT_EQ(EndOfMonthWindow::Open(), nullptr);
}

} // namespace
} // namespace closingtest
