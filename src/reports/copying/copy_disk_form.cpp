/*
 * Builds the modal copy dialog and passes its buttons on to CopyFilesLogic, which checks the
 * folder, copies and shows the messages. Execute collects the files from the host's data module,
 * runs the dialog and hands back the folder used. The constructor fills the list and the folder
 * box once; after that the box's text is what both the chooser and the copying start from. Writing
 * does not close the dialog, so the user can copy again into another folder before leaving.
 */
#include "reports/copying/copy_disk_form.h"

#include "gui/button_edit.h"
#include "gui/window_host.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace reports {

namespace {

QString systemFolderDialog(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка для копирования"),
                                             start);
}

} // namespace

bool TCopyDiskForm::Execute(gui::WindowHost &host, QString &folder, QWidget *parent)
{
    // Without a data module there is no list of files to build, so the dialog is not shown.
    if (!host.dataModule())
        return false;
    TCopyDiskForm dialog(FilesToCopy(*host.dataModule()), host.baseFolder(), folder,
                         host.messenger(), parent);
    dialog.exec();
    // The result of exec is not consulted: closing with "Отменить" after a copy still counts as
    // written. Copying into the folder that was offered returns false, as there is nothing new to
    // store.
    if (!dialog.written() || dialog.logic().usedFolder() == folder)
        return false;
    folder = dialog.logic().usedFolder();
    return true;
}

TCopyDiskForm::TCopyDiskForm(std::vector<FileToCopy> files, const QString &homeFolder,
                             const QString &offered, common::Messenger &messenger, QWidget *parent)
    : QDialog(parent), logic_(std::move(files), homeFolder, messenger), chooser_(systemFolderDialog)
{
    setObjectName(QStringLiteral("CopyDiskForm"));
    setWindowTitle(QStringLiteral("Копирование файлов"));
    setModal(true);

    count_ = new QLabel(logic_.countCaption());
    count_->setObjectName(QStringLiteral("Label1"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("ListBox1"));
    // One row for each FileToCopy; the tooltip lists all its paths, so a table's memo and index
    // files show there.
    for (const FileToCopy &f : logic_.files()) {
        auto *item = new QListWidgetItem(f.shownName, list_);
        item->setToolTip(QDir::toNativeSeparators(f.paths.join(QLatin1Char('\n'))));
    }
    count_->setBuddy(list_);

    auto *pathLabel = new QLabel(QStringLiteral("Путь ===>"));
    folder_ = new gui::ButtonEdit;
    folder_->setObjectName(QStringLiteral("DirectoryEdit"));
    folder_->setButtonIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    folder_->buttonAction()->setToolTip(QStringLiteral("Выбрать папку"));
    // The offered folder if it exists, otherwise the home folder.
    folder_->setText(logic_.startFolder(offered));
    folder_->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    pathLabel->setBuddy(folder_);
    connect(folder_, &gui::ButtonEdit::buttonClicked, this, &TCopyDiskForm::chooseFolder);

    write_ = new QPushButton(QStringLiteral("Записать"));
    write_->setObjectName(QStringLiteral("BitBtn1"));
    write_->setDefault(true);
    write_->setEnabled(!logic_.files().empty());
    cancel_ = new QPushButton(QStringLiteral("Отменить"));
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    connect(write_, &QPushButton::clicked, this, &TCopyDiskForm::writeClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(pathLabel);
    folderRow->addWidget(folder_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(write_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(count_);
    layout->addWidget(list_, 1);
    layout->addLayout(folderRow);
    layout->addLayout(buttons);
}

TCopyDiskForm::~TCopyDiskForm() = default;

void TCopyDiskForm::writeClicked()
{
    write_->setEnabled(false);
    cancel_->setEnabled(false);
    // The box goes along as the control that the messages refer to.
    logic_.Write(folder_->text(), folder_);
    write_->setEnabled(true);
    cancel_->setEnabled(true);
}

void TCopyDiskForm::chooseFolder()
{
    // An empty answer, from a cancelled dialog or an unset chooser, leaves the typed folder as it
    // was.
    const QString chosen = chooser_ ? chooser_(this, folder_->text()) : QString();
    if (!chosen.isEmpty())
        folder_->setText(QDir::toNativeSeparators(chosen));
}

} // namespace reports
