// The operator's side of the main window: the login, the operator's level and rights applied
// to the menus, the menus and toolbar built from the base, the status bar with the pay month,
// the operators window and the screen lock. The main window creates one; the start-up road
// calls it in its order:
//
//   Login (through the splash's start-up checks) -> ApplyOperator -> BuildMenus ->
//   ShowStatusBar; later ShowPayMonth whenever the pay month changes.
#pragma once

#include "app/menu_builder.h"
#include "data/user_info.h"

#include <QObject>
#include <QPointer>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace app {

class MainWindow;
class StatusPanel;

class OperatorServices : public QObject
{
    Q_OBJECT
public:
    explicit OperatorServices(MainWindow &main);
    ~OperatorServices() override;

    void setDataModule(data::TDMform *dm) { dm_ = dm; }
    data::TDMform *dataModule() const { return dm_; }
    void setMessenger(common::Messenger *messenger);
    common::Messenger &messenger() const;

    // The logged-in operator (every right and level "0" until a login).
    data::UserInfo &userInfo() { return user_; }
    const data::UserInfo &userInfo() const { return user_; }
    bool HasAccess(const QString &access) const { return data::HasAccess(access, user_); }

    // Runs the login window on the open USERS table; true when an operator logged in, who is
    // then the main window's operator.
    bool Login();
    // The fixed items by the operator's rights and level, and his menu font sizes.
    void ApplyOperator();
    // Builds the menus and toolbar from SYSFILE and MASSOT.
    void BuildMenus();
    void ShowStatusBar();
    void ShowPayMonth();

    // "&Парольная защита" and "Временная блокировка...".
    void ParolItemClick();
    void ActionLockExecute();
    bool LockShowing() const { return lockShowing_; }

    MenuBuilder &menus() const { return *menus_; }
    StatusPanel &statusPanel() const { return *status_; }

private:
    void playPasswordSound();

    MainWindow &main_;
    data::TDMform *dm_ = nullptr;
    common::Messenger *messenger_ = nullptr;
    std::unique_ptr<common::Messenger> ownMessenger_;
    data::UserInfo user_;
    MenuBuilder *menus_;
    StatusPanel *status_;
    bool lockShowing_ = false;
};

} // namespace app
