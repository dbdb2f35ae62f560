// The employee archive's windows offscreen: the month list with its totals and buttons, a month
// added through its window and made current, the month's rows with the statement-line window in
// archive mode, and the data module's TableARC following the current month.
#include "../../gui/fake_window_host.h"
#include "archive_fixture.h"

#include "payroll/history/archive_windows.h"
#include "payroll/history/employee_archive_window.h"
#include "payroll/statements/statement_line_window.h"
#include "richtext/document.h"
#include "richtext/document_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace archivetest {
namespace {

using payroll::ArchiveMonthAddWindow;
using payroll::ArchiveMonthRowsWindow;
using payroll::EmployeeArchiveWindow;

class WindowSession : public entriestest::Session
{
public:
    WindowSession() : entriestest::Session(archiveBase()) { host.dm = &dm(); }
    ~WindowSession()
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }
    EmployeeArchiveWindow *open(const char *tn = "1")
    {
        dm().CurrentKey = QString::fromLatin1(tn);
        window = EmployeeArchiveWindow::Execute(host);
        return window;
    }
    template <class W> W *child() const
    {
        for (gui::ChildWindow *w : host.childWindows())
            if (auto *found = qobject_cast<W *>(w))
                return found;
        return nullptr;
    }
    bool enabled(const char *button) const
    {
        return window->findChild<QToolButton *>(QString::fromLatin1(button))->isEnabled();
    }
    gui::FakeWindowHost host;
    QPointer<EmployeeArchiveWindow> window;
};

QString panelText(const richtext::Document &doc)
{
    return doc.textDocument()->toPlainText();
}

TEST(EmployeeArchiveWindow, ShowsHisMonthsWithTheTotalsOfTheCurrentOne)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    EXPECT_EQ(s.window->windowTitle(), QStringLiteral("Архив данных: Антонов Андрей Ильич"));
    EXPECT_EQ(s.window->windowKey(), QStringLiteral("1"));
    EXPECT_EQ(s.window->grid()->model()->rowCount(), 2);
    EXPECT_EQ(s.window->grid()->currentIndex().row(), 1);
    EXPECT_TRUE(panelText(s.window->totalsDocument())
                    .contains(QStringLiteral("Итоги за Январь 2025 года")));
    EXPECT_TRUE(panelText(s.window->totalsDocument()).contains(QStringLiteral("5 050.00")));
    for (const char *b : {"SbNew", "SbCopy", "SbEdit", "SbListVop", "SbDelete"})
        EXPECT_TRUE(s.enabled(b)) << b;

    s.window->grid()->setCurrentIndex(s.window->grid()->model()->index(0, 0));
    EXPECT_TRUE(panelText(s.window->totalsDocument())
                    .contains(QStringLiteral("Итоги за Октябрь 2024 года")));
    // However narrow the window was, the panel shows its figures whole.
    s.window->resize(300, 400);
    s.window->grid()->setCurrentIndex(s.window->grid()->model()->index(1, 0));
    s.window->show();
    QApplication::processEvents();
    auto *rv = s.window->findChild<richtext::DocumentView *>(QStringLiteral("rv"));
    ASSERT_NE(rv, nullptr);
    EXPECT_LE(rv->document()->size().width(), rv->viewport()->width() + 1);
    s.window->grid()->setCurrentIndex(s.window->grid()->model()->index(0, 0));

    // Leaving the window puts the data module's TableARC on the current month.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(s.window, &deactivate);
    ASSERT_TRUE(s.dm().TableARC.isOpen());
    EXPECT_EQ(s.dm().TableARC->recno(), archiveRecNo(s.path(), "1", "202410"));

    // "Данные" hands the kind to the record window.
    s.window->SbEditClick();
    EXPECT_EQ(s.dm().EditKind, QStringLiteral("ARC"));

    // One window per employee.
    EXPECT_EQ(EmployeeArchiveWindow::Execute(s.host), nullptr);
    EXPECT_EQ(s.host.broughtForward, s.window.data());
}

TEST(EmployeeArchiveWindow, WithoutMonthsOnlyANewMonthCanBeAsked)
{
    WindowSession s;
    EXPECT_EQ(s.open("0"), nullptr);
    EXPECT_EQ(s.host.messages.messages.back().text, QStringLiteral("Не выбран сотрудник"));
    ASSERT_TRUE(s.open("12"));
    EXPECT_EQ(s.window->grid()->model()->rowCount(), 0);
    EXPECT_TRUE(panelText(s.window->totalsDocument()).trimmed().isEmpty());
    EXPECT_TRUE(s.enabled("SbNew"));
    for (const char *b : {"SbCopy", "SbEdit", "SbListVop", "SbDelete"})
        EXPECT_FALSE(s.enabled(b)) << b;
}

