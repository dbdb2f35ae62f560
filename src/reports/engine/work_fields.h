// The fields of a run's work table, one per entry of the run's columns (then COLOR), and the
// index keys made of them. Rows are sought by keys built here from values by the same rules the
// index builds them from the stored fields, so a group found once is found again:
//
//   type  field                          group part                 sort part
//   C     C(Len) or a memo (below)       Field<i>                   Field<i>
//   N     N(Len, Dec)                    str(Field<i>,Len,Dec)      str(Field<i>,Len,Dec)
//   D     D                              dtos(Field<i>)             dtoc(Field<i>,1)
//   L     L                              iif(Field<i>,"T","F")      none
//   M, G  memo                           none                       none
//
// A text column is a memo unless it is at most 50 long and cut at the cell width (CutLine), in
// a report of the kind "SRS", or it groups or may order the rows (KeyGroup, Sort): an index key
// is never built on a memo. The pay-type breakdown entries ("SN", "SU", "SV") get a text field
// of one character that nothing reads; any other type is a memo (and reported by the caller).
#pragma once

#include "reports/definitions/report_kinds.h"

#include "lang/value.h"

#include <QString>

namespace xbase {
class Table;
}

namespace reports {

struct RunColumn;

struct WorkField
{
    QString name; // "Field" + the entry's index
    char type = 'C';
    int len = 1;
    int dec = 0;
    bool badType = false; // the entry's type is none the work table knows
};

WorkField WorkFieldOf(const RunColumn &column, int index, ReportKind kind);

// The key expression parts; empty when the type gives none.
QString GroupKeyPart(const WorkField &field);
QString SortKeyPart(const WorkField &field);

// The text a value gives in its field's group key (what GroupKeyPart makes of the stored
// field): texts cut or padded to the width, numbers as str(value, Len, Dec), dates as dtos,
// logicals "T" or "F".
QString KeyText(const WorkField &field, const lang::Value &value);

// A value as the field keeps it: texts for text and memo fields (numbers in their general
// form, dates dd.mm.yyyy, logicals "X" or empty), numbers, logicals and dates as such. The row
// must be in edit or append. A text that is no number for a numeric field, or no date for a
// date field, throws lang::ERunError.
void StoreValue(xbase::Table &table, int fieldIndex, const WorkField &field,
                const lang::Value &value);
// The field of the current row as a value by its type; an empty date is the empty value.
lang::Value StoredValue(const xbase::Table &table, int fieldIndex);

} // namespace reports
