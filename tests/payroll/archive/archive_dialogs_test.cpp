// The archive and restore dialogs, offscreen: their texts, what they say after each outcome and
// where, the copy elsewhere, the gauge they borrow, the tables they close and open again, and
// the base entered again after a restore.
#include "archive_fixture.h"

#include "data/data_module.h"
#include "fake_window_host.h"
#include "gui/child_window.h"
#include "payroll/archive/archive_dialog.h"
#include "payroll/archive/restore_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace archivetest {
namespace {

using common::MessageKind;

// Another workstation in the base while it lives.
class OtherWorkstation
{
public:
    // Blocks until the child has printed its first line, so the test goes on only after the child
    // has reported on the base. If the child ends without a word, answer_ stays empty and inside()
    // is false.
    explicit OtherWorkstation(const fs::path &base)
        : child_(testproc::startChild(basefiles::kTool, {"hold", base.string(), "shared"}))
    {
        char line[64] = {};
        if (std::fgets(line, sizeof line, child_.fromChild))
            answer_ = line;
    }
    ~OtherWorkstation() { basefiles::finish(child_); }
    // fgets keeps the line end, hence the newline in the comparison. Tests assert this first,
    // because a refusal proves nothing unless the child really got in.
    bool inside() const { return answer_ == "ok\n"; }

private:
    testproc::ChildPipes child_;
    std::string answer_;
};

// Each test gets a fresh copy of the demo base, a fake host that records messages instead of
// showing them, and hooks that stand in for the clock, the sound and the copy dialog. A test
// builds its dialog on these and calls the button handlers directly or clicks the buttons.
class DialogTest : public ::testing::Test
{
protected:
    DialogTest()
    {
        host.dm = &session.dm();
        host.folder = session.qpath();
        // Fixes the day at 14 March 2025, so the archive name these tests expect is 20250314.zip
        // whenever they run.
        hooks.today = [] { return kToday; };
        hooks.playSound = [this](const QString &file) { sounds << file; };
        // Reads copyTo at the moment of the call, so a test may change it between dialogs. An
        // empty answer means that the user wants no copy.
        hooks.chooseCopy = [this](QWidget *, const QString &, const QString &proposed) {
            proposals << proposed;
            return copyTo;
        };
    }

    static QString text(richtext::Document &doc) { return doc.textDocument()->toPlainText(); }
    std::vector<QString> messages(MessageKind kind) const { return host.messages.texts(kind); }

    // Must stay above host: host.dm points into the session's data module, and members are
    // destroyed in reverse order, so the session outlives the host.
    Session session;
    gui::FakeWindowHost host;
    payroll::ArchiveDialogHooks hooks;
    QStringList sounds, proposals;
    QString copyTo;
};

TEST_F(DialogTest, ArchiveDialogOpensWithTodaysNameAndWarnsOfAnExistingArchive)
{
    // Written before the dialog is built, because the warning about an existing archive is
    // expected in the text as soon as the dialog is shown.
    writeText(session.path() / "ARC/20250314.zip", "earlier");
    payroll::ArchiveDialog dialog(host, nullptr, hooks);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Архивирование данных"));
    const QString t = text(dialog.text());
    EXPECT_TRUE(t.contains(QStringLiteral("Данная функция создает архивный файл с именем "
                                          "ГГГГММДД.zip, где")));
    EXPECT_TRUE(t.contains(QStringLiteral("     ДД - сегодняшний день.")));
    EXPECT_TRUE(t.contains(
        QStringLiteral(" Сответственно сегодня будет создан архив с именем 20250314.zip")));
    EXPECT_TRUE(t.contains(QStringLiteral("Архив ") + session.qpath() +
                           QStringLiteral("/ARC/20250314.zip уже существует!!!")))
        << t.toStdString();
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("20250314.zip"));
    EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
    // The base holds just the daily archive written above and no closing archive, so there is
    // nothing for this box to include.
    EXPECT_FALSE(dialog.lastMonthBox()->isEnabled());
    EXPECT_FALSE(dialog.lastMonthBox()->isChecked());
    EXPECT_EQ(dialog.createButton()->text(), QStringLiteral("Создать архив"));
    // The tables stay closed while the dialog is open and come back when it closes.
    EXPECT_FALSE(session.dm().TableSR.isOpen());
    dialog.reject();
    EXPECT_TRUE(session.dm().TableSR.isOpen());
}

