// The statement header window and the statement-line window offscreen: the header's month
// buttons, default name and save, the list it opens; the line window's entry loop, the list
// that opened it read again after each save (and left alone once closed), and archive mode;
// the amount boxes of the line and entries windows clicked and typed into.
#include "../../gui/fake_window_host.h"
#include "statements_fixture.h"

#include "gui/button_edit.h"
#include "gui/date_edit.h"
#include "gui/numeric_edit.h"
#include "payroll/entries/pay_entries_window.h"
#include "payroll/statements/statement_handlers.h"
#include "payroll/statements/statement_line_window.h"
#include "payroll/statements/statement_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace statementstest {
namespace {

using payroll::PayEntriesWindow;
using payroll::StatementLineWindow;
using payroll::StatementWindow;

// A list window that opened the line window: it counts how often it was asked to read its rows.
class FakeList : public gui::ChildWindow
{
public:
    FakeList() : gui::ChildWindow(QStringLiteral("FormDoc")) {}
    // Only the call is counted and no rows are read, so a test sees how often a save reached the
    // list, not what the list would show.
    void refreshRows() override { ++refreshed; }
    int refreshed = 0;
};

// Joins a workstation session with a fake window host. The host borrows the session's data module
// and calculation. As a member of the derived class it is destroyed before the base that it
// borrows from.
class WindowSession : public Session
{
public:
    WindowSession()
    {
        host.dm = &dm();
        host.calculation = calc.get();
    }
    // The lookup needs both the object name and a matching class, and gives null when either
    // differs, so T has to be the control's class or one of its bases.
    template <class T = QWidget> static T *control(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    gui::FakeWindowHost host;
};

TEST(StatementWindow, ANewStatementIsMadeForTheMonthShownAndTheWindowCloses)
{
    WindowSession s;
    // Record 0 with mode 'n' asks for a new statement. The QPointer turns null when the window is
    // deleted, which is how the end of the test sees that it closed.
    QPointer<StatementWindow> w = StatementWindow::Execute(s.host, 0, QLatin1Char('n'));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Новая ведомость"));
    auto *cbDoc = s.control<QComboBox>(w, "cbDoc");
    auto *editDate = s.control<QLineEdit>(w, "EditDate");
    auto *minus = s.control<QToolButton>(w, "SbMinus");
    auto *plus = s.control<QToolButton>(w, "SbPlus");
    EXPECT_EQ(cbDoc->currentText(), QStringLiteral("касса"));
    EXPECT_EQ(s.control<gui::DateEdit>(w, "DateEdit1")->date(), QDate::currentDate());
    EXPECT_FALSE(s.control<QPushButton>(w, "BitBtnList")->isEnabled());
    EXPECT_EQ(editDate->text(), QStringLiteral("Март 2025 года"));
    // March 2025 is the pay month and the earliest that a new statement may have, so the minus
    // button is off until plus moves the month on.
    EXPECT_FALSE(minus->isEnabled());
    plus->click();
    EXPECT_EQ(editDate->text(), QStringLiteral("Апрель 2025 года"));
    EXPECT_TRUE(minus->isEnabled());
    minus->click();
    EXPECT_FALSE(minus->isEnabled());
    // The month is left on April, so the saved row proves that the month shown is used and not the
    // one the window opened with.
    plus->click();

    cbDoc->setCurrentText(QStringLiteral("Касса"));
    auto *num = s.control<QLineEdit>(w, "EditNum");
    num->setText(QStringLiteral("15"));
    // Setting the text moves no focus, so the exit handler is called by hand. It builds the
    // default name from the kind and the number: "Касса" and 15 give "Касса № 15".
    w->EditNumExit();
    EXPECT_EQ(s.control<QLineEdit>(w, "EditName")->text(), QStringLiteral("Касса № 15"));
    s.control<QLineEdit>(w, "EditName")->setText(QStringLiteral("Своя"));
    w->EditNumExit(); // a name typed stays
    EXPECT_EQ(s.control<QLineEdit>(w, "EditName")->text(), QStringLiteral("Своя"));

    // A null date is allowed and is stored as an empty one, which reads back from the table as ".
    // .".
    s.control<gui::DateEdit>(w, "DateEdit1")->setDate(QDate());
    s.control<QPushButton>(w, "RzBitBtn1")->click();
    // Pending events run first, so that a deletion left to the queue is done before the pointer is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(w);
    // April already holds the statements 3 and 10, so the new one gets 11. Numbering within March
    // would have given 5, and comparing the numbers as text would have put 3 last and given 4.
    const auto written = rowsWhere(s.rows("DBF/VED"), {{"MES", "202504"}, {"NP", "11"}});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].at("NAME"), "Своя");
    EXPECT_EQ(written[0].at("IDDOC"), "Касса");
    EXPECT_EQ(written[0].at("DATDOC"), ".  .");
}

