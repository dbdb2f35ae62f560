// Named list filters of table SELECT (ID the list kind, NAME, EVAL an xBase condition, logical
// flag fields), read on TableSelect with tag Sel1 (ID + str(NPP,3)).
#pragma once

#include <QString>
#include <QStringList>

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

} // namespace data
