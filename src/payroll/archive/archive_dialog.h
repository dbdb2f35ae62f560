// "Архивирование данных": the modal dialog of the main window's "Сохранить в архиве". It shows
// what the archive holds and the name it gets today, takes the name, a password and whether last
// month's closing archive goes inside, packs the base (BaseArchiver) with the main window's
// gauge in its status bar, and then offers to copy the archive elsewhere.
//
// While the dialog is open every other window of this workstation is closed and the base's
// tables stay closed; closing the dialog opens them again.
#pragma once

#include "payroll/archive/base_archiver.h"
#include "richtext/document.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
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

class ArchiveDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *kHelpTopic = "zararchiv.htm";

    // The main window's "Сохранить в архиве": the dialog shown modally and freed. True.
    static bool Execute(gui::WindowHost &host, QWidget *parent);

    ArchiveDialog(gui::WindowHost &host, QWidget *parent = nullptr, ArchiveDialogHooks hooks = {});
    ~ArchiveDialog() override;

    // "Создать архив".
    void Button1Click();

    richtext::Document &text() { return doc_; }
    QLineEdit *nameEdit() const { return name_; }
    QLineEdit *passwordEdit() const { return password_; }
    QCheckBox *lastMonthBox() const { return lastMonth_; }
    QPushButton *createButton() const { return create_; }
    QPushButton *closeButton() const { return close_; }
    QLabel *statusLine() const { return status_; }
    QStatusBar *statusBar() const { return statusBar_; }
    // What the dialog found when it opened.
    const ArchiveOpening &opening() const { return opening_; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormActivate();
    void ShowArchiveRefusal();
    void setBusy(bool busy);

    gui::WindowHost &host_;
    ArchiveDialogHooks hooks_;
    BaseArchiver archiver_;
    ArchiveOpening opening_;
    bool activated_ = false;
    bool tablesClosed_ = false;
    richtext::Document doc_;
    richtext::DocumentView *view_;
    QLineEdit *name_;
    QLineEdit *password_;
    QCheckBox *lastMonth_;
    QPushButton *create_;
    QPushButton *close_;
    QStatusBar *statusBar_;
    QLabel *firstPanel_ = nullptr; // the lent gauge covers it
    QLabel *status_;
    std::unique_ptr<gui::GaugeLoan> gauge_;
};

// The hooks the program uses: the system's file dialogs, the sound player, today's date.
ArchiveDialogHooks DesktopArchiveHooks(const QString &programFolder);

} // namespace payroll
