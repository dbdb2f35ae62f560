// Internal to the calendar, HR and table-file functions: the data module they work on and the
// small table routines they share (opening a table on one of the module's objects, the current
// employee's key, scopes that are always cleared), and KADRS on a cursor of their own, so that
// walking an employee's orders never moves a table a program or a window stands on.
#pragma once

#include "data/data_module.h"
#include "lang/tables/base_table_tools.h"

#include <QString>

#include <string>

namespace lang::hr {

using base::dataModule;
using base::employeeKey;
using base::fieldOf;
using base::openDbf;
using base::openTable;
using base::ScopeGuard;
using base::strN;

// A seek that finds only the key itself, whatever the engine-wide switches say (they stay as
// they are).
bool seekExact(xbase::Table &t, const std::string &key);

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
