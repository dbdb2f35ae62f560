// The road of every day on the demonstration base: the employee list, the record window it
// opens, the save, and the list standing on the saved employee with his new look.
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/record/record_services.h"
#include "lists/record/record_window.h"
#include "lists/window/list_window.h"

#include "data/lookups.h"
#include "fake_window_host.h"
#include "gui/numeric_edit.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "xbase/table.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace liststest {
namespace {

using lists::ListWindow;

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_road_base_", testbase::writeDemoBase);
    return base.path();
}

class RecordRoadTest : public ListTest
{
protected:
    RecordRoadTest()
    {
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
        host.serviceSet.provide(lists::RecordWindowHandlers(host));
        lang::SetDefaultWorkAreas(&areas);
    }
    ~RecordRoadTest() override
    {
        lang::SetDefaultWorkAreas(nullptr);
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    // The record window the list has just opened.
    lists::RecordWindow *opened()
    {
        const QList<gui::ChildWindow *> open = host.childWindows();
        return open.isEmpty() ? nullptr : qobject_cast<lists::RecordWindow *>(open.last());
    }
    // The row of the list whose field shows the text; -1 when none.
    static int rowOf(ListWindow &list, const char *field, const char *text)
    {
        for (int i = 0; i < list.model().RowCount(); ++i)
            if (list.model().recordText(list.model().recNoAt(i), field).trimmed() == text)
                return i;
        return -1;
    }
    QString employeeField(qint64 tn, const char *field)
    {
        EXPECT_TRUE(data::FindSR(dm, tn));
        const xbase::Table &sr = *dm.TableSR.get();
        return QString::fromStdString(sr.text(sr.fieldIndex(field))).trimmed();
    }

    gui::FakeWindowHost host;
    lang::BaseWorkAreas areas{dm};
};

// A calculated employee whose salary changes: the list stands on him again and shows him as
// needing recalculation; a new employee saved with Ctrl+Enter is where the list then stands.
TEST_F(RecordRoadTest, EditAndSaveAnEmployeeAndAddANewOne)
{
    lang::MainCalculation calc(dm);
    ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    ASSERT_TRUE(calc.CompileMainCalc()) << calc.StartupError().toStdString();
    ASSERT_TRUE(data::FindSR(dm, 1003));
    {
        xbase::Table &sr = *dm.TableSR.get();
        sr.edit();
        sr.setLogical(sr.fieldIndex("NO_RAS"), false);
        sr.post();
    }
    ASSERT_EQ(calc.RunMainCalc(), lang::MainCalculation::RunResult::Calculated);
    EXPECT_EQ(employeeField(1003, "NO_RAS"), "T");

    ListWindow *list = ListWindow::Execute(host, {QStringLiteral("SR")});
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int i = 0; i < list->model().RowCount() && row < 0; ++i)
        if (list->model().recordText(list->model().recNoAt(i), "TN").trimmed() == "1003")
            row = i;
    ASSERT_GE(row, 0);
    const uint32_t recNo = list->model().recNoAt(row);
    list->grid()->setCurrentIndex(list->model().index(row, 1));
    list->grid()->setFocus();
    QTest::keyClick(list->grid(), Qt::Key_F4);
    lists::RecordWindow *edit = opened();
    ASSERT_NE(edit, nullptr);
    auto *oklad = qobject_cast<gui::NumericEdit *>(edit->control(QStringLiteral("OKLAD")));
    ASSERT_NE(oklad, nullptr);
    oklad->setText(QStringLiteral("45000"));
    QPointer<lists::RecordWindow> alive(edit);
    qobject_cast<QPushButton *>(edit->control(QStringLiteral("BITBTN1")))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the window closes after the save";
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_TRUE(messenger.messages.empty());

    list->FormActivate();
    EXPECT_EQ(employeeField(1003, "OKLAD"), "45000.00");
    EXPECT_EQ(employeeField(1003, "NO_RAS"), "F");
    EXPECT_EQ(list->model().currentRecNo(), recNo);
    EXPECT_EQ(dm.CurrentKey, "1003");
    const QModelIndex cell = list->model().index(list->model().rowOf(recNo), 1);
    EXPECT_EQ(list->model().data(cell, Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0))
        << "the colour of \"Требует перерасчета\"";