TEST_F(DialogTest, ArchiveDialogOffersLastMonthsClosingArchiveTicked)
{
    // The closing archive is named by year and month alone. November 2025 is not the month before
    // hooks.today (March 2025), so the month looked for does not come from that date.
    writeText(session.path() / "ARC/202511.zip", "closing");
    payroll::ArchiveDialog dialog(host, nullptr, hooks);
    dialog.show();
    EXPECT_TRUE(dialog.lastMonthBox()->isEnabled());
    EXPECT_TRUE(dialog.lastMonthBox()->isChecked());
    EXPECT_EQ(dialog.lastMonthBox()->text(), QStringLiteral("Включить архив прошедшего месяца"));
}

TEST_F(DialogTest, ABadNameIsCalledOutAtTheNameField)
{
    payroll::ArchiveDialog dialog(host, nullptr, hooks);
    dialog.show();
    // The name is ..\x.zip, a path that leads out of the archive folder rather than a plain file
    // name.
    dialog.nameEdit()->setText(QStringLiteral("..\\x.zip"));
    dialog.Button1Click();
    ASSERT_EQ(host.messages.messages.size(), 1u);
    EXPECT_EQ(host.messages.messages[0].text, QStringLiteral("Неверно задано имя архива!!!"));
    EXPECT_EQ(host.messages.messages[0].control, dialog.nameEdit());
    // No proposal means that the handler stopped before it asked for a copy. The next check also
    // needs the ARC folder to exist, since is_empty throws on a missing path.
    EXPECT_TRUE(proposals.isEmpty());
    EXPECT_TRUE(fs::is_empty(session.path() / "ARC"));
}

TEST_F(DialogTest, TheArchiveIsCopiedWhereTheUserChoseAndSuccessIsSaidOnce)
{
    datatest::TempFolder elsewhere;
    // The second case runs in the same base, so it also packs over the archive that the first case
    // left under the same name.
    const struct
    {
        QString copyTo;
        QString said;
    } cases[] = {
        {elsewhere.qpath() + QStringLiteral("/копия.zip"),
         QStringLiteral("Успешное завершение операции!\nСкопировали файл ") + elsewhere.qpath() +
             QStringLiteral("/копия.zip")},
        {QString(), QStringLiteral("Успешное завершение операции!")},
    };
    for (const auto &c : cases) {
        // The host is shared by both passes. Without this, messages[0] below would still be the
        // first pass's message.
        host.messages.messages.clear();
        copyTo = c.copyTo;
        payroll::ArchiveDialog dialog(host, nullptr, hooks);
        dialog.show();
        dialog.passwordEdit()->setText(QStringLiteral("тайна"));
        dialog.Button1Click();
        ASSERT_EQ(messages(MessageKind::Info), std::vector<QString>{c.said});
        EXPECT_TRUE(messages(MessageKind::Error).empty());
        EXPECT_EQ(host.messages.messages[0].control, dialog.createButton());
        EXPECT_EQ(host.messages.messages[0].dx, 50);
        EXPECT_EQ(host.messages.messages[0].dy, -10);
        // The proposals add up over the passes, so the last one belongs to this pass. A name is
        // proposed even when the user then declines the copy.
        EXPECT_EQ(proposals.back(), QStringLiteral("20250314.zip"));
        const QString archive = session.qpath() + QStringLiteral("/ARC/20250314.zip");
        // entryNames opens the zip with the same password and fails the test if that does not
        // work. The case of the entry name is left open.
        EXPECT_TRUE(entryNames(archive, QStringLiteral("тайна"))
                        .contains(QStringLiteral("DBF/ZSETUP.DBF"), Qt::CaseInsensitive));
        // The copy must match the archive byte for byte; the second case made no copy to compare.
        if (!c.copyTo.isEmpty())
            EXPECT_EQ(datatest::readBytes(c.copyTo.toStdString()),
                      datatest::readBytes(archive.toStdString()));
        // The gauge was lent for the packing and given back; the tables are open again.
        EXPECT_GE(host.gaugeGivenBack, 1);
        EXPECT_TRUE(dialog.statusLine()->text().isEmpty());
        EXPECT_TRUE(dialog.createButton()->isEnabled());
        EXPECT_TRUE(session.dm().TableSR.isOpen());
    }
}

