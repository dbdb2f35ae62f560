// The timesheet on a copy of the demonstration base (pay month December 2025): a typed cell and
// the bulk fill mark only the employees they change for calculation, a record another
// workstation holds is refused with its employee named, group rows are chosen whole, the kept
// columns stay while the grid scrolls sideways, and the fill's window and rules.
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/fixed_columns.h"
#include "lists/window/list_window.h"
#include "lists/window/timesheet_fill.h"
#include "lists/window/timesheet_fill_window.h"

#include "common/progress_sink.h"
#include "fake_window_host.h"
#include "gui/numeric_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace liststest {
namespace {

using common::DialogResult;
using common::MessageKind;
using lists::FillChoice;
using lists::ListWindow;
using lists::TimesheetFill;
using lists::TimesheetFillWindow;

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_timesheet_base_", testbase::writeDemoBase);
    return base.path();
}

class TimesheetTest : public ListTest
{
protected:
    TimesheetTest()
    {
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
        // As after the month's calculation: nobody is waiting to be calculated.
        forEachEmployee([](xbase::Table &t) { t.setLogical(t.fieldIndex("NO_RAS"), true); });
    }
    ~TimesheetTest() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    void forEachEmployee(const std::function<void(xbase::Table &)> &change)
    {
        xbase::OpenOptions o;
        o.path = table("SPRRAB");
        o.exclusive = true;
        auto t = env.open(o);
        for (t->goTop(); !t->eof(); t->skip()) {
            t->edit();
            change(*t);
            t->post();
        }
        t->close();
    }

    // TN -> the field's text, for every employee row.
    std::map<int, std::string> column(const char *field)
    {
        xbase::OpenOptions o;
        o.path = table("SPRRAB");
        o.readOnly = true;
        auto t = env.open(o);
        std::map<int, std::string> out;
        for (t->goTop(); !t->eof(); t->skip())
            if (!t->isDeleted() && t->number(t->fieldIndex("IS_FOLDER")) != 1)
                out[int(t->number(t->fieldIndex("TN")))] = t->text(t->fieldIndex(field));
        return out;
    }
    uint32_t recNoOf(int tn)
    {
        xbase::OpenOptions o;
        o.path = table("SPRRAB");
        o.readOnly = true;
        auto t = env.open(o);
        for (t->goTop(); !t->eof(); t->skip())
            if (int(t->number(t->fieldIndex("TN"))) == tn)
                return t->recno();
        return 0;
    }

    ListWindow *openTimesheet()
    {
        ListWindow::Arguments a;
        a.kind = QStringLiteral("TAB");
        return ListWindow::Execute(host, a);
    }

    gui::FakeWindowHost host;
};

// TNs of the demonstration base's «Производственный цех» (department 2).
std::vector<int> workshop()
{
    std::vector<int> out;
    for (int tn = 1009; tn <= 1018; ++tn)
        out.push_back(tn);
    return out;
}

bool contains(const std::vector<int> &tns, int tn)
{
    return std::find(tns.begin(), tns.end(), tn) != tns.end();
}

} // namespace

// Typing 20 into DEN of 1013 stores it and, in the same write, marks him and no one else for
// calculation. A record another workstation holds keeps its value and the mark, and the refusal
// names its employee.
TEST_F(TimesheetTest, TypedCellMarksItsEmployeeAndARefusedOneNamesHim)
{
    ListWindow *tab = openTimesheet();
    ASSERT_NE(tab, nullptr);
    lists::ListModel &m = tab->model();
    const int den = columnOf(m, "DEN");
    const int row = m.rowOf(recNoOf(1013));
    ASSERT_GE(row, 0);
    tab->grid()->setFocus();
    tab->grid()->setCurrentIndex(m.index(row, den));
    QTest::keyClick(tab->grid(), '2');
    ASSERT_TRUE(tab->editingCell());
    auto *editor = tab->grid()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, '0');
    tab->FormDeactivate();
    EXPECT_EQ(column("DEN")[1013], "20");
    for (const auto &[tn, noRas] : column("NO_RAS"))
        EXPECT_EQ(noRas, tn == 1013 ? "F" : "T") << tn;

    const int other = m.rowOf(recNoOf(1014));
    Station station;
    ASSERT_EQ(station.ask("lock " + table("SPRRAB") + " " + std::to_string(recNoOf(1014))), "ok");
    messenger.messages.clear();
    EXPECT_FALSE(m.setData(m.index(other, den), QStringLiteral("5")));
    const auto errors = messenger.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Табельный 1014 Федоров Артем Юрьевич\r"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("занята другим пользователем")) << errors[0].toStdString();
    EXPECT_EQ(column("DEN")[1014], "22");
    EXPECT_EQ(column("NO_RAS")[1014], "T");
    EXPECT_EQ(m.data(m.index(other, den)).toString(), "22");
}

