// What the archive and restore dialogs share: the text pane on top, the password, the action and
// "Закрыть" buttons, the status bar that lends its first panel to the main window's gauge, the
// closing of every other window when the dialog first shows, and the base's tables opened again
// when the dialog closes with them still closed.
#pragma once

#include "richtext/document.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace gui {
class GaugeLoan;
class WindowHost;
} // namespace gui
namespace richtext {
class DocumentView;
}

namespace payroll {

// What the archive and restore dialogs ask of the desktop; tests give scripted answers.
struct ArchiveDialogHooks
{
    // The save dialog: the file the archive is copied to, empty when none was chosen.
    std::function<QString(QWidget *parent, const QString &folder, const QString &proposed)>
        chooseCopy;
    // The open dialog of the restore: the archive chosen, empty when none.
    std::function<QString(QWidget *parent, const QString &folder)> chooseArchive;
    // Plays a sound file of the program folder ("Error.wav").
    std::function<void(const QString &file)> playSound;
    std::function<QDate()> today;
};

// The hooks the program uses: the system's file dialogs, the sound player, today's date.
ArchiveDialogHooks DesktopArchiveHooks(const QString &programFolder);

class ArchiveFrame : public QDialog
{
    Q_OBJECT
public:
    ~ArchiveFrame() override;

    richtext::Document &text() { return doc_; }
    richtext::DocumentView *view() const { return view_; }
    QLineEdit *passwordEdit() const { return password_; }
    QPushButton *closeButton() const { return close_; }
    QLabel *statusLine() const { return status_; }
    QStatusBar *statusBar() const { return statusBar_; }

protected:
    ArchiveFrame(gui::WindowHost &host, QWidget *parent, ArchiveDialogHooks hooks,
                 richtext::StyleSheet styles, const QString &name, const QString &caption);

    // Lays the dialog out: the text pane, `fields` (the password's row is `passwordRow`) and the
    // buttons with `action` before "Закрыть".
    void Assemble(QGridLayout *fields, int passwordRow, QPushButton *action);
    // The first show: every other window closed (the dialog goes when one refuses), then Opened.
    void showEvent(QShowEvent *event) override;
    virtual void Opened() = 0;
    // The gauge is lent to the status bar for the span of a long operation.
    void LendGauge();
    void ReturnGauge();
    // Whether closing the dialog must open the tables again.
    virtual bool TablesToReopen() const { return tablesClosed_; }
    void done(int result) override;

    gui::WindowHost &host_;
    ArchiveDialogHooks hooks_;
    bool tablesClosed_ = false;
    richtext::Document doc_;
    richtext::DocumentView *view_;
    QLineEdit *password_;
    QPushButton *close_;
    QStatusBar *statusBar_;
    QLabel *status_;
    std::unique_ptr<gui::GaugeLoan> gauge_;

private:
    bool activated_ = false;
    QLabel *firstPanel_ = nullptr; // the lent gauge covers it
};

} // namespace payroll
