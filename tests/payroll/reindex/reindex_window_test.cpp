// The index window, offscreen: the list with its ticks and count, "Все файлы", the warning when a
// ticked table is in use elsewhere, the rebuild, one window at a time, and the tables opened
// again when it closes.
#include "../archive/archive_fixture.h"

#include "fake_window_host.h"
#include "payroll/reindex/reindex_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextDocument>

namespace archivetest {
namespace {

using payroll::ReindexWindow;

// Drives the index rebuild window through its own buttons and boxes, with a fake host standing
// where the main window would be. The constructor hands the session's data module and folder to
// the host, and each test then opens the window with Execute and reads back ticks, status line and
// text. The tests share no window, because the fixture is built anew for each one. The helpers
// rowOf and checked read through the window pointer, so a test has to open the window before
// calling them.
class ReindexWindowTest : public ::testing::Test
{
protected:
    ReindexWindowTest()
    {
        host.dm = &session.dm();
        host.folder = session.qpath();
    }
    ~ReindexWindowTest() override
    {
        // The QPointer turns null by itself once the window is destroyed, so a window already gone
        // is not deleted twice. Deleting it in the destructor body ends it before the host and
        // session members it was opened with.
        if (window)
            delete window.data();
    }
    static QString text(ReindexWindow &w) { return w.text().textDocument()->toPlainText(); }
    int rowOf(const QString &description) const
    {
        for (int i = 0; i < window->fileList()->count(); ++i)
            if (window->fileList()->item(i)->text() == description)
                return i;
        // The row is found by its shown text, so the tests do not depend on the order of the list;
        // -1 means no row has that text.
        return -1;
    }
    int checked() const
    {
        int n = 0;
        for (int i = 0; i < window->fileList()->count(); ++i)
            n += window->fileList()->item(i)->checkState() == Qt::Checked;
        return n;
    }

    // Members are built in this order and destroyed in reverse, so the session outlives the host,
    // which keeps a pointer to its data module.
    Session session;
    gui::FakeWindowHost host;
    QPointer<ReindexWindow> window;
};

TEST_F(ReindexWindowTest, OpensWithEveryFileTickedAndCountsTheTicks)
{
    window = ReindexWindow::Execute(host);
    ASSERT_TRUE(window);
    const int files = int(session.dm().FileList().size());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Восстановление индексных файлов "));
    EXPECT_EQ(window->fileList()->count(), files);
    EXPECT_EQ(window->fileList()->item(0)->text(), QStringLiteral("Справочник работников"));
    EXPECT_EQ(checked(), files);
    EXPECT_TRUE(window->allFilesBox()->isChecked());
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Отмеченно %1 файлов...").arg(files));
    EXPECT_TRUE(text(*window).contains(
        QStringLiteral("Данная функция восстанавливает индексные файлы программы")));
    EXPECT_TRUE(window->rebuildButton()->isEnabled());
    EXPECT_EQ(host.tabs.count(window->handle()), 1u);

    // The box was ticked, so one click turns it off and takes the ticks off all rows with it;
    // without a tick the rebuild button goes grey.
    window->allFilesBox()->click();
    EXPECT_EQ(checked(), 0);
    EXPECT_FALSE(window->rebuildButton()->isEnabled());
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Ни одного файла не отмеченно..."));
    window->fileList()->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(window->rebuildButton()->isEnabled());
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Отмеченно 1 файлов..."));

    // A second command brings the open window forward.
    EXPECT_EQ(ReindexWindow::Execute(host), nullptr);
    EXPECT_EQ(host.broughtForward, window);
}

TEST_F(ReindexWindowTest, WarnsOfATableInUseElsewhereThenRebuildsTheRest)
{
    window = ReindexWindow::Execute(host);
    ASSERT_TRUE(window);
    const int files = window->fileList()->count();
    const int kadrs = rowOf(QStringLiteral("Кадровые приказы"));
    ASSERT_GE(kadrs, 0);
    {
        // The holder lives until the end of this block and keeps the table in use during both
        // clicks, so the second rebuild also has to get by without it.
        datatest::Holder other(
            xbase::Environment::tablePath((session.path() / "DBF/KADRS").string()));
        ASSERT_TRUE(other.holding());
        // The first click stops at the warning: it unticks the held table and leaves the button
        // enabled for a second click, which rebuilds the rest.
        window->rebuildButton()->click();
        const QString t = text(*window);
        EXPECT_TRUE(t.contains(QStringLiteral("Обратите внимание!")));
        EXPECT_TRUE(t.contains(QStringLiteral("Файлы  (1) , с которых снята отметка, не могут "
                                              "быть проиндексированы,")))
            << t.toStdString();
        EXPECT_EQ(window->fileList()->item(kadrs)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(window->allFilesBox()->isChecked()) << "not every file is ticked now";
        EXPECT_EQ(window->statusLine()->text(),
                  QStringLiteral("Отмеченно %1 файлов...").arg(files - 1));
        EXPECT_TRUE(window->rebuildButton()->isEnabled());

        window->rebuildButton()->click();
    }
    EXPECT_TRUE(text(*window).contains(QStringLiteral("успешно завершено !!!")));
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("Успешное завершение операции..."));
    EXPECT_FALSE(window->rebuildButton()->isEnabled());
    EXPECT_EQ(checked(), 0);
    EXPECT_FALSE(window->allFilesBox()->isChecked()) << "unticked along with the files";
    // Ticking it again ticks every file for another rebuild.
    window->allFilesBox()->click();
    EXPECT_EQ(checked(), files);
    EXPECT_TRUE(window->rebuildButton()->isEnabled());
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(ReindexWindowTest, ClosingOpensTheMainTablesAgain)
{
    window = ReindexWindow::Execute(host);
    ASSERT_TRUE(window);
    // Clears all the ticks, so that the rebuild below runs for the one table ticked next.
    window->allFilesBox()->click();
    window->fileList()
        ->item(rowOf(QStringLiteral("Рабочие календари")))
        ->setCheckState(Qt::Checked);
    window->rebuildButton()->click();
    // The rebuild leaves this table closed, which makes the check after the close button
    // meaningful: closing the window is what opens it again.
    EXPECT_FALSE(session.dm().TableSR.isOpen());
    window->closeButton()->click();
    EXPECT_TRUE(session.dm().TableSR.isOpen());
    EXPECT_TRUE(session.dm().TableOt.isOpen());
}

} // namespace
} // namespace archivetest
