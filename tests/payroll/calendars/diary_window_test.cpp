// The calendar window offscreen: the slots a month uses, what the fields write when typed into,
// tabbed through and left, Page Up and Page Down, the calendar and day-length fields.
#include "calendar_fixture.h"

#include "../../data/data_fixture.h"

#include "fake_window_host.h"
#include "payroll/calendars/diary_window.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace calendartest {
namespace {

using payroll::DiaryWindow;
using payroll::MonthGrid;

// Runs the real window over the fixture's base with a fake host that records tabs and messages.
// Keys are sent to whichever widget has the focus, so the tests exercise the window's own handling
// of leaving a field.
class DiaryWindowTest : public CalendarBaseTest
{
protected:
    void SetUp() override
    {
        CalendarBaseTest::SetUp();
        // The host lends the window the data module, so it has to be set before Execute() builds
        // the window.
        host.dm = dm.get();
        window = DiaryWindow::Execute(host);
        ASSERT_TRUE(window);
        window->resize(900, 500);
        // Without an active window there is no focus widget offscreen, and the Tab helper would
        // have nothing to send keys to.
        QApplication::setActiveWindow(window);
    }
    void TearDown() override
    {
        // The window goes before the base class closes the data module it works on. If the window
        // has already been destroyed, the QPointer is null and the delete does nothing.
        delete window.data();
        CalendarBaseTest::TearDown();
    }

    QLineEdit *field(int day) const
    {
        // Looked up by day on each call, because the same day sits in another slot once the month
        // changes.
        return window->hourField(window->calendar().grid().SlotOfDay(day));
    }
    // Leaves the focused control as Tab does.
    static void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    // Types into a day's field and leaves it for the next one.
    void type(int day, const QString &text)
    {
        QLineEdit *f = field(day);
        f->setFocus();
        // The old hours are selected so that the typed text replaces them instead of being added
        // to them.
        f->selectAll();
        QTest::keyClicks(f, text);
        tab();
    }

