// "Загрузить из архива": the modal dialog of the main window's "Восстановить из архива". It
// warns that the current data goes, takes the archive (with a browse button) and its password,
// and restores the base from it (BaseRestore) with the main window's gauge in its status bar.
//
// Every other window of this workstation is closed when it opens. After a restore the dialog
// shows the outcome; when it closes the base is entered again (WindowHost::EnterBaseAgain), so
// the program works on the restored tables, pay month, menus and operators. A restore that
// changed nothing opens the tables again.
#pragma once

#include "payroll/archive/archive_dialog.h"
#include "payroll/archive/base_restore.h"
#include "richtext/document.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace gui {
class GaugeLoan;
class WindowHost;
} // namespace gui
namespace richtext {
class DocumentView;
}

namespace payroll {

class RestoreDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *kHelpTopic = "zararchivfrom.htm";

    // The main window's "Восстановить из архива": the dialog shown modally and freed, then the
    // base entered again when it was restored. The dialog's result.
    static int Execute(gui::WindowHost &host, QWidget *parent);

    RestoreDialog(gui::WindowHost &host, QWidget *parent = nullptr, ArchiveDialogHooks hooks = {});
    ~RestoreDialog() override;

    // "Извлечь из  архива".
    void Button1Click();
    // The button is there exactly when the chosen file exists.
    void CheckArchiveFile();

    // Whether the base's files were replaced (or will be, by the recovery): it must be entered
    // again when the dialog closes.
    bool baseChanged() const { return baseChanged_; }
    const RestoreOutcome &lastOutcome() const { return outcome_; }

    richtext::Document &text() { return doc_; }
    richtext::DocumentView *view() const { return view_; }
    QLineEdit *fileEdit() const { return file_; }
    QToolButton *browseButton() const { return browse_; }
    QLineEdit *passwordEdit() const { return password_; }
    QPushButton *extractButton() const { return extract_; }
    QPushButton *closeButton() const { return close_; }
    QLabel *statusLine() const { return status_; }
    QStatusBar *statusBar() const { return statusBar_; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormActivate();
    void browse();
    void setBusy(bool busy);

    gui::WindowHost &host_;
    ArchiveDialogHooks hooks_;
    bool activated_ = false;
    bool tablesClosed_ = false;
    bool baseChanged_ = false;
    RestoreOutcome outcome_;
    richtext::Document doc_;
    richtext::DocumentView *view_;
    QLineEdit *file_;
    QToolButton *browse_;
    QLineEdit *password_;
    QPushButton *extract_;
    QPushButton *close_;
    QStatusBar *statusBar_;
    QLabel *firstPanel_ = nullptr; // the lent gauge covers it
    QLabel *status_;
    std::unique_ptr<gui::GaugeLoan> gauge_;
};

} // namespace payroll
