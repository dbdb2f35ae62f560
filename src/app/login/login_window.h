// The login window "Авторизация доступа": the operator picks his name and types his password.
// The window closes only on a right password (accepted) or when the user gives up (Esc,
// "Отменить": rejected); a wrong entry is reported at its control and the window stays.
#pragma once

#include "app/login/login_session.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace common {
class Messenger;
}

namespace app {

class LoginWindow : public QDialog
{
    Q_OBJECT
public:
    LoginWindow(data::OperatorsStore &store, common::Messenger &messenger,
                QWidget *parent = nullptr, LoginSession::Clock clock = {});
    ~LoginWindow() override;

    // Runs the window modally; true when an operator logged in.
    bool Execute();
    bool loggedIn() const { return loggedIn_; }
    const data::UserInfo &user() const { return session_.user(); }

    // Sounds and help come from the program: the sound of the settings when the window opens,
    // the fixed error sound of a wrong entry, and the help topic shown by "Справка".
    void setOpenSound(std::function<void()> play) { openSound_ = std::move(play); }
    void setErrorSound(std::function<void()> play) { errorSound_ = std::move(play); }
    void setHelp(std::function<void(const QString &)> show) { showHelp_ = std::move(show); }

    QComboBox *nameList() const { return names_; }
    QLineEdit *passwordField() const { return password_; }
    QPushButton *okButton() const { return ok_; }
    // Shown while the window waits after repeated wrong passwords.
    QLabel *pauseNote() const { return pauseNote_; }

    // "Ok": checks the password of the chosen operator.
    void okClicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool chooseCurrentName();
    void startPause();
    void tickPause();
    void markFocusedLabel();

    LoginSession session_;
    common::Messenger &messenger_;
    QComboBox *names_;
    QLineEdit *password_;
    QLabel *nameLabel_;
    QLabel *passwordLabel_;
    QPushButton *ok_;
    QPushButton *cancel_;
    QPushButton *help_;
    QLabel *pauseNote_;
    QTimer *pauseTimer_;
    QString chosenName_;
    bool loggedIn_ = false;
    bool filled_ = false;
    std::function<void()> openSound_;
    std::function<void()> errorSound_;
    std::function<void(const QString &)> showHelp_;
};

} // namespace app