TEST(StatementWindow, ACorrectionOpensItsLinesAndNeverMovesItsMonth)
{
    WindowSession s;
    gui::ListRequest asked;
    gui::Services::Handlers h;
    // This handler opens nothing: it keeps the request for the checks below and reports success.
    h.OpenList = [&](const gui::ListRequest &r) {
        asked = r;
        return true;
    };
    s.host.serviceSet.provide(h);
    QPointer<StatementWindow> w =
        StatementWindow::Execute(s.host, kLaterStatement, QLatin1Char('k'));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ведомость \"Банк № 5\""));
    EXPECT_EQ(s.control<QLineEdit>(w, "EditDate")->text(), QStringLiteral("Апрель 2025 года"));
    // April is after the pay month, so a new statement could step back from here. Both buttons
    // being off shows that correction locks the month, not that a limit was reached.
    EXPECT_FALSE(s.control<QToolButton>(w, "SbMinus")->isEnabled());
    EXPECT_FALSE(s.control<QToolButton>(w, "SbPlus")->isEnabled());
    auto *list = s.control<QPushButton>(w, "BitBtnList");
    // A click on a disabled button does nothing, so this must hold before the request is looked
    // at.
    ASSERT_TRUE(list->isEnabled());
    list->click();
    EXPECT_EQ(asked.kind, QStringLiteral("ZARVED"));
    EXPECT_EQ(asked.statementRecNo, kLaterStatement);

    // A date that is no date is refused, not saved as none.
    auto *date = s.control<gui::DateEdit>(w, "DateEdit1");
    date->setText(QStringLiteral("31.02.2025"));
    s.control<QPushButton>(w, "RzBitBtn1")->click();
    EXPECT_TRUE(w);
    EXPECT_EQ(s.host.messages.texts(common::MessageKind::Error).size(), 1u);
    // Record numbers start at 1 and the vector at 0, so record 7 is element 6. Its date is still
    // the fixture's.
    EXPECT_EQ(s.rows("DBF/VED").at(kLaterStatement - 1).at("DATDOC"), "05.04.2025");
    // The refused save left the window open, so the test deletes it while the session still
    // exists.
    delete w.data();
}

TEST(StatementLineWindow, LinesAreEnteredOneAfterAnotherAndTheListFollows)
{
    WindowSession s;
    auto *list = new FakeList;
    // The list has to be in the host before the line window opens, because the window finds its
    // caller there by name.
    list->showInHost(s.host);
    s.dm().CurrentKey = QStringLiteral("12");
    gui::StatementLineRequest r;
    r.mode = QLatin1Char('n');
    r.listName = list->objectName().toLower(); // names compare without regard to case
    r.statementRecNo = kLaterStatement;
    r.recNo = 1;
    QPointer<StatementLineWindow> w = StatementLineWindow::Execute(s.host, r);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caller(), list);
    auto *tn = s.control<gui::ButtonEdit>(w, "EditTn");
    EXPECT_EQ(tn->text().trimmed(), QStringLiteral("12"));
    EXPECT_TRUE(s.control<QLabel>(w, "LabelFIO")
                    ->text()
                    .startsWith(QStringLiteral("Волков Глеб Ильич, Бухгалтерия")));
    EXPECT_EQ(s.control<gui::ButtonEdit>(w, "EditVop")->text().trimmed(), QStringLiteral("320"));
    // The document kind and number come from the statement's own record: April's NP 10 is "Банк"
    // No 5.
    EXPECT_EQ(s.control<QComboBox>(w, "cbDoc")->currentText(), QStringLiteral("Банк"));
    EXPECT_EQ(s.control<QLineEdit>(w, "EditNum")->text(), QStringLiteral("5"));
    s.control<gui::NumericEdit>(w, "EditSum")->setValue(400);

    auto *ok = s.control<QPushButton>(w, "BitBtnOk");
    ok->click();
    // In statement mode a save keeps the window open for the next line. The amount stays in its
    // box too, so a second click writes another line of 400.
    ASSERT_TRUE(w);
    EXPECT_EQ(list->refreshed, 1);
    EXPECT_EQ(s.control<gui::NumericEdit>(w, "EditSum")->value(), 400);
    EXPECT_DOUBLE_EQ(s.dm().LineSumDelta, 400);
    EXPECT_EQ(rowsWhere(s.rows("DBF/ZARVED"), {{"TN", "12"}, {"SM", "400.00"}}).size(), 1u);

    // The caller disappears while the line window is still open. The next save must write its row
    // without calling refreshRows on the deleted list.
    delete list;
    ok->click();
    ASSERT_TRUE(w);
    EXPECT_EQ(rowsWhere(s.rows("DBF/ZARVED"), {{"TN", "12"}, {"SM", "400.00"}}).size(), 2u);

    // A type SPRVOP lacks: the save says so and writes nothing.
    s.control<gui::ButtonEdit>(w, "EditVop")->setText(QStringLiteral("555"));
    EXPECT_TRUE(s.control<QLineEdit>(w, "EditMsgVop")->text().isEmpty());
    ok->click();
    EXPECT_EQ(s.host.messages.texts(common::MessageKind::Error).back(),
              QStringLiteral("Не выбран вид оплаты"));
    // The fixture's line of 700.00 and the two saved lines of 400.00 make three. The refused save
    // added none.
    EXPECT_EQ(rowsWhere(s.rows("DBF/ZARVED"), {{"TN", "12"}}).size(), 3u);
    delete w.data();
}

