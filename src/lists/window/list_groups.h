// The group tree of the grouped lists (employees, timesheet, natural persons) as the list window
// walks it: a group is a row with IS_FOLDER 1 and its own COD; every row names its group in
// PARENT, 0 for the root. Read through the list's model, so no shared cursor moves.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace lists {

class ListModel;

// The scope key of one group's rows under SR_4 and SR_5: str(code, 10).
QString GroupScope(qint64 code);

// The field a group row keeps its name in: NAMEO for the payment types, FAM otherwise.
const char *GroupNameField(const QString &kind);

// One group met on a walk up the tree: its row, its own code and its PARENT.
struct GroupStep
{
    uint32_t recNo = 0; // 0: no group has the code
    qint64 code = 0;
    qint64 parent = 0;
};

// The groups from `code` up to the root, the lowest first, each found by `find`. A code that
// names no group ends the walk, and so does a group met twice (a cycle stored in a base), so
// the walk always ends.
std::vector<GroupStep> WalkUp(qint64 code, const std::function<GroupStep(qint64)> &find);

// The group rows from the top-most down to the group `parent`, by record number: the chain of
// PARENT from `parent` up to the root, as WalkUp ends it.
std::vector<uint32_t> GroupChain(ListModel &model, qint64 parent);

// Opens the kind's table on its code tag and runs `write` on it, which changes a row through
// edit and post. An edit a failure left open is given up; a row another workstation holds
// gives the message `lockConflict` makes, any other failure the engine's reason. True when
// `write` ran through.
bool WriteGroupTable(data::TDMform &dm, const QString &kind,
                     const std::function<void(xbase::Table &)> &write,
                     const std::function<QString()> &lockConflict);

// A field of the record read as a whole number (COD, PARENT).
qint64 RecordNumber(const ListModel &model, uint32_t recNo, const char *field);

} // namespace lists