// A group row is chosen whole; an employee's row selects the one cell.
TEST_F(TimesheetTest, GroupRowSelectsWholeAndOtherRowsACell)
{
    append("SPRRAB", {{{"IS_FOLDER", "1"}, {"COD", "900"}, {"FAM", "Цех"}}});
    ListWindow *tab = openTimesheet();
    ASSERT_NE(tab, nullptr);
    lists::ListModel &m = tab->model();
    int group = -1;
    for (int r = 0; r < m.rowCount() && group < 0; ++r)
        if (m.data(m.index(r, 0), lists::ListModel::GroupRowRole).toBool())
            group = r;
    ASSERT_GE(group, 0);
    const int employee = group == 0 ? 1 : 0;
    const int den = columnOf(m, "DEN");
    QItemSelectionModel *selection = tab->grid()->selectionModel();

    tab->grid()->setCurrentIndex(m.index(group, den));
    EXPECT_EQ(tab->grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(selection->isRowSelected(group, {}));

    tab->grid()->setCurrentIndex(m.index(employee, den));
    EXPECT_EQ(tab->grid()->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{m.index(employee, den)});
}

// The kept columns (TN, FAM, IMIA, OTCH and the code column before them) stay at the left edge
// while the grid scrolls sideways, scroll up and down with it and show its current row; a click
// on them moves the grid's row.
TEST_F(TimesheetTest, FixedColumnsStayWhileScrollingSidewaysAndFollowTheRow)
{
    ListWindow *tab = openTimesheet();
    ASSERT_NE(tab, nullptr);
    tab->resize(640, 220);
    tab->show();
    QApplication::processEvents();
    lists::ListModel &m = tab->model();
    auto *fixed = tab->grid()->findChild<lists::FixedColumns *>();
    ASSERT_NE(fixed, nullptr);
    const int fam = columnOf(m, "FAM"), otch = columnOf(m, "OTCH"), den = columnOf(m, "DEN");
    ASSERT_EQ(fixed->count(), otch + 1);
    EXPECT_TRUE(fixed->isVisible());
    const QRect before = fixed->geometry();
    const int famX = fixed->visualRect(m.index(0, fam)).x();

    QScrollBar *sideways = tab->grid()->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the window is narrow enough to scroll";
    sideways->setValue(sideways->maximum());
    QApplication::processEvents();
    EXPECT_EQ(fixed->geometry(), before);
    EXPECT_EQ(fixed->visualRect(m.index(0, fam)).x(), famX);
    EXPECT_LT(tab->grid()->visualRect(m.index(0, fam)).right(), before.right())
        << "the grid's own FAM went under the kept columns";

    // Down to the last row with the keys: both views scroll together and show it current.
    tab->grid()->setFocus();
    tab->grid()->setCurrentIndex(m.index(0, den));
    for (int r = 0; r < m.rowCount(); ++r)
        QTest::keyClick(tab->grid(), Qt::Key_Down);
    QApplication::processEvents();
    const int last = m.rowCount() - 1;
    EXPECT_EQ(m.currentRow(), last);
    EXPECT_GT(tab->grid()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(fixed->verticalScrollBar()->value(), tab->grid()->verticalScrollBar()->value());
    EXPECT_EQ(fixed->currentIndex().row(), last);
    EXPECT_EQ(fixed->visualRect(m.index(last, fam)).y(),
              tab->grid()->visualRect(m.index(last, den)).y());

    // A click on a kept cell chooses that row in the grid; the keys stay with the grid.
    const int target = last - 1;
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {},
                      fixed->visualRect(m.index(target, fam)).center());
    EXPECT_EQ(m.currentRow(), target);
    EXPECT_TRUE(tab->grid()->hasFocus() || QApplication::focusWidget() == nullptr);

    // A cell to the right brought back into view is not left under the kept columns.
    tab->grid()->setCurrentIndex(m.index(target, den));
    QApplication::processEvents();
    EXPECT_GE(tab->grid()->visualRect(m.index(target, den)).left(), before.width());

    // A window too narrow to show other columns beside them keeps nothing: all of them scroll.
    tab->resize(400, 220);
    QApplication::processEvents();
    EXPECT_FALSE(fixed->isVisible());
    tab->resize(640, 220);
    QApplication::processEvents();
    EXPECT_TRUE(fixed->isVisible());

    // Other lists keep nothing in place.
    ListWindow::Arguments a;
    a.kind = QStringLiteral("SR");
    ListWindow *sr = ListWindow::Execute(host, a);
    ASSERT_NE(sr, nullptr);
    EXPECT_FALSE(sr->grid()->findChild<lists::FixedColumns *>()->isVisible());
}

// Qt's warnings and errors while it lives, instead of on the console.
class QtWarnings
{
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<QString> &messages()
    {
        static std::vector<QString> all;
        return all;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            messages().push_back(text);
    }
    QtMessageHandler previous_;
};

// A cell typed and left with Enter, with Tab or by the window losing its turn reaches the grid's
// model once and nowhere else: the kept columns beside the grid never take its editor (Qt says
// "commitData called with an editor that does not belong to this view" when they are handed it).
TEST_F(TimesheetTest, AnInPlaceEditIsCommittedToTheGridAlone)
{
    ListWindow *tab = openTimesheet();
    ASSERT_NE(tab, nullptr);
    tab->resize(640, 220);
    tab->show();
    QApplication::processEvents();
    ASSERT_TRUE(tab->grid()->findChild<lists::FixedColumns *>()->isVisible());
    lists::ListModel &m = tab->model();
    const int den = columnOf(m, "DEN");
    const struct
    {
        int tn;
        const char *typed;
        std::function<void(QLineEdit *)> leave;
    } cases[] = {
        {1013, "19", [](QLineEdit *e) { QTest::keyClick(e, Qt::Key_Return); }},
        {1014, "18", [](QLineEdit *e) { QTest::keyClick(e, Qt::Key_Tab); }},
        {1015, "17", [tab](QLineEdit *) { tab->FormDeactivate(); }},
    };
    QtWarnings warnings;
    QtWarnings::messages().clear();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tn);
        tab->grid()->setFocus();
        tab->grid()->setCurrentIndex(m.index(m.rowOf(recNoOf(c.tn)), den));
        QTest::keyClicks(tab->grid(), QString::fromLatin1(c.typed).left(1));
        ASSERT_TRUE(tab->editingCell());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->parentWidget(), tab->grid()->viewport());
        QTest::keyClicks(editor, QString::fromLatin1(c.typed).mid(1));
        c.leave(editor); // Tab goes on to edit the next cell
        QApplication::processEvents();
        EXPECT_EQ(column("DEN")[c.tn], c.typed);
    }
    EXPECT_EQ(QtWarnings::messages(), std::vector<QString>{});
}

