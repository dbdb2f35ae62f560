// Restructuring an object's table from its field dictionary (no widgets): the comparison of the
// table with the dictionary rows in the list's order, and the rebuild on data::UpgradeTable, which
// holds the table exclusively from its test to the journaled swap, writes every row in record
// order with its deleted mark (so every record keeps its number), moves memo texts into the new
// memo file and builds the tags.
//
// The order of the work: the question, the run lock (restructuring lets events through while it
// copies), the data module's tables closed, the rebuild (refused while any other window or
// workstation has the table open), the tables opened again, on every path.
#pragma once

#include "lists/objects/field_structure.h"
#include "lists/objects/object_kinds.h"

#include "data/data_module.h"

#include <vector>

namespace common {
class ProgressSink;
}

namespace lists {

struct StructureComparison
{
    // One entry per dictionary row, in the list's order; Copy is "*" when the table has the field
    // (of any width), the table's type letter when its type differs, empty for a new field.
    std::vector<data::StrucDbf> fields;
    // For each entry, the table's field its values come from: its own name, or for a renamed
    // row the name it had (when the table has that field, no other row bears that name and no
    // other row was renamed from it); empty for a new field.
    std::vector<QString> sources;
    // Dictionary rows the table lacks or has otherwise, and table fields without a row or with
    // another type, width or decimals (each counted).
    int differences = 0;
};
StructureComparison CompareStructure(const xbase::Table &table, const std::vector<FieldRow> &rows);

enum class RestructureResult
{
    NoChange, // "Структура файла не требует изменений!!!" was shown
    Declined, // the user answered "Нет"
    Busy,     // another run holds the run lock (its message was shown)
    Rebuilt,  // the table follows the dictionary now
    Refused,  // the table is open elsewhere (the message was shown); nothing changed
    Failed,   // a value could not be moved, or a write failed (shown); the old table stays
    Cancelled, // the user stopped the copy; the old table stays
};

struct RestructureRequest
{
    ObjectTable object;         // the object's table (DBF, its tag)
    std::vector<FieldRow> rows; // the dictionary in the list's order
    QString caption;            // the editor's caption: the question and the progress name it
    common::ProgressSink *progress = nullptr;
};

// Compares the table open on `table` (opened when closed) with the dictionary and restructures
// it after the question. `table` is open again afterwards unless the table could not be opened.
// A renamed field takes its values along; once the table is rebuilt the rows forget the names
// they were renamed from.
RestructureResult RestructureTable(data::TDMform &dm, data::TableObject &table,
                                   const RestructureRequest &request);

} // namespace lists