TEST_F(DialogTest, AFailedArchiveOrCopyIsAnErrorAndNeverASuccess)
{
    datatest::TempFolder elsewhere;
    // Short known contents, so that any replacement of the earlier archive or copy shows up in the
    // byte comparisons below.
    writeText(session.path() / "ARC/20250314.zip", "earlier archive");
    writeText(elsewhere.path() / "копия.zip", "earlier copy");
    copyTo = elsewhere.qpath() + QStringLiteral("/копия.zip");
    payroll::ArchiveDialog dialog(host, nullptr, hooks);
    dialog.show();

    // The archive damaged before its verify: nothing to copy, the earlier archive stays.
    platform::SetZipVerifyHook([](const QString &temporary) {
        // ReadWrite keeps the contents, while WriteOnly alone would truncate the file. Six bytes
        // are then overwritten in the middle and the size stays as it was.
        QFile f(temporary);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write("damage");
    });
    dialog.Button1Click();
    // The hook is not tied to the dialog, so it has to be removed here or the second archive would
    // be damaged too.
    platform::SetZipVerifyHook({});
    EXPECT_EQ(messages(MessageKind::Error).size(), 1u);
    EXPECT_TRUE(messages(MessageKind::Info).empty());
    EXPECT_TRUE(proposals.isEmpty());
    EXPECT_EQ(datatest::readBytes(session.path() / "ARC/20250314.zip"),
              QByteArray("earlier archive"));

    // The archive written, then the copy fails half way: the earlier copy stays.
    host.messages.messages.clear();
    // Optional, so that the limit can begin inside the hook and end straight after the click,
    // before the test does anything else.
    std::optional<FileSizeLimit> limit;
    hooks.chooseCopy = [&](QWidget *, const QString &, const QString &) {
        // The copy is asked for once the archive is written, so a limit set here hits the copy and
        // not the archive. FileSizeLimit ignores SIGXFSZ, so a write past 20000 bytes returns an
        // error instead of ending the process.
        limit.emplace(20000);
        return copyTo;
    };
    payroll::ArchiveDialog again(host, nullptr, hooks);
    again.show();
    again.Button1Click();
    limit.reset();
    // Guards the premise: an archive of 20000 bytes or less would be copied whole under the limit,
    // and there would be no failure to test.
    EXPECT_GT(fs::file_size(session.path() / "ARC/20250314.zip"), 20000u);
    EXPECT_TRUE(verifies(session.qpath() + QStringLiteral("/ARC/20250314.zip")));
    EXPECT_EQ(messages(MessageKind::Error).size(), 1u);
    EXPECT_TRUE(messages(MessageKind::Info).empty());
    EXPECT_EQ(datatest::readBytes(elsewhere.path() / "копия.zip"), QByteArray("earlier copy"));
    // The folder holds the earlier copy and nothing else, so the failed attempt left no partial
    // file beside it.
    EXPECT_EQ(ziptest::tree(elsewhere.qpath()), QStringList({QStringLiteral("копия.zip")}));
}

TEST_F(DialogTest, AnotherWorkstationGetsTheRefusalWithItsSound)
{
    OtherWorkstation other(session.path());
    ASSERT_TRUE(other.inside());
    payroll::ArchiveDialog dialog(host, nullptr, hooks);
    dialog.show();
    dialog.Button1Click();
    const QString t = text(dialog.text());
    EXPECT_TRUE(t.contains(QStringLiteral("Не могу создать архивную копию!!!")));
    EXPECT_TRUE(t.contains(QStringLiteral("Архивирование данных требует монопольный режим "
                                          "работы, но некоторые файлы базы открыты на другом "
                                          "рабочем месте.")));
    EXPECT_EQ(sounds, QStringList({QStringLiteral("Error.wav")}));
    // The refusal is written into the dialog's own text, not sent through the messenger.
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_TRUE(fs::is_empty(session.path() / "ARC"));
}