// Who takes the value: only employees with YES_RAS when so asked, then every department or the
// ticked ones; group rows never.
TEST(TimesheetFillRules, QualificationTable)
{
    const struct
    {
        bool onlyCalculated, all;
        std::vector<qint64> ticked;
        bool group, yesRas;
        qint64 department;
        bool takes;
    } cases[] = {
        {true, true, {}, false, true, 7, true},    // all, also a department not in the book
        {true, true, {}, false, false, 1, false},  // not calculated
        {false, true, {}, false, false, 1, true},  // not calculated, but asked for everybody
        {true, false, {2}, false, true, 2, true},  // a ticked department
        {true, false, {2}, false, true, 1, false}, // an unticked one
        {false, false, {1, 3}, false, false, 3, true},
        {true, false, {}, false, true, 2, false},   // nothing ticked
        {false, true, {}, true, true, 2, false},    // a group row
        {false, false, {2}, true, false, 2, false}, // a group row of a ticked department
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        FillChoice choice;
        choice.onlyCalculated = c.onlyCalculated;
        choice.allDepartments = c.all;
        choice.ticked = c.ticked;
        EXPECT_EQ(lists::FillQualifies(choice, c.group, c.yesRas, c.department), c.takes) << i;
    }
    const std::pair<double, const char *> texts[] = {{8, "8"},   {1.5, "1.5"}, {0.25, "0.25"},
                                                     {-3, "-3"}, {160, "160"}, {0, "0"}};
    for (const auto &[value, text] : texts)
        EXPECT_EQ(lists::FillValueText(value), text) << value;
}