// "Сумма" and "Часы" of a new entry and of a new line show 0.00. Clicked at the right end the
// caret stood after the decimals (every digit refused), at the left end in the empty part before
// the zero (5000 became 50000.00): the zero is selected instead, and typing replaces it.
TEST(AmountBoxes, AClickIntoAZeroLetsTypingReplaceIt)
{
    // The employee is taken from CurrentKey when the window opens, so the key is set first. The
    // stated return type lets both openers fit one std::function type.
    const auto entries = [](WindowSession &s) -> QWidget * {
        s.dm().CurrentKey = QStringLiteral("1");
        return PayEntriesWindow::Execute(s.host, 0, payroll::PayEntries::NewEntry);
    };
    const auto line = [](WindowSession &s) -> QWidget * {
        s.dm().CurrentKey = QStringLiteral("12");
        gui::StatementLineRequest r;
        r.mode = QLatin1Char('n');
        r.statementRecNo = kLaterStatement;
        return StatementLineWindow::Execute(s.host, r);
    };
    enum Place
    {
        LeftEnd,
        RightEnd
    };
    const struct
    {
        const char *window;
        std::function<QWidget *(WindowSession &)> open;
        const char *box;
    } boxes[] = {{"entries", entries, "EditSum"},
                 {"entries", entries, "EditHour"},
                 {"line", line, "EditSum"},
                 {"line", line, "EditHour"}};
    // Four boxes and two click places make eight runs. Each has its own session, so that nothing
    // typed in one run is there in the next.
    for (const auto &b : boxes)
        for (const Place place : {LeftEnd, RightEnd}) {
            SCOPED_TRACE(std::string(b.window) + " " + b.box +
                         (place == LeftEnd ? " left" : " right"));
            WindowSession s;
            QPointer<QWidget> w = b.open(s);
            ASSERT_TRUE(w);
            // Keyboard focus needs an active window, and the box must get that focus from the
            // click alone.
            w->activateWindow();
            auto *box = s.control<gui::NumericEdit>(w, b.box);
            ASSERT_EQ(box->text(), QStringLiteral("0.00"));
            // The click area is drawn in by 4 pixels at each side, so that both clicks land inside
            // the box and not on its very edge.
            const QRect inside = box->rect().adjusted(4, 0, -4, 0);
            QTest::mouseClick(
                box, Qt::LeftButton, {},
                QPoint(place == LeftEnd ? inside.left() : inside.right(), inside.center().y()));
            QTest::keyClicks(box, QStringLiteral("5000"));
            // The typed text is compared before focus leaves the box, so no decimals are expected
            // yet.
            EXPECT_EQ(box->text(), QStringLiteral("5000"));
            EXPECT_DOUBLE_EQ(box->value(), 5000);
            delete w.data();
        }
}

