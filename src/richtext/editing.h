// Editing commands at a cursor that keep the style model. A change of look never gives text a
// look of its own: each fragment gets the text style whose look is its old style's look with the
// change (found in the sheet or added to it), and each paragraph the paragraph style made the
// same way. So a document saved after editing shows exactly what the editor showed.
//
// Every command runs as one edit block, so one undo step takes it back. A cursor with a
// selection of table cells (a rectangle) acts on those cells; any other acts on its selection,
// or on the caret's paragraph or cell when nothing is selected.
#pragma once

#include "richtext/document.h"

#include <functional>
#include <optional>

namespace richtext {

class Table;

// --- text look

// Text style at the cursor: that of the first selected character, or of the text typed there.
int textStyleAt(const QTextCursor &cursor);
int paraStyleAt(const QTextCursor &cursor);

// Restyles the selected text (and empty paragraphs inside the selection) with its style changed
// by `change`. Without a selection only an empty paragraph at the caret takes the new style.
// Returns the format that text typed at the cursor should take now.
QTextCharFormat changeTextLook(Document &doc, const QTextCursor &cursor,
                               const std::function<void(TextStyle &)> &change);

// Superscript, subscript or normal text (QTextCharFormat::AlignSuperScript, AlignSubScript,
// AlignNormal). The raise belongs to the text, not to its style, as a link does.
QTextCharFormat setTextRaise(Document &doc, const QTextCursor &cursor,
                             QTextCharFormat::VerticalAlignment raise);

// A link: `text` in the caret's style made a hypertext one (blue, underlined), pointing at
// `target`. The cursor ends after it.
void insertHyperlink(Document &doc, QTextCursor &cursor, const QString &text,
                     const QString &target);

enum class CaseChange
{
    Upper,
    Lower,
    Capitalize // the first letter of every word upper, the rest lower
};
void changeCase(Document &doc, const QTextCursor &cursor, CaseChange change);

// --- paragraphs

// Enter: the selection goes, and the paragraph splits at the cursor. The new paragraph keeps the
// paragraph style (not a page break before it) and the text style at the cursor, also when the
// paragraph is empty (Qt's own Enter would drop both there).
void splitParagraph(Document &doc, QTextCursor &cursor);

// Gives every paragraph the selection touches the paragraph style changed by `change`.
void changeParagraphLook(Document &doc, const QTextCursor &cursor,
                         const std::function<void(ParaStyle &)> &change);

// Left indents step by this much and stay between 0 and kMaxIndent (points).
inline constexpr double kIndentStep = 24;
inline constexpr double kMaxIndent = 200;
void increaseIndent(Document &doc, const QTextCursor &cursor);
void decreaseIndent(Document &doc, const QTextCursor &cursor);

// Bullets or numbering for every paragraph the selection touches (ListKind::None takes them
// out of their lists). Paragraphs right after a list of the same kind join it, so numbering
// goes on.
void setList(Document &doc, const QTextCursor &cursor, ListKind kind);
// The list of the caret's paragraph.
ListKind listAt(const QTextCursor &cursor);

// A horizontal line of `color` and `width` px as a paragraph of its own after the caret's
// paragraph; the cursor ends in a new empty paragraph below it.
void insertHorizontalLine(Document &doc, QTextCursor &cursor, const QColor &color,
                          double width = 1);

// A page break before the caret: a caret inside a paragraph splits it first. Refused (false)
// inside a table, where pages break only between rows.
bool insertPageBreak(Document &doc, QTextCursor &cursor);
// Removes the page break before the caret's paragraph; false when it had none.
bool removePageBreak(Document &doc, const QTextCursor &cursor);

// --- tables

// A rows x cols table at the caret, in the look new tables get (see Document::insertTable).
Table insertTableAt(Document &doc, QTextCursor &cursor, int rows, int cols);
// The innermost table around the cursor.
std::optional<Table> tableAt(Document &doc, const QTextCursor &cursor);

// Rows or columns next to the selected cells (the caret's cell), as many as are selected, in
// the look of their neighbour. False outside a table.
bool insertTableRows(Document &doc, const QTextCursor &cursor, bool below);
bool insertTableColumns(Document &doc, const QTextCursor &cursor, bool right);
// Removes the rows or columns of the selected cells; all of them removes the table.
bool removeTableRows(Document &doc, QTextCursor &cursor);
bool removeTableColumns(Document &doc, QTextCursor &cursor);
bool removeTable(Document &doc, QTextCursor &cursor);
// Merges the selected cells when the table allows it (Table::canMerge).
bool mergeTableCells(Document &doc, const QTextCursor &cursor);
// Splits the merged cell at the caret; false when it is a single cell.
bool splitTableCell(Document &doc, const QTextCursor &cursor);
// Runs `change` (a Table setter such as setCellFill, setCellVAlign, setCellRotation) on each
// selected cell, or the caret's cell, given by its top-left row and column. False outside a
// table.
bool changeSelectedCells(Document &doc, const QTextCursor &cursor,
                         const std::function<void(Table &table, int row, int col)> &change);

// Turns the lines of the selected cells' sides (BorderSide bits) on, at the table's cell-line
// width, or off. False outside a table.
bool setCellBorderSides(Document &doc, const QTextCursor &cursor, int sides, bool on);

struct SortOptions
{
    int column = 0; // from 0
    bool ascending = true;
    bool ignoreCase = true;
    int headingRows = 1; // rows at the top left in place (when no rows are selected)
};
// Sorts the selected rows (several selected cells), else every row below the heading rows, by
// the text of one column; numbers compare as numbers when every key is one. Rows move whole.
// False, with nothing changed, outside a table, for a column outside it, for fewer than two
// rows, or when a merged cell lies among the rows.
bool sortTableRows(Document &doc, const QTextCursor &cursor, const SortOptions &options);
// The caret's table becomes paragraphs, one per row, the cells apart by a tab; the cell text
// keeps its styles. The cursor ends at the first of them.
bool tableToText(Document &doc, QTextCursor &cursor);
// The rows from the caret's row down become a table of their own after the first (with a
// paragraph between, as Qt keeps one after every table). False in the first row or when a
// cell merged down crosses the cut. The cursor ends in the new table's first cell.
bool splitTable(Document &doc, QTextCursor &cursor);

// --- search

struct FindOptions
{
    bool caseSensitive = false;
    bool wholeWord = false;
    bool backward = false;
};
// Finds the next hit after the cursor's selection (before it, backward); the hit becomes the
// cursor's selection. False, with the cursor unchanged, when there is none.
bool findText(const Document &doc, QTextCursor &cursor, const QString &what,
              const FindOptions &options);
// Replaces the cursor's selection when it is a hit of `what`, keeping the hit's text style,
// then finds the next hit. Returns whether a replacement was made.
bool replaceSelection(Document &doc, QTextCursor &cursor, const QString &what, const QString &with,
                      const FindOptions &options);
// Replaces every hit in the document; returns their number.
int replaceAll(Document &doc, const QString &what, const QString &with, const FindOptions &options);

} // namespace richtext