// The fill of CHAS with 160 for «Производственный цех» alone writes its ten employees and marks
// them for calculation, and nobody else; a character field gets the number's text.
TEST_F(TimesheetTest, FillWritesTheTickedDepartmentAndMarksItsEmployees)
{
    TimesheetFill fill(dm);
    const lists::FillField chas = fill.Describe(QStringLiteral("CHAS"));
    ASSERT_TRUE(chas.fillable());
    EXPECT_EQ(chas.decimals, 2);
    EXPECT_EQ(TimesheetFill::CaptionText(chas), chas.caption);
    EXPECT_EQ(TimesheetFill::Question(chas, 160),
              "Поле \"" + chas.caption +
                  "\" будет\rзаполненно значением \"160\"\rХотите продолжить выполнение функции?");
    FillChoice choice;
    choice.allDepartments = false;
    choice.ticked = {2};
    common::RecordingProgress progress;
    const auto before = column("CHAS");
    const auto result = fill.Run(chas, 160, choice, &progress);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.written, 10);
    const auto after = column("CHAS");
    const auto marks = column("NO_RAS");
    for (const auto &[tn, value] : after) {
        const bool written = contains(workshop(), tn);
        EXPECT_EQ(value, written ? "160.00" : before.at(tn)) << tn;
        EXPECT_EQ(marks.at(tn), written ? "F" : "T") << tn;
    }
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].texts.caption, "Инициализация табельных данных");
    EXPECT_EQ(progress.runs[0].texts.action, "Инициализация поля \"" + chas.caption + "\"...");
    EXPECT_EQ(progress.runs[0].maxima, std::vector<int>{int(after.size())});
    EXPECT_EQ(progress.runs[0].positions.back(), int(after.size()));
    EXPECT_TRUE(progress.runs[0].ended);
    EXPECT_TRUE(messenger.messages.empty());

    const lists::FillField nump = fill.Describe(QStringLiteral("NUMP"));
    ASSERT_TRUE(nump.fillable());
    EXPECT_EQ(fill.Run(nump, 1.5, {}, nullptr).written, int(after.size()));
    for (const auto &[tn, value] : column("NUMP"))
        EXPECT_EQ(QString::fromStdString(value).trimmed(), "1.5") << tn;
}

