// "Загрузить из архива": the modal dialog of the main window's "Восстановить из архива". It
// warns that the current data goes, takes the archive (with a browse button) and its password,
// and restores the base from it (BaseRestore) with the main window's gauge in its status bar.
//
// Every other window of this workstation is closed when it opens. After a restore the dialog
// shows the outcome; when it closes the base is entered again (WindowHost::EnterBaseAgain), so
// the program works on the restored tables, pay month, menus and operators. A restore that
// changed nothing opens the tables again.
#pragma once

#include "payroll/archive/archive_frame.h"
#include "payroll/archive/base_restore.h"

class QToolButton;

namespace payroll {

class RestoreDialog : public ArchiveFrame
{
    Q_OBJECT
public:
    static constexpr const char *kHelpTopic = "zararchivfrom.htm";

    // The main window's "Восстановить из архива": the dialog shown modally and freed, then the
    // base entered again when it was restored. The dialog's result.
    static int Execute(gui::WindowHost &host, QWidget *parent);

    RestoreDialog(gui::WindowHost &host, QWidget *parent = nullptr, ArchiveDialogHooks hooks = {});

    // "Извлечь из  архива".
    void Button1Click();
    // The button is there exactly when the chosen file exists.
    void CheckArchiveFile();

    // Whether the base's files were replaced (or will be, by the recovery): it must be entered
    // again when the dialog closes.
    bool baseChanged() const { return baseChanged_; }
    const RestoreOutcome &lastOutcome() const { return outcome_; }

    QLineEdit *fileEdit() const { return file_; }
    QToolButton *browseButton() const { return browse_; }
    QPushButton *extractButton() const { return extract_; }

private:
    void Opened() override;
    bool TablesToReopen() const override { return tablesClosed_ && !baseChanged_; }
    void browse();
    void setBusy(bool busy);

    bool baseChanged_ = false;
    RestoreOutcome outcome_;
    QLineEdit *file_;
    QToolButton *browse_;
    QPushButton *extract_;
};

} // namespace payroll
