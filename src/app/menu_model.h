// The menus and toolbar buttons built from the base's own tables, as a tree of plain values:
// reference books (four groups) and journals from SYSFILE, calculations and reports (one level
// of groups) and the toolbar's report buttons from MASSOT. The menu builder turns the tree into
// menus and buttons; tests compare it whole.
//
// Every item carries what drawing it needs (caption, icon file, font, colour), copied from its
// row when the tree is built, so that drawing a menu never moves a table cursor.
#pragma once

#include "data/user_info.h"

#include <QString>

#include <functional>
#include <vector>

namespace xbase {
class Table;
}

namespace app {

// One SYSFILE row as the menus read it.
struct SysfileRow
{
    int recNo = 0;
    QString acc, type, group, name, imrec;
    int num = 0;
    bool showMenu = false;
};

// The look of a report item: the MASSOT fields SHOW_ICO, BOLD_MENU, STYLE_MENU, SIZE_MENU,
// SRIFT_MENU and COLOR_MENU.
struct ItemLook
{
    bool showIcon = false;
    bool ownFont = false; // BOLD_MENU: the fields below apply
    bool bold = false, italic = false, underline = false, strikeOut = false;
    int size = 0;      // points; 0 keeps the menu's size
    QString fontName;  // empty keeps the menu's font
    quint32 color = 0; // 0x00BBGGRR, used while the item is not selected

    bool operator==(const ItemLook &) const = default;
};

// One MASSOT row as the menus read it.
struct MassotRow
{
    int recNo = 0;
    QString id, idOt, acc, nameOt;
    int idGr = 0, noOt = 0;
    bool mainMenu = false, speed = false, lineBefore = false;
    QString iconFile; // the "MaskIco" value of ZAG, as stored
    ItemLook look;
};

enum class MenuItemKind
{
    Submenu,       // a group of items
    ReferenceBook, // opens the reference book of the SYSFILE row (tag: its record number)
    Journal,       // opens the journal of the SYSFILE row
    Report,        // starts the report runner on the MASSOT row (tag: its record number)
    Separator,     // a row whose caption is "-"
    Empty,         // "пусто": the disabled item of a group without members
};

struct MenuNode
{
    MenuItemKind kind = MenuItemKind::Report;
    QString name; // the component name: "mitSpr12", "mitOt5", "mitRf3" ...
    QString caption;
    int tag = 0;
    QString iconPath; // the picture's real file; empty for none
    ItemLook look;
    bool enabled = true;
    std::vector<MenuNode> children;

    bool operator==(const MenuNode &) const = default;
};

struct ToolbarButtonModel
{
    QString name; // "SpeedOt" + record number
    int tag = 0;  // MASSOT record number
    QString hint;
    QString iconPath;
    bool separatorBefore = false;
    bool runsCalculation = false; // ID "RAS": the report runner; otherwise an employee document

    bool operator==(const ToolbarButtonModel &) const = default;
};

struct MenuModel
{
    // "Справочники": "Основные", "Классификаторы", "Кадровые", "Прочие".
    std::vector<MenuNode> mainBooks, classifierBooks, hrBooks, otherBooks;
    std::vector<MenuNode> journals; // after the fixed items of "&Журналы"
    bool calculationVisible = false;
    std::vector<MenuNode> calculation; // "&Расчет"
    std::vector<MenuNode> reports;     // "&Отчеты"
    std::vector<ToolbarButtonModel> toolbar;
};

// The real file of a stored icon name, or empty when there is no such file.
using IconLocator = std::function<QString(const QString &stored)>;

// Reads every SYSFILE row in the table's current order.
std::vector<SysfileRow> ReadSysfileRows(xbase::Table &sysfile);
// Reads every MASSOT row in the table's current order (tag "Ot1": kind, then NPP).
std::vector<MassotRow> ReadMassotRows(xbase::Table &massot);

// Builds the tree for the operator.
MenuModel BuildMenuModel(const std::vector<SysfileRow> &sysfile,
                         const std::vector<MassotRow> &massot, const data::UserInfo &user,
                         const IconLocator &locateIcon);

// The icon locator of a base folder: the stored name resolved under it without regard to case.
IconLocator BaseIconLocator(const QString &baseFolder);

} // namespace app