// Days and hours go only to the days an employee is employed in the pay month (December 2025),
// by the month closing's rule: none to one dismissed before it, those up to his dismissal or from
// his hiring to one employed part of it, and never more than the value filled.
TEST_F(TimesheetTest, FillGivesDaysAndHoursOnlyForTheDaysEmployedInThePayMonth)
{
    forEachEmployee([](xbase::Table &t) {
        if (int(t.number(t.fieldIndex("TN"))) == 1024) { // dismissed in November
            t.setText(t.fieldIndex("DATU"), "30.11.2025");
            t.setText(t.fieldIndex("DEN"), "7");
            t.setText(t.fieldIndex("CHAS"), "56");
        }
    });
    TimesheetFill fill(dm);
    const struct
    {
        const char *field;
        double value;
        std::map<int, std::string> expected; // by TN
    } cases[] = {
        {"DEN", 22, {{1001, "22"}, {1022, "15"}, {1025, "11"}, {1024, "7"}}},
        {"CHAS", 176, {{1001, "176.00"}, {1022, "120.00"}, {1025, "88.00"}, {1024, "56.00"}}},
        {"DEN", 12, {{1001, "12"}, {1022, "12"}, {1025, "11"}, {1024, "7"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        EXPECT_TRUE(
            fill.Run(fill.Describe(QString::fromLatin1(c.field)), c.value, {}, nullptr).completed);
        const auto written = column(c.field);
        for (const auto &[tn, value] : c.expected)
            EXPECT_EQ(written.at(tn), value) << tn;
    }
    EXPECT_EQ(column("NO_RAS")[1024], "T") << "nothing written, nobody marked";
    EXPECT_TRUE(messenger.messages.empty());
}

// A value the field cannot hold is refused before the question, with the field's caption and
// width; nothing is written.
TEST_F(TimesheetTest, AValueWiderThanTheFieldIsRefusedBeforeTheQuestion)
{
    const struct
    {
        const char *field;
        double value;
        const char *refusal; // after the caption; nullptr: asked
    } cases[] = {
        {"DEN", 1000, " (ширина поля 3)"},
        {"CHAS", 1000, " (ширина поля 6, знаков после точки 2)"},
        {"DEN", 999, nullptr},
        {"CHAS", 999.5, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        TimesheetFillWindow *w = TimesheetFillWindow::Execute(host, QString::fromLatin1(c.field));
        ASSERT_NE(w, nullptr);
        const auto before = column(c.field);
        w->valueEdit()->setValue(c.value);
        host.messages.messages.clear();
        host.messages.defaultAnswer = DialogResult::No;
        w->continueButton()->click();
        ASSERT_EQ(host.messages.messages.size(), 1u);
        const common::MessageRequest &m = host.messages.messages[0];
        if (c.refusal) {
            EXPECT_EQ(m.kind, MessageKind::Error);
            EXPECT_EQ(m.text, "Значение \"" + lists::FillValueText(c.value) +
                                  "\" не помещается в поле \"" + w->field().caption + "\"" +
                                  QString::fromUtf8(c.refusal));
            EXPECT_EQ(m.control, static_cast<QObject *>(w->valueEdit()));
        } else {
            EXPECT_EQ(m.kind, MessageKind::Confirm);
        }
        EXPECT_EQ(column(c.field), before);
        w->close();
    }
}

// A date field is not filled with a number, a field the dictionary lacks is named, and neither
// writes anything; an empty employee table opens and closes the progress at once.
TEST_F(TimesheetTest, FieldsThatCannotBeFilledAndAnEmptyTable)
{
    TimesheetFill fill(dm);
    const lists::FillField date = fill.Describe(QStringLiteral("DATR"));
    EXPECT_TRUE(date.found);
    EXPECT_FALSE(date.fillable());
    EXPECT_EQ(TimesheetFill::CaptionText(date),
              "Поле \"" + date.caption + "\" нельзя заполнить числом");
    const lists::FillField missing = fill.Describe(QStringLiteral("NOSUCH"));
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(TimesheetFill::CaptionText(missing), "Поле \"NOSUCH\" не найдено");
    const auto before = column("DATR");
    EXPECT_EQ(fill.Run(date, 8, {}, nullptr).written, 0);
    EXPECT_EQ(column("DATR"), before);

    TimesheetFillWindow *w = TimesheetFillWindow::Execute(host, QStringLiteral("DATR"));
    EXPECT_FALSE(w->continueButton()->isEnabled());
    EXPECT_EQ(w->captionEdit()->text(), TimesheetFill::CaptionText(date));

    // The personnel number, and a column the timesheet does not let be typed into, stay as
    // they are: one value for everybody would wipe them out.
    const lists::FillField tn = fill.Describe(QStringLiteral("TN"));
    EXPECT_TRUE(tn.found);
    EXPECT_FALSE(tn.fillable());
    EXPECT_EQ(TimesheetFill::CaptionText(tn),
              "Поле \"" + tn.caption + "\" в табеле только для чтения");
    const auto numbers = column("TN");
    EXPECT_EQ(fill.Run(tn, 8, {}, nullptr).written, 0);
    EXPECT_EQ(column("TN"), numbers);
    TimesheetFillWindow *fam = TimesheetFillWindow::Execute(host, QStringLiteral("FAM"), true);
    EXPECT_FALSE(fam->continueButton()->isEnabled());
    EXPECT_TRUE(fam->captionEdit()->text().endsWith("\" в табеле только для чтения"));

    {
        xbase::OpenOptions o;
        o.path = table("SPRRAB");
        o.exclusive = true;
        auto t = env.open(o);
        t->zap();
        t->close();
    }
    common::RecordingProgress progress;
    const auto result = fill.Run(fill.Describe(QStringLiteral("DEN")), 8, {}, &progress);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.written, 0);
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].maxima, std::vector<int>{0});
    EXPECT_TRUE(progress.runs[0].positions.empty());
    EXPECT_TRUE(progress.runs[0].ended);
}

// A record another workstation holds stops the fill at that row with its employee named and
// the count written; the user's stop ends it between rows the same way. The rows written stay.
TEST_F(TimesheetTest, LockedRowOrCancelStopsTheFillKeepingWhatWasWritten)
{
    TimesheetFill fill(dm);
    const lists::FillField den = fill.Describe(QStringLiteral("DEN"));
    indexAll(); // before the other workstation opens the table
    Station station;
    ASSERT_EQ(station.ask("lock " + table("SPRRAB") + " " + std::to_string(recNoOf(1012))), "ok");
    common::RecordingProgress progress;
    auto result = fill.Run(den, 8, {}, &progress);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.written, 11) << "1001 to 1011";
    auto errors = messenger.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Табельный 1012 Васильев Евгений Петрович\r"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith("\rЗаполнено записей: 11, остальные не изменены."))
        << errors[0].toStdString();
    EXPECT_TRUE(progress.runs[0].ended);
    auto days = column("DEN");
    EXPECT_EQ(days[1011], "8");
    EXPECT_EQ(days[1012], "22");
    EXPECT_EQ(days[1013], "18");
    EXPECT_EQ(column("NO_RAS")[1013], "T");

    messenger.messages.clear();
    common::RecordingProgress stopping;
    stopping.cancelAtPosition = 3;
    result = fill.Run(den, 5, {}, &stopping);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.written, 2);
    EXPECT_TRUE(stopping.runs[0].cancelAllowed);
    EXPECT_EQ(messenger.texts(MessageKind::Warning),
              std::vector<QString>{
                  "Инициализация прервана.\rЗаполнено записей: 2, остальные не изменены."});
    days = column("DEN");
    EXPECT_EQ(days[1002], "5");
    EXPECT_EQ(days[1003], "8");
}