// The program's own windows, each with its own cursor on a table of the base, are no other
// user: "Сохранить в архиве" says it closes them, closes them and makes the archive.
TEST_F(DialogTest, TheProgramsOwnWindowsAreClosedBeforeTheArchive)
{
    // Its cursor is closed in the destructor, so closing the window is not enough: the table is
    // let go only when the object is freed.
    class ListLike : public gui::ChildWindow
    {
    public:
        explicit ListLike(data::TDMform &dm) : gui::ChildWindow(QStringLiteral("FormDoc")), dm_(dm)
        {
            data::OpenRequest r{QStringLiteral("DBF\\"), QStringLiteral("SPRRAB"), {}};
            open_ = dm_.OpenApDBF(table_, r).ok();
        }
        ~ListLike() override { dm_.CloseTable(table_); }
        bool open_ = false;

    private:
        data::TDMform &dm_;
        data::TableObject table_{QStringLiteral("TableWork")};
    };
    // The test never deletes the window itself. The QPointer turns null when the program frees it,
    // which is checked at the end.
    QPointer<ListLike> list = new ListLike(session.dm());
    ASSERT_TRUE(list->open_);
    list->showInHost(host);
    QString shown;
    bool archived = false, executed = false, clicked = false;
    // The dialog, whenever it shows: "Создать архив", the copy answered "Отмена", then closed.
    QTimer driver;
    // Execute blocks in the dialog's modal loop, so the dialog is worked from a timer that polls
    // every 20 ms until it is the active modal widget. The clicked flag makes sure that it is
    // driven once.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<payroll::ArchiveDialog *>(QApplication::activeModalWidget());
        if (!dialog || clicked)
            return;
        clicked = true;
        // A timer does not fire again while its own handler runs: the copy dialog has its own.
        QTimer noCopy;
        QObject::connect(&noCopy, &QTimer::timeout, [] {
            if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                files->reject();
        });
        noCopy.start(20);
        dialog->Button1Click();
        shown = text(dialog->text());
        // Today's archive (the real dialog names it after the real day).
        archived = fs::exists(session.path() / "ARC" /
                              (QDate::currentDate().toString("yyyyMMdd") + ".zip").toStdString());
        dialog->reject();
    });
    driver.start(20);
    // As the menu does: the command runs from the program's running event loop, whose windows
    // closed while it handles the command are freed only when control is back in that loop (a
    // dialog's own loop does not free them).
    QEventLoop program;
    // Queued before program.exec(), so the command starts from inside that loop. Calling Execute
    // directly would leave no outer loop running to free the closed list window.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(payroll::ArchiveDialog::Execute(host, nullptr));
        executed = true;
    });
    QTimer watch;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The executed flag is set after Execute returns, so the normal exit waits until control
        // is back in the outer loop. The 60 seconds bound the wait if that never happens.
        if ((executed && clicked && !QApplication::activeModalWidget()) || clock.elapsed() > 60000)
            program.quit();
    });
    watch.start(50);
    program.exec();
    driver.stop();
    // Null means that the window was destroyed, not just hidden, and its cursor closed with it.
    EXPECT_TRUE(list.isNull());
    EXPECT_FALSE(shown.contains(QStringLiteral("Не могу создать архивную копию")))
        << shown.toStdString();
    EXPECT_TRUE(archived);
    const std::vector<QString> told = messages(MessageKind::Info);
    ASSERT_FALSE(told.empty());
    // The first message must be the announcement that windows will be closed; the outcome of the
    // archiving may follow it.
    EXPECT_EQ(told.front(),
              QStringLiteral("Архивирование данных требует монопольного режима работы: окна "
                             "программы будут закрыты."));
}