    // New, typed, Ctrl+Enter.
    const int before = list->model().RowCount();
    QTest::keyClick(list->grid(), Qt::Key_Insert);
    lists::RecordWindow *fresh = opened();
    ASSERT_NE(fresh, nullptr);
    const QString tn = qobject_cast<QLineEdit *>(fresh->control(QStringLiteral("TN")))->text();
    EXPECT_EQ(tn, "1026");
    qobject_cast<QLineEdit *>(fresh->control(QStringLiteral("FAM")))
        ->setText(QStringLiteral("Новиков"));
    alive = fresh;
    QApplication::setActiveWindow(fresh);
    fresh->control(QStringLiteral("FAM"))->setFocus();
    QTest::keyClick(fresh->control(QStringLiteral("FAM")), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_TRUE(messenger.messages.empty());
    list->FormActivate();
    EXPECT_EQ(list->model().RowCount(), before + 1);
    EXPECT_EQ(list->model().recordText(list->model().currentRecNo(), "TN").trimmed(), tn);
    EXPECT_EQ(dm.CurrentKey, tn);
    EXPECT_EQ(employeeField(1026, "FAM"), "Новиков");
}

// Two lists open, as the issue of a user found them: a payment type saved from its own list
// comes back to that list only. The employee list keeps its row and the current employee even
// when it is the list activated next; a list closed meanwhile is told nothing.
TEST_F(RecordRoadTest, OnlyTheListThatOpenedTheWindowTakesTheSavedRow)
{
    ListWindow *employees = ListWindow::Execute(host, {QStringLiteral("SR")});
    ASSERT_NE(employees, nullptr);
    const int employeeRow = rowOf(*employees, "TN", "1009");
    ASSERT_GE(employeeRow, 0);
    const uint32_t employee = employees->model().recNoAt(employeeRow);
    employees->grid()->setCurrentIndex(employees->model().index(employeeRow, 1));
    employees->FormActivate();
    ASSERT_EQ(dm.CurrentKey, "1009");

    ListWindow *types = ListWindow::Execute(host, {QStringLiteral("VOP")});
    ASSERT_NE(types, nullptr);
    const int typeRow = rowOf(*types, "VOP", "330");
    ASSERT_GE(typeRow, 0);
    types->grid()->setCurrentIndex(types->model().index(typeRow, 1));
    const int before = types->model().RowCount();
    const auto saveNewType = [&](const char *code) {
        types->grid()->setFocus();
        QTest::keyClick(types->grid(), Qt::Key_Insert);
        lists::RecordWindow *fresh = opened();
        EXPECT_NE(fresh, nullptr);
        if (!fresh)
            return;
        qobject_cast<QLineEdit *>(fresh->control(QStringLiteral("VOP")))
            ->setText(QString::fromLatin1(code));
        qobject_cast<QLineEdit *>(fresh->control(QStringLiteral("NAMEO")))
            ->setText(QStringLiteral("Премия разовая"));
        QPointer<lists::RecordWindow> alive(fresh);
        qobject_cast<QPushButton *>(fresh->control(QStringLiteral("BITBTN1")))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    };
    saveNewType("777");
    EXPECT_TRUE(host.messages.messages.empty());
    // The payment-type list shows the new row and stands on it before it is activated again.
    EXPECT_EQ(types->model().RowCount(), before + 1);
    EXPECT_EQ(types->model().recordText(types->model().currentRecNo(), "VOP").trimmed(), "777");
    // The window area activates the list opened first: it stays where it was.
    employees->FormActivate();
    EXPECT_EQ(employees->model().currentRecNo(), employee);
    EXPECT_EQ(dm.CurrentKey, "1009");

    // The list that opened the window is closed before the save: nothing moves, nothing fails.
    types->grid()->setFocus();
    QTest::keyClick(types->grid(), Qt::Key_Insert);
    lists::RecordWindow *orphan = opened();
    ASSERT_NE(orphan, nullptr);
    types->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qobject_cast<QLineEdit *>(orphan->control(QStringLiteral("VOP")))->setText("778");
    qobject_cast<QLineEdit *>(orphan->control(QStringLiteral("NAMEO")))->setText("Премия");
    qobject_cast<QPushButton *>(orphan->control(QStringLiteral("BITBTN1")))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.messages.messages.empty());
    employees->FormActivate();
    EXPECT_EQ(employees->model().currentRecNo(), employee);
    EXPECT_EQ(dm.CurrentKey, "1009");
}

} // namespace
} // namespace liststest
