// The screen lock: the main window and every stay-on-top window of the program are hidden
// until the operator types his password again in the lock window "Программа заблокирована".
//
// The lock window closes only after "Ok" (or Enter, which answers as "Ok" does) with the right
// password: the text as typed, blanks
// and letter case counting, against the operator's stored hash (an operator without a name
// and without a password is let through by an empty field). A close that the desktop session
// asks for at logout is accepted, so the lock never stops the user's session from ending.
#pragma once

#include "data/user_info.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
class Messenger;
}

namespace app {

class MainWindow;

// Whether the typed text unlocks for the operator.
bool LockPasswordMatches(const data::UserInfo &user, const QString &typed);
// The operator's name as the lock shows it: "Администратор" when he has none.
QString LockUserName(const data::UserInfo &user);

class LockWindow : public QDialog
{
    Q_OBJECT
public:
    LockWindow(const data::UserInfo &user, common::Messenger &messenger, QWidget *parent = nullptr);

    // Shows the window modally until it is unlocked (or the session ends).
    void Execute();

    QLineEdit *passwordField() const { return password_; }
    QPushButton *okButton() const { return ok_; }
    bool okPressed() const { return okPressed_; }
    // The desktop session is ending: the next close is let through.
    void allowSessionClose();

    // Help topic while the lock is active, and what F1 does to show it.
    static QString helpTopic() { return QStringLiteral("zarlock.htm"); }
    void setHelp(std::function<void()> show) { showHelp_ = std::move(show); }

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool mayClose();

    const data::UserInfo &user_;
    common::Messenger &messenger_;
    QLabel *userName_;
    QLineEdit *password_;
    QPushButton *ok_;
    bool okPressed_ = false;
    bool sessionEnding_ = false;
    std::function<void()> showHelp_;
};

// The lock command: hides the main window (with its children) and every other window of the
// program (help, the calculator, the about box, the progress window), runs a new lock window,
// and shows them all again. `lockShowing` is set while the main window
// is hidden, so that showing it again does not run the start-up road a second time.
void RunScreenLock(MainWindow &main, const data::UserInfo &user, common::Messenger &messenger,
                   bool &lockShowing);

} // namespace app