    gui::FakeWindowHost host;
    QPointer<DiaryWindow> window;
};

TEST_F(DiaryWindowTest, OnlyTheMonthsSlotsAreShown)
{
    EXPECT_EQ(window->windowTitle(), "Рабочие календари за Июнь 2026 года");
    EXPECT_EQ(host.tabs.size(), 1u);
    EXPECT_EQ(window->helpTopic(), "zardiary.htm");
    // The window must be shown first: isVisible() is false for children of a hidden window.
    window->show();
    struct Case
    {
        int months; // from the pay month, June 2026
        const char *title;
        int first, last;
    } cases[] = {{-3, "Март 2026", 7, 37},   // begins on a Sunday
                 {8, "Февраль 2027", 1, 28}, // 28 days from a Monday
                 {0, "Июнь 2026", 1, 30}};
    for (const Case &c : cases) {
        // Returns to June 2026, so each case counts its months from there. The last case moves by
        // 0 and leaves June on screen for the checks after the loop.
        window->sbNowClick();
        for (int i = 0; i < std::abs(c.months); ++i)
            c.months > 0 ? window->sbMonthIncClick() : window->sbMonthDecClick();
        EXPECT_EQ(window->windowTitle(),
                  QStringLiteral("Рабочие календари за ") + QString::fromUtf8(c.title) + " года");
        for (int slot = 1; slot <= MonthGrid::kSlots; ++slot) {
            const bool shown = slot >= c.first && slot <= c.last;
            EXPECT_EQ(window->dayButton(slot)->isVisible(), shown) << c.title << " " << slot;
            EXPECT_EQ(window->hourField(slot)->isVisible(), shown) << c.title << " " << slot;
            if (shown) {
                EXPECT_EQ(window->dayButton(slot)->text(), QString::number(slot - c.first + 1));
            }
        }
    }
    EXPECT_EQ(window->dayButton(1)->toolTip(), "Понедельник, 01 июня 2026 года");
    window->sbYearIncClick();
    EXPECT_EQ(window->windowTitle(), "Рабочие календари за Июнь 2027 года");
    window->sbYearDecClick();
    window->sbYearDecClick();
    EXPECT_EQ(window->windowTitle(), "Рабочие календари за Июнь 2025 года");
}

TEST_F(DiaryWindowTest, TabbingThroughEveryFieldAndPagingWriteNothing)
{
    window->show();
    const auto before = kalenRows();
    for (int round = 0; round < 3; ++round) {
        field(1)->setFocus();
        // One Tab fewer than the month has days, which ends on the last day's field. Page Up is
        // pressed there and moves one month on, so three rounds lead from June to September.
        for (int day = 1; day < window->calendar().grid().days; ++day)
            tab();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    }
    EXPECT_EQ(window->windowTitle(), "Рабочие календари за Сентябрь 2026 года");
    QTest::keyClick(window->calendarField(), Qt::Key_PageDown);
    EXPECT_EQ(window->windowTitle(), "Рабочие календари за Август 2026 года");
    window->close();
    EXPECT_EQ(kalenRows(), before);
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(DiaryWindowTest, TypedHoursAreWrittenWhenTheFieldIsLeft)
{
    window->show();
    // Choosing an unknown calendar writes its day-length row at once. The row's key is the number
    // right-aligned in 3 and eight dashes in place of a date.
    window->calendarField()->setValue(7); // a new calendar: 22 days, 176 hours
    EXPECT_EQ(window->dayLengthField()->value(), 8);
    EXPECT_EQ(window->dayLengthField()->text(), "8");
    EXPECT_EQ(kalenRows().at("  7--------"), 8);
    EXPECT_EQ(window->daysLabel()->text(), "22");
    EXPECT_EQ(window->hoursLabel()->text(), "176");

    QLineEdit *wednesday = field(3);
    wednesday->setFocus();
    wednesday->selectAll();
    QTest::keyClicks(wednesday, "7.5");
    EXPECT_EQ(kalenRows().count("  720260603"), 0u); // not while typing
    tab();
    EXPECT_EQ(kalenRows().at("  720260603"), 7.5);
    EXPECT_EQ(window->hoursLabel()->text(), "175.5");

    // Adds a day and 8 hours: 22 becomes 23, and 175.5 becomes 183.5.
    type(6, "8"); // Saturday worked
    EXPECT_EQ(window->daysLabel()->text(), "23");
    EXPECT_EQ(window->hoursLabel()->text(), "183.5");

    // A field still being typed in is written before the month changes.
    QLineEdit *tenth = field(10);
    tenth->setFocus();
    tenth->selectAll();
    QTest::keyClicks(tenth, "0");
    // Called directly, so the focus does not move and the window itself has to store the pending
    // text. It must go to 10 June, the month being left, not to July.
    window->sbMonthIncClick();
    EXPECT_EQ(kalenRows().at("  720260610"), 0);
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(DiaryWindowTest, TooManyHoursAndALockedRowKeepTheStoredHours)
{
    window->show();
    // Calendar 1 is showing. The refused 25 is replaced by the stored 8, and no row is made for
    // the day.
    type(3, "25");
    EXPECT_EQ(host.messages.texts(common::MessageKind::Error),
              std::vector<QString>{"Количество часов не может быть больше 24"});
    EXPECT_EQ(field(3)->text(), "8");
    EXPECT_EQ(kalenRows().count("  120260603"), 0u);

    // Calendar 1 has 12 June off; another workstation holds its row.
    xbase::Table &t = *dm->TableDiary.get();
    ASSERT_TRUE(t.seek("  120260612"));
    datatest::Holder station(file("DBF/KALEN.dbf"), false, t.recno());
    ASSERT_TRUE(station.holding());
    const QString days = window->daysLabel()->text();
    type(12, "8");
    // Messages add up over the test: one for the 25 hours and one for the locked row.
    EXPECT_EQ(host.messages.texts(common::MessageKind::Error).size(), 2u);
    EXPECT_EQ(field(12)->text(), "0");
    EXPECT_EQ(window->daysLabel()->text(), days);
}

TEST_F(DiaryWindowTest, TheDayLengthIsAskedForOnlyWhenChanged)
{
    window->show();
    window->calendarField()->setValue(5);
    QDoubleSpinBox *length = window->dayLengthField();
    length->setFocus();
    // Emitted by hand, since setValue() does not send this signal and the question hangs on it.
    emit length->editingFinished(); // unchanged: no question
    EXPECT_TRUE(host.messages.messages.empty());

    host.messages.scriptAnswer(common::DialogResult::No);
    length->setValue(7);
    emit length->editingFinished();
    // Declining puts the stored length back into the field, so that the window does not show a
    // value the table lacks.
    EXPECT_EQ(length->value(), 8);
    EXPECT_EQ(field(1)->text(), "8");

    host.messages.scriptAnswer(common::DialogResult::Yes);
    length->setValue(7);
    emit length->editingFinished();
    // Two changes, two questions. The unchanged length at the start added none.
    EXPECT_EQ(host.messages.texts(common::MessageKind::Confirm).size(), 2u);
    EXPECT_EQ(field(1)->text(), "7");
    EXPECT_EQ(field(13)->text(), "6"); // a day with its own row
    EXPECT_EQ(kalenRows().at("  5--------"), 7);
}

} // namespace
} // namespace calendartest
