// One operator's window: mode "k" shows and saves the operator's names, rights and choice of
// window layouts (and a new password when administrators may set them); mode "n" enters a new
// operator with his name, role and password.
#pragma once

#include "data/operators_store.h"
#include "gui/child_window.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
class Messenger;
}

namespace app {

class MainWindow;

class OperatorWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    OperatorWindow(xbase::Table &users, common::Messenger &messenger, int recNo,
                   bool adminMayChangePasswords, const QString &mode, QWidget *parent = nullptr);

    void Execute(MainWindow &main);

    // Leaving the login name (mode "n"): true when the name may be taken.
    bool nameLeft();
    // "Записать" / "Добавить".
    bool saveClicked();

    QLineEdit *loginName() const { return login_; }
    QComboBox *roleList() const { return role_; }
    QLineEdit *surname() const { return surname_; }
    QLineEdit *newPassword() const { return newPassword_; }
    QLineEdit *repeatPassword() const { return repeatPassword_; }
    QCheckBox *right(int n) const { return rights_[size_t(n - 1)]; }
    QPushButton *saveButton() const { return save_; }

signals:
    void operatorSaved(int recNo);

private:
    QWidget *buildRights();
    QWidget *buildLayouts();
    QWidget *buildPasswords();
    void load();
    bool passwordsAgree();

    data::OperatorsStore store_;
    common::Messenger &messenger_;
    int recNo_;
    bool adminMayChangePasswords_;
    bool newOperator_;
    QLineEdit *login_;
    QComboBox *role_;
    QLineEdit *surname_, *firstName_, *patronymic_;
    std::array<QCheckBox *, data::kRightCount> rights_{};
    QButtonGroup *layouts_ = nullptr;
    QComboBox *otherOperator_ = nullptr;
    QCheckBox *changePassword_ = nullptr;
    QLineEdit *oldPassword_ = nullptr;
    QLineEdit *newPassword_ = nullptr;
    QLineEdit *repeatPassword_ = nullptr;
    QPushButton *save_;
};

} // namespace app
