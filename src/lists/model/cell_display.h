// How a list shows each column: chosen once per column when the list opens, by the first line
// of the display table that matches (personnel numbers, order kinds, payment types with their
// sign or name, months, flags, reference-book names), else the field's own text. The texts come
// from the data module's display handlers (data/display_texts.h) through a look-up of the
// list's own, so showing a cell never moves a cursor anyone else stands on.
#pragma once

#include "data/list_layout.h"

#include <QString>
#include <Qt>

#include <vector>

namespace xbase {
class Table;
}

namespace data {
class DisplayLookup;
}

namespace lists {

class EmployeeNames;

enum class CellDisplay
{
    Code,         // the leading code column: an icon, no text
    General,      // the field's text; numbers FormatFixed with 0 empty
    Tn,           // TN: the number, empty for 0
    OrderKind,    // ID of KADRS: the order kind's printed title
    MonthOfDate,  // DTTAR: year and month name
    VopSigned,    // VOP of ZAR and ARC: "+25" for an accrual, "-302" for a deduction
    VopName,      // NP of ZAR, ARC and ZARVED: the name of the row's payment type
    EmployeeName, // LABEL of ARC: FAM IMIA OTCH of the row's employee
    MonthKey,     // MES of ARC and VED: year and month name
    Logical,      // a field of type L: "X" for true
    MappedBook,   // a book named other than the field (SpravMap)
    NumericBook,  // the name of a numeric code in the book named like the field
    TextBook,     // the name of a text code in the book named like the field
};

// One column of the list as the model shows it.
struct ColumnPlan
{
    QString field;       // the field shown (the code column's field for the leading column)
    int fieldIndex = -1; // in the list's table
    QChar type;
    int length = 0, decimals = 0;
    QString caption;
    int width = 0; // pixels; 0: the view's own
    CellDisplay display = CellDisplay::General;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Not edited in the editable grid (the timesheet): the layout says so, or it is TN or the
    // code column.
    bool readOnly = true;
    // Stays in place when the editable grid scrolls sideways (with the others before it).
    bool fixed = false;
};

// The display of a layout column of a list of `listKind`.
CellDisplay ChooseDisplay(const data::ListColumn &column, const QString &listKind);

struct ListColumns
{
    std::vector<ColumnPlan> plans;
    // Grid column n (counted from 1) at index n - 1, up to 50: the field the colour rules name
    // by number; empty for the code column.
    std::vector<QString> columnFields;
    // "field,book;" for each column whose book is named other than its field.
    QString spravMap;
};

// The columns of a list: the leading code column when the list has one (its field
// `codeField`, no title, width 20), then the layout's columns in order.
ListColumns BuildColumns(const std::vector<data::ListColumn> &layout, const xbase::Table &table,
                         const QString &listKind, bool codeColumn, const QString &codeField);

// What the texts of a row need besides the row.
struct CellContext
{
    const data::DisplayLookup &lookup;
    EmployeeNames &employees;
    const QString &spravMap;
};

// The text of a cell of the row the table stands on; `groupRow` shows only `nameField`.
QString CellText(const ColumnPlan &column, const xbase::Table &row, const CellContext &context,
                 bool groupRow, const QString &nameField);

} // namespace lists
