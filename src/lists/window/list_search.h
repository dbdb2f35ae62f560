// The find panel's rules without widgets: what the find edit takes for the list's active key,
// and how typed text is looked for. Most keys seek their tag's key (the list's scope and the
// text shaped as the tag builds its keys); the keys whose tags keep the field as written (a
// journal's FIO, the statements' document and name) or hold a date or a number are looked for
// by walking the list's rows in order.
#pragma once

#include "lists/model/list_source.h"

#include <QString>

namespace data {
class TDMform;
}

namespace lists {

class ListModel;

// Whether the payment-type list filters by the name fragment typed on its name key (the
// setting ZSETUP.VOPFIND); false when the settings cannot be read.
bool NameFragmentFilterOn(data::TDMform &dm);

// What the find edit takes: at most `length` characters (0: no limit), only digits when
// `digitsOnly`.
struct FindLimit
{
    int length = 0;
    bool digitsOnly = false;

    bool operator==(const FindLimit &) const = default;
};

FindLimit FindEditLimit(const ListSource &source, int key);

struct FindPlan
{
    enum class Way
    {
        None,           // nothing to look for
        Seek,           // seek `key` on the list's order, softly
        Prefix,         // the first row whose `field`, in capitals, begins with `text`
        NotBeforeDate,  // the first row whose date `field` is not before `text` (dd.mm.yyyy)
        NotBelowNumber, // the first row whose number `field` is not below `text`
    };
    Way way = Way::None;
    QString key;
    QString field;
    QString text;
    // Flat view of a grouped list: the search spans every row, so the scope goes first.
    bool dropScope = false;

    bool operator==(const FindPlan &) const = default;
};

// The plan for the typed text on the active key. `groupView` whether a grouped list shows its
// groups; `scopeKey` the key the list is scoped to now (a group, a statement), empty for none.
FindPlan PlanFind(const ListSource &source, int key, bool groupView, const QString &scopeKey,
                  const QString &typed);

// Carries the plan out: the row found becomes current; -1 when none (the list stays).
int FindRecord(ListModel &model, const FindPlan &plan);

} // namespace lists
