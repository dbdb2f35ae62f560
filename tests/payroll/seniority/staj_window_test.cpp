// The seniority window offscreen: its opening state, the check of the typed period with its
// frames and texts, adding, ticking and deleting periods with their totals, and the .stj files
// through scripted dialogs, the employee's name proposed.
#include "../calendars/calendar_fixture.h"

#include "fake_window_host.h"
#include "gui/date_edit.h"
#include "payroll/seniority/staj_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace calendartest {
namespace {

using payroll::StajWindow;

// Opens the seniority window on a fake host and works it as a user would: typing dates, clicking,
// moving the focus and pressing keys. The chooser takes the place of the file dialogs, returning a
// prepared answer and keeping the folder and name it was offered. Typed dates pass through the
// window's check, which sets the result line, the red frames and the add button; added periods
// then feed the list and its totals. The fixture opens the window after the calendar data is ready
// and deletes it before that data goes.
class ScriptedChooser : public payroll::StajFileChooser
{
public:
    QString chooseSaveFile(const QString &folder, const QString &proposedName) override
    {
        askedFolder = folder;
        proposed = proposedName;
        return answer;
    }
    QString chooseOpenFile(const QString &folder) override
    {
        askedFolder = folder;
        return answer;
    }
    QString answer, askedFolder, proposed;
};

class StajWindowTest : public CalendarBaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the host takes its data module from it.
        CalendarBaseTest::SetUp();
        host.dm = dm.get();
        host.folder = qpath();
        window = StajWindow::Execute(host);
        ASSERT_TRUE(window);
        // The window is given the address of a fixture member, so it must not outlive the fixture;
        // TearDown deletes it in time.
        window->setFileChooser(&chooser);
    }
    void TearDown() override
    {
        // Runs even when SetUp stopped at its assertion; the pointer is then null and deleting it
        // does nothing.
        delete window.data();
        CalendarBaseTest::TearDown();
    }

    // The check runs as each field changes, so between these two lines it sees the new start with
    // the old end. Tests look at the result after both are set.
    void period(const char *start, const char *end)
    {
        window->startField()->setText(QString::fromLatin1(start));
        window->endField()->setText(QString::fromLatin1(end));
    }
    QString result() const { return window->resultLine()->text(); }
    QString totals() const { return window->totalsText()->text(); }
    static QString today(int days = 0)
    {
        return QDate::currentDate().addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
    }

    gui::FakeWindowHost host;
    ScriptedChooser chooser;
    QPointer<StajWindow> window;
};

TEST_F(StajWindowTest, OpensWithThePeriodUpToYesterday)
{
    EXPECT_EQ(window->windowTitle(), "Расчет трудового стажа");
    EXPECT_EQ(window->helpTopic(), "zarstaj.htm");
    EXPECT_EQ(window->startField()->text(), "01.01.2000");
    EXPECT_EQ(window->endField()->text(), today(-1));
    EXPECT_EQ(window->calculationField()->text(), today());
    EXPECT_TRUE(window->addButton()->isEnabled());
    EXPECT_FALSE(window->saveLink()->isEnabled());
    EXPECT_FALSE(window->deleteLink()->isEnabled());
}

TEST_F(StajWindowTest, TheTypedPeriodIsCheckedAsItIsTyped)
{
    window->startField()->setText("01.01.2000");
    window->endField()->setText("31.12.2004");
    ASSERT_TRUE(window->addButton()->isEnabled());
    // Puts 2000 to 2004 into the list, so the overlap rows below have something to collide with;
    // the last one shares a single day, 31.12.2004.
    window->addButton()->click();
    struct Case
    {
        const char *start, *end, *text;
        bool startRed, endRed, canAdd;
    } cases[] = {
        {"01.01.2005", "31.12.2005", "1 год, 0 месяцев, 0 дней", false, false, true},
        {"31.02.2005", "31.12.2005", "Ошибка в дате", true, false, false},
        {"01.01.2005", "  .  .    ", "Ошибка в дате", false, true, false},
        {"20.05.2005", "10.05.2005", "Дата увольнения &lt; даты поступления", false, false, false},
        {"01.01.1999", "01.01.2006", "Пересечение интервалов", false, false, false},
        {"31.12.2004", "31.12.2005", "Пересечение интервалов", false, false, false},
    };
    for (const Case &c : cases) {
        period(c.start, c.end);
        // The result line holds markup, which is why the table expects the less-than sign in its
        // escaped form.
        EXPECT_TRUE(result().contains(QString::fromUtf8(c.text))) << result().toStdString();
        // A red frame means a date that cannot be read. Reversed or overlapping periods have two
        // readable dates, so they disable the button without a frame.
        EXPECT_EQ(window->frameShowsInvalid(window->startField()), c.startRed) << c.start;
        EXPECT_EQ(window->frameShowsInvalid(window->endField()), c.endRed) << c.end;
        EXPECT_EQ(window->addButton()->isEnabled(), c.canAdd) << c.start << " " << c.end;
    }
}