// The next line's employee brings his own cost code, and one without a code starts with none:
// the code of the line saved before is another employee's.
TEST(StatementLineWindow, TheNextEmployeeNeverTakesThePreviousLinesCostCode)
{
    WindowSession s;
    s.dm().CurrentKey = QStringLiteral("1");
    gui::StatementLineRequest r;
    r.mode = QLatin1Char('n');
    r.statementRecNo = kLaterStatement;
    QPointer<StatementLineWindow> w = StatementLineWindow::Execute(s.host, r);
    ASSERT_TRUE(w);
    auto *tn = s.control<gui::ButtonEdit>(w, "EditTn");
    auto *zt = s.control<gui::ButtonEdit>(w, "EditZT");
    s.control<gui::ButtonEdit>(w, "EditVop")->setText(QStringLiteral("320"));
    EXPECT_EQ(zt->text(), QStringLiteral("E1"));
    s.control<gui::NumericEdit>(w, "EditSum")->setValue(250);
    s.control<QPushButton>(w, "BitBtnOk")->click();
    ASSERT_EQ(rowsWhere(s.rows("DBF/ZARVED"), {{"TN", "1"}, {"ZT", "E1"}}).size(), 1u);

    // The number is typed key by key, so on the way to "12" the box reads "1", the employee with
    // the code E1. The code must be empty once the second digit is in.
    tn->clear();
    QTest::keyClicks(tn, QStringLiteral("12"));
    EXPECT_TRUE(zt->text().isEmpty()) << zt->text().toStdString();
    s.control<QPushButton>(w, "BitBtnOk")->click();
    // The amount of 250 was not typed again: it stayed from the line before. It also tells the new
    // row from the fixture's 700.00 line of the same employee.
    const auto written = rowsWhere(s.rows("DBF/ZARVED"), {{"TN", "12"}, {"SM", "250.00"}});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].at("ZT"), "");
    delete w.data();
}

TEST(StatementLineWindow, AClosedMonthsStatementOpensNoWindow)
{
    WindowSession s;
    gui::StatementLineRequest r;
    r.statementRecNo = kClosedStatement;
    // The statement is of February 2025, before the pay month, so the refusal comes as a null
    // window together with an error message.
    EXPECT_EQ(StatementLineWindow::Execute(s.host, r), nullptr);
    EXPECT_EQ(s.host.messages.texts(common::MessageKind::Error).back(),
              QStringLiteral("Месяц ведомости уже закрыт!!!"));
}

TEST(StatementLineWindow, InArchiveModeItWritesOneRowAndCloses)
{
    WindowSession s;
    QPointer<StatementLineWindow> w =
        StatementLineWindow::ExecuteArc(s.host, QStringLiteral("202502"), 1, QLatin1Char('n'), 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("Архив начислений за Февраль 2025 года: новая запись"));
    EXPECT_FALSE(s.control<gui::ButtonEdit>(w, "EditTn")->isEnabled());
    EXPECT_EQ(s.control<gui::ButtonEdit>(w, "EditTn")->text().trimmed(), QStringLiteral("1"));
    s.control<gui::ButtonEdit>(w, "EditVop")->setText(QStringLiteral("120"));
    // A known type fills the message box beside it, while an unknown one such as 555 leaves it
    // empty.
    EXPECT_FALSE(s.control<QLineEdit>(w, "EditMsgVop")->text().isEmpty());
    s.control<gui::NumericEdit>(w, "EditSum")->setValue(90);
    s.control<QPushButton>(w, "BitBtnOk")->click();
    QApplication::processEvents();
    // Unlike the entry loop for statement lines, a single save ends the window here.
    EXPECT_FALSE(w);
    // The fixture's archive row for February has type 320, so type 120 picks out the row just
    // written.
    const auto rows = rowsWhere(s.rows("DBF/ZARARC"), {{"MES", "202502"}, {"VOP", "120"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("SM"), "90.00");
}

TEST(StatementLineWindow, TheServiceEntriesOpenBothWindows)
{
    WindowSession s;
    s.host.serviceSet.provide(payroll::StatementHandlers(s.host));
    EXPECT_EQ(s.host.serviceSet.OpenStatement({0, QStringLiteral("202503"), QLatin1Char('n')}),
              gui::ServiceAnswer::Done);
    // The closed month's refusal reaches the caller of the service as an answer, while the pay
    // month's statement below is accepted.
    EXPECT_EQ(s.host.serviceSet.OpenStatementLine({0, QLatin1Char('n'), {}, kClosedStatement}),
              gui::ServiceAnswer::Refused);
    s.dm().CurrentKey = QStringLiteral("1");
    EXPECT_EQ(s.host.serviceSet.OpenStatementLine({0, QLatin1Char('n'), {}, kPayMonthStatement}),
              gui::ServiceAnswer::Done);
    // The services return only an answer and no pointer, so the windows they opened are reached
    // through the host to be deleted.
    for (gui::ChildWindow *child : s.host.childWindows())
        delete child;
}

} // namespace
} // namespace statementstest
