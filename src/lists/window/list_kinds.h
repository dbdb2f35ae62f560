// What the list window shows for a kind, decided without widgets: the caption, the help topic,
// the search keys and which toolbar buttons show. The table, tag and scope of a kind are the
// model's (model/list_source.h).
#pragma once

#include "lists/model/list_source.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace data {
class TDMform;
}

namespace lists {

// Whether the list kinds cover the kind (SR, TAB, PSR, VOP, ZAR, ZARVED, ARC, VED, KADRS,
// JUR<n>). A picker may be asked for any kind a form description names.
bool IsListKind(const QString &kind);

// The window's caption for its source, without ": выбор". Journals take the name of the SYSFILE
// row TableSys stands on; the one-employee order list the name of TableSR's employee.
QString ListCaption(data::TDMform &dm, const ListSource &source);
// The title of ARC and VED followed by the period, from the bare title.
QString PeriodCaption(const QString &title, const ListSource &source);

QString ListHelpTopic(const QString &kind);

// One search key: the field, its tag in group view and in flat view, the caption, and the grid
// column that shows the field (-1 when none).
struct SearchKey
{
    QString field;
    QString groupTag;
    QString flatTag;
    QString caption;
    int column = -1;
};

// The keys of the list, key 0 first.
std::vector<SearchKey> InitSearchKeys(const ListSource &source);
// The tag a key selects: the flat tag when the group toggle shows and is up.
QString SearchKeyTag(const SearchKey &key, bool toggleShown, bool groupView);

// The toolbar of a kind. Button names: SbNew, SbCopy, SbEdit, SbListVop, SbDelete, SbFind,
// PanelFind, SbFiltr, SBrasSR, SbView, SbDate, SbInitTab, SbSelect, SbNewFolder, SbMoveFolder,
// SbOkFolder.
struct ToolbarPlan
{
    std::map<QString, bool> visible;
    std::map<QString, QString> hints;
    QString keyMenu;        // the search-key menu of SbFind (RxMenuKey ...), empty for none
    QStringList keyItems;   // its items, key numbers in order
    bool orderMenu = false; // SbNew drops the new-order menu (KADRS)

    bool shows(const QString &button) const
    {
        const auto it = visible.find(button);
        return it != visible.end() && it->second;
    }
};

struct ToolbarInput
{
    QString listKind;
    bool picker = false;
    bool statement = false;     // the lines of a statement
    bool employeeKey = false;   // the one-employee order list
    bool storedFilters = false; // the kind has a stored filter
};

ToolbarPlan PlanToolbar(const ToolbarInput &in);

// What a picker writes into its caller's edit: the personnel number for SR and PSR, the payment
// type for VOP, nothing for every other kind.
QString PickedField(const QString &kind);

} // namespace lists
