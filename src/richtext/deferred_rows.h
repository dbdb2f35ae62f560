// Rows appended at the end of a table and filled, held back from the Qt document until
// something needs them there.
//
// A report fills a big table a cell at a time; every Qt insertion costs microseconds, and Qt
// rebuilds its grid of a table's cells after every row insertion, so appending rows one by one
// grows with the square of the table. Held rows cost a string each, the page layout reads them
// directly, and they reach Qt in one row insertion when anything else asks for the document:
// the cell operations are then replayed in their order through the ordinary table code, so the
// Qt content is exactly what the same calls made directly would have made.
#pragma once

#include "richtext/flow_layout.h"
#include "richtext/table.h"

#include <QColor>
#include <QString>
#include <QTextFormat>
#include <memory>
#include <vector>

class QTextTable;

namespace richtext {

class Document;

class DeferredRows
{
public:
    // Rows held for `table`, appended after the rows it has in Qt now.
    DeferredRows(Document *doc, QTextTable *table);

    QTextTable *table() const { return table_; }
    int rowCount() const { return int(rows_.size()); }
    bool holds(int row) const { return row >= firstRow_ && row < firstRow_ + rowCount(); }

    // Appends rows copying the look of row `patternRow` (held or in Qt; the last row as a rule),
    // as Table::insertRows does. False when their merges differ from those of the rows held
    // already: all held rows go into Qt with one insertion, which merges them all alike.
    bool appendRows(int count, int patternRow);
    // Each of these returns false when the call cannot be held (the caller materialises and does it
    // in Qt): text with line feeds, merges over filled or merged cells.
    bool setCellText(int row, int col, const QString &text, int textStyle, int paraStyle);
    bool appendCellText(int row, int col, const QString &text, int textStyle, int paraStyle);
    bool setCellFill(int row, int col, const QColor &color);
    bool setCellLineColors(int row, int col, const CellLineColors &colors);
    bool setCellVAlign(int row, int col, VAlign align);
    bool mergeInRow(int row, int left, int colSpan);
    // Text as Table::cellText gives it, spans as Table gives them.
    QString cellText(int row, int col) const;
    int columnSpan(int row, int col) const;

    // The held cells for the page layout, rows numbered as in the table.
    void appendFlowCells(std::vector<FlowCell> &out) const;
    // Puts the held rows into Qt and replays the held calls there.
    void materialise();

private:
    struct Paragraph
    {
        QTextBlockFormat block;
        QTextCharFormat blockChar; // unused for a cell's first paragraph: the cell's format
        std::vector<std::pair<QString, int>> runs; // text and text style
    };
    struct Cell
    {
        QTextTableCellFormat format;
        QTextBlockFormat firstBlock;
        int colSpan = 1;             // at the cell's first column
        bool covered = false;        // merged into a cell on its left
        bool ownFormat = false;      // fill, lines or alignment set on it: `format` is final
        std::vector<Paragraph> more; // paragraphs after the first
        std::vector<std::pair<QString, int>> firstRuns;
    };
    // What Table::insertRows copies from a row: cell format, first paragraph format, spans.
    struct Look
    {
        QTextTableCellFormat format;
        QTextBlockFormat block;
        int span = 1;
        bool operator==(const Look &o) const
        {
            return format == o.format && block == o.block && span == o.span;
        }
    };
    using RowLook = std::vector<Look>; // by column; covered columns repeat nothing
    struct Row
    {
        std::shared_ptr<const RowLook> look; // as appended
        std::vector<Cell> cells;
    };
    struct Call
    {
        enum Kind
        {
            SetText,
            AppendText,
            Fill,
            Lines,
            VAlign,
            Merge
        } kind;
        int row, col;
        QString text;
        int textStyle = 0, paraStyle = 0;
        QColor color;
        CellLineColors lines;
        richtext::VAlign vAlign = richtext::VAlign::Top;
    };

    RowLook rowLook(int patternRow) const;
    Cell &cell(int row, int col) { return rows_[row - firstRow_].cells[col]; }
    const Cell &cell(int row, int col) const { return rows_[row - firstRow_].cells[col]; }
    static bool holdable(const QString &text);
    void insertLines(Cell &c, const QString &text, int textStyle, int paraStyle);
    void setLastParagraphStyle(Cell &c, int textStyle);
    QTextTableCellFormat withStyle(const QTextTableCellFormat &format, int textStyle);

    Document *doc_;
    QTextTable *table_;
    int firstRow_;
    int frontPattern_ = -1; // the pattern of the first held row: a row in Qt
    std::vector<Row> rows_;
    std::vector<Call> calls_;
    struct Derived
    {
        QTextTableCellFormat from;
        int textStyle;
        QTextTableCellFormat to;
    };
    std::vector<Derived> derived_;
};

} // namespace richtext
