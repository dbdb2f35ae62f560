// Table commands of the editor that move cell content around: sorting rows, turning a table
// into text and splitting a table in two. Cells travel whole (their paragraphs with their styles,
// their fill and lines), so the style model of the document holds.
#include "richtext/editing.h"
#include "richtext/table_chain.h"

#include "richtext/table.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <algorithm>
#include <array>
#include <numeric>

namespace richtext {

namespace {

// One cell's content and look, taken out to be put into another cell.
struct CellCopy
{
    QTextTableCellFormat format;
    QTextDocumentFragment content;
    QTextBlockFormat firstBlock;
    QTextCharFormat firstChar;
};

CellCopy copyCell(const QTextTableCell &cell)
{
    QTextCursor c = cell.firstCursorPosition();
    CellCopy copy{cell.format().toTableCellFormat(), {}, c.blockFormat(), c.blockCharFormat()};
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    copy.content = QTextDocumentFragment(c);
    return copy;
}

void pasteCell(QTextTableCell cell, const CellCopy &copy)
{
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    cell.setFormat(copy.format);
    c.insertFragment(copy.content);
    // The fragment's first paragraph took the look of the cell's: give it its own again.
    QTextCursor first = cell.firstCursorPosition();
    first.setBlockFormat(copy.firstBlock);
    first.setBlockCharFormat(copy.firstChar);
}

// Whether a cell merged across rows or columns touches rows [from, to).
bool anyMergeIn(QTextTable *t, int from, int to)
{
    for (int r = from; r < to; ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                return true;
        }
    return false;
}

// A key read as a number: digits with '.' or ',' as the decimal mark, blanks ignored.
bool keyNumber(QString text, double &value)
{
    text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && !text.isEmpty();
}

} // namespace

bool sortTableRows(Document &doc, const QTextCursor &caret, const SortOptions &options)
{
    const QTextCursor cursor = wholeTableAt(doc, caret);
    QTextTable *t = cursor.currentTable();
    if (!t || options.column < 0 || options.column >= t->columns())
        return false;
    int from = std::max(0, options.headingRows), count = t->rows() - from;
    if (cursor.hasComplexSelection()) {
        int col, cols;
        cursor.selectedTableCells(&from, &count, &col, &cols);
    }
    if (count < 2 || anyMergeIn(t, from, from + count))
        return false;
    Table table(&doc, t);
    std::vector<QString> keys(count);
    std::vector<double> numbers(count);
    bool numeric = true;
    for (int i = 0; i < count; ++i) {
        keys[i] = table.cellText(from + i, options.column).trimmed();
        numeric = numeric && keyNumber(keys[i], numbers[i]);
    }
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    const Qt::CaseSensitivity cs = options.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int cmp = numeric ? (numbers[a] < numbers[b] ? -1 : numbers[a] > numbers[b])
                                : keys[a].compare(keys[b], cs);
        return options.ascending ? cmp < 0 : cmp > 0;
    });
    if (std::is_sorted(order.begin(), order.end()))
        return true;
    std::vector<std::vector<CellCopy>> rows(count);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < t->columns(); ++c)
            rows[i].push_back(copyCell(t->cellAt(from + i, c)));
    QTextCursor block(doc.textDocument());
    block.beginEditBlock();
    for (int i = 0; i < count; ++i)
        if (order[i] != i)
            for (int c = 0; c < t->columns(); ++c)
                pasteCell(t->cellAt(from + i, c), rows[order[i]][c]);
    block.endEditBlock();
    return true;
}

