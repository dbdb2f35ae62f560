// Our own page layout of a document: paragraphs laid out line by line with QTextLayout, tables
// row by row with their cells measured in their column widths, pages broken between rows (a row
// moves to the next page whole unless it is taller than a page). Page counts, printing, PDF
// export and the preview all paint from this layout, so what is printed is what was counted.
//
// Qt's own document layout lays every table cell out at least twice and is several times
// slower on long report tables; this one measures every cell once, and most cells (one line
// that fits its column) with one width query.
#pragma once

#include "richtext/page_setup.h"

#include <QFont>
#include <QTextFormat>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextDocument;
class QTextTable;

namespace richtext {

class Document;

// One paragraph as it is laid out: its text with the formats of its runs.
struct FlowParagraph
{
    QTextBlockFormat block;
    QTextCharFormat blockChar; // the look of the paragraph itself (shown when it is empty)
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// A table cell as it is laid out, listed once at its top-left position.
struct FlowCell
{
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    QTextTableCellFormat format;
    std::vector<FlowParagraph> paragraphs;
};

// Reads the cells of a Qt table (and of rows a Document holds back, see deferred_rows.h).
// Returns false for content this layout does not handle (nested tables, pictures, lists).
bool readQtParagraph(const QTextBlock &block, FlowParagraph &out);
bool readQtTableCells(QTextTable *table, int rows, std::vector<FlowCell> &out);

// A paragraph's own look around its lines (`box`: from its left to its right indent, from its
// first line's top to its last line's bottom): the fill and a horizontal line, drawn before the
// text; and its border, drawn after, just outside the box.
void paintParagraphLook(QPainter &painter, const QTextBlockFormat &format, const QRectF &box);
void paintParagraphBorder(QPainter &painter, const QTextBlockFormat &format, const QRectF &box);
// The borders of the paragraphs Qt laid out (it draws their fills and lines itself, not
// borders), in the document's coordinates, those within `area` only.
void paintQtParagraphBorders(QPainter &painter, const QTextDocument &doc, const QRectF &area);

class FlowLayout
{
public:
    // nullptr when the document holds content this layout does not handle; the caller then
    // falls back to Qt's paged layout. The pages are those of `page`.
    static std::unique_ptr<FlowLayout> build(const Document &doc, const PageSetup &page);
    ~FlowLayout();

    int pageCount() const;
    // Where row `row` of the `table`-th table of the document (counting from 0) was put: its
    // page (from 1) and the top and bottom of its cells on the sheet. A row taller than a page
    // gives the page it starts on. Nothing for rows that do not exist.
    struct RowPlace
    {
        int page = 0;
        double top = 0, bottom = 0;
    };
    std::optional<RowPlace> rowPlace(int table, int row) const;
    // Page `page` (from 1) with the sheet's top-left corner at the painter's origin.
    void paintPage(QPainter &painter, int page) const;

private:
    struct Impl;
    explicit FlowLayout(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace richtext
