// The stored filters of a list window: the menu of the filter button ("Отключить фильтр", a
// separator and one tick per filter of the kind in table SELECT) and what a tick does. Filters
// of one non-zero FLAG exclude each other; the ticked conditions are joined into the one
// filter of the list, each condition read again from its SELECT row when it is used.
#pragma once

#include "data/list_filters.h"

#include <QObject>
#include <QStringList>

#include <vector>

class QAction;
class QMenu;

namespace data {
class TDMform;
}

namespace lists {

class ListModel;

// The filter text of the ticked conditions in menu order: "(" + first + ")", then " and (" +
// each next one + ")"; empty for none.
QString JoinFilterConditions(const QStringList &conditions);

class FilterMenu : public QObject
{
    Q_OBJECT
public:
    // The menu, model and data module outlive the object (they belong to the same window).
    FilterMenu(QMenu &menu, ListModel &model, data::TDMform &dm, QObject *parent = nullptr);

    // Fills the menu with the kind's filters; false when the kind has none.
    bool build(const QString &kind);
    // The tick items in menu order.
    QList<QAction *> items() const { return items_; }
    // A tick item was clicked (its tick already toggled): the ticked filters become the list's
    // filter. A condition that cannot be read or that the engine refuses leaves the list's rows
    // and the ticks as they were, and the error names the filter.
    void itemClicked(QAction *item);
    // "Отключить фильтр": no filter, no tick.
    void switchOff();
    // The list took another filter (the payment types' name fragment): no tick stays.
    void untick();

signals:
    // The list's rows changed by a filter.
    void filtered();

private:
    void restoreTicks();

    QMenu &menu_;
    ListModel &model_;
    data::TDMform &dm_;
    QList<QAction *> items_;
    std::vector<bool> ticks_; // the ticks of the filter the list has
};

} // namespace lists
