// "Парольная защита": the protection switch and password rules of the base, the list of
// operators, and the change of one's own password. Only administrators (anyone while the base
// works without passwords, else levels 0 and 1) change the switch and see the pages
// "Параметры" and "Операторы"; the page "Сменить пароль" is there for the others when the rules
// allow it.
//
// Passwords are never shown: "Пароль" sets a new password for the chosen operator (when the
// rules let administrators change passwords).
#pragma once

#include "data/operators_store.h"
#include "gui/child_window.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace common {
class Messenger;
}

namespace app {

class MainWindow;

// The new password of an operator, typed twice ("Пароль" of the operators page). Wide enough for
// its title, which names the operator.
class NewPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    NewPasswordDialog(const QString &name, common::Messenger &messenger, QWidget *parent = nullptr);

    // Shows the dialog modally: the password, empty when the user cancels, types nothing or
    // repeats it wrong (that is said).
    QString Execute();
    // The typed password after "OK" (the same check as Execute makes).
    QString password() const;

    QLineEdit *first() const { return first_; }
    QLineEdit *second() const { return second_; }

private:
    common::Messenger &messenger_;
    QLineEdit *first_;
    QLineEdit *second_;
};

class OperatorsWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    OperatorsWindow(xbase::Table &users, const data::UserInfo &user, common::Messenger &messenger,
                    QWidget *parent = nullptr);

    void Execute(MainWindow &main);

    bool isAdministrator() const;
    // Selects the operator's row in the grid.
    void selectRecord(int recNo);
    int selectedRecord() const;

    // The buttons' work.
    void saveClicked();
    void deleteClicked();
    void passwordClicked();
    void propertiesClicked(bool newOperator);
    void refreshGrid();

    QTabWidget *pages() const { return pages_; }
    QTableWidget *grid() const { return grid_; }
    QPushButton *deleteButton() const { return delete_; }
    QPushButton *passwordButton() const { return password_; }

    // Own password page.
    QCheckBox *changeOwn() const { return changeOwn_; }
    QLineEdit *oldPassword() const { return oldPassword_; }
    QLineEdit *newPassword() const { return newPassword_; }
    QLineEdit *repeatPassword() const { return repeatPassword_; }
    void oldPasswordLeft();
    void repeatPasswordLeft();

    // How a new password is asked for "Пароль": the default is a small dialog with the
    // password typed twice; empty when the user cancels.
    void setNewPasswordPrompt(std::function<QString(const QString &name)> prompt)
    {
        prompt_ = std::move(prompt);
    }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildModePage();
    QWidget *buildRulesPage();
    QWidget *buildOperatorsPage();
    QWidget *buildOwnPasswordPage();
    void loadSettings();
    void showModeImage();

    data::OperatorsStore store_;
    const data::UserInfo &user_;
    common::Messenger &messenger_;
    MainWindow *main_ = nullptr;
    QTabWidget *pages_;
    QRadioButton *protectedMode_ = nullptr;
    QRadioButton *openMode_ = nullptr;
    QLabel *modeImage_ = nullptr;
    QCheckBox *ignoreCase_ = nullptr;
    QCheckBox *adminChanges_ = nullptr;
    QCheckBox *userChanges_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QPushButton *delete_ = nullptr;
    QPushButton *password_ = nullptr;
    QCheckBox *changeOwn_ = nullptr;
    QLineEdit *oldPassword_ = nullptr;
    QLineEdit *newPassword_ = nullptr;
    QLineEdit *repeatPassword_ = nullptr;
    std::function<QString(const QString &)> prompt_;
};

} // namespace app
