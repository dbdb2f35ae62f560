// The runner window's "Документация" and the copy it offers, as the shell registers them:
// the button opens the definition's reference documents (one window per definition), and the
// copy hook shows the copy dialog over the files the programs made and gives back the folder
// written into.
#include "../engine/engine_fixture.h"
#include "fake_window_host.h"

#include "reports/copying/copy_disk_form.h"
#include "reports/copying/file_copy.h"
#include "reports/definitions/definition_record.h"
#include "reports/reference/ref_doc_window.h"
#include "reports/report_services.h"
#include "reports/runner/runner_hooks.h"
#include "reports/runner/runner_window.h"

#include "gui/button_edit.h"
#include "lang/stdlib/stdlib_files.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

// Sets up a host the way the shell does, with the report services and the runner hooks registered,
// and reaches the windows through the runner's buttons or the registered hook. Definitions are
// appended to MASSOT directly and addressed by record number. The files a program makes are
// tracked in a list shared by the whole process, which is why it is reset before and after each
// test. Copy dialogs are modal and block the call that shows them, so a timer has to be started
// beforehand to fill them in and close them from inside their event loop.
class RunnerHooksTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        fs::create_directories(file("TXT"));
        host.dm = &dm;
        host.folder = QString::fromStdString(folder.path().string());
        // The host's members are set before this, since the handlers are built from the host, and
        // both registrations come before any runner window opens.
        host.serviceSet.provide(reports::ReportServiceHandlers(host));
        reports::ProvideRunnerHooks();
        lang::programFiles().reset();
    }
    void TearDown() override
    {
        // The windows go before EngineTest::TearDown, because they were opened on the data module
        // that belongs to that fixture.
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        lang::programFiles().reset();
        EngineTest::TearDown();
    }
    // The row is written straight into the file, so the data module's tables are closed for it and
    // opened again afterwards. An appended record is the last one, so the record count is its
    // number.
    int addDefinition(const std::map<std::string, std::string> &fields)
    {
        dm.CloseAllFiles();
        appendRow("DBF/MASSOT", fields);
        EXPECT_TRUE(dm.OpenAll());
        return int(dm.TableOt->recCount());
    }
    gui::FakeWindowHost host;
};

TEST_F(RunnerHooksTest, DocumentationOpensTheDefinitionsReferenceDocumentsOnce)
{
    const int recNo = addDefinition({{"ID", "OT"},
                                     {"ID_OT", "SR"},
                                     {"NO_OT", "41"},
                                     {"NAMEOT", "Ведомость"},
                                     {"INFO", "Name=\"Инструкция\", Path=\"Sablon\\Instr.rtf\";"}});
    reports::TFormReport *runner = reports::TFormReport::Open(host, recNo);
    ASSERT_NE(runner, nullptr);
    auto *doc = runner->findChild<QPushButton *>(u"BitBtnDoc"_s);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->isEnabled());

    // The first click opens the window, the second has to find it again: the count is 1 both
    // times.
    for (int click = 0; click < 2; ++click) {
        doc->click();
        int open = 0;
        reports::TFormInfoDoc *docs = nullptr;
        for (gui::ChildWindow *w : host.childWindows())
            if (auto *d = qobject_cast<reports::TFormInfoDoc *>(w)) {
                ++open;
                docs = d;
            }
        ASSERT_EQ(open, 1) << "click " << click;
        EXPECT_EQ(docs->windowTitle(), u"Справочные материалы: Ведомость"_s);
        ASSERT_EQ(docs->entryList()->count(), 1);
        EXPECT_EQ(docs->entryList()->item(0)->text(), u"Инструкция"_s);
    }
}

TEST_F(RunnerHooksTest, TheCopyHookShowsTheMadeFilesAndGivesBackTheFolderWrittenInto)
{
    // The program names its files relative to the current folder, so this makes "TXT\spisok.txt"
    // land inside the test base.
    QDir::setCurrent(host.folder);
    // Makes the entry a report program would have left in the shared list; a positive result is
    // the handle of the new file.
    ASSERT_GT(lang::programFiles().create(u"TXT\\spisok.txt"_s), 0);
    fs::create_directories(file("OUT"));
    const auto &copy = reports::CurrentRunnerHooks().CopyMadeFiles;
    ASSERT_TRUE(copy);

    struct Case
    {
        const char *what;
        bool write;
        QString expected;
    };
    const QString out = QString::fromStdString(file("OUT").string());
    // Closing without writing gives back the folder that was passed in, here "A:\"; after a write
    // the result is the folder actually used.
    const Case cases[] = {
        {"closed without writing", false, u"A:\\"_s},
        {"written into a folder", true, out},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        // Queued before the hook is called, because that call does not return while the dialog is
        // open. The timer fires in the dialog's own event loop, where it is the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            auto *dialog =
                qobject_cast<reports::TCopyDiskForm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < dialog->fileList()->count(); ++i)
                shown << dialog->fileList()->item(i)->text();
            if (c.write) {
                dialog->folderBox()->setText(out);
                dialog->writeClicked();
            }
            // Needed in both cases: writing does not close the dialog, and the hook returns only
            // once it is closed.
            dialog->reject();
        });
        EXPECT_EQ(copy(host, u"A:\\"_s), c.expected);
        EXPECT_EQ(shown, QStringList{u"spisok.txt"_s});
    }
    EXPECT_TRUE(fs::exists(file("OUT/spisok.txt")));
}