// The window from the timesheet's button: the book's departments in name order with their
// codes, all ticked; "Продолжить" needs a ticked department; the question, the run, and the
// window stays open.
TEST_F(TimesheetTest, FillWindowFromTheTimesheetButton)
{
    ListWindow *tab = openTimesheet();
    ASSERT_NE(tab, nullptr);
    lists::ListModel &m = tab->model();
    tab->grid()->setCurrentIndex(m.index(1, columnOf(m, "CHAS")));
    QToolButton *button = tab->button(QStringLiteral("SbInitTab"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    auto *w = qobject_cast<TimesheetFillWindow *>(host.childWindows().back());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Инициализация табельных данных");
    EXPECT_EQ(w->field().stored, "CHAS");
    EXPECT_EQ(w->valueEdit()->decimals(), 2);
    QTreeWidget *list = w->departments();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const char *names[] = {"Администрация", "Производственный цех", "Уральский филиал"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(0), names[i]);
        EXPECT_EQ(list->topLevelItem(i)->text(1), QString::number(i + 1));
        EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Checked);
    }
    EXPECT_TRUE(w->allDepartments()->isChecked());
    EXPECT_TRUE(w->onlyCalculated()->isChecked());
    EXPECT_TRUE(w->continueButton()->isEnabled());

    w->allDepartments()->click(); // unticks every department
    EXPECT_FALSE(w->continueButton()->isEnabled());
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(w->continueButton()->isEnabled());
    EXPECT_FALSE(w->allDepartments()->isChecked());

    w->valueEdit()->setValue(160);
    host.messages.defaultAnswer = DialogResult::No;
    w->continueButton()->click();
    const auto asked = host.messages.texts(MessageKind::Confirm);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], TimesheetFill::Question(w->field(), 160));
    EXPECT_EQ(host.messages.messages[0].control, static_cast<QObject *>(w->continueButton()));
    EXPECT_EQ(column("CHAS")[1009], "176.00") << "\"Нет\" writes nothing";

    host.messages.defaultAnswer = DialogResult::Yes;
    w->continueButton()->click();
    EXPECT_EQ(w->lastRun().written, 10);
    for (const auto &[tn, value] : column("CHAS"))
        if (contains(workshop(), tn))
            EXPECT_EQ(value, "160.00") << tn;
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->continueButton()->isEnabled());
    EXPECT_FALSE(host.progress.isVisible());
}

// A base whose book has no departments: "По всем подразделениям" alone lets the fill go on.
TEST_F(TimesheetTest, FillWithoutDepartmentsGoesToEverybody)
{
    {
        xbase::OpenOptions o;
        o.path = table("SPRONE");
        o.exclusive = true;
        auto t = env.open(o);
        for (t->goTop(); !t->eof(); t->skip())
            if (QString::fromStdString(t->text(t->fieldIndex("ID"))).trimmed() == "NC")
                t->remove();
        t->close();
    }
    TimesheetFillWindow *w = TimesheetFillWindow::Execute(host, QStringLiteral("DEN"));
    EXPECT_EQ(w->departments()->topLevelItemCount(), 0);
    EXPECT_TRUE(w->continueButton()->isEnabled());
    w->allDepartments()->click();
    EXPECT_FALSE(w->continueButton()->isEnabled());
}

} // namespace liststest
