// The fixed commands of the main window: one row per command with its handler name, its menu
// item, its toolbar button and its precondition. The menu builder makes the items and buttons
// from this table; a command runs through the main window's command registry under its handler
// name, so the window that a command opens is wired by whoever builds that window. Until then
// the item and the button are there and disabled.
#pragma once

#include <QString>

#include <vector>

namespace app {

// The fixed menus of the menu bar, left to right (the window and help menus come after).
enum class MainMenu
{
    Books,     // "Справочники"
    Documents, // "Документы"
    Journals,  // "&Журналы"
    Service,   // "Сервис"
};

struct MainCommand
{
    const char *handler; // the registry name: "SprRabExecute"
    const char *caption; // the menu item's text
    MainMenu menu;
    const char *item;   // the menu item's component name
    const char *button; // the toolbar button's component name, or nullptr
    bool needsEmployee; // refused with "Не выбран сотрудник" without a current employee
    bool separatorBefore = false;
};

// Every fixed command, in menu order.
const std::vector<MainCommand> &MainCommands();
const MainCommand *FindMainCommand(const QString &handler);

// The toolbar's fixed buttons and separators, left to right: a button's component name, or a
// separator's ("RzSpacer4" ...).
const std::vector<const char *> &ToolbarLayout();
bool IsToolbarSeparator(const QString &name);

inline QString NoEmployeeText()
{
    return QStringLiteral("Не выбран сотрудник");
}

} // namespace app
