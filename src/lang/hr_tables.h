// Internal to the calendar, HR and table-file functions: the data module they work on and the
// small table routines they share (opening a table on one of the module's objects, the current
// employee's key, scopes that are always cleared), and KADRS on a cursor of their own, so that
// walking an employee's orders never moves a table a program or a window stands on.
#pragma once

#include "data/data_module.h"

#include <QString>

#include <string>

namespace lang::hr {

// The process's data module; a run without an open base ends with a message.
data::TDMform &dataModule();

// Opens the table of the folder ("DBF\", "KLADR\") on the object, or selects the tag when it
// is open, and returns it. A table that cannot be opened or lacks the tag ends the run.
xbase::Table &openTable(data::TDMform &dm, data::TableObject &object, const QString &folder,
                        const QString &name, const char *tag);
inline xbase::Table &openDbf(data::TDMform &dm, data::TableObject &object, const QString &name,
                             const char *tag)
{
    return openTable(dm, object, QStringLiteral("DBF\\"), name, tag);
}

// Field index or a run error naming the table and field.
int fieldOf(const xbase::Table &t, const char *name);
// A number right-aligned in a width, as str(n,width) writes it.
std::string strN(qint64 n, int width);
// str(TN,6) of the current employee (TableSR's current row).
std::string employeeKey(data::TDMform &dm);
// A seek that finds only the key itself, whatever the engine-wide switches say (they stay as
// they are).
bool seekExact(xbase::Table &t, const std::string &key);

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

// A cursor of its own on KADRS with a tag; closed when it goes.
class KadrsCursor
{
public:
    KadrsCursor(data::TDMform &dm, const char *tag);
    ~KadrsCursor();
    KadrsCursor(const KadrsCursor &) = delete;
    KadrsCursor &operator=(const KadrsCursor &) = delete;

    xbase::Table &table() { return *object_.get(); }

private:
    data::TDMform &dm_;
    data::TableObject object_{"KadrsCursor"};
};

// Puts the module's KADRS object (alias KDR) on the record, opening it when it is closed.
void moveKadrsTo(data::TDMform &dm, uint32_t recno);

} // namespace lang::hr