// A report whose code writes a text file and opens a table, run through the runner window:
// at its end the copy dialog offers both files, the table with its memo file, and the folder
// written into becomes the definition's PATH_COPY.
TEST_F(RunnerHooksTest, ARunThatMadeFilesOffersThemInTheCopyDialogAtItsEnd)
{
    // The memo field PRIM gives the table a second file, which the copy has to take along.
    ASSERT_TRUE(dm.CreateDBF(QString::fromStdString(file("WORK/Svod.dbf").string()), dm.TableWork,
                             {{"TN", "N", 6, 0, ""}, {"PRIM", "M", 10, 0, ""}}));
    QDir::setCurrent(host.folder); // the program works in the base folder
    // BEFOR holds the code that makes the files: it creates and closes the text file, then opens
    // the table. That gives two offered lines, in that order.
    const int recNo = addDefinition(
        {{"ID", "OT"},
         {"ID_OT", "SR"},
         {"NO_OT", "43"},
         {"NAMEOT", "Выгрузка"},
         {"NORAS", "T"},
         {"KEY_1", "1"},
         {"STRLIST", "100"},
         {"REC", "Name=\"Npp\", Type=\"N\", Len=3;\r\n<Formula>\r\nNpp\r\n<\\Formula>\r\n"},
         {"BEFOR", "H = FCREATE(\"TXT\\spisok.txt\")\r\nX = FPUTS(H, \"Список\")\r\n"
                   "X = FCLOSE(H)\r\nX = OPENDBF(\"SV\", \"WORK\\Svod.dbf\")"}});
    reports::TFormReport *runner = reports::TFormReport::Open(host, recNo);
    ASSERT_NE(runner, nullptr);

    fs::create_directories(file("OUT"));
    const QString out = QString::fromStdString(file("OUT").string());
    QStringList offered;
    QString caption;
    // A repeating timer, since the dialog appears at the end of the run and not right after the
    // click. Ticks before that find no copy dialog and do nothing.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *dialog =
                qobject_cast<reports::TCopyDiskForm *>(QApplication::activeModalWidget())) {
            caption = dialog->countLabel()->text();
            for (int i = 0; i < dialog->fileList()->count(); ++i)
                offered << dialog->fileList()->item(i)->text();
            dialog->folderBox()->setText(out);
            dialog->writeClicked();
            dialog->reject();
        }
    });
    watch.start();
    // Blocks until the report has run and the dialog was closed by the timer, so everything below
    // sees the finished state.
    runner->findChild<QPushButton *>(u"BitBtn1"_s)->click();
    watch.stop();

    EXPECT_EQ(caption, u"Файлы для копирования ( 2 ) :"_s)
        << host.messages.texts(common::MessageKind::Error).size();
    EXPECT_EQ(offered, (QStringList{u"spisok.txt"_s, u"Svod.dbf"_s}));
    // The list still holds both files after the copy, which is what lets the copy button offer
    // them again.
    const std::vector<reports::FileToCopy> files = reports::FilesToCopy(dm);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].paths.size(), 2) << files[1].paths.join(u' ').toStdString(); // with its memo
    EXPECT_TRUE(runner->findChild<QPushButton *>(u"BitBtnCopy"_s)->isEnabled());

    // Written into the folder, which the run keeps as the definition's PATH_COPY.
    EXPECT_TRUE(fs::exists(file("OUT/spisok.txt")));
    EXPECT_TRUE(fs::exists(file("OUT/Svod.dbf")));
    // Loaded again from the table, so it shows the folder that was stored and not one merely kept
    // by the window.
    const std::optional<reports::ReportDefinition> def = reports::LoadDefinition(dm, recNo);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->PATH_COPY, out);

    // "Копировать" afterwards: the dialog starts in that folder, and the one written into
    // next becomes PATH_COPY too.
    fs::create_directories(file("OUT2"));
    const QString out2 = QString::fromStdString(file("OUT2").string());
    QString startedIn;
    // A single shot is enough this time: the button shows the dialog directly, with no run before
    // it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<reports::TCopyDiskForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before the box is overwritten, so it shows the folder the dialog itself proposed:
        // OUT, taken over from the first copy.
        startedIn = dialog->folderBox()->text();
        dialog->folderBox()->setText(out2);
        dialog->writeClicked();
        dialog->reject();
    });
    runner->findChild<QPushButton *>(u"BitBtnCopy"_s)->click();
    EXPECT_EQ(startedIn, out);
    EXPECT_TRUE(fs::exists(file("OUT2/spisok.txt")));
    const std::optional<reports::ReportDefinition> again = reports::LoadDefinition(dm, recNo);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PATH_COPY, out2);
}

} // namespace
