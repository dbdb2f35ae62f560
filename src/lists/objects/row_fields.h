// Reading and writing one field of a table's current row by name, as the object windows' logic
// does on SYSFILE, STRUC and USERS: texts trimmed, a missing field read as empty or 0.
#pragma once

#include "xbase/table.h"

#include <QString>

namespace lists::rowfields {

inline QString textOf(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

inline int intOf(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? 0 : int(t.number(i));
}

inline bool flagOf(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i >= 0 && t.logical(i);
}

inline void setText(xbase::Table &t, const char *field, const QString &value)
{
    t.setText(t.fieldIndex(field), value.toStdString());
}

inline void setNumber(xbase::Table &t, const char *field, double value)
{
    t.setNumber(t.fieldIndex(field), value);
}

inline void setFlag(xbase::Table &t, const char *field, bool value)
{
    t.setLogical(t.fieldIndex(field), value);
}

} // namespace lists::rowfields
