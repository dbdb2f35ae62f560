// The company-wide order, staff schedule, staff unit and change-order windows, offscreen on
// copies of the empty base.
#include "orders_fixture.h"

#include "fake_window_host.h"
#include "gui/date_edit.h"
#include "gui/numeric_edit.h"
#include "payroll/orders/company_order_window.h"
#include "payroll/orders/order_handlers.h"
#include "payroll/staff/staff_windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace orderstest {
namespace {

using payroll::CompanyOrderWindow;
using payroll::StaffChangeWindow;
using payroll::StaffScheduleWindow;
using payroll::StaffUnitWindow;

// Drives the windows through their own buttons and boxes and then checks the result in three
// places: the widgets, the DBF tables read back on separate cursors, and the fixture's recorded
// calls and messages. The fake host holds one service set with both the fixture's recording
// services and the order window handlers, so a test can open a window through a service and see
// what that window asked of the others. Tables start empty apart from the code book rows, so
// record numbers follow from the order in which a test adds rows.
class OrderWindowsTest : public OrdersTest
{
protected:
    // The host needs its data module and services before any test opens a window, and the handlers
    // are added on top of the recording services, which the tests still expect to be called.
    OrderWindowsTest()
    {
        host.dm = &dm;
        recordServices(host.serviceSet);
        host.serviceSet.provide(payroll::OrderWindowHandlers(host));
        addBookRows();
    }
    // This body runs before the members and the base class are destroyed, so windows still open go
    // while the data module is alive and before the base destructor closes the tables and removes
    // the folder.
    ~OrderWindowsTest() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    // Code 3 is in both books on purpose: it is a department under NC and a position under DOLJ,
    // so a name is found only by book and code together. A unit {3, 5, 2, 1} therefore reads
    // "Уральский филиал", "Токарь".
    void addBookRows()
    {
        auto t = openShared("SPRONE");
        const std::vector<std::tuple<std::string, int, std::string>> rows = {
            {"NC", 1, "Администрация"},
            {"NC", 3, "Уральский филиал"},
            {"DOLJ", 3, "Бухгалтер"},
            {"DOLJ", 5, "Токарь"},
        };
        for (const auto &[book, code, name] : rows) {
            t->append();
            t->setText(t->fieldIndex("ID"), book);
            t->setNumber(t->fieldIndex("NPP"), code);
            t->setText(t->fieldIndex("NAME"), name);
            t->post();
        }
        t->close();
    }

    // A cell without an item becomes an empty string, so positions in the list stay equal to
    // column numbers.
    static QStringList row(QTableWidget *grid, int r)
    {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return cells;
    }