TEST(EmployeeArchiveWindow, AMonthAddedInItsWindowBecomesCurrent)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    s.window->SbCopyClick();
    ArchiveMonthAddWindow *add = s.child<ArchiveMonthAddWindow>();
    ASSERT_TRUE(add);
    QPointer<ArchiveMonthAddWindow> guard(add);
    EXPECT_EQ(add->windowTitle(),
              QStringLiteral("Новый месяц архива Антонов Андрей Ильич : копия"));
    auto *year = add->findChild<QLineEdit *>(QStringLiteral("EditYear"));
    auto *month = add->findChild<QComboBox *>(QStringLiteral("cbMes"));
    EXPECT_EQ(add->findChild<QLineEdit *>(QStringLiteral("EditTn"))->text(), QStringLiteral("1"));
    EXPECT_FALSE(add->findChild<QLineEdit *>(QStringLiteral("EditTn"))->isEnabled());
    EXPECT_EQ(year->text(), QStringLiteral("2025"));
    EXPECT_EQ(month->currentText(), QStringLiteral("Март"));
    EXPECT_EQ(month->count(), 12);
    // A small window that works as a dialog: only the system menu, in the middle of the screen.
    const Qt::WindowFlags flags = add->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(add->isMaximized());
    const QRect screen = add->screen()->availableGeometry();
    EXPECT_LE((add->frameGeometry().center() - screen.center()).manhattanLength(), 10);

    // The pay month is refused and the window stays.
    add->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    QApplication::processEvents();
    ASSERT_TRUE(guard);
    month->setCurrentIndex(1);
    add->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(guard);

    s.window->FormActivate();
    EXPECT_EQ(s.window->grid()->model()->rowCount(), 3);
    EXPECT_EQ(s.window->logic().currentMonth(), QStringLiteral("202502"));
    EXPECT_EQ(s.dm().NewArchivRecNo, 0);
    EXPECT_TRUE(panelText(s.window->totalsDocument())
                    .contains(QStringLiteral("Итоги за Февраль 2025 года")));
}

// F2, F4 and F8 press their buttons from the personnel-number field too, on the archive of the
// number typed there; Ins and Del stay the field's editing keys.
TEST(EmployeeArchiveWindow, KeysInTheNumberFieldActOnTheEmployeeTyped)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    auto *tn = s.window->findChild<QLineEdit *>(QStringLiteral("EditTn"));
    ASSERT_TRUE(tn);

    tn->setFocus();
    QTest::keyClick(tn, Qt::Key_Insert);
    QTest::keyClick(tn, Qt::Key_Delete);
    EXPECT_EQ(s.child<ArchiveMonthAddWindow>(), nullptr);
    EXPECT_EQ(s.window->grid()->model()->rowCount(), 2);

    QTest::keyClick(tn, Qt::Key_F4);
    EXPECT_EQ(s.dm().EditKind, QStringLiteral("ARC"));

    // A number nobody has: refused, nothing opened.
    tn->setText(QStringLiteral("999"));
    QTest::keyClick(tn, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(s.child<ArchiveMonthAddWindow>(), nullptr);
    EXPECT_EQ(s.window->logic().employee(), 1);

    tn->setText(QStringLiteral("12"));
    QTest::keyClick(tn, Qt::Key_F2);
    EXPECT_EQ(s.window->logic().employee(), 12);
    ArchiveMonthAddWindow *add = s.child<ArchiveMonthAddWindow>();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->findChild<QLineEdit *>(QStringLiteral("EditTn"))->text(), QStringLiteral("12"));
}

TEST(ArchiveMonthRowsWindow, ListsTheMonthAndEntersItsRowsInArchiveMode)
{
    WindowSession s;
    ASSERT_TRUE(s.open());
    // Enter on a month opens its rows (F4 would open its data).
    QTest::keyClick(s.window->grid(), Qt::Key_Return);
    ArchiveMonthRowsWindow *rows = s.child<ArchiveMonthRowsWindow>();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->windowTitle(),
              QStringLiteral("Архив начислений: Антонов Андрей Ильич Январь 2025 года"));
    EXPECT_EQ(rows->grid()->model()->rowCount(), 4);
    EXPECT_TRUE(
        panelText(rows->totalsDocument()).contains(QStringLiteral("Итоги за Январь 2025 года")));

    rows->SbEditClick();
    payroll::StatementLineWindow *line = s.child<payroll::StatementLineWindow>();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->logic().archive());
    EXPECT_EQ(line->logic().mode(), QLatin1Char('k'));
    EXPECT_EQ(line->logic().header().month, QStringLiteral("202501"));
    delete line;

    // A row deleted after "Да": the list and its totals follow.
    s.host.messages.scriptAnswer(common::DialogResult::Yes);
    rows->SbDeleteClick();
    EXPECT_EQ(rows->grid()->model()->rowCount(), 3);
    EXPECT_EQ(rowsWhere(rowsOf(s.path(), "DBF/ZARARC"), {{"MES", "202501"}}).size(), 3u);
}

} // namespace
} // namespace archivetest
