// What the tests of the report and algorithm list share: a MASSOT row to append, and the
// index of a shown row by its name.
#pragma once

#include "reports/definitions/definition_record.h"
#include "reports/list/definition_list.h"

namespace reportstest {

inline reports::ReportDefinition massotRow(const char *family, const char *kind, qint64 number,
                                           qint64 npp, const QString &name, int group = 0,
                                           const QString &systemId = {})
{
    reports::ReportDefinition d;
    d.ID = QString::fromLatin1(family);
    d.ID_OT = QString::fromLatin1(kind);
    d.NO_OT = number;
    d.NPP = npp;
    d.NAMEOT = name;
    d.ID_GR = group;
    d.MAIN_MENU = true;
    d.ID_SYSTEM = systemId;
    return d;
}

// The position of the first row shown with that name, -1 when none is.
inline int rowNamed(const reports::DefinitionList &list, const QString &name)
{
    for (size_t i = 0; i < list.rows().size(); ++i)
        if (list.rows()[i].NAMEOT == name)
            return int(i);
    return -1;
}

} // namespace reportstest
