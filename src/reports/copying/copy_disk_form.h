// TCopyDiskForm ("Копирование файлов"): the modal dialog that copies the files a run made into
// a folder. The runner opens it at the end of a run whose programs made files and from its
// button "Копировать" (FilesMadeCount above 0); it starts in the definition's PATH_COPY and
// gives back the folder it wrote into, which the runner stores in PATH_COPY.
//
//   QString folder = def.PATH_COPY;
//   if (TCopyDiskForm::Execute(host, folder, this))   // true: written into `folder`
//       ... write folder back into PATH_COPY ...
//
// The rules are CopyFilesLogic's (file_copy.h); the dialog shows the list, the folder box with
// its chooser, "Записать" and "Отменить".
#pragma once

#include "reports/copying/file_copy.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui

namespace reports {

class TCopyDiskForm : public QDialog
{
    Q_OBJECT
public:
    // Asks for a folder, starting in the one given; empty when the user cancelled. The program's
    // is the system's folder dialog; tests give their own.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;

    // Shows the dialog over `parent` with the files the last run made. `folder` in: the folder
    // to offer; out: the folder written into by "Записать" (unchanged when nothing was written).
    // True when it changed.
    static bool Execute(gui::WindowHost &host, QString &folder, QWidget *parent = nullptr);

    TCopyDiskForm(std::vector<FileToCopy> files, const QString &homeFolder, const QString &offered,
                  common::Messenger &messenger, QWidget *parent = nullptr);
    ~TCopyDiskForm() override;

    CopyFilesLogic &logic() { return logic_; }
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    QListWidget *fileList() const { return list_; }
    QLabel *countLabel() const { return count_; }
    gui::ButtonEdit *folderBox() const { return folder_; }
    QPushButton *writeButton() const { return write_; }
    QPushButton *cancelButton() const { return cancel_; }

    // "Записать": both buttons disabled while the files are copied.
    void writeClicked();
    // The folder box's button.
    void chooseFolder();
    // Whether "Записать" wrote into a folder, and which.
    bool written() const { return !logic_.usedFolder().isEmpty(); }

private:
    CopyFilesLogic logic_;
    FolderChooser chooser_;
    QListWidget *list_ = nullptr;
    QLabel *count_ = nullptr;
    gui::ButtonEdit *folder_ = nullptr;
    QPushButton *write_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

} // namespace reports
