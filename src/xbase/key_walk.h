// The bounded key walk: the record numbers of a tag's keys from a low to a high key, in key
// order, collected in one pass without moving any cursor. A list shows its rows from such a
// vector, so it never scrolls a cursor to paint, and its count is the vector's size.
//
// The walk holds the index's read lock from its first key to its last (Table::ReadHold), so the
// keys it sees are one consistent state of the index. Rows marked deleted and rows the predicate
// refuses are left out. Their records are read in batches sorted by record number, so rows that
// lie together in the file are read together (an exclusive table's, and those of a shared table
// without an index, are looked at through the file's mapping instead).
#pragma once

#include "xbase/table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xbase {

struct KeyWalk
{
    // The tag walked (case-insensitive); empty walks record-number order, where the bounds do
    // not apply. A tag the index lacks is an IndexMissing error.
    std::string tag{};
    // UTF-8 bounds compared with the start of each key, as Table::setScope does: a key is in
    // when its first low.size() bytes are not below `low` and its first high.size() bytes are
    // not above `high` (so "200503" as the high bound takes every key that begins with it).
    // A bound with a character the file's code page lacks matches no key.
    std::optional<std::string> low{}, high{};
    bool backward = false;   // from the last key to the first
    bool skipDeleted = true; // leave out rows marked deleted
    // Rows it refuses are left out. It sees the row's record (memos readable), once per row
    // that passed the bounds and the deleted rule, in no particular order.
    RowPredicate keep{};
};

} // namespace xbase
