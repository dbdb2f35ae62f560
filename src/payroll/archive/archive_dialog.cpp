/*
 * Packs the base into a zip archive from a modal dialog. Execute has the program's own windows
 * closed, then runs the dialog; the first show leads to Opened, which asks the archiver for
 * today's name and fills the fields. Button1Click makes the archive, offers to copy it and reopens
 * the tables. tablesClosed_ carries the state between these steps and the base class's done().
 */
#include "payroll/archive/archive_dialog.h"

#include "payroll/archive/archive_shape.h"
#include "payroll/archive/archive_texts.h"
#include "payroll/shared/service_windows.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/gauge_loan.h"
#include "gui/window_host.h"
#include "platform/sound_player.h"
#include "richtext/document_view.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace payroll {

namespace {

// Returns an empty string when the user cancels, which callers take as no file chosen.
QString chooseFile(QWidget *parent, QFileDialog::AcceptMode mode, const QString &folder,
                   const QString &proposed, const QString &filter)
{
    QFileDialog dialog(parent);
    // Saving has to accept a name that does not exist yet, while opening insists on an existing
    // file. The default suffix turns a typed "copy" into "copy.zip".
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    dialog.setDirectory(folder);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// The real file dialogs, sound and clock, set apart so that the dialog can be run with others. The
// folder is captured by value, so the hooks do not depend on the argument's lifetime.
ArchiveDialogHooks DesktopArchiveHooks(const QString &programFolder)
{
    ArchiveDialogHooks h;
    h.chooseCopy = [](QWidget *parent, const QString &folder, const QString &proposed) {
        return chooseFile(parent, QFileDialog::AcceptSave, folder, proposed,
                          QStringLiteral("Архив (*.zip)"));
    };
    h.chooseArchive = [](QWidget *parent, const QString &folder) {
        return chooseFile(parent, QFileDialog::AcceptOpen, folder, {},
                          QStringLiteral("Файл формата ZIP (*.zip)"));
    };
    h.playSound = [programFolder](const QString &file) {
        platform::SoundPlayer::instance().PlaySoundFile(QDir(programFolder).filePath(file));
    };
    h.today = [] { return QDate::currentDate(); };
    return h;
}

bool ArchiveDialog::Execute(gui::WindowHost &host, QWidget *parent)
{
    if (!host.dataModule())
        return false;
    // Closing windows may destroy the parent before the callback runs, so it is held by a guarded
    // pointer.
    QPointer<QWidget> owner(parent);
    return RunWithoutOwnWindows(
        host,
        QStringLiteral("Архивирование данных требует монопольного режима работы: окна программы "
                       "будут закрыты."),
        [&host, owner, hadParent = parent != nullptr] {
            // A null owner alone is ambiguous: hadParent tells a parent that has since been
            // destroyed, where nothing is shown, from a call made without one.
            if (hadParent && !owner)
                return;
            const QString topic = host.HelpTopic();
            host.setHelpTopic(QString::fromLatin1(kHelpTopic));
            {
                // The inner block destroys the dialog before the previous help topic is put back.
                ArchiveDialog dialog(host, owner,
                                     DesktopArchiveHooks(host.dataModule()->ProgramFolder()));
                dialog.exec();
            }
            host.setHelpTopic(topic);
        });
}

// Dereferences the host's data module, so one must be present; Execute checks this beforehand.
ArchiveDialog::ArchiveDialog(gui::WindowHost &host, QWidget *parent, ArchiveDialogHooks hooks)
    : ArchiveFrame(host, parent, std::move(hooks), ArchiveStyles(), QStringLiteral("FormArchiv"),
                   QStringLiteral("Архивирование данных")),
      archiver_(*host.dataModule()), name_(new QLineEdit),
      lastMonth_(new QCheckBox(QStringLiteral("Включить архив прошедшего месяца"))),
      create_(new QPushButton(QStringLiteral("Создать архив")))
{
    name_->setObjectName(QStringLiteral("Edit1"));
    lastMonth_->setObjectName(QStringLiteral("cb1"));
    create_->setObjectName(QStringLiteral("Button1"));

    auto *fields = new QGridLayout;
    auto *nameLabel = new QLabel(QStringLiteral("Имя архива"));
    nameLabel->setBuddy(name_);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(name_, 0, 1);
    // Row 1 is left free for the password, which Assemble places there.
    fields->addWidget(lastMonth_, 2, 1);
    Assemble(fields, 1, create_);
    connect(create_, &QPushButton::clicked, this, &ArchiveDialog::Button1Click);
}

// Called by the frame at the first show, once the other windows are closed.
void ArchiveDialog::Opened()
{
    opening_ = archiver_.Open(hooks_.today());
    // Set when the archiver goes to work on the base; cleared after OpenAll in Button1Click and in
    // the frame's done().
    tablesClosed_ = true;
    name_->setText(opening_.name);
    password_->clear();
    ShowArchiveOpening(doc_, opening_.name, opening_.exists ? opening_.fullPath : QString());
    // The box is available, and ticked to begin with, only when last month's archive was found.
    lastMonth_->setEnabled(opening_.lastMonthArchive);
    lastMonth_->setChecked(opening_.lastMonthArchive);
}

void ArchiveDialog::setBusy(bool busy)
{
    create_->setEnabled(!busy);
    close_->setEnabled(!busy);
}

void ArchiveDialog::ShowArchiveRefusal()
{
    // The sound hook may be empty, as the constructor's default hooks are.
    if (hooks_.playSound)
        hooks_.playSound(QStringLiteral("Error.wav"));
    // The qualification is needed because the member of the same name hides the free function.
    payroll::ShowArchiveRefusal(doc_);
}

// Makes the archive with the values now in the fields. A bad name, a busy base or a failure
// returns early and leaves the dialog open for another try, with tablesClosed_ still set.
void ArchiveDialog::Button1Click()
{
    common::Messenger &messenger = host_.messenger();
    ArchiveRequest request;
    request.name = name_->text();
    request.password = password_->text();
    request.withLastMonth = lastMonth_->isEnabled() && lastMonth_->isChecked();
    setBusy(true);
    // Must precede Make, which is passed the borrowed gauge.
    LendGauge();
    // Set again because an earlier successful run in the same dialog ends by reopening the tables
    // and clearing the flag.
    tablesClosed_ = true;
    const ArchiveOutcome outcome =
        archiver_.Make(request, gauge_.get(), [this](const QString &file) {
            status_->setText(QStringLiteral("Упаковываем данные...") +
                             QDir::toNativeSeparators(file));
        });
    // The gauge goes back and the status text is cleared before any message box appears, whatever
    // the outcome.
    ReturnGauge();
    setBusy(false);
    switch (outcome.status) {
    case ArchiveOutcome::Status::BadName:
        messenger.ErrorBox(name_, BadArchiveNameText());
        return;
    case ArchiveOutcome::Status::Busy:
        ShowArchiveRefusal();
        return;
    case ArchiveOutcome::Status::Failed:
        messenger.ErrorBox(create_, outcome.error);
        return;
    case ArchiveOutcome::Status::Done:
        break;
    }
    // The archive already exists here. A cancelled choice or a missing hook gives an empty path,
    // and success is then reported without a copy.
    const QString copy = hooks_.chooseCopy
                             ? hooks_.chooseCopy(this, host_.dataModule()->GetCurrentFolder(),
                                                 request.name.trimmed())
                             : QString();
    const QString note = outcome.note.isEmpty() ? QString() : QLatin1Char('\n') + outcome.note;
    if (!copy.isEmpty()) {
        // A failed copy is reported but does not undo the archive, and the tables are still
        // reopened below.
        if (const QString error = CopyArchive(outcome.archivePath, copy); !error.isEmpty())
            messenger.ErrorBox(create_, error);
        else
            messenger.InfoBox(create_,
                              QStringLiteral("Успешное завершение операции!\nСкопировали файл ") +
                                  QDir::toNativeSeparators(copy) + note,
                              50, -10);
    } else {
        messenger.InfoBox(create_, QStringLiteral("Успешное завершение операции!") + note, 50, -10);
    }
    host_.dataModule()->OpenAll();
    tablesClosed_ = false;
}

} // namespace payroll
