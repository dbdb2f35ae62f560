// The field lists the program needs in the tables it rebuilds at start (ZSETUP, USERS, SYSFILE,
// STRUC, MASSOT and the base list SETUP), and the rebuild that brings an older table up to its
// list while keeping its rows.
//
// A rebuild replaces files other workstations may be reading, so it holds the table
// exclusively from the final comparison to the end, writes the new table beside the old one
// under a name of its own and swaps the files in one journaled step (table_swap.h): a crash
// leaves the old table or the new one, never a mixture.
#pragma once

#include "common/progress_sink.h"
#include "data/data_module.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace data {

const std::vector<StrucDbf> &SetupFields();    // ZSETUP, 71 fields
const std::vector<StrucDbf> &UsersFields();    // USERS, 11 fields; PAROL holds a password hash
const std::vector<StrucDbf> &SysFileFields();  // SYSFILE, 20 fields
const std::vector<StrucDbf> &StrucFields();    // STRUC, 42 fields
const std::vector<StrucDbf> &ReportsFields();  // MASSOT, 115 fields
const std::vector<StrucDbf> &BaseListFields(); // COMMONDB\SETUP, 9 fields

// How many fields of the list the table lacks, has with another type, or has narrower or with
// other decimals. A wider field is accepted.
int CountDifferingFields(const xbase::Table &table, const std::vector<StrucDbf> &fields);

enum class UpgradeStatus
{
    UpToDate,  // nothing differed; the table is open as it was
    Rebuilt,   // the table was rebuilt and opened again
    Refused,   // another workstation has the table: nothing was changed (message shown)
    Failed,    // the rebuild failed (message shown); the old table is open and unchanged
    Cancelled, // the user stopped the copy; the old table is open and unchanged
};

// How a rebuild makes the new table of an older one: the new layout and, for each of its
// fields, the old table's field its value comes from (empty: the field starts empty). A table
// whose rows are not all filled alike gives several source lists, and `rowSources` says which
// one the old table's current row takes (none: the first).
struct RebuildPlan
{
    std::vector<StrucDbf> fields;
    std::vector<std::vector<QString>> sources; // [list][field of `fields`]
    std::function<size_t(const xbase::Table &old)> rowSources;
};

// The plan for `old`, or none when the table is up to date. Asked once on the open table and
// again once it is held exclusively.
using RebuildPlanner = std::function<std::optional<RebuildPlan>(const xbase::Table &old)>;

// What a rebuild the user asked for (restructuring a table from its field dictionary) needs
// beyond the start-up upgrade.
struct RebuildOptions
{
    // Each value is converted to its new field's type (numbers and texts, dates and texts as
    // dd.mm.yyyy, logicals and texts as T/F). A value that does not convert, does not fit its
    // new width or would come out changed (a number with fewer decimals) stops the rebuild once
    // every row was looked at, with a line per such field: "Не могу перенести значение поля
    // <field> записи <n>: <value>[ стало бы <new value>] (таких записей: <count>)", n being the
    // first such record; the old table stays. Off: such a value is left empty (the start-up
    // upgrade only widens).
    bool exactValues = false;
    // The copy's progress, one position per row; its cancel stops before the swap.
    common::ProgressSink *progress = nullptr;
    common::ProgressTexts progressTexts;
    // Shown when the table cannot be had exclusively; empty: the start-up's text.
    QString busyMessage;
};

// Brings the table open on `table` up to the plan `planner` makes of it: every row is
// written in record order with its deleted mark, memo texts move into the new memo file, the
// table's index tags are built into the new index, and the new files take the old ones' place
// in one journaled swap. `reopen` is how the table is opened again afterwards. The table is
// opened first when `table` is closed. The table is held exclusively from the second look at
// the plan to the end of the swap.
UpgradeStatus UpgradeTable(TDMform &dm, TableObject &table, const OpenRequest &reopen,
                           const RebuildPlanner &planner, const RebuildOptions &options = {});

// Brings the table open on `table` up to `fields`. Fields are matched by name: every row keeps
// the values of the fields both layouts have (deleted rows stay deleted, memo texts move into
// the new memo file), fields the list lacks are dropped, new ones start empty, and a field the
// old table had wider keeps its width. The index tags of the table are built into the new
// index. `reopen` is how the table is opened again afterwards (its folder, name, tag, code page).
// The table is opened first when `table` is closed.
UpgradeStatus CheckTableStructure(TDMform &dm, TableObject &table, const OpenRequest &reopen,
                                  const std::vector<StrucDbf> &fields);

} // namespace data
