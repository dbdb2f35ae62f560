// Named list filters of table SELECT (ID the list kind, NAME, EVAL an xBase condition, logical
// flag fields), read on TableSelect with tag Sel1 (ID + str(NPP,3)).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace data {

class TDMform;

// The names of the kind's filters that have a condition (and, when a flag field is named, have
// it set), in Sel1 order. The kind is matched whole: "ZAR" does not take the rows of "ZARVED".
QStringList AddFilter(TDMform &dm, const QString &kind, const QString &flagField = {});
// The condition of the checked filters, each in brackets and joined by " and ", a carriage
// return, and their names joined by "+". Filters are looked for among the kinds low .. high;
// a name that has no row is left out.
QString GetFilter(TDMform &dm, const QString &lowKind, const QString &highKind,
                  const QStringList &checkedNames);

// One filter a list window's menu offers: its SELECT record, caption and exclusion group (0:
// combined with the others; filters of one other FLAG exclude each other).
struct MenuFilter
{
    uint32_t recNo = 0;
    QString name;
    int flag = 0;

    bool operator==(const MenuFilter &) const = default;
};

// The kind's rows with FFIL true, in Sel1 order, read on a cursor of their own. The kind is
// matched whole, as by AddFilter. Empty when there are none or SELECT cannot be read (said).
std::vector<MenuFilter> MenuFilters(TDMform &dm, const QString &kind);
// EVAL of the SELECT record, trimmed, read again when the filter is used; nullopt when the
// record cannot be read (the user was told why).
std::optional<QString> FilterCondition(TDMform &dm, uint32_t recNo);

} // namespace data
