// Small table routines shared by the payroll, calendar, HR and table-file functions: the data
// module they work on, opening a table on one of the module's objects, field indexes, the
// current employee's key, and scopes that are always cleared.
#pragma once

#include "data/data_module.h"

#include <QString>

#include <string>

namespace lang::base {

// The process's data module; a run without an open base ends with a message.
data::TDMform &dataModule();

// The object's table when it is open and stands in the tag's order already (as it does for
// every call after the first in a calculation: selecting a tag reads the index header under its
// lock); nullptr otherwise.
xbase::Table *openInOrder(data::TableObject &object, const char *tag);
// Opens the table of the folder ("DBF\", "KLADR\") on the object, or selects the tag when it is
// open, and returns it. A table that cannot be opened or lacks the tag ends the run.
xbase::Table &openTable(data::TDMform &dm, data::TableObject &object, const QString &folder,
                        const QString &name, const char *tag);
inline xbase::Table &openDbf(data::TDMform &dm, data::TableObject &object, const QString &name,
                             const char *tag)
{
    if (xbase::Table *t = openInOrder(object, tag))
        return *t;
    return openTable(dm, object, QStringLiteral("DBF\\"), name, tag);
}

// Field index or a run error naming the table and field.
int fieldOf(const xbase::Table &t, const char *name);
// A number right-aligned in a width, as str(n,width) writes it.
std::string strN(qint64 n, int width);
// str(TN,6) of the current employee (TableSR's current row), as UTF-8 for the engine.
std::string employeeKey(data::TDMform &dm);

// Clears the scope of a table when it goes out of scope, also after an exception.
class ScopeGuard
{
public:
    ScopeGuard(xbase::Table &t, const std::string &low, const std::string &high) : t_(t)
    {
        t_.setScope(low, high);
    }
    ~ScopeGuard() { t_.clearScope(); }
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;

private:
    xbase::Table &t_;
};

} // namespace lang::base
