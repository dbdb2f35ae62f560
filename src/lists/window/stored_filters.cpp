/*
 * Builds the ticks of the filter menu and turns the ticked ones into the single filter text the
 * model takes. build makes the items, and a click reads every ticked condition again, joins them
 * and hands the result to the model. ticks_ runs parallel to items_ and changes only once the
 * model has taken a filter or lost it, so a failed click can be rolled back from it.
 */
#include "lists/window/stored_filters.h"

#include "lists/model/list_model.h"

#include "common/messenger.h"
#include "data/data_module.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <map>

namespace lists {

// The brackets keep an "or" inside one condition from binding across the " and ": "A or B" with
// "C" gives "(A or B) and (C)".
QString JoinFilterConditions(const QStringList &conditions)
{
    QString text;
    for (const QString &c : conditions)
        text += (text.isEmpty() ? QStringLiteral("(") : QStringLiteral(" and (")) + c +
                QLatin1Char(')');
    return text;
}

FilterMenu::FilterMenu(QMenu &menu, ListModel &model, data::TDMform &dm, QObject *parent)
    : QObject(parent), menu_(menu), model_(model), dm_(dm)
{
}

bool FilterMenu::build(const QString &kind)
{
    menu_.clear();
    items_.clear();
    const std::vector<data::MenuFilter> filters = data::MenuFilters(dm_, kind);
    if (filters.empty())
        return false;
    QAction *off =
        menu_.addAction(QStringLiteral("Отключить фильтр"), this, &FilterMenu::switchOff);
    off->setObjectName(QStringLiteral("OnOffFiltr"));
    menu_.addSeparator();
    std::map<int, QActionGroup *> groups;
    for (const data::MenuFilter &f : filters) {
        QAction *a = menu_.addAction(f.name);
        a->setObjectName(QStringLiteral("mit") + QString::number(f.recNo));
        a->setCheckable(true);
        a->setData(f.recNo);
        // Filters of flag 0 combine freely. ExclusiveOptional still lets a click untick the chosen
        // one, leaving its group empty.
        if (f.flag != 0) {
            QActionGroup *&group = groups[f.flag];
            if (!group) {
                group = new QActionGroup(&menu_);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(a);
        }
        // triggered does not fire on setChecked, so untick and restoreTicks never come back into
        // itemClicked.
        connect(a, &QAction::triggered, this, [this, a] { itemClicked(a); });
        items_.append(a);
    }
    ticks_.assign(size_t(items_.size()), false);
    return true;
}

void FilterMenu::itemClicked(QAction *item)
{
    QStringList conditions;
    for (QAction *a : std::as_const(items_)) {
        if (!a->isChecked())
            continue;
        const std::optional<QString> eval = data::FilterCondition(dm_, a->data().toUInt());
        if (!eval) { // said why
            restoreTicks();
            return;
        }
        conditions << *eval;
    }
    const QString text = JoinFilterConditions(conditions);
    if (text.isEmpty()) {
        model_.clearFilter();
    } else if (const QString error = model_.setFilter(text); !error.isEmpty()) {
        restoreTicks();
        dm_.messenger().ErrorBox(
            nullptr, QStringLiteral("Фильтр \"%1\" не установлен:\n%2").arg(item->text(), error));
        return;
    }
    // Recorded only now that the model has the filter; earlier, restoreTicks would bring back the
    // refused ticks.
    for (int i = 0; i < items_.size(); ++i)
        ticks_[size_t(i)] = items_[i]->isChecked();
    emit filtered();
}

void FilterMenu::switchOff()
{
    model_.clearFilter();
    untick();
    emit filtered();
}

void FilterMenu::untick()
{
    for (QAction *a : std::as_const(items_))
        a->setChecked(false);
    ticks_.assign(size_t(items_.size()), false);
}

void FilterMenu::restoreTicks()
{
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setChecked(ticks_[size_t(i)]);
}

} // namespace lists
