// The start-of-year window offscreen: twelve tabs of which only the open months are enabled,
// copy forward as the user types, the question on closing after any change, and "Записать".
#include "../../gui/fake_window_host.h"
#include "archive_fixture.h"

#include "gui/numeric_edit.h"
#include "payroll/history/year_start_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace archivetest {
namespace {

using payroll::YearStartWindow;

// Runs the real window on a fake host that records messages and hands out scripted answers. A test
// opens the window for an employee, works its controls through count(), onePar() and amount() or
// by object name, and then checks the other tabs, the recorded messages or the saved tables. A
// window that closes is deleted, which shows as the QPointer turning null once events have been
// processed. Answers must be scripted before the action that raises the question.
class WindowSession : public entriestest::Session
{
public:
    explicit WindowSession(const fs::path &base = yearStartBase()) : entriestest::Session(base)
    {
        host.dm = &dm();
    }
    // Deletes a window the test left open while the host and the data module still exist. If the
    // window has already been deleted, the QPointer is null and nothing is deleted twice.
    ~WindowSession()
    {
        if (window)
            delete window.data();
    }
    // The employee is passed through the data module's CurrentKey, which must be set before
    // Execute. The result is null when the window refuses to open.
    YearStartWindow *open(const char *tn = "1")
    {
        dm().CurrentKey = QString::fromLatin1(tn);
        window = YearStartWindow::Execute(host);
        return window;
    }
    gui::FakeWindowHost host;
    QPointer<YearStartWindow> window;
};

TEST(YearStartWindow, EnablesTheOpenMonthsAndCopiesWhatTheUserTypes)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    YearStartWindow &w = *s.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ввод данных с начала года"));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("EditFIO"))->text(),
              QStringLiteral("Антонов Андрей Ильич"));
    EXPECT_EQ(w.tabs()->count(), 12);
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("Январь"));
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(w.tabs()->isTabEnabled(m), m < 3) << m;
    EXPECT_EQ(w.count(0, 0)->value(), 1);
    EXPECT_TRUE(w.onePar(0)->isChecked());
    EXPECT_EQ(w.amount(1, 0)->value(), 3000);
    EXPECT_TRUE(w.findChild<QCheckBox *>(QStringLiteral("cbDan"))->isChecked());
    EXPECT_FALSE(w.findChild<QCheckBox *>(QStringLiteral("cbNac"))->isChecked());

    w.count(0, 0)->setValue(2);
    EXPECT_EQ(w.count(1, 0)->value(), 2);
    EXPECT_EQ(w.count(2, 0)->value(), 2);
    // Selecting everything first makes the typed digits replace the old value instead of joining
    // it.
    w.amount(0, 0)->setFocus();
    w.amount(0, 0)->selectAll();
    QTest::keyClicks(w.amount(0, 0), QStringLiteral("500"));
    EXPECT_EQ(w.amount(1, 0)->value(), 3000); // amounts stay without "Переносить начисления"
    w.findChild<QCheckBox *>(QStringLiteral("cbNac"))->setChecked(true);
    w.amount(0, 0)->selectAll();
    QTest::keyClicks(w.amount(0, 0), QStringLiteral("600"));
    // The copying runs while the user types, so this checks that it does not rewrite the text of
    // the field being edited.
    EXPECT_EQ(w.amount(0, 0)->text(), QStringLiteral("600"));
    EXPECT_EQ(w.amount(2, 0)->value(), 600);

    // Another year reloads without copying anything, after the question.
    s.host.messages.scriptAnswer(common::DialogResult::No);
    w.findChild<QSpinBox *>(QStringLiteral("SpinEditYear"))->setValue(2011);
    for (int m = 0; m < 12; ++m)
        EXPECT_TRUE(w.tabs()->isTabEnabled(m)) << m;
    // February held the 2 copied from January; it must now show what 2011 has stored.
    EXPECT_EQ(w.count(1, 0)->value(), 0);
    EXPECT_FALSE(w.logic().modified());
}

TEST(YearStartWindow, AChangeOfDecemberOrOfTheTaxAloneMakesClosingAsk)
{
    // Both cases use 2011, where December and May are open. Neither change depends on copying to a
    // later month to be noticed.
    const struct
    {
        const char *what;
        std::function<void(YearStartWindow &)> change;
    } cases[] = {
        {"December's children", [](YearStartWindow &w) { w.count(11, 0)->setValue(3); }},
        {"the tax",
         [](YearStartWindow &w) {
             // The field sits on May's tab, which has to be the current one before the field can
             // take the focus.
             w.tabs()->setCurrentIndex(4);
             w.amount(4, 2)->setFocus();
             w.amount(4, 2)->selectAll();
             QTest::keyClicks(w.amount(4, 2), QStringLiteral("77"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WindowSession s;
        ASSERT_TRUE(s.open());
        s.window->findChild<QSpinBox *>(QStringLiteral("SpinEditYear"))->setValue(2011);
        c.change(*s.window);
        s.host.messages.scriptAnswer(common::DialogResult::Cancel);
        s.window->close();
        QApplication::processEvents();
        // The pointer is still set after events were processed, so Cancel really kept the window.
        ASSERT_TRUE(s.window);
        EXPECT_EQ(s.host.messages.messages.back().text,
                  QStringLiteral("Хотите сохранить внесенные изменения?"));
        s.host.messages.scriptAnswer(common::DialogResult::Yes);
        s.window->close();
        QApplication::processEvents();
        EXPECT_FALSE(s.window);
        // Yes saves and then closes. The save covers every open month, so December gets its row
        // even in the case where only May's tax was changed.
        EXPECT_EQ(
            rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"TN", "1"}, {"MES", "201112"}}).size(), 1u);
    }
}

TEST(YearStartWindow, SaveWritesAndClosesAndAMissingFieldOpensNothing)
{
    {
        WindowSession s(baseWithoutKolijd());
        EXPECT_EQ(s.open(), nullptr);
        EXPECT_EQ(s.host.messages.messages.back().text,
                  QStringLiteral("Поле KOLIJD Поле отсутствует в архиве"));
    }
    WindowSession s;
    EXPECT_EQ(s.open("0"), nullptr);
    EXPECT_EQ(s.host.messages.messages.back().text, QStringLiteral("Не выбран сотрудник"));
    ASSERT_TRUE(s.open());
    // With the window already open, a second call creates nothing: it returns null and asks the
    // host to bring the existing window forward.
    EXPECT_EQ(YearStartWindow::Execute(s.host), nullptr);
    EXPECT_EQ(s.host.broughtForward, s.window.data());
    // The mark is set in February, but the row checked below is March's, so this also shows that
    // the copied value is saved.
    s.window->onePar(1)->setChecked(true);
    s.window->findChild<QPushButton *>(QStringLiteral("BitBtnSave"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(s.window);
    const auto march = rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"TN", "1"}, {"MES", "201203"}});
    ASSERT_EQ(march.size(), 1u);
    EXPECT_EQ(march[0].at("ONEPAR"), "T");
}

} // namespace
} // namespace archivetest