    // Delivers the event straight to the widget and returns once it is handled; the application's
    // real focus does not move, so nothing here depends on an active window.
    static void focus(QWidget *w, QEvent::Type type)
    {
        QFocusEvent e(type, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(w, &e);
    }

    // Null if no window of the type is open, and the last one found if there are several, so a
    // test flushes the deletion of a saved window before it looks for the next of that type.
    template <class W> W *only()
    {
        W *found = nullptr;
        for (gui::ChildWindow *c : host.childWindows())
            if (auto *w = qobject_cast<W *>(c))
                found = w;
        return found;
    }

    gui::FakeWindowHost host;
};

TEST_F(OrderWindowsTest, NewCompanyOrderFollowsTheKindLinksAndPrintsWhenSaved)
{
    // Number 1 is taken under both letters, so the new order is expected to propose 2 for either
    // kind.
    addOrders({{"ПРИЕМ", "1-К", QDate::currentDate(), "", 1001, "Волков Андрей Петрович"},
               {"ОТПУСК", "1-О", QDate::currentDate()}});
    const uint32_t report = addReport("ОТПУСК_СП");
    // 'n' with 0 opens a new order; 'k' with a KADRS record number opens a saved one.
    ASSERT_EQ(host.serviceSet.OpenCompanyOrder({QLatin1Char('n'), 0}), gui::ServiceAnswer::Done);
    QPointer<CompanyOrderWindow> w = only<CompanyOrderWindow>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Приказ по предприятию");
    EXPECT_EQ(w->numberBox()->text(), "2");
    EXPECT_EQ(w->letterBox()->currentText(), "-К");
    EXPECT_FALSE(w->printButton()->isEnabled());

    w->kindBox()->setCurrentIndex(2);
    EXPECT_EQ(w->letterBox()->currentText(), "-О");
    EXPECT_EQ(w->numberBox()->text(), "2");
    // Together with the letter "-О" this makes "1-О", the number of the vacation order added
    // above, which is the one row the fill button then lists.
    w->numberBox()->setText("1");
    EXPECT_EQ(w->grid()->rowCount(), 0);
    w->fillButton()->click();
    ASSERT_EQ(w->grid()->rowCount(), 1);
    EXPECT_EQ(row(w->grid(), 0)[2], "Приказ на отпуск");

    // The letter sets the kind back without renumbering.
    w->letterBox()->setCurrentIndex(0);
    EXPECT_EQ(w->kindBox()->currentIndex(), 0);
    EXPECT_EQ(w->numberBox()->text(), "1");
    // Letter 1 belongs to kind 2: the two boxes have different lists, so an index of one must not
    // be used for the other.
    w->letterBox()->setCurrentIndex(1);
    EXPECT_EQ(w->kindBox()->currentIndex(), 2);

    w->saveButton()->click();
    // Saving deletes the window through a deferred event, and no event loop runs here, so the
    // event has to be sent explicitly before the QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(calls.printed, std::vector<int>{int(report)});
    // The two orders added first are records 1 and 2, so the saved company order is record 3.
    EXPECT_EQ(field("KADRS", 3, "NUMP"), "1-О");
}

TEST_F(OrderWindowsTest, SavedCompanyOrderListsItsOrdersAndOpensThem)
{
    // PARENT holds the company order's number and ties the two hiring orders to it. The company
    // order has an empty PARENT and is not listed, hence two rows.
    const auto r = addOrders({
        {"ПО ПРЕДПРИЯТИЮ", "5-К", QDate(2025, 3, 1)},
        {"ПРИЕМ", "5-К", QDate(2025, 3, 1), "5-К", 1001, "Волков Андрей Петрович"},
        {"ПРИЕМ", "5/1-К", QDate(2025, 3, 1), "5-К", 1002, "Соколова Ирина Викторовна"},
    });
    // The stored description names the order in the caption.
    {
        // FIO holds the employee's name in a personal order but the description in a company
        // order.
        auto t = openShared("KADRS");
        t->goTo(r[0]);
        t->edit();
        t->setText(t->fieldIndex("FIO"), "О приеме сотрудников на работу");
        t->post();
        t->close();
    }
    ASSERT_EQ(host.serviceSet.OpenCompanyOrder({QLatin1Char('k'), int(r[0])}),
              gui::ServiceAnswer::Done);
    CompanyOrderWindow *w = only<CompanyOrderWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Приказ по предприятию: О приеме сотрудников на работу");
    EXPECT_TRUE(w->printButton()->isEnabled());
    EXPECT_EQ(w->dateBox()->date(), QDate(2025, 3, 1));
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(row(w->grid(), 0), (QStringList{"5-К", "01.03.2025", "Приказ о приеме на работу",
                                              "Волков Андрей Петрович"}));
    // The last row is current, so the edit button below must open r[2], the order 5/1-К.
    EXPECT_EQ(w->grid()->currentRow(), 1);

    // The row buttons work while the list has the focus.
    EXPECT_FALSE(w->editButton()->isEnabled());
    focus(w->grid(), QEvent::FocusIn);
    EXPECT_TRUE(w->editButton()->isEnabled());
    EXPECT_TRUE(w->unlinkButton()->isEnabled());
    w->editButton()->click();
    ASSERT_EQ(calls.records.size(), 1u);
    EXPECT_EQ(calls.records[0].recNo, int(r[2]));
    w->unlinkButton()->click();
    // Unlinking empties PARENT; the order's own row stays in KADRS and is read back here.
    EXPECT_EQ(field("KADRS", r[2], "PARENT"), "");
    EXPECT_EQ(w->grid()->rowCount(), 1);
    focus(w->grid(), QEvent::FocusOut);
    EXPECT_FALSE(w->unlinkButton()->isEnabled());
}

TEST_F(OrderWindowsTest, ScheduleListsUnitsByNameAndKeepsOneWindow)
{
    StaffScheduleWindow *w = StaffScheduleWindow::Execute(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->grid()->rowCount(), 0);
    for (const char *name : {"SbCopy", "SbEdit", "SbDelete", "SbIsr"})
        EXPECT_FALSE(w->button(name)->isEnabled()) << name;
    EXPECT_TRUE(w->button("SbNew")->isEnabled());
    // A second call returns null and brings the open window forward, so callers must not take null
    // for a failure.
    EXPECT_EQ(StaffScheduleWindow::Execute(host), nullptr);
    EXPECT_EQ(host.broughtForward, w);

    // Added with the branch first, to show that the rows are sorted by department name and not by
    // record number. The open window sees them only after Refresh.
    addUnits({{3, 5, 2, 1}, {1, 3, 1, 0}});
    w->Refresh();
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(row(w->grid(), 0), (QStringList{"Администрация", "Бухгалтер", "1.00", "0.00"}));
    EXPECT_EQ(row(w->grid(), 1), (QStringList{"Уральский филиал", "Токарь", "2.00", "1.00"}));
    EXPECT_TRUE(w->button("SbIsr")->isEnabled());

    // The base ships this report, so its identifier is cleared first to reach the error; the row
    // added afterwards is then found by the same button.
    forgetReport("ШТАТСП");
    w->button("RzToolButton2")->click();
    EXPECT_EQ(errors(), std::vector<QString>{"Не нахожу отчет \"ШТАТСП\""});
    const uint32_t report = addReport("ШТАТСП");
    w->button("RzToolButton2")->click();
    EXPECT_EQ(calls.reports, std::vector<int>{int(report)});
}

// The refusal to delete a unit that has units, and the question before deleting one that has
// none, point at the grid just below the unit's row.
TEST_F(OrderWindowsTest, DeletingAUnitSpeaksBesideItsRow)
{
    addUnits({{3, 5, 2, 1}, {1, 3, 0, 0}});
    StaffScheduleWindow *w = StaffScheduleWindow::Execute(host);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->grid()->rowCount(), 2);
    for (const int unit : {1, 0}) { // Уральский филиал / Токарь has units, Администрация none
        SCOPED_TRACE(unit);
        // The index is a grid row, not a record: the branch's unit was added first but sorts to
        // row 1.
        w->grid()->setCurrentCell(unit, 0);
        messenger.messages.clear();
        w->button("SbDelete")->click();
        ASSERT_EQ(messenger.messages.size(), 1u);
        const common::MessageRequest &m = messenger.messages[0];
        EXPECT_EQ(m.kind, unit == 1 ? common::MessageKind::Error : common::MessageKind::Confirm);
        EXPECT_EQ(m.control, w->grid());
        // visualItemRect is relative to the viewport, so the viewport's offset below the header is
        // added to get grid coordinates. QRect::bottom() is the last pixel inside the cell, hence
        // the + 1. The offset dy is negative, so its sign is turned for the comparison.
        const QRect cell = w->grid()->visualItemRect(w->grid()->item(unit, 0));
        EXPECT_NEAR(-m.dy, w->grid()->viewport()->y() + cell.bottom() + 1, 1);
        EXPECT_GT(m.dx, 0);
    }
    EXPECT_EQ(w->grid()->rowCount(), 2) << "the question was answered no";
}

TEST_F(OrderWindowsTest, UnitWindowStartsInTheCurrentDepartmentAndClampsFreeUnits)
{
    addUnits({{3, 5, 2, 1}});
    StaffScheduleWindow *schedule = StaffScheduleWindow::Execute(host);
    ASSERT_NE(schedule, nullptr);
    schedule->button("SbNew")->click();
    StaffUnitWindow *w = only<StaffUnitWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Новая штатная единица");
    EXPECT_EQ(w->departmentBox()->currentText(), "Уральский филиал");
    EXPECT_EQ(w->positionBox()->currentText(), "");
    EXPECT_EQ(w->unitsBox()->value(), 1);
    EXPECT_EQ(w->freeBox()->value(), 0);

    // Saving the current unit's pair again is refused; another position is saved.
    w->positionBox()->setCurrentIndex(w->positionBox()->findText("Токарь"));
    w->unitsBox()->setValue(4);
    w->freeBox()->setValue(5);
    // Called directly in place of moving the focus out of the box: 5 free of 4 units becomes 4.
    w->FreeLeft();
    EXPECT_EQ(w->freeBox()->value(), 4);
    w->saveButton()->click();
    EXPECT_EQ(errors(), std::vector<QString>{"Такая штатная единица уже есть!"});
    w->positionBox()->setCurrentIndex(w->positionBox()->findText("Бухгалтер"));
    // The refused save left the window open for another try; this one must close it.
    QPointer<StaffUnitWindow> guard(w);
    w->saveButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    schedule->Refresh();
    ASSERT_EQ(schedule->grid()->rowCount(), 2);
    // Within one department the rows go by position name, so the new accountant's unit comes
    // before the turner's.
    EXPECT_EQ(row(schedule->grid(), 0),
              (QStringList{"Уральский филиал", "Бухгалтер", "4.00", "4.00"}));
}

TEST_F(OrderWindowsTest, ChangeOrderFromTheScheduleAndAgainFromTheOrdersList)
{
    // With the document's identifier cleared, the attempt to print right after saving shows up as
    // an error message.
    forgetReport("ШТАТ");
    const auto units = addUnits({{1, 3, 4, 2}});
    StaffScheduleWindow *schedule = StaffScheduleWindow::Execute(host);
    ASSERT_NE(schedule, nullptr);
    schedule->button("SbIsr")->click();
    QPointer<StaffChangeWindow> w = only<StaffChangeWindow>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->numberBox()->text(), "1-Ш");
    EXPECT_EQ(w->departmentBox()->text(), "Администрация");
    EXPECT_FALSE(w->departmentBox()->isEnabled());
    EXPECT_EQ(w->unitsBox()->value(), 4);
    EXPECT_FALSE(w->printButton()->isEnabled());
    w->dateBox()->setDate(QDate(2025, 12, 5));
    w->unitsBox()->setValue(3);
    w->saveButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(number("MANTABLE", units[0], "KOLS"), 3);
    // Free units move with the total: 4 units with 2 free, cut to 3, leave 1 free.
    EXPECT_EQ(number("MANTABLE", units[0], "FREES"), 1);
    // Printed at once; the document is missing here.
    EXPECT_EQ(errors(), std::vector<QString>{"Не нахожу отчет \"ШТАТ\""});

    // KADRS was empty, so the order just saved is record 1.
    ASSERT_EQ(host.serviceSet.OpenStaffChangeOrder({QLatin1Char('k'), 1}),
              gui::ServiceAnswer::Done);
    QPointer<StaffChangeWindow> again = only<StaffChangeWindow>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->numberBox()->text(), "1-Ш");
    EXPECT_EQ(again->positionBox()->text(), "Бухгалтер");
    EXPECT_EQ(again->unitsBox()->value(), 3);
    EXPECT_TRUE(again->printButton()->isEnabled());
    again->unitsBox()->setValue(5);
    again->saveButton()->click();
    // Saving the opened order again rewrites its row and adds none.
    EXPECT_EQ(rowCount("KADRS"), 1u);
    EXPECT_EQ(number("MANTABLE", units[0], "KOLS"), 5);
    // Going from 3 units with 1 free to 5 adds two free ones, which makes 3; counting from the
    // original 4 and 2 gives the same.
    EXPECT_EQ(number("MANTABLE", units[0], "FREES"), 3);
}

} // namespace
} // namespace orderstest
