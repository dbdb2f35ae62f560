/*
 * Takes an archive and a password from the user, hands them to BaseRestore and shows how it went.
 * Execute runs the dialog modally and enters the base again afterwards if its files changed, while
 * Button1Click does one restore run and may be used several times before the dialog closes. Two
 * flags link the runs to the closing: tablesClosed_ says that a run has closed the tables, and
 * baseChanged_, once set, stays set and rules out merely reopening them.
 */
#include "payroll/archive/restore_dialog.h"

#include "payroll/archive/archive_texts.h"
#include "payroll/shared/service_texts.h"
#include "payroll/shared/service_windows.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/gauge_loan.h"
#include "gui/window_host.h"
#include "richtext/document_view.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace payroll {

int RestoreDialog::Execute(gui::WindowHost &host, QWidget *parent)
{
    if (!host.dataModule())
        return QDialog::Rejected;
    const QString topic = host.HelpTopic();
    // The host's topic is kept in `topic` and put back after the dialog, so help opened later is
    // again that of the main window.
    host.setHelpTopic(QString::fromLatin1(kHelpTopic));
    int result = QDialog::Rejected;
    bool changed = false;
    QString safety;
    {
        // The dialog lives only inside this block. What is needed later is copied out of it, and
        // it is destroyed before the host enters the base again.
        RestoreDialog dialog(host, parent, DesktopArchiveHooks(host.dataModule()->ProgramFolder()));
        result = dialog.exec();
        changed = dialog.baseChanged();
        safety = dialog.lastOutcome().safetyArchive;
    }
    host.setHelpTopic(topic);
    // The program goes on with the restored base; when it cannot be entered, the user may put
    // the safety archive back before the program ends.
    if (changed)
        host.EnterBaseAgain(safety);
    return result;
}

RestoreDialog::RestoreDialog(gui::WindowHost &host, QWidget *parent, ArchiveDialogHooks hooks)
    : ArchiveFrame(host, parent, std::move(hooks), RestoreStyles(),
                   QStringLiteral("FormArchivFrom"), QStringLiteral("Загрузить из архива")),
      file_(new QLineEdit), browse_(new QToolButton),
      extract_(new QPushButton(QStringLiteral("Извлечь из  архива")))
{
    file_->setObjectName(QStringLiteral("FilenameEdit1"));
    browse_->setObjectName(QStringLiteral("FilenameEdit1Button"));
    browse_->setText(QStringLiteral("..."));
    extract_->setObjectName(QStringLiteral("Button1"));

    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(0);
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse_);
    auto *fields = new QGridLayout;
    auto *fileLabel = new QLabel(QStringLiteral("Загрузить из файла"));
    fileLabel->setBuddy(file_);
    fields->addWidget(fileLabel, 0, 0);
    fields->addLayout(fileRow, 0, 1);
    Assemble(fields, 1, extract_);

    // textChanged also fires for setText, so a path set by browse() passes the same check as a
    // typed one.
    connect(file_, &QLineEdit::textChanged, this, &RestoreDialog::CheckArchiveFile);
    connect(browse_, &QToolButton::clicked, this, &RestoreDialog::browse);
    connect(extract_, &QPushButton::clicked, this, &RestoreDialog::Button1Click);
    CheckArchiveFile();
}

void RestoreDialog::Opened()
{
    file_->clear();
    password_->clear();
    ShowRestoreOpening(doc_);
    // clear() emits no textChanged when the field is already empty, hence the direct call.
    CheckArchiveFile();
}

void RestoreDialog::CheckArchiveFile()
{
    // isFile() is false for an empty text, a missing path and a folder alike.
    extract_->setEnabled(QFileInfo(file_->text()).isFile());
}

void RestoreDialog::browse()
{
    if (!hooks_.chooseArchive)
        return;
    const QString chosen = hooks_.chooseArchive(this, host_.dataModule()->GetCurrentFolder());
    // An empty answer leaves the path already in the field.
    if (!chosen.isEmpty())
        file_->setText(QDir::toNativeSeparators(chosen));
}

void RestoreDialog::setBusy(bool busy)
{
    // setBusy(false) enables the button whatever the field holds, so CheckArchiveFile must follow
    // it.
    extract_->setEnabled(!busy);
    close_->setEnabled(!busy);
    browse_->setEnabled(!busy);
}

void RestoreDialog::Button1Click()
{
    const QString archive = file_->text();
    // The file may have gone since the text last changed, and the button's state is not refreshed
    // by that.
    if (!QFileInfo(archive).isFile())
        return;
    data::TDMform &dm = *host_.dataModule();
    setBusy(true);
    LendGauge();
    // Set before the run, because Run closes the tables first, whatever its outcome.
    tablesClosed_ = true;
    RestoreProgress progress;
    progress.sink = gauge_.get();
    progress.status = [this](const QString &text) { status_->setText(text); };
    outcome_ = BaseRestore(dm).Run(archive, password_->text(), hooks_.today(), progress);
    ReturnGauge();
    setBusy(false);
    CheckArchiveFile();
    // Drops the tooltip colour an earlier successful run left on the view.
    view_->setPalette(QPalette());
    switch (outcome_.status) {
    case RestoreOutcome::Status::Busy:
        if (hooks_.playSound)
            hooks_.playSound(QStringLiteral("Error.wav"));
        ShowArchiveRefusal(doc_);
        break;
    case RestoreOutcome::Status::ArchiveFailed:
        ShowRestoreFailure(doc_, outcome_.error);
        break;
    case RestoreOutcome::Status::Failed:
    // Both show the same text, but Interrupted counts as a changed base below and Failed does not.
    case RestoreOutcome::Status::Interrupted:
        ShowRestoreNotDone(doc_, outcome_.error);
        break;
    case RestoreOutcome::Status::Done: {
        ShowRestoreSuccess(doc_, outcome_.safetyArchive);
        for (const QString &warning : outcome_.warnings)
            AddPieces(doc_, {{warning}}, ServiceStyle::Centered);
        QPalette tip = view_->palette();
        tip.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
        view_->setPalette(tip);
        break;
    }
    }
    if (outcome_.baseChanged()) {
        baseChanged_ = true;
        tablesClosed_ = false; // the base is entered again instead
    } else if (!baseChanged_) {
        // Reached only when no run of this dialog has changed the base. After a Done followed by a
        // Busy the tables stay closed, since the base has to be entered anew anyway.
        dm.OpenAll();
        tablesClosed_ = false;
    }
}

} // namespace payroll