TEST_F(StajWindowTest, AddedPeriodsAreTotalledWhileTicked)
{
    window->calculationField()->setText("01.06.2010");
    period("01.01.2000", "31.12.2004");
    window->addButton()->click();
    // After an addition the start moves to the day after the added end, 31.12.2004 here, and the
    // end becomes today, so the next period follows on without a gap.
    EXPECT_EQ(window->startField()->text(), "01.01.2005");
    EXPECT_EQ(window->endField()->text(), today());
    period("01.02.2005", "15.02.2005");
    window->addButton()->click();
    QListWidget *list = window->periodList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "01.01.2000 - 31.12.2004 = 5 лет, 0 месяцев, 0 дней");
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(totals().contains("Всего интервалов: ")) << totals().toStdString();
    // The angle brackets belong to the tags around the number, so this matches a count of exactly
    // 2 and not a digit inside some date or length.
    EXPECT_TRUE(totals().contains(">2<"));
    EXPECT_TRUE(totals().contains("5 лет, 0 месяцев, 15 дней"));
    // 01.06.2010 less 5 years is 01.06.2005, and 15 days less is 17 May 2005.
    EXPECT_TRUE(totals().contains("17 мая 2005 года")) << totals().toStdString();
    EXPECT_TRUE(window->saveLink()->isEnabled());

    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(totals().contains(">1<"));
    EXPECT_TRUE(totals().contains("0 лет, 0 месяцев, 15 дней"));
    EXPECT_EQ(window->periods().count(), 2);

    list->setCurrentRow(1);
    list->setFocus();
    // The key removes the current row, which is the ticked one. The unticked period stays in the
    // list, so the count of ticked ones drops to 0 while one item is left.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(totals().contains(">0<"));

    // Empties the list and puts the start date back to its opening value.
    window->RzURLLabel1Click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(window->startField()->text(), "01.01.2000");
    EXPECT_FALSE(window->saveLink()->isEnabled());
}

TEST_F(StajWindowTest, AChangeThatLeavesADateNotValidTakesTheFocusBackToIt)
{
    // Keyboard focus is reported only inside the active window, so without this the focus checks
    // would have nothing to see.
    QApplication::setActiveWindow(window);
    for (gui::DateEdit *field : {window->startField(), window->endField()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // The focus starts on a third field, so that its jump to the tested field can only come
        // from the change of text. A valid date must leave it where it is.
        window->calculationField()->setFocus();
        field->setText("15.03.2005");
        EXPECT_EQ(QApplication::focusWidget(), window->calculationField());
        field->setText("31.02.2005");
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
}

TEST_F(StajWindowTest, DeleteIsOfferedOnlyWhileTheListHasTheFocusAndItems)
{
    QApplication::setActiveWindow(window);
    QListWidget *list = window->periodList();
    list->setFocus();
    EXPECT_FALSE(window->deleteLink()->isEnabled()); // nothing to delete
    period("01.01.2000", "31.12.2004");
    window->addButton()->click();
    period("01.01.2005", "31.12.2005");
    window->addButton()->click();
    // Moving the focus off the list switches the link off although two periods are there: items
    // alone are not enough.
    window->addButton()->setFocus();
    EXPECT_FALSE(window->deleteLink()->isEnabled());

    list->setFocus();
    list->setCurrentRow(0);
    EXPECT_TRUE(window->deleteLink()->isEnabled());
    // The link is clicked with the mouse: the list keeps the focus, so the link stays usable.
    QTest::mouseClick(window->deleteLink(), Qt::LeftButton, {},
                      window->deleteLink()->rect().center());
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(window->deleteLink()->isEnabled());
    // No row is chosen again before this click, so the first deletion has to leave the remaining
    // period current.
    QTest::mouseClick(window->deleteLink(), Qt::LeftButton, {},
                      window->deleteLink()->rect().center());
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(window->deleteLink()->isEnabled());
}

TEST_F(StajWindowTest, ListsAreSavedUnderTheEmployeesNameAndLoadedBack)
{
    standOn(7);
    window->calculationField()->setText("01.06.2010");
    period("01.01.2000", "31.12.2004");
    window->addButton()->click();
    period("10.01.2005", "20.05.2006");
    window->addButton()->click();
    window->periodList()->item(1)->setCheckState(Qt::Unchecked);

    ASSERT_TRUE(QDir(qpath()).mkpath("STAJ"));
    // The answer has no extension; the file is looked for below with .stj added to it.
    chooser.answer = qpath() + "/STAJ/Орлова";
    window->RzURLLabel3Click();
    EXPECT_EQ(chooser.proposed, "Орлова Вера.stj");
    EXPECT_EQ(QDir(chooser.askedFolder).canonicalPath(), QDir(qpath() + "/STAJ").canonicalPath());
    QFile saved(qpath() + "/STAJ/Орлова.stj");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), payroll::StajFileBytes("01.06.2010", window->periods().periods()));
    // A save that succeeds says nothing, and the exact comparison of messages at the end of the
    // test relies on this.
    EXPECT_TRUE(host.messages.messages.empty());

    window->RzURLLabel1Click();
    // With the list emptied and another date set, the values checked after loading can only have
    // come from the file.
    window->calculationField()->setText("05.05.2020");
    chooser.answer = saved.fileName();
    window->RzURLLabel2Click();
    ASSERT_EQ(window->periodList()->count(), 2);
    EXPECT_EQ(window->periodList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(window->periodList()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->calculationField()->text(), "01.06.2010");
    // The second period came back unticked, so the five years of the first are the whole total.
    EXPECT_TRUE(totals().contains("5 лет, 0 месяцев, 0 дней"));

    // Not a .stj file: the list stays.
    QFile other(qpath() + "/STAJ/other.stj");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("hello\r\n");
    // Closing flushes the buffered bytes; otherwise the window might read an empty file.
    other.close();
    chooser.answer = other.fileName();
    window->RzURLLabel2Click();
    EXPECT_EQ(host.messages.texts(common::MessageKind::Info),
              std::vector<QString>{"Неверный формат файла"});
    EXPECT_EQ(window->periodList()->count(), 2);
}

} // namespace
} // namespace calendartest