TEST_F(DialogTest, RestoreDialogWarnsAndTakesOnlyAnExistingFile)
{
    // Stands in for the file dialog. The first call of archivedChangedBase() in the program packs
    // the archive, and later calls return the same path.
    hooks.chooseArchive = [](QWidget *, const QString &) {
        return QString::fromStdString(archivedChangedBase().zip.string());
    };
    payroll::RestoreDialog dialog(host, nullptr, hooks);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Загрузить из архива"));
    const QString t = text(dialog.text());
    EXPECT_TRUE(t.contains(QStringLiteral("все текущие данные будут уничтожены!!!")));
    EXPECT_TRUE(t.contains(QStringLiteral("и нажмите кнопочку \"Извлечь из архива\"")));
    EXPECT_EQ(dialog.extractButton()->text(), QStringLiteral("Извлечь из  архива"));
    EXPECT_FALSE(dialog.extractButton()->isEnabled());
    // The button follows the field's text as it changes: a path to a file that does not exist
    // leaves it disabled, and the browsed archive enables it.
    dialog.fileEdit()->setText(session.qpath() + QStringLiteral("/ARC/нет.zip"));
    EXPECT_FALSE(dialog.extractButton()->isEnabled());
    dialog.browseButton()->click();
    EXPECT_EQ(dialog.fileEdit()->text(),
              QString::fromStdString(archivedChangedBase().zip.string()));
    EXPECT_TRUE(dialog.extractButton()->isEnabled());
    // The tables are closed only while a restore runs.
    EXPECT_TRUE(session.dm().TableSR.isOpen());
}

TEST_F(DialogTest, AFailedRestoreSaysWhyAndOpensTheTablesAgain)
{
    // A second base in its own folder, used to make an archive with a password. The restore itself
    // is aimed at the fixture's session.
    Session source(changedBase());
    const payroll::ArchiveOutcome secret =
        source.archive(QStringLiteral("secret.zip"), QStringLiteral("тайна"));
    ASSERT_TRUE(secret.ok());
    payroll::RestoreDialog dialog(host, nullptr, hooks);
    dialog.show();
    dialog.fileEdit()->setText(secret.archivePath);
    dialog.passwordEdit()->setText(QStringLiteral("не та"));
    dialog.Button1Click();
    EXPECT_TRUE(text(dialog.text()).startsWith(QStringLiteral("Ошибка при распаковке файлов!!! ")));
    EXPECT_FALSE(dialog.baseChanged());
    EXPECT_TRUE(session.dm().TableSR.isOpen());

    // Started after the wrong-password attempt, so that the first failure comes from the password
    // alone. The right password is then given, which leaves the other workstation as the cause of
    // the second.
    OtherWorkstation other(session.path());
    ASSERT_TRUE(other.inside());
    dialog.passwordEdit()->setText(QStringLiteral("тайна"));
    dialog.Button1Click();
    EXPECT_TRUE(text(dialog.text()).contains(QStringLiteral("Не могу создать архивную копию!!!")));
    // One sound for two failures: the refusal plays it, the wrong password does not.
    EXPECT_EQ(sounds, QStringList({QStringLiteral("Error.wav")}));
    EXPECT_FALSE(dialog.baseChanged());
    dialog.reject();
    // Closing the dialog enters the base again only after a restore has changed it, and both
    // attempts left it unchanged.
    EXPECT_EQ(host.enteredAgain, 0);
}

TEST_F(DialogTest, ARestoreEndsInTheBaseEnteredAgain)
{
    const QString zip = QString::fromStdString(archivedChangedBase().zip.string());
    QString shown;
    // Queued before Execute, which blocks; the lambda runs in the dialog's modal loop, where the
    // dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<payroll::RestoreDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->fileEdit()->setText(zip);
        dialog->extractButton()->click();
        // Copied out before the dialog is closed, because the dialog belongs to Execute and cannot
        // be read once that returns.
        shown = text(dialog->text());
        dialog->closeButton()->click();
    });
    payroll::RestoreDialog::Execute(host, nullptr);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Успешное завершение операции!!! ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Прежние данные сохранены в архиве ARC\\")));
    EXPECT_EQ(host.enteredAgain, 1);
    EXPECT_EQ(host.helpTopic, QStringLiteral("zarmain.htm"));
    // The session began as a copy of the demo base, whose rows differ from the changed base, so
    // equal dumps mean that the tables really came from the archive.
    EXPECT_TRUE(sameDumps(dumpBase(session.path()), dumpBase(changedBase())));
}

} // namespace
} // namespace archivetest
