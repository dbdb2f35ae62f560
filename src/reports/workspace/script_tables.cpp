/*
 * Creates, finds, edits and copies Qt text tables for programs that know them only by id. Each id
 * leads to a record with the document, a QPointer to the table and the selected rows; the QPointer
 * turns null when Qt deletes the table, and that alone makes the id invalid. Created tables come
 * from createTable and found ones from findTable, after which the same editing methods serve both.
 * Cell methods return false for a position outside the table, while a bad id throws, so callers
 * test isValid first.
 */
#include "reports/workspace/script_tables.h"

#include "richtext/content_copy.h"
#include "richtext/search.h"
#include "richtext/table.h"

#include <QTextDocument>
#include <QTextDocumentFragment>

#include <stdexcept>

namespace reports {

namespace {

// The look a created table starts with: grey classic lines, no padding or spacing, low rows.
constexpr quint32 kClassicGrey = 0x808080;
constexpr double kCellBestHeight = 5;
// Text styles of created tables' cells in the table document's sheet.
constexpr int kCellTextStyle = 11;
constexpr int kBoldCellTextStyle = 12;

// Ids are never reused in the process, so an id left in a program's list never names another
// workspace's table.
lang::ReportTableId nextId()
{
    // Raised before it is returned, so the first id is 1 and 0 is not given out.
    static lang::ReportTableId last = 0;
    return ++last;
}

// Line breaks of a value as the cell code takes them: "\r" starts a paragraph.
QString cellLines(const QString &text)
{
    // The pairs go first: "a\r\nb" becomes "a\rb". Replacing single "\n" first would give
    // "a\r\rb", with an extra empty paragraph.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    lines.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return lines;
}

} // namespace

ScriptTables::ScriptTables(richtext::Document &tableDocument, richtext::Document &workDocument)
    : tableDoc_(tableDocument), workDoc_(workDocument)
{
}

const ScriptTables::Record *ScriptTables::record(lang::ReportTableId id) const
{
    // A record whose table is gone counts as missing even before dropStale removes it.
    const auto it = records_.find(id);
    return it == records_.end() || !it->second.table ? nullptr : &it->second;
}

ScriptTables::Record *ScriptTables::record(lang::ReportTableId id)
{
    // Casting const away is allowed here because the record belongs to this non-const object.
    return const_cast<Record *>(std::as_const(*this).record(id));
}

richtext::Table ScriptTables::handle(lang::ReportTableId id) const
{
    const Record *r = record(id);
    if (!r)
        throw std::logic_error("report table id is not valid");
    return richtext::Table(r->doc, r->table.data());
}

bool ScriptTables::inside(lang::ReportTableId id, int row, int column) const
{
    // Rows and columns count from 0: in a table of 3 rows and 2 columns the last cell is row 2,
    // column 1. A bad id throws here and does not return false.
    const richtext::Table t = handle(id);
    return row >= 0 && column >= 0 && row < t.rows() && column < t.columns();
}

lang::ReportTableId ScriptTables::add(Record record)
{
    const lang::ReportTableId id = nextId();
    records_.emplace(id, std::move(record));
    return id;
}

void ScriptTables::dropStale()
{
    std::erase_if(records_, [](const auto &entry) { return !entry.second.table; });
}

lang::ReportTableId ScriptTables::createTable(int rows, int columns, int borderWidth)
{
    richtext::Table t = tableDoc_.addTable(rows, columns);
    t.initClassic(borderWidth, kClassicGrey, 0, kClassicGrey);
    t.setPadding(0);
    t.setBorderSpacing(0, 0);
    t.setCellSpacing(0, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            t.setCellBestHeight(r, c, kCellBestHeight);
    // The record starts without selected rows, so insertRowsBelowSelection does nothing on a new
    // table until insertRows has selected some.
    return add({&tableDoc_, t.qtTable()});
}

std::optional<lang::ReportTables::Found> ScriptTables::findTable(const QString &label)
{
    // Starting from the top makes the result independent of where the caret was left: the first
    // hit counts, and if it stands outside a table nothing is found.
    workDoc_.moveCaretToStart();
    if (!richtext::findNext(workDoc_, label))
        return std::nullopt;
    const std::optional<richtext::Table> table = workDoc_.tableAtCaret();
    if (!table)
        return std::nullopt;
    const QTextCursor &caret = workDoc_.caret();
    QTextCursor first(workDoc_.textDocument());
    // QTextCursor::charFormat describes the character before the position, so one step past the
    // start of the hit reads the label's first character. An unknown style becomes 0.
    first.setPosition(caret.selectionStart() + 1);
    const int style = std::max(richtext::Document::styleOf(first.charFormat()), 0);

    QTextTable *qt = table->qtTable();
    const QTextTableCell cell = qt->cellAt(caret.selectionStart());
    // A merged cell selects all its rows: a label in row 3 with a row span of 2 selects rows 3 to
    // 4, so rows inserted below go under row 4.
    Record found{&workDoc_, qt, cell.row(), cell.row() + cell.rowSpan() - 1};
    // Found again: the same table, with the label's cell selected anew.
    for (auto &[id, r] : records_)
        if (r.table == qt) {
            // The id a program already holds stays in use. A stale record cannot match here, since
            // its pointer is null.
            r = found;
            return Found{id, style};
        }
    return Found{add(found), style};
}

bool ScriptTables::isValid(lang::ReportTableId table) const
{
    return record(table) != nullptr;
}

int ScriptTables::rowCount(lang::ReportTableId table) const
{
    return handle(table).rows();
}

int ScriptTables::columnCount(lang::ReportTableId table) const
{
    return handle(table).columns();
}

void ScriptTables::setBorderWidth(lang::ReportTableId table, int width)
{
    handle(table).setFrameWidth(width);
}

void ScriptTables::setColumnWidth(lang::ReportTableId table, int column, int width)
{
    richtext::Table t = handle(table);
    if (column < 0 || column >= t.columns())
        return;
    // A width of 0 or less takes the fixed width away and gives the column the default one.
    t.setColumnWidth(column,
                     width > 0 ? richtext::ColumnWidth::fixed(width) : richtext::ColumnWidth());
}

bool ScriptTables::insertRows(lang::ReportTableId table, int position, int count)
{
    richtext::Table t = handle(table);
    // A position equal to the row count is allowed and adds the rows at the end.
    if (position < 0 || position > t.rows())
        return false;
    // Nothing to insert is a success, and the selection stays as it was.
    if (count <= 0)
        return true;
    t.insertRows(position, count);
    Record &r = *record(table);
    // Inserting 3 rows at position 2 selects rows 2 to 4.
    r.selectedTop = position;
    r.selectedBottom = position + count - 1;
    return true;
}

void ScriptTables::insertRowsBelowSelection(lang::ReportTableId table, int count)
{
    richtext::Table t = handle(table);
    Record &r = *record(table);
    // Without a selection, or with one that ends beyond the last row, nothing is inserted.
    if (r.selectedBottom < 0 || r.selectedBottom >= t.rows() || count <= 0)
        return;
    // With rows 1 to 2 selected and a count of 2, the new rows are 3 and 4 and become the
    // selection, so a repeated call goes on downwards.
    const int below = r.selectedBottom + 1;
    t.insertRows(below, count, r.selectedBottom);
    r.selectedTop = below;
    r.selectedBottom = below + count - 1;
}

bool ScriptTables::addCellText(lang::ReportTableId table, int row, int column,
                               const lang::ReportCellText &text)
{
    if (!inside(table, row, column))
        return false;
    richtext::Table t = handle(table);
    richtext::Document &doc = *t.document();
    // A label style of 0 or more is used as it stands, or through a copy with its own bold; a
    // negative one means the cell styles of created tables.
    int style = text.labelStyle;
    if (text.labelStyle < 0) {
        style = text.bold ? kBoldCellTextStyle : kCellTextStyle;
        // Both cell styles of the sheet, so every created table follows.
        if (text.size > 0)
            for (int no : {kCellTextStyle, kBoldCellTextStyle}) {
                // The size is changed in the sheet, not in the cell, and only when it differs,
                // which spares rewriting the style for each cell.
                richtext::TextStyle s = doc.styles().textStyle(no);
                if (s.size != text.size) {
                    s.size = text.size;
                    doc.setTextStyle(no, s);
                }
            }
    } else if (text.styleCopy) {
        // Bold is set on a copy, so other text in the label's style keeps its look; an equal style
        // already in the sheet is used again.
        richtext::TextStyle s = doc.styles().textStyle(text.labelStyle);
        s.bold = text.bold;
        style = doc.findOrAddTextStyle(s);
    }
    // The style numbers can come from the program, so both are passed through the sheet's check
    // before use.
    t.appendCellText(row, column, cellLines(text.text), doc.styles().validText(style),
                     doc.styles().validPara(text.paraStyle));
    return true;
}

bool ScriptTables::setCellAlign(lang::ReportTableId table, int row, int column, int paraStyle)
{
    if (!inside(table, row, column))
        return false;
    richtext::Table t = handle(table);
    t.setCellParaStyle(row, column, t.document()->styles().validPara(paraStyle));
    return true;
}

bool ScriptTables::setCellVAlign(lang::ReportTableId table, int row, int column, int align)
{
    if (!inside(table, row, column))
        return false;
    // 1 is middle and 2 is bottom; any other number means top.
    handle(table).setCellVAlign(row, column,
                                align == 1   ? richtext::VAlign::Middle
                                : align == 2 ? richtext::VAlign::Bottom
                                             : richtext::VAlign::Top);
    return true;
}

bool ScriptTables::setCellFill(lang::ReportTableId table, int row, int column, quint32 color)
{
    if (!inside(table, row, column))
        return false;
    handle(table).setCellFill(row, column, richtext::fromWinColor(color));
    return true;
}

void ScriptTables::setBorderColor(lang::ReportTableId table, quint32 color)
{
    richtext::Table t = handle(table);
    // The lines of the cells and the outer frame are coloured separately, so both are set.
    t.setCellLinesColor(richtext::fromWinColor(color));
    t.setFrameColor(richtext::fromWinColor(color));
}

bool ScriptTables::canMerge(lang::ReportTableId table, int top, int left, int columnSpan,
                            int rowSpan) const
{
    // The column span comes before the row span, here and in merge; both are plain ints, so a swap
    // would compile unnoticed.
    return handle(table).canMerge(top, left, columnSpan, rowSpan);
}

void ScriptTables::merge(lang::ReportTableId table, int top, int left, int columnSpan, int rowSpan)
{
    handle(table).merge(top, left, columnSpan, rowSpan);
}

std::unique_ptr<richtext::Document> ScriptTables::copyOf(lang::ReportTableId table) const
{
    const Record *r = record(table);
    if (!r)
        return nullptr;
    // The copy starts with the same sheet, so the style numbers in the cells keep their meaning.
    // The pictures are registered before the content that may refer to them.
    auto copy = std::make_unique<richtext::Document>(r->doc->styles());
    for (const richtext::Picture &p : r->doc->pictures())
        copy->registerPicture(p);
    const QTextTable &qt = *richtext::Table(r->doc, r->table.data()).qtTable();
    if (!richtext::copyTable(qt, *copy->textDocument())) {
        // What the plain copy does not know goes through Qt's own.
        QTextCursor range(r->doc->textDocument());
        // firstPosition and lastPosition lie inside the table, so one step outwards on each side
        // selects the table itself and not just its text: 10 and 40 give 9 to 41.
        range.setPosition(qt.firstPosition() - 1);
        range.setPosition(qt.lastPosition() + 1, QTextCursor::KeepAnchor);
        QTextCursor(copy->textDocument()).insertFragment(QTextDocumentFragment(range));
    }
    return copy;
}

} // namespace reports
