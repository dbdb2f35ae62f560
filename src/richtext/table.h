// A handle on one table of a Document. Rows and columns count from 0. Widths, spacings and line
// widths are in layout units (pixels at 96 dpi).
//
// Operations with a row or column outside the table throw std::out_of_range("Invalid row or
// column index"): a report program that does this is stopped with that error.
#pragma once

#include "richtext/document.h"

#include <QColor>
#include <QTextTable>

namespace richtext {

class DeferredRows;

enum class VAlign
{
    Top = 0,
    Middle = 1,
    Bottom = 2
};

// Width of one column: automatic (from the content) or fixed.
struct ColumnWidth
{
    enum Kind
    {
        Auto,
        Fixed
    } kind = Auto;
    double px = 0;
    static ColumnWidth fixed(double px) { return {Fixed, px}; }
    // A column as wide as `chars` letters "X" of a text style.
    static ColumnWidth fromCaption(const Document &doc, int chars, int textStyle)
    {
        return {Fixed, chars * doc.xWidth(textStyle)};
    }
};

struct CellLineColors
{
    QColor left, top, right, bottom;
};

class Table
{
public:
    Table(Document *doc, QTextTable *table) : doc_(doc), table_(table) {}

    // The Qt table, with every row in it (see deferred_rows.h).
    QTextTable *qtTable() const;
    Document *document() const { return doc_; }
    bool operator==(const Table &o) const { return table_ == o.table_; }

    int rows() const;
    int columns() const { return table_->columns(); }

    // --- rows
    void appendRows(int count);
    // Inserts `count` rows before row `pos` (pos == rows() appends), copying the look of row
    // pos - 1 (nothing when pos is 0): cell fills, lines, alignment, styles and column merges.
    // Rows appended with any earlier row as pattern are held back like appended ones (a report
    // appends each body row like its first after a merged total row).
    void insertRows(int pos, int count);
    void insertRows(int pos, int count, int patternRow);

    // Inserts `count` columns before column `pos` (pos == columns() appends), copying the look
    // of column `patternCol` (pos - 1, or 0 when pos is 0): cell formats, paragraph and text
    // styles and row merges. Cells merged across the insertion point grow over the new columns.
    void insertColumns(int pos, int count);
    void insertColumns(int pos, int count, int patternCol);
    // Removing every row or every column removes the whole table; the handle is then invalid.
    void removeRows(int pos, int count);
    void removeColumns(int pos, int count);

    // --- merging
    // Cells can be merged when the rectangle lies inside the table, covers more than one cell,
    // does not span rows and columns at once and cuts no merged cell in part.
    bool canMerge(int top, int left, int colSpan, int rowSpan) const;
    bool merge(int top, int left, int colSpan, int rowSpan);
    // Splits the merged cell that covers (row, col) back into single cells of its look.
    void split(int row, int col);
    int rowSpan(int row, int col) const;
    int columnSpan(int row, int col) const;

    // --- cell content
    void setCellText(int row, int col, const QString &text, int textStyle = 0, int paraStyle = 0);
    // The first line continues the cell's last paragraph, further lines start paragraphs of
    // `paraStyle`.
    void appendCellText(int row, int col, const QString &text, int textStyle = 0,
                        int paraStyle = 0);
    QString cellText(int row, int col) const;       // paragraphs joined by "\n"
    QTextCursor cellCursor(int row, int col) const; // at the end of the cell
    // A table inside the cell, after its content.
    Table insertNestedTable(int row, int col, int rows, int cols);

    // --- cell look
    void setCellParaStyle(int row, int col, int paraStyle);
    void setCellVAlign(int row, int col, VAlign align);
    VAlign cellVAlign(int row, int col) const;
    void setCellFill(int row, int col, const QColor &color);
    QColor cellFill(int row, int col) const;
    void setCellLineColors(int row, int col, const CellLineColors &colors);
    void setCellLineColor(int row, int col, const QColor &color); // all four sides
    CellLineColors cellLineColors(int row, int col) const;
    // Which sides of a cell have their own line (BorderSide bits): lines of the table's
    // cell-line width (at least 1) where a bit is set, none where it is not; colours stay.
    void setCellBorderSides(int row, int col, int sides);
    int cellBorderSides(int row, int col) const;
    void setCellRotation(int row, int col, int degrees);
    int cellRotation(int row, int col) const;
    void setCellBestHeight(int row, int col, double px);

    // --- table look
    void setFrame(double width, BorderStyle style, const QColor &color);
    void setFrameWidth(double width); // style and colour stay
    void setFrameColor(const QColor &color);
    void setFrameLightColor(const QColor &color);
    // Width, style and colour of every cell's lines (per-cell colours are reset).
    void setCellLines(double width, BorderStyle style, const QColor &color);
    void setCellLinesColor(const QColor &color); // colour only, all cells
    void setFill(const QColor &color);
    void setPadding(double px);
    void setCellSpacing(double h, double v);
    void setBorderSpacing(double h, double v);
    void setBestWidth(double px); // 0: as wide as the content
    void setColumnWidth(int col, ColumnWidth width);
    ColumnWidth columnWidth(int col) const;
    // The classic look of tables without a definition: raised frame, lowered cell lines, white
    // fill, no spacing; a frame colour other than 0 also sets the cell-line colour.
    void initClassic(double lineWidth, quint32 frameWinColor, quint32 fillWinColor,
                     quint32 cellLineWinColor);

private:
    friend class DeferredRows;
    // Cell borders: every side drawn solid at the table's cell-line width in the given colour.
    static void setCellBorders(QTextTableCellFormat &f, double width, const CellLineColors &c);
    static QTextCharFormat::VerticalAlignment toQt(VAlign a);
    // Rows appended and filled here are held back from Qt while nothing else needs them.
    DeferredRows *held(int row) const;
    void insertRowsInQt(int pos, int count, int patternRow);
    void check(int row, int col) const;
    QTextTableCell cell(int row, int col) const;
    void setCellFormat(int row, int col, const std::function<void(QTextTableCellFormat &)> &edit);
    // Text at the cursor inside a cell: "\r" starts a paragraph of `paraStyle`.
    void insertCellLines(QTextCursor &cur, const QString &text, int textStyle, int paraStyle);

    Document *doc_;
    QTextTable *table_;
};

} // namespace richtext
