// Turns the fixed command table and the menu model into the main window's menus and toolbar:
// "Справочники", "Документы", "&Журналы", "&Расчет" and "&Отчеты" before the window menu, the
// service items in "Сервис", and the toolbar "PanelMain" with the fixed buttons followed by
// the report buttons.
//
// A fixed item runs its command through the main window's registry and is enabled only while
// the command is registered and the operator's rights allow it. A built item (reference book,
// journal, report, calculation) runs through the handler the later windows set; without one it
// is shown disabled.
#pragma once

#include "app/fixed_items.h"
#include "app/menu_model.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QStyle;
class QToolBar;
class QToolButton;

namespace common {
class Messenger;
}

namespace app {

class MainWindow;

class MenuBuilder : public QObject
{
    Q_OBJECT
public:
    // What a built item does with its kind and tag (SYSFILE or MASSOT record number). For a
    // report `calculation` tells the report runner (every menu item, and the toolbar buttons of
    // calculations) from an employee document (the other toolbar buttons).
    using BuiltItemHandler = std::function<void(MenuItemKind kind, int tag, bool calculation)>;
    // Whether the handler can do a built item of the kind now (the window it opens exists).
    using BuiltItemAvailable = std::function<bool(MenuItemKind kind, bool calculation)>;

    explicit MenuBuilder(MainWindow &main);
    ~MenuBuilder() override;

    // Where "Не выбран сотрудник" goes, and how the current employee is known (0: none).
    void setMessenger(common::Messenger *messenger) { messenger_ = messenger; }
    void setCurrentEmployee(std::function<qint64()> tn) { currentEmployee_ = std::move(tn); }
    // Without `available` every built item is enabled while there is a handler. Call it again
    // when what is available changes.
    void setBuiltItemHandler(BuiltItemHandler handler, BuiltItemAvailable available = {});

    // Shows, hides, enables and disables the fixed items by the rules, and sets the main
    // menu's font size.
    void applyRules(const std::map<QString, ItemState> &rules, int mainMenuSize);
    // Replaces the built items and buttons by those of the model.
    void build(const MenuModel &model);
    // Enables the fixed items whose command is registered now.
    void refreshCommands();

    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QToolBar *toolbar() const { return toolbar_; }
    QToolButton *button(const QString &name) const;

    // The glyph of a fixed item (the picture store): the "&Парольная защита" item has two,
    // after a login with a password and without one.
    void setPasswordGlyph(bool loggedIn);

private:
    void buildFixedMenus();
    void buildToolbar();
    void runCommand(const QString &handler);
    QMenu *menuFor(int which) const;
    void fillMenu(QMenu *menu, const std::vector<MenuNode> &nodes);
    QAction *makeBuiltAction(QMenu *menu, const MenuNode &node);
    bool builtAvailable(MenuItemKind kind, bool calculation) const;
    void clearBuilt();

    MainWindow &main_;
    common::Messenger *messenger_ = nullptr;
    std::function<qint64()> currentEmployee_;
    BuiltItemHandler builtHandler_;
    BuiltItemAvailable builtAvailable_;
    QStyle *menuStyle_;
    std::map<QString, QAction *> actions_; // fixed items by component name
    std::map<QString, QMenu *> menus_;
    QToolBar *toolbar_ = nullptr;
    std::map<QString, ItemState> rules_;
    int mainMenuSize_ = 8;
    // What build() made, removed again by the next build.
    std::vector<QAction *> builtActions_;
    std::vector<QMenu *> builtMenus_;
};

} // namespace app
