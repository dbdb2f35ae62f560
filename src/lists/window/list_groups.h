// The group tree of the grouped lists (employees, timesheet, natural persons) as the list window
// walks it: a group is a row with IS_FOLDER 1 and its own COD; every row names its group in
// PARENT, 0 for the root. Read through the list's model, so no shared cursor moves.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace lists {

class ListModel;

// The scope key of one group's rows under SR_4 and SR_5: str(code, 10).
QString GroupScope(qint64 code);

// The group rows from the top-most down to the group `parent`, by record number: the chain of
// PARENT from `parent` up to the root. A PARENT that names no group ends the walk, and so does
// a group met twice (a cycle stored in a base), so the walk always ends; the groups found up to
// there are the chain.
std::vector<uint32_t> GroupChain(ListModel &model, qint64 parent);

// A field of the record read as a whole number (COD, PARENT).
qint64 RecordNumber(const ListModel &model, uint32_t recNo, const char *field);

} // namespace lists
