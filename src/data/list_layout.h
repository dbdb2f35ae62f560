// The list layout: which columns a list window shows, in which order, with which titles, widths
// and look-ups. Kept in the memo LIST of a FORMS row (forms_store.h), one key-value line per
// column, each ended by CR LF:
//
//   Name="TN", Caption="Таб.№", Width=50, Sprav="", UseSprav=false, ReadOnly=false, Fixed=false;
//
// The reader takes the keys in any order and ignores keys it does not know; the writer writes
// the seven pairs in this order. Users of the codec: the list window (reads), the view-settings
// dialog (reads and writes), the base's shipped layouts (checked by the tests).
#pragma once

#include "xbase/record_source.h"

#include <QString>

#include <vector>

namespace data {

// One column of a list window's layout, as the window keeps it after reading LIST.
struct ListColumn
{
    QString kind;          // kind code of the list ("SR", "KADRS", "JUR1" ...)
    QString layoutKey;     // ListLayoutKey(kind, sub-kind): what the layout was read for
    QString name;          // the field, as the open table names it
    QString caption;       // column title
    QChar fieldType;       // type letter of the field in the open table
    QString sprav;         // reference book (SYSFILE.IMREC) whose names the column shows
    int width = 0;         // pixels; 0 or less leaves the grid's own width
    int length = 0;        // width of the field in the open table
    int decimals = 0;      // decimals of the field in the open table
    bool readOnly = false; // the stored ReadOnly: not editable in the editable grid (kind TAB)
    bool fixed = false;    // stays in place when the editable grid scrolls sideways
    bool useSprav = false; // shows the values through the book
    bool active = true;    // true for every column read from LIST

    bool editable() const { return !readOnly; }
};

// The sub-kind a layout is read for, or the kind when the sub-kind is empty; upper case.
QString ListLayoutKey(const QString &kind, const QString &subKind);

// The columns of a LIST memo for a table with `fields`. The memo is trimmed and split on CR LF;
// each line is read with the key-value pair reader (the first pair of a key counts). Name and
// Caption are trimmed, Width read by TextToInt, the flags by TextToBool. A line whose Name is
// empty or names no field of the table is skipped; type, length and decimals come from the
// table.
std::vector<ListColumn> ReadListLayout(const QString &memo,
                                       const std::vector<xbase::FieldInfo> &fields,
                                       const QString &kind, const QString &layoutKey);

// The LIST memo of the columns: per column the seven pairs, Name, Caption and Sprav quoted,
// the rest bare, ", " between pairs, ";" last and CR LF after each line.
QString WriteListLayout(const std::vector<ListColumn> &columns);

} // namespace data
