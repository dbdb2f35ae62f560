// The pay-month entries window offscreen: the edit panel's looks per open mode, the entry loop's
// save, the personnel number typed digit by digit, Esc in the type field, the fields an
// operator without right 9 may not choose, the highlighted row's own look, the grid's titles and
// the totals heading on the demo base, the row a save leaves current, and what a new entry keeps.
#include "../../gui/fake_window_host.h"
#include "../../xbase/child_process.h"
#include "entries_fixture.h"

#include "data/forms_store.h"
#include "data/lookups.h"
#include "gui/button_edit.h"
#include "gui/child_window.h"
#include "gui/numeric_edit.h"
#include "payroll/entries/pay_entries_window.h"
#include "richtext/document.h"
#include "richtext/document_view.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>

namespace entriestest {
namespace {

using payroll::PayEntries;
using payroll::PayEntriesWindow;

class WindowSession : public Session
{
public:
    explicit WindowSession(const fs::path &base = pristineBase()) : Session(base)
    {
        host.dm = &dm();
        host.calculation = calc.get();
    }
    ~WindowSession()
    {
        if (window)
            delete window.data();
    }

    // Opens the window of the employee on the row with NP and type (0: the first row).
    PayEntriesWindow *openWindow(int tn, int mode, int np = 0, int vop = 0)
    {
        dm().CurrentKey = QString::number(tn);
        entries->open(QString::number(tn), 0, PayEntries::Browse);
        const int row = np ? rowWith(np, vop) : 0;
        const int recNo = row >= 0 ? int(entries->recNoAt(row)) : 0;
        window = PayEntriesWindow::Execute(host, recNo, mode);
        if (window) {
            window->activateWindow();
            QApplication::processEvents();
        }
        return window;
    }
    template <class T = QWidget> T *control(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    std::vector<QString> hostErrors() const
    {
        return host.messages.texts(common::MessageKind::Error);
    }

    gui::FakeWindowHost host;
    QPointer<PayEntriesWindow> window;
};

TEST(PayEntriesWindow, TheEditPanelLooksAsTheOpenModeSays)
{
    const struct
    {
        const char *what;
        int mode, np, vop;
        bool entry;
        const char *heading;
        const char *refusal; // nullptr: none
    } cases[] = {
        {"browse", 0, 0, 0, false, "", nullptr},
        {"new", 1, 0, 0, true, "Ввод нового начисления или удержания", nullptr},
        {"copy", 2, 99999, 110, true, "Ввод нового начисления-удержания (копия текущего документа)",
         nullptr},
        {"correction", 3, 99998, 130, true, "Редактирование текущего документа", nullptr},
        {"correction of the main calculation", 3, 99999, 110, false, "",
         "Документ сформирован основным расчетом и не может быть изменен"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WindowSession s;
        ASSERT_NE(s.openWindow(1, c.mode, c.np, c.vop), nullptr);
        EXPECT_EQ(s.window->inEntry(), c.entry);
        EXPECT_EQ(s.control<QLabel>("LabelInfo")->text(), QString::fromUtf8(c.heading));
        EXPECT_EQ(s.control<QLabel>("RzURLLabel1")->isVisibleTo(s.window), !c.entry);
        for (const char *name : {"EditDay", "EditSum", "EditVop", "BitBtnOk", "BitBtnNo"})
            EXPECT_EQ(s.control(name)->isEnabled(), c.entry) << name;
        EXPECT_TRUE(s.control("BitBtnClose")->isEnabled());
        if (c.refusal) {
            ASSERT_EQ(s.hostErrors().size(), 1u);
            EXPECT_EQ(s.hostErrors()[0], data::RetMsg(2));
        } else {
            EXPECT_TRUE(s.hostErrors().empty()) << s.hostErrors()[0].toStdString();
        }
        if (c.mode == 2) {
            EXPECT_EQ(s.control<QLineEdit>("EditVop")->text(), QStringLiteral("110"));
        }
        if (c.mode == 0) { // the first row is shown first
            EXPECT_EQ(s.window->logic().currentRow(), 0);
            EXPECT_EQ(s.window->grid()->currentIndex().row(), 0);
            EXPECT_EQ(s.control<QLineEdit>("EditVop")->text(), QStringLiteral("110"));
        }
    }
}

TEST(PayEntriesWindow, ASaveEndsTheEntryAndTheTotalsFollow)
{
    WindowSession s;
    ASSERT_NE(s.openWindow(1, PayEntries::NewEntry), nullptr);
    EXPECT_EQ(s.control<QLineEdit>("EditZT")->text(), QStringLiteral("E1"));
    s.control<QLineEdit>("EditVop")->setText(QStringLiteral("120"));
    EXPECT_EQ(s.control<QLineEdit>("EditMsgVop")->text(), QStringLiteral("Премия"));
    s.control<gui::NumericEdit>("EditSum")->setValue(500);
    s.window->BitBtnOkClick();
    QApplication::processEvents();
    EXPECT_FALSE(s.window->inEntry());
    EXPECT_EQ(s.calculatedMark(1), "T"); // the totals recalculated him
    EXPECT_EQ(s.window->windowTitle(),
              QStringLiteral("Начисления расчетного месяца: Антонов Андрей Ильич"));
    const QString panel = s.window->totalsDocument().textDocument()->toPlainText();
    EXPECT_TRUE(panel.contains(QStringLiteral("1 650.00"))) << panel.toStdString();
    EXPECT_EQ(s.window->model().rowCount(), 5);
    // The entry loop goes back to the personnel number.
    EXPECT_EQ(QApplication::focusWidget(), s.control("EditTn"));
}

TEST(PayEntriesWindow, EveryDigitTypedThatIsANumberShowsThatEmployee)
{
    WindowSession s;
    ASSERT_NE(s.openWindow(2, PayEntries::Browse), nullptr);
    EXPECT_TRUE(s.control<QLabel>("Image1")->isVisibleTo(s.window));
    EXPECT_EQ(s.control<QLabel>("Label8")->text(), QStringLiteral("Сотрудник не расчитывается"));
    auto *tn = s.control<QLineEdit>("EditTn");
    tn->clear();
    QTest::keyClicks(tn, QStringLiteral("1"));
    EXPECT_EQ(s.window->logic().employee(), 1);
    EXPECT_EQ(s.window->model().rowCount(), 3);
    EXPECT_FALSE(s.control<QLabel>("Image1")->isVisibleTo(s.window));
    EXPECT_EQ(s.control<QLabel>("Label8")->text(), QStringLiteral("Антонов Андрей Ильич"));
    QTest::keyClicks(tn, QStringLiteral("2"));
    EXPECT_EQ(s.window->logic().employee(), 12);
    EXPECT_EQ(s.window->model().rowCount(), 0);
    EXPECT_EQ(s.window->windowKey(), QStringLiteral("12"));
    // Letters never reach the field.
    QTest::keyClicks(tn, QStringLiteral("a"));
    EXPECT_EQ(tn->text(), QStringLiteral("12"));
}

TEST(PayEntriesWindow, EscInTheTypeFieldClosesWithoutTheTypeMessage)
{
    WindowSession s;
    ASSERT_NE(s.openWindow(1, PayEntries::NewEntry), nullptr);
    auto *vop = s.control<QLineEdit>("EditVop");
    vop->setFocus();
    vop->setText(QStringLiteral("555"));
    QApplication::processEvents();
    QTest::keyClick(vop, Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.window.isNull());
    for (const QString &e : s.hostErrors())
        EXPECT_NE(e, QStringLiteral("Не выбран вид оплаты"));
}

TEST(PayEntriesWindow, WithoutRightNineTheTypeAndCostCodeStayClosed)
{
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        WindowSession s;
        s.host.user.rights[size_t(data::RightEditAlgorithms - 1)] = right;
        ASSERT_NE(s.openWindow(1, PayEntries::CopyEntry, 99998, 130), nullptr);
        EXPECT_EQ(s.control("EditVop")->isEnabled(), right);
        EXPECT_EQ(s.control("EditZT")->isEnabled(), right);
        for (const char *name : {"EditDay", "EditHour", "EditSum", "EditDoc", "DatDoc"})
            EXPECT_TRUE(s.control(name)->isEnabled()) << name;
        // The copy still saves with the copied type.
        s.window->BitBtnOkClick();
        EXPECT_EQ(rowsWhere(s.rowsOfEmployee(1), {{"VOP", "130"}}).size(), 2u);
    }
}

TEST(PayEntriesWindow, TheHighlightedRowKeepsItsOwnLook)
{
    WindowSession s;
    data::FormsStore store(s.dm(), s.host.user);
    const QString memo =
        QStringLiteral("Color=\"16777215\", Font=\"0\", Srift=\"Arial\", Size=\"8\", Column=0;\r\n"
                       "Name=\"п\", Condition=\"SM>0\", Column=0, Color=\"255\", Font=\"0\", "
                       "Srift=\"Arial\", Size=\"8\", Bold=false;\r\n");
    ASSERT_TRUE(store
                    .writeMemo({QStringLiteral("ZAR"), {}, s.host.user.UserId},
                               data::FormsMemo::Colors, memo)
                    .written);
    ASSERT_NE(s.openWindow(1, PayEntries::Browse), nullptr);
    s.window->resize(900, 600);
    QApplication::processEvents();
    QTableView *grid = s.window->grid();
    grid->setCurrentIndex(s.window->model().index(0, 0));
    const QImage shot = grid->viewport()->grab().toImage();
    const auto pixelOfRow = [&](int row) {
        const QRect r = grid->visualRect(s.window->model().index(row, 1));
        return shot.pixelColor(r.left() + 2, r.center().y());
    };
    EXPECT_EQ(pixelOfRow(1), QColor(Qt::red));
    EXPECT_NE(pixelOfRow(0), QColor(Qt::red));
    EXPECT_EQ(pixelOfRow(0), grid->palette().color(QPalette::Highlight));
}

// Another workstation enters a row for him and marks him: back in his window, the row is there
// and he is calculated again.
TEST(PayEntriesWindow, ActivationShowsWhatAnotherWorkstationWroteMeanwhile)
{
    WindowSession s;
    ASSERT_NE(s.openWindow(1, PayEntries::Browse), nullptr);
    const int before = s.window->model().rowCount();
    const auto people = rowsOf(s.path(), "DBF/SPRRAB");
    size_t him = 0;
    while (him < people.size() && people[him].at("TN") != "1")
        ++him;
    ASSERT_LT(him, people.size());
    testproc::LineSession other(MARDIAN_BINARY_DIR "/bin/lists_station");
    ASSERT_EQ(
        other.ask("append " + (s.path() / "DBF" / "ZARVX").string() + " TN=1|NP=0|VOP=120|SM=50")
            .substr(0, 3),
        "ok ");
    ASSERT_EQ(other.ask("edit " + (s.path() / "DBF" / "SPRRAB").string() + " " +
                        std::to_string(him + 1) + " NO_RAS=F"),
              "ok");
    ASSERT_EQ(s.calculatedMark(1), "F");
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(s.window, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(s.window, &activate);
    // The row entered, and the tax the calculation now takes on it.
    EXPECT_EQ(s.window->model().rowCount(), before + 2);
    EXPECT_EQ(s.calculatedMark(1), "T");
}

// On the demo base, whose names are long: every column title shows whole and the first says it
// holds the payment type; a tax row shows no days or hours where a salary row shows its own; the
// totals heading stays on one line with the figures in sight.
TEST(PayEntriesWindow, TitlesAreWholeTaxRowsShowNoDaysAndTheHeadingKeepsItsLine)
{
    WindowSession s(demoBase());
    ASSERT_NE(s.openWindow(1009, PayEntries::Browse), nullptr);
    s.window->show();
    QApplication::processEvents();
    QTableView *grid = s.window->grid();
    const payroll::EntriesModel &m = s.window->model();
    QStringList titles;
    std::map<QString, int> column;
    for (int c = 0; c < m.columnCount(); ++c) {
        titles << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        column[m.columns()[size_t(c)].field] = c;
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
            << titles.back().toStdString();
    }
    EXPECT_EQ(titles.value(0), QStringLiteral("Наименование вида оплаты"));
    for (const char *title : {"Вид оплаты", "Статья затрат", "Вид док.", "Номер док.", "Дата док."})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;

    std::map<QString, QStringList> byType; // VOP text -> days, hours
    for (int r = 0; r < m.rowCount(); ++r)
        byType[m.index(r, column["VOP"]).data().toString()] = {
            m.index(r, column["DEN"]).data().toString(),
            m.index(r, column["CHAS"]).data().toString()};
    EXPECT_EQ(byType[QStringLiteral("-302")], QStringList({"", ""}));
    EXPECT_EQ(byType[QStringLiteral("+110")], QStringList({"22", "176.00"}));

    auto *rv = s.control<richtext::DocumentView>("rv");
    QTextDocument *panel = rv->document();
    QTextTable *table = nullptr;
    for (QTextFrame *f : panel->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(f)))
            break;
    ASSERT_NE(table, nullptr);
    const QTextBlock heading = table->cellAt(0, 0).firstCursorPosition().block();
    EXPECT_EQ(heading.text(),
              QStringLiteral("Смирнов Алексей Владимирович ( Производственный цех )"));
    ASSERT_NE(heading.layout(), nullptr);
    EXPECT_EQ(heading.layout()->lineCount(), 1);
    EXPECT_LE(panel->size().width(), rv->viewport()->width() + 1) << "the figures are in sight";
}

// A new row and a copy become the current row of the grid once saved.
TEST(PayEntriesWindow, AfterASaveTheGridStandsOnTheRowSaved)
{
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "new");
        WindowSession s;
        ASSERT_NE(s.openWindow(1, PayEntries::Browse, 99998, 130), nullptr);
        const uint32_t copied = s.window->logic().currentRecNo();
        if (copy) {
            s.window->SbCopyClick();
        } else {
            s.window->SbNewClick();
            s.control<QLineEdit>("EditVop")->setText(QStringLiteral("120"));
        }
        s.control<gui::NumericEdit>("EditSum")->setValue(77);
        s.window->BitBtnOkClick();
        QApplication::processEvents();
        const PayEntries &logic = s.window->logic();
        ASSERT_GE(logic.currentRow(), 0);
        EXPECT_NE(logic.currentRecNo(), copied);
        const payroll::EntryRow saved = logic.readRow(logic.currentRecNo());
        EXPECT_EQ(saved.fields.vop, copy ? QStringLiteral("130") : QStringLiteral("120"));
        EXPECT_DOUBLE_EQ(saved.fields.amount, 77);
        EXPECT_EQ(s.window->grid()->currentIndex().row(), logic.currentRow());
    }
}

// A run of entries of one statement kind: "Новый" keeps the kind shown, and a cost code is typed
// in capitals whatever the keyboard gives.
TEST(PayEntriesWindow, ANewEntryKeepsTheStatementKindAndCostCodesAreCapitals)
{
    WindowSession s;
    ASSERT_NE(s.openWindow(1, PayEntries::NewEntry), nullptr);
    auto *zt = s.control<QLineEdit>("EditZT");
    zt->clear();
    zt->setFocus();
    QTest::keyClicks(zt, QStringLiteral("z12a"));
    EXPECT_EQ(zt->text(), QStringLiteral("Z12A"));
    auto *kind = s.control<QComboBox>("cbDoc");
    kind->setCurrentText(QStringLiteral("Касса"));
    s.window->SbNewClick();
    EXPECT_TRUE(s.window->inEntry());
    EXPECT_EQ(kind->currentText(), QStringLiteral("Касса"));
}

} // namespace
// A pay window behind the window in use keeps still when the main window comes and goes: the
// directory stays on the employee the window in use stands on. Activated itself, it goes back to
// its own employee.
TEST(PayEntriesWindow, AWindowBehindTheWindowInUseLeavesTheDirectoryWhereItIs)
{
    WindowSession s;
    ASSERT_NE(s.openWindow(1, PayEntries::Browse), nullptr);
    QMdiArea area;
    area.show();
    area.addSubWindow(s.window)->show();
    gui::ChildWindow inUse(QStringLiteral("FormInUse"));
    area.addSubWindow(&inUse)->show();
    area.setActiveSubWindow(inUse.subWindow());
    ASSERT_TRUE(data::FindSR(s.dm(), 2));
    for (const QEvent::Type change : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent mainWindow(change);
        QCoreApplication::sendEvent(&area, &mainWindow);
    }
    xbase::Table &sr = *s.dm().TableSR.get();
    EXPECT_EQ(qint64(sr.number(sr.fieldIndex("TN"))), 2);
    area.setActiveSubWindow(s.window->subWindow());
    EXPECT_EQ(qint64(sr.number(sr.fieldIndex("TN"))), 1);
    area.removeSubWindow(&inUse);
}

} // namespace entriestest
