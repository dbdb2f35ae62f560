// The nested tables of the pay-type breakdown columns ("SN" accruals, "SU" deductions, "SV"
// both): the heading table of the one-row form, the table in a body cell or in the report
// total, and the table that replaces a breakdown entry's marker on the sum sheet. Each has the
// classic look (line width 1, white frame) with the colours of its row.
#pragma once

#include "reports/engine/output_sink.h"

#include <QString>

#include <vector>

namespace richtext {
class Document;
class Table;
} // namespace richtext

namespace reports {

struct RunColumn;

// The look a nested table takes from its row.
struct PayTypeTables
{
    double xWidth = 0;    // width of "X" in the body style (layout units)
    quint32 lines = 0;    // cell lines (Windows colour)
    quint32 fill = 0;     // cell fill, 0 none
    int textStyle = 0;    // amounts and names
    int totalsStyle = 2;  // the "Итого ..." lines
    int headingStyle = 1; // the heading table
};

// The codes of a PayTypeList ("  5,120,"): 5, 120.
std::vector<int> PayTypeCodes(const QString &payTypeList);

// Format 1: the heading cell's table, the column's Name over a row of its codes. Nothing when
// the column lists no code (the caller writes the Name as text).
bool PayTypeHeaderTable(richtext::Table &outer, int row, int col, const RunColumn &column,
                        const PayTypeTables &look);
// The table of a body cell or of the report total: Format 0 a list (code, name, amount; the
// "Итого начисленно"/"Итого удержанно" lines with Result), Format 1 one row under the codes of
// PayTypeList. Nothing when there is nothing to show.
void PayTypeCellTable(richtext::Table &outer, int row, int col, const RunColumn &column,
                      const PayTypeCell &cell, const PayTypeTables &look);
// The sum sheet's table of a breakdown entry: code, name, amount of every payment type the
// entry shows, in `doc` (emptied first). Size and FontName of the entry give its text style.
void PayTypeSumTable(richtext::Document &doc, const RunColumn &column, const PayTypeCell &all,
                     const PayTypeTables &look);

} // namespace reports