bool tableToText(Document &doc, QTextCursor &cursor)
{
    cursor = wholeTableAt(doc, cursor);
    QTextTable *t = cursor.currentTable();
    if (!t)
        return false;
    // Every row one paragraph: the cells' runs with their styles, cells apart by a tab and the
    // paragraphs of a cell by a blank. Nested tables give their text the same way.
    struct Row
    {
        QTextBlockFormat block;
        QTextCharFormat blockChar;
        std::vector<std::pair<QString, QTextCharFormat>> runs;
    };
    std::vector<Row> rows;
    for (int r = 0; r < t->rows(); ++r) {
        Row row;
        bool firstCell = true;
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const QTextCursor start = cell.firstCursorPosition();
            if (firstCell) {
                row.block = start.blockFormat();
                row.blockChar =
                    doc.charFormat(std::max(0, Document::styleOf(start.blockCharFormat())));
            }
            bool firstPara = true;
            for (QTextBlock b = start.block(); b.isValid() && b.position() <= cell.lastPosition();
                 b = b.next()) {
                const QString gap = !firstPara   ? QStringLiteral(" ")
                                    : !firstCell ? QStringLiteral("\t")
                                                 : QString();
                if (!gap.isEmpty())
                    row.runs.push_back({gap, row.blockChar});
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (!it.fragment().charFormat().isImageFormat())
                        row.runs.push_back({it.fragment().text(), it.fragment().charFormat()});
                firstPara = false;
            }
            firstCell = false;
        }
        rows.push_back(std::move(row));
    }
    QTextCursor c(doc.textDocument());
    c.beginEditBlock();
    c.setPosition(t->firstPosition() - 1);
    c.setPosition(t->lastPosition() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // The paragraphs around the table have come together: the rows go between them.
    if (c.positionInBlock() > 0)
        c.insertBlock();
    if (c.block().length() > 1) {
        c.insertBlock();
        c.movePosition(QTextCursor::PreviousBlock);
    }
    const int start = c.position();
    for (size_t i = 0; i < rows.size(); ++i) {
        QTextBlockFormat bf = rows[i].block;
        bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        if (i == 0) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(rows[i].blockChar);
        } else {
            c.insertBlock(bf, rows[i].blockChar);
        }
        for (const auto &[text, format] : rows[i].runs)
            c.insertText(text, format);
    }
    c.endEditBlock();
    cursor.setPosition(start);
    return true;
}

bool splitTable(Document &doc, QTextCursor &cursor)
{
    QTextTable *t = cursor.currentTable();
    if (!t)
        return false;
    const int at = t->cellAt(cursor.position()).row();
    const int rows = t->rows(), cols = t->columns();
    if (at < 1)
        return false;
    // A cell merged down across the cut cannot be split between two tables.
    for (int c = 0; c < cols; ++c) {
        const QTextTableCell cell = t->cellAt(at, c);
        if (cell.row() < at)
            return false;
    }
    std::vector<std::vector<CellCopy>> moved(rows - at);
    std::vector<std::array<int, 4>> merges; // row, col, rowSpan, colSpan in the new table
    for (int r = at; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            moved[r - at].push_back(copyCell(cell));
            if (cell.row() == r && cell.column() == c &&
                (cell.rowSpan() > 1 || cell.columnSpan() > 1))
                merges.push_back({r - at, c, cell.rowSpan(), cell.columnSpan()});
        }
    QTextCursor c(doc.textDocument());
    c.beginEditBlock();
    // After the table Qt keeps a paragraph; the second table goes after another one there.
    c.setPosition(t->lastPosition() + 1);
    const QTextBlockFormat tailFormat = c.blockFormat();
    const QTextCharFormat tailChar = c.blockCharFormat();
    c.insertBlock(tailFormat, tailChar);
    QTextTable *second = c.insertTable(rows - at, cols, t->format());
    for (const auto &m : merges)
        second->mergeCells(m[0], m[1], m[2], m[3]);
    for (int r = 0; r < rows - at; ++r)
        for (int col = 0; col < cols; ++col) {
            const QTextTableCell cell = second->cellAt(r, col);
            if (cell.row() == r && cell.column() == col)
                pasteCell(cell, moved[r][col]);
        }
    QTextCursor tail = second->lastCursorPosition();
    tail.movePosition(QTextCursor::NextBlock);
    tail.setBlockFormat(tailFormat);
    tail.setBlockCharFormat(tailChar);
    t->removeRows(at, rows - at);
    c.endEditBlock();
    cursor = second->cellAt(0, 0).firstCursorPosition();
    return true;
}

} // namespace richtext
