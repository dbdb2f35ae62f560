// The window of the income from a previous employer offscreen: its 36 boxes and totals, the
// months it keeps read-only, Up and Down, and the question on closing.
#include "../../gui/fake_window_host.h"
#include "history_fixture.h"

#include "gui/numeric_edit.h"
#include "payroll/history/previous_income_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace historytest {
namespace {

using payroll::PreviousIncomeWindow;

// Joins a session on the opening base to a fake host working on the same data module, so what the
// window saves can be checked in the session's tables.
class WindowSession : public entriestest::Session
{
public:
    WindowSession() : entriestest::Session(openingBase()) { host.dm = &dm(); }
    // Runs before the host and the session are destroyed, so a window still open goes while the
    // data it uses exists. If the window has already closed itself, the pointer is null and there
    // is nothing to delete.
    ~WindowSession()
    {
        if (window)
            delete window.data();
    }
    // Execute takes no employee number; it goes by CurrentKey, which therefore has to be set
    // first. The result is null when no window was opened.
    PreviousIncomeWindow *open(const char *tn = "1")
    {
        dm().CurrentKey = QString::fromLatin1(tn);
        window = PreviousIncomeWindow::Execute(host);
        return window;
    }
    // Looks a control up by its object name and type, and needs an open window. A name that is
    // absent or of another type gives null.
    template <class T = QWidget> T *control(const QString &name)
    {
        return window->findChild<T *>(name);
    }
    gui::FakeWindowHost host;
    // Turns null by itself when the window is destroyed, which is how the tests see that it has
    // closed.
    QPointer<PreviousIncomeWindow> window;
};

TEST(PreviousIncomeWindow, ShowsThreeYearsAndWritesTheClosedMonths)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    EXPECT_EQ(s.control<QSpinBox>("SpinEditYear")->value(), 2010);
    // Labels are numbered from 1 and boxes from 0, so Label36 belongs to box(35).
    EXPECT_EQ(s.control<QLabel>("Label1")->text(), QStringLiteral("Январь 2010 года"));
    EXPECT_EQ(s.control<QLabel>("Label36")->text(), QStringLiteral("Декабрь 2012 года"));
    EXPECT_EQ(s.control<QLabel>("LabelSum1")->text(), QStringLiteral("ИТОГО за 2010г."));
    EXPECT_EQ(s.control<QLineEdit>("CurrencyEditSum1")->text(), QStringLiteral("1 000.00"));
    // Bold marks a month that has an amount: January 2010 holds 1000.00, February nothing.
    EXPECT_TRUE(s.window->box(0)->font().bold());
    EXPECT_FALSE(s.window->box(1)->font().bold());
    EXPECT_TRUE(s.window->box(23)->isEnabled());
    EXPECT_FALSE(s.window->box(24)->isEnabled());
    EXPECT_EQ(s.control<QLineEdit>("EditFIO")->text(), QStringLiteral("Антонов Андрей Ильич"));

    gui::NumericEdit *june = s.window->box(5);
    june->setFocus();
    // With the text selected, the typed digits replace what the box shows instead of being added
    // to it.
    june->selectAll();
    QTest::keyClicks(june, QStringLiteral("250"));
    EXPECT_TRUE(june->font().bold());
    // The total follows the typing before anything is saved: 1000 + 250.
    EXPECT_EQ(s.control<QLineEdit>("CurrencyEditSum1")->text(), QStringLiteral("1 250.00"));
    s.control<QPushButton>("BitBtnSave")->click();
    // A successful save also closes the window; events are processed first so that its removal has
    // taken effect when the pointer is checked.
    QApplication::processEvents();
    EXPECT_FALSE(s.window);
    EXPECT_EQ(typeRows(s.path(), "201006").at(0).at("SM"), "250.00");
    EXPECT_EQ(typeRows(s.path(), "201201").at(0).at("SM"), "700.00");
}

TEST(PreviousIncomeWindow, UpAndDownGoToTheNeighbourMonthReadyForTyping)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    s.window->activateWindow();
    s.window->box(0)->setFocus();
    // Up from the first January goes to the first December, Down on to the next January; the
    // box arrived at is selected, so the digits typed replace its amount.
    const struct
    {
        int from;
        Qt::Key key;
        int to;
        const char *typed;
    } moves[] = {{0, Qt::Key_Up, 11, "300"}, {11, Qt::Key_Down, 12, "45.5"}};
    // The moves form one walk, each starting where the last one ended (0 to 11, then 11 to 12), so
    // their order matters.
    for (const auto &m : moves) {
        SCOPED_TRACE(m.to);
        QTest::keyClick(s.window->box(m.from), m.key);
        ASSERT_EQ(s.window->focusWidget(), s.window->box(m.to));
        QTest::keyClicks(s.window->box(m.to), QString::fromLatin1(m.typed));
        EXPECT_DOUBLE_EQ(s.window->box(m.to)->value(), QString::fromLatin1(m.typed).toDouble());
    }
}

TEST(PreviousIncomeWindow, ChangingTheYearAndClosingAsks)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    // Changing the year alone counts as an unsaved change, so closing asks although no amount was
    // typed.
    s.control<QSpinBox>("SpinEditYear")->setValue(2009);
    EXPECT_EQ(s.control<QLabel>("Label13")->text(), QStringLiteral("Январь 2010 года"));
    s.host.messages.scriptAnswer(common::DialogResult::Cancel);
    s.window->close();
    // Gives a pending removal the chance to happen, so that the next check really shows Cancel
    // kept the window.
    QApplication::processEvents();
    ASSERT_TRUE(s.window);
    EXPECT_EQ(s.host.messages.messages.back().text,
              QStringLiteral("Хотите сохранить внесенные изменения?"));
    EXPECT_EQ(s.host.messages.messages.back().control, s.control<QPushButton>("BitBtnClose"));
    s.host.messages.scriptAnswer(common::DialogResult::No);
    s.window->close();
    QApplication::processEvents();
    EXPECT_FALSE(s.window);
}

TEST(PreviousIncomeWindow, OneWindowPerEmployeeAndNoneWithoutOne)
{
    WindowSession s;
    EXPECT_EQ(s.open("0"), nullptr);
    EXPECT_EQ(s.host.messages.messages.back().text, QStringLiteral("Не выбран сотрудник"));
    ASSERT_TRUE(s.open("1"));
    QPointer<PreviousIncomeWindow> first = s.window;
    // Called directly and not through open(), which would overwrite the session's pointer with the
    // null result and leave the first window undeleted. CurrentKey is still 1, so the host is
    // asked to bring that employee's window forward.
    EXPECT_EQ(PreviousIncomeWindow::Execute(s.host), nullptr);
    EXPECT_EQ(s.host.broughtForward, first.data());
}

} // namespace
} // namespace historytest
