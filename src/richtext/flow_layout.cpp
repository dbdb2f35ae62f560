#include "richtext/flow_layout.h"

#include "richtext/deferred_rows.h"
#include "richtext/document.h"
#include "richtext/table_chain.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QVarLengthArray>
#include <cmath>

namespace richtext {

// --- reading the content

bool readQtParagraph(const QTextBlock &block, FlowParagraph &out)
{
    if (block.textList())
        return false;
    out.block = block.blockFormat();
    out.blockChar = block.charFormat();
    out.text = block.text();
    if (out.text.contains(QChar::ObjectReplacementCharacter))
        return false; // a picture
    out.formats.clear();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        out.formats.append({f.position() - block.position(), f.length(), f.charFormat()});
    }
    return true;
}

namespace {

bool readCellContent(const QTextTableCell &cell, std::vector<FlowParagraph> &out)
{
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            return false; // a nested table: Qt lays these out
        out.emplace_back();
        if (!readQtParagraph(it.currentBlock(), out.back()))
            return false;
    }
    return true;
}

} // namespace

bool readQtTableCells(QTextTable *table, int rows, std::vector<FlowCell> &out)
{
    const int cols = table->columns();
    // Cells are told apart by comparing grid neighbours: asking a cell for its row searches the
    // whole table each time.
    std::vector<QTextTableCell> above(cols), current(cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            current[c] = table->cellAt(r, c);
            const QTextTableCell &cell = current[c];
            if ((r > 0 && above[c] == cell) || (c > 0 && current[c - 1] == cell))
                continue;
            FlowCell fc;
            fc.row = r;
            fc.col = c;
            fc.rowSpan = cell.rowSpan();
            fc.colSpan = cell.columnSpan();
            fc.format = cell.format().toTableCellFormat();
            if (!readCellContent(cell, fc.paragraphs))
                return false;
            out.push_back(std::move(fc));
        }
        std::swap(above, current);
    }
    return true;
}

namespace {

// --- measuring

struct FontInfo
{
    QFont font;
    QFontMetricsF metrics;
    double lineHeight; // what one line advances, rounded up as Qt's document layout does
};

// Fonts of the few formats a document uses, found by comparing formats (Qt hands out shared
// copies, so most comparisons stop at the first pointer test).
class FontCache
{
public:
    explicit FontCache(QFont base) : base_(std::move(base)) {}

    const FontInfo &get(const QTextCharFormat &format)
    {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == format) {
                if (i > 0)
                    std::swap(entries_[i], entries_[0]);
                return entries_[0].second;
            }
        const QFont font = format.font().resolve(base_);
        QFontMetricsF m(font);
        entries_.insert(
            entries_.begin(),
            {format,
             FontInfo{font, m, std::ceil(m.ascent() + m.descent() + std::max(0.0, m.leading()))}});
        if (entries_.size() > 32)
            entries_.pop_back();
        return entries_[0].second;
    }

private:
    QFont base_;
    std::vector<std::pair<QTextCharFormat, FontInfo>> entries_;
};

// A paragraph with one look all through: it can be measured without a QTextLayout.
bool isPlain(const FlowParagraph &p)
{
    if (p.formats.size() > 1)
        return false;
    for (QChar ch : p.text)
        if (ch == QLatin1Char('\t') || ch == QChar::LineSeparator || ch.isHighSurrogate() ||
            (ch.unicode() >= 0x0590 && ch.unicode() < 0x0900))
            return false; // tabs, forced breaks and right-to-left text need the full layout
    return true;
}

// Line spacing as a multiple of single spacing (1, 1.5, 2).
double spacingOf(const QTextBlockFormat &f)
{
    return f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() > 0
               ? f.lineHeight() / 100.0
               : 1.0;
}

const QTextCharFormat &plainFormat(const FlowParagraph &p)
{
    return p.formats.isEmpty() ? p.blockChar : p.formats.front().format;
}

QTextOption optionFor(const FlowParagraph &p, bool wrap)
{
    QTextOption option(p.block.alignment());
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

void prepareLayout(QTextLayout &layout, const FlowParagraph &p, FontCache &fonts, bool wrap)
{
    layout.setText(p.text);
    layout.setFont(fonts.get(p.blockChar).font);
    layout.setFormats(p.formats);
    layout.setTextOption(optionFor(p, wrap));
}

// Lays the lines of `layout` out in `width` (first line indented) and returns the room each
// takes. As in Qt's document layout, the next line follows after the ascent, descent and
// leading, a negative leading included (fonts whose lines overlap a little, as the URW fonts
// at some sizes), while the paragraph's last line keeps its whole height.
QVarLengthArray<double, 1> layLines(QTextLayout &layout, const FlowParagraph &p, double width)
{
    QVarLengthArray<double, 1> heights;
    const double indent = p.block.textIndent();
    const double left = p.block.leftMargin();
    const double spacing = spacingOf(p.block);
    layout.beginLayout();
    double y = 0;
    double lastWhole = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        const double first = heights.empty() ? indent : 0;
        line.setLineWidth(std::max(1.0, width - first));
        line.setPosition(QPointF(left + first, y));
        const double advance =
            std::ceil((line.ascent() + line.descent() + line.leading()) * spacing);
        lastWhole =
            std::ceil((line.ascent() + line.descent() + std::max(0.0, line.leading())) * spacing);
        heights.push_back(advance);
        y += advance;
    }
    layout.endLayout();
    if (!heights.empty())
        heights.back() = lastWhole;
    return heights;
}

// A paragraph measured in its width: one line that fits (drawn without wrapping), or lines.
struct Measured
{
    bool oneLine = true;
    QVarLengthArray<double, 1> lineHeights; // most cells have one line: no allocation
    double height() const
    {
        double h = 0;
        for (double l : lineHeights)
            h += l;
        return h;
    }
};

Measured measure(const FlowParagraph &p, double width, FontCache &fonts)
{
    const double room = width - p.block.leftMargin() - p.block.rightMargin() - p.block.textIndent();
    if (isPlain(p)) {
        const FontInfo &f = fonts.get(plainFormat(p));
        if (p.text.isEmpty() || f.metrics.horizontalAdvance(p.text) <= room) {
            const double spacing = spacingOf(p.block);
            return {true, {spacing == 1 ? f.lineHeight : std::ceil(f.lineHeight * spacing)}};
        }
    }
    QTextLayout layout;
    prepareLayout(layout, p, fonts, true);
    // Drawn from a layout made the same way, so it wraps where it wrapped here.
    return {false, layLines(layout, p, width - p.block.leftMargin() - p.block.rightMargin())};
}

// Natural (unwrapped) and smallest (longest word) widths of a paragraph, for automatic columns.
std::pair<double, double> naturalAndMinimum(const FlowParagraph &p, FontCache &fonts)
{
    const double margins = p.block.leftMargin() + p.block.rightMargin() + p.block.textIndent();
    const FontInfo &f = fonts.get(plainFormat(p));
    double natural = 0, minimum = 0;
    for (const QString &line : p.text.split(QChar::LineSeparator)) {
        natural = std::max(natural, f.metrics.horizontalAdvance(line));
        for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            minimum = std::max(minimum, f.metrics.horizontalAdvance(word));
    }
    return {natural + margins, minimum + margins};
}

// Height of a run of paragraphs: consecutive ones are apart by the larger of their margins.
template <typename Measures>
double paragraphsHeight(const std::vector<FlowParagraph> &paras, const Measures &m)
{
    double y = 0;
    for (size_t i = 0; i < paras.size(); ++i) {
        if (i > 0)
            y += std::max(paras[i].block.topMargin(), paras[i - 1].block.bottomMargin());
        y += m[i].height();
    }
    return y;
}

// --- the laid-out content

struct LaidParagraph
{
    FlowParagraph para;
    Measured measured;
    double x = 0, width = 0;
    std::vector<std::pair<int, double>> lines; // page and top of every line
};

struct LaidCell
{
    FlowCell cell;
    QVarLengthArray<Measured, 1> measured;
    double contentHeight = 0;
};

struct LaidTable
{
    std::vector<LaidCell> cells; // row by row
    std::vector<size_t> firstCellOfRow;
    int rows = 0, cols = 0;
    double border = 0, padding = 0, spacing = 0, cellPadding = 0, x = 0, width = 0;
    QTextTableFormat format;
    std::vector<double> colX, colW; // cell boxes (padding included), from the table's left
    std::vector<double> rowH;       // cell boxes (padding included)
    std::vector<double> rowY;       // top of every row's cell box on its page
    std::vector<int> rowPage;       // from 0
};

struct PageItem
{
    enum Kind
    {
        Paragraph,
        TableRows
    } kind;
    int index;
    int firstRow = 0, lastRow = -1; // TableRows: rows drawn on this page
    double shift = 0;               // TableRows: a row taller than a page, continued
};

double sidePadding(const LaidTable &t, const QTextTableCellFormat &f, QTextFormat::Property pad,
                   double border)
{
    return (f.hasProperty(pad) ? f.doubleProperty(pad) : t.cellPadding) + border;
}
double topPad(const LaidTable &t, const QTextTableCellFormat &f)
{
    return sidePadding(t, f, QTextFormat::TableCellTopPadding, f.topBorder());
}
double bottomPad(const LaidTable &t, const QTextTableCellFormat &f)
{
    return sidePadding(t, f, QTextFormat::TableCellBottomPadding, f.bottomBorder());
}
double leftPad(const LaidTable &t, const QTextTableCellFormat &f)
{
    return sidePadding(t, f, QTextFormat::TableCellLeftPadding, f.leftBorder());
}
double rightPad(const LaidTable &t, const QTextTableCellFormat &f)
{
    return sidePadding(t, f, QTextFormat::TableCellRightPadding, f.rightBorder());
}

double spanWidth(const LaidTable &t, int col, int span)
{
    return t.colX[col + span - 1] + t.colW[col + span - 1] - t.colX[col];
}

} // namespace

struct FlowLayout::Impl
{
    PageSetup page;
    QRectF text; // the text area on every sheet
    std::vector<LaidParagraph> paragraphs;
    std::vector<LaidTable> tables;
    std::vector<std::pair<bool, int>> flow; // in document order: (is a table, index)
    std::vector<std::vector<PageItem>> pages;
    FontCache fonts{QFont()};

    // Placement state: the current page and the top of the free space on it.
    int pageNo = 0;
    double y = 0;

    void newPage()
    {
        ++pageNo;
        y = text.top();
        pages.resize(pageNo + 1);
    }
    void addItem(PageItem item)
    {
        if (item.kind == PageItem::Paragraph && !pages[pageNo].empty()) {
            const PageItem &last = pages[pageNo].back();
            if (last.kind == PageItem::Paragraph && last.index == item.index)
                return;
        }
        pages[pageNo].push_back(item);
    }

    bool readContent(const Document &doc);
    bool readTable(const Document &doc, const std::vector<QTextTable *> &chain);
    void placeParagraph(int index, const QTextBlockFormat *previous);
    void placeTable(int index);
    void measureTable(LaidTable &t);
    void columnWidths(LaidTable &t);
    void autoColumnWidths(const LaidTable &t, const std::vector<bool> &fixed, bool anywhere,
                          std::vector<double> &minW, std::vector<double> &maxW);
    void placeRows(LaidTable &t, int index);

    void paintParagraph(QPainter &painter, const LaidParagraph &p, int page);
    void paintTableRows(QPainter &painter, const LaidTable &t, const PageItem &item);
    void paintCell(QPainter &painter, const LaidTable &t, const LaidCell &c, double top);
};

// --- building

bool FlowLayout::Impl::readTable(const Document &doc, const std::vector<QTextTable *> &chain)
{
    LaidTable t;
    t.format = chain.front()->format();
    t.cols = chain.front()->columns();
    std::vector<FlowCell> cells;
    int rows = 0;
    for (QTextTable *table : chain) {
        const size_t first = cells.size();
        if (!readQtTableCells(table, table->rows(), cells))
            return false;
        const DeferredRows *held = doc.deferredRows(table);
        if (held)
            held->appendFlowCells(cells);
        for (size_t i = first; i < cells.size(); ++i)
            cells[i].row += rows;
        rows += table->rows() + (held ? held->rowCount() : 0);
    }
    t.rows = rows;
    t.cells.reserve(cells.size());
    t.firstCellOfRow.assign(rows + 1, cells.size());
    for (size_t i = cells.size(); i-- > 0;)
        t.firstCellOfRow[cells[i].row] = i;
    for (int r = rows - 1; r >= 0; --r)
        t.firstCellOfRow[r] = std::min(t.firstCellOfRow[r], t.firstCellOfRow[r + 1]);
    for (FlowCell &c : cells)
        t.cells.push_back({std::move(c), {}, 0});
    tables.push_back(std::move(t));
    return true;
}

bool FlowLayout::Impl::readContent(const Document &doc)
{
    for (auto it = doc.textDocumentAsIs()->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            if (!qobject_cast<QTextTable *>(frame) || !readTable(doc, readChain(it)))
                return false;
            flow.push_back({true, int(tables.size() - 1)});
            continue;
        }
        LaidParagraph p;
        if (!readQtParagraph(it.currentBlock(), p.para))
            return false;
        paragraphs.push_back(std::move(p));
        flow.push_back({false, int(paragraphs.size() - 1)});
    }
    return true;
}

void FlowLayout::Impl::placeParagraph(int index, const QTextBlockFormat *previous)
{
    LaidParagraph &p = paragraphs[index];
    const QTextBlockFormat &f = p.para.block;
    // A break on a page with nothing on it yet (the first, or after a break after) would print
    // a blank sheet.
    if ((f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && !pages[pageNo].empty())
        newPage();
    if (previous)
        y += std::max(f.topMargin(), previous->bottomMargin());
    p.x = text.left();
    p.width = text.width();
    p.measured = measure(p.para, p.width, fonts);
    for (double h : p.measured.lineHeights) {
        if (y + h > text.bottom() && h <= text.height() && y > text.top())
            newPage();
        p.lines.push_back({pageNo, y});
        addItem({PageItem::Paragraph, index});
        y += h;
    }
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
        newPage();
}

void FlowLayout::Impl::measureTable(LaidTable &t)
{
    const QTextTableFormat &f = t.format;
    t.border = f.border();
    t.padding = f.padding();
    t.spacing = f.cellSpacing();
    t.cellPadding = f.cellPadding();
    columnWidths(t);
    t.rowH.assign(t.rows, 0);
    // Cells spanning rows give what they need beyond the rows above to their last row.
    std::vector<const LaidCell *> spanning;
    for (LaidCell &c : t.cells) {
        const double width = spanWidth(t, c.cell.col, c.cell.colSpan) - leftPad(t, c.cell.format) -
                             rightPad(t, c.cell.format);
        for (const FlowParagraph &p : c.cell.paragraphs)
            c.measured.push_back(measure(p, width, fonts));
        c.contentHeight = paragraphsHeight(c.cell.paragraphs, c.measured);
        const double h = c.contentHeight + topPad(t, c.cell.format) + bottomPad(t, c.cell.format);
        if (c.cell.rowSpan > 1)
            spanning.push_back(&c);
        else
            t.rowH[c.cell.row] = std::max(t.rowH[c.cell.row], h);
    }
    for (const LaidCell *c : spanning) {
        const int last = std::min(t.rows, c->cell.row + c->cell.rowSpan) - 1;
        double above = 0;
        for (int r = c->cell.row; r < last; ++r)
            above += t.rowH[r] + 2 * t.border + t.spacing;
        const double h =
            c->contentHeight + topPad(t, c->cell.format) + bottomPad(t, c->cell.format);
        t.rowH[last] = std::max(t.rowH[last], h - above);
    }
}

// Smallest and natural widths of the automatic columns, padding included. `anywhere`: text may
// break between any two characters, so the smallest width is that of the widest character.
void FlowLayout::Impl::autoColumnWidths(const LaidTable &t, const std::vector<bool> &fixed,
                                        bool anywhere, std::vector<double> &minW,
                                        std::vector<double> &maxW)
{
    minW.assign(t.cols, 1);
    maxW.assign(t.cols, 0);
    for (const LaidCell &c : t.cells) {
        if (c.cell.colSpan > 1 || fixed[c.cell.col])
            continue;
        const double pads = leftPad(t, c.cell.format) + rightPad(t, c.cell.format);
        for (const FlowParagraph &p : c.cell.paragraphs) {
            auto [natural, minimum] = naturalAndMinimum(p, fonts);
            if (anywhere) {
                const QFontMetricsF &m = fonts.get(plainFormat(p)).metrics;
                minimum = 0;
                for (QChar ch : p.text)
                    minimum = std::max(minimum, m.horizontalAdvance(ch));
            }
            minW[c.cell.col] = std::max(minW[c.cell.col], minimum + pads);
            maxW[c.cell.col] = std::max(maxW[c.cell.col], natural + pads);
        }
    }
}

void FlowLayout::Impl::columnWidths(LaidTable &t)
{
    const QList<QTextLength> constraints = t.format.columnWidthConstraints();
    std::vector<bool> fixed(t.cols);
    int autoCount = 0;
    for (int c = 0; c < t.cols; ++c) {
        fixed[c] = c < constraints.size() && constraints[c].type() == QTextLength::FixedLength;
        autoCount += !fixed[c];
    }
    // A table of a set width shares it out; one without takes what its content needs, at most
    // the text width.
    const QTextLength tableWidth = t.format.width();
    const bool setWidth = tableWidth.type() != QTextLength::VariableLength;
    const double outer = setWidth ? tableWidth.value(text.width())
                                  : text.width() - t.format.leftMargin() - t.format.rightMargin();
    const double available =
        outer - 2 * (t.border + t.padding) - t.cols * 2 * t.border - (t.cols + 1) * t.spacing;
    std::vector<double> minW, maxW;
    double remaining = 0;
    // Words too long for the room are broken anywhere rather than let the table run off the
    // sheet, as Qt does.
    for (bool anywhere : {false, true}) {
        if (autoCount > 0)
            autoColumnWidths(t, fixed, anywhere, minW, maxW);
        t.colW.assign(t.cols, 0);
        remaining = available;
        for (int c = 0; c < t.cols; ++c) {
            t.colW[c] = fixed[c] ? constraints[c].rawValue() : minW[c];
            remaining -= t.colW[c];
        }
        if (remaining >= 0 || autoCount == 0)
            break;
    }
    // Automatic columns grow towards their natural width while there is room.
    for (double last = -1; remaining > 0.01 && remaining != last;) {
        last = remaining;
        std::vector<int> growing;
        for (int c = 0; c < t.cols; ++c)
            if (!fixed[c] && t.colW[c] < maxW[c])
                growing.push_back(c);
        for (size_t k = 0; k < growing.size(); ++k) {
            const int c = growing[k];
            const double w = std::min(maxW[c] - t.colW[c], remaining / double(growing.size() - k));
            t.colW[c] += w;
            remaining -= w;
        }
    }
    if (setWidth && remaining > 0 && autoCount > 0)
        for (int c = 0; c < t.cols; ++c)
            if (!fixed[c])
                t.colW[c] += remaining / autoCount;
    t.colX.assign(t.cols, 0);
    double x = t.format.leftMargin() + t.border + t.padding + t.spacing + t.border;
    for (int c = 0; c < t.cols; ++c) {
        t.colX[c] = x;
        x += t.colW[c] + 2 * t.border + t.spacing;
    }
    t.width = x - t.border + t.padding + t.border - t.format.leftMargin();
    t.x = text.left();
}

void FlowLayout::Impl::placeTable(int index)
{
    LaidTable &t = tables[index];
    measureTable(t);
    placeRows(t, index);
}

// Rows go down the page; a row (or rows held together by a cell merged across them) that does
// not fit moves to the next page whole. Only a row taller than a whole page is cut.
void FlowLayout::Impl::placeRows(LaidTable &t, int index)
{
    const double before = t.format.topMargin() + t.border + t.padding + t.spacing + t.border;
    const double after = t.border + t.spacing + t.padding + t.border;
    const double gap = 2 * t.border + t.spacing;
    t.rowY.assign(t.rows, 0);
    t.rowPage.assign(t.rows, 0);
    double rowTop = y + before;
    PageItem slice{PageItem::TableRows, index, 0, -1};
    const auto closeSlice = [&] {
        if (slice.lastRow >= slice.firstRow)
            pages[pageNo].push_back(slice);
    };
    for (int r = 0; r < t.rows;) {
        int end = r + 1; // rows [r, end) stay together
        for (int k = r; k < end; ++k)
            for (size_t i = t.firstCellOfRow[k]; i < t.firstCellOfRow[k + 1]; ++i)
                end = std::max(end, std::min(t.rows, k + t.cells[i].cell.rowSpan));
        double height = -gap;
        for (int k = r; k < end; ++k)
            height += t.rowH[k] + gap;
        const bool atTop = slice.lastRow < slice.firstRow && rowTop <= text.top() + before + 0.01;
        if (rowTop + height > text.bottom() - after && !atTop) {
            closeSlice();
            newPage();
            rowTop = y + t.border + t.padding + t.spacing + t.border;
            slice = {PageItem::TableRows, index, r, -1};
        }
        for (int k = r; k < end; ++k) {
            if (k > r && rowTop + t.rowH[k] > text.bottom() - after) {
                // A group taller than a page: its rows break like ordinary rows.
                closeSlice();
                newPage();
                rowTop = y + t.border + t.padding + t.spacing + t.border;
                slice = {PageItem::TableRows, index, k, -1};
            }
            t.rowY[k] = rowTop;
            t.rowPage[k] = pageNo;
            slice.lastRow = k;
            rowTop += t.rowH[k] + gap;
            // A single row taller than the page continues on the pages after.
            const double room = text.bottom() - after - t.rowY[k];
            const double perPage = text.height() - before - after;
            if (room >= t.rowH[k] || perPage < 1)
                continue; // fits, or margins leave no room to continue it in: it is cut
            for (double shown = room; shown < t.rowH[k]; shown += perPage) {
                closeSlice();
                newPage();
                slice = {PageItem::TableRows, index, k, k, shown};
                rowTop = t.rowY[k] - shown + t.rowH[k] + gap;
            }
            closeSlice();
            slice = {PageItem::TableRows, index, k + 1, k}; // rows after it are not shifted
        }
        r = end;
    }
    closeSlice();
    y = rowTop - gap + t.rowH.empty() * gap + after + t.format.bottomMargin();
}

// --- painting

namespace {

QColor sideColor(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
}

// Draws the lines of a laid-out paragraph that lie on one page, the first at `top`, on its fill
// and with its border or horizontal line.
void drawParagraph(QPainter &painter, const FlowParagraph &p, const Measured &m, double x,
                   double width, const std::vector<double> &tops, FontCache &fonts,
                   size_t firstLine = 0)
{
    if (!tops.empty()) {
        const size_t last = std::min(firstLine + tops.size(), size_t(m.lineHeights.size())) - 1;
        const QRectF box(x + p.block.leftMargin(), tops.front(),
                         width - p.block.leftMargin() - p.block.rightMargin(),
                         tops.back() + m.lineHeights[last] - tops.front());
        paintParagraphLook(painter, p.block, box);
    }
    QTextLayout layout;
    prepareLayout(layout, p, fonts, !m.oneLine);
    layLines(layout, p, width - p.block.leftMargin() - p.block.rightMargin());
    for (size_t i = 0; i < tops.size() && firstLine + i < size_t(layout.lineCount()); ++i) {
        QTextLine line = layout.lineAt(int(firstLine + i));
        line.draw(&painter, QPointF(x, tops[i] - line.y()));
    }
    if (!tops.empty()) {
        const size_t last = std::min(firstLine + tops.size(), size_t(m.lineHeights.size())) - 1;
        paintParagraphBorder(painter, p.block,
                             QRectF(x + p.block.leftMargin(), tops.front(),
                                    width - p.block.leftMargin() - p.block.rightMargin(),
                                    tops.back() + m.lineHeights[last] - tops.front()));
    }
}

} // namespace

void FlowLayout::Impl::paintParagraph(QPainter &painter, const LaidParagraph &p, int page)
{
    std::vector<double> tops;
    size_t first = p.lines.size();
    for (size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].first == page) {
            first = std::min(first, i);
            tops.push_back(p.lines[i].second);
        }
    if (!tops.empty())
        drawParagraph(painter, p.para, p.measured, p.x, p.width, tops, fonts, first);
}

void FlowLayout::Impl::paintCell(QPainter &painter, const LaidTable &t, const LaidCell &c,
                                 double top)
{
    const QTextTableCellFormat &f = c.cell.format;
    const int lastRow = std::min(t.rows, c.cell.row + c.cell.rowSpan) - 1;
    const double height = t.rowY[lastRow] + t.rowH[lastRow] - t.rowY[c.cell.row];
    const QRectF box(t.x + t.colX[c.cell.col], top, spanWidth(t, c.cell.col, c.cell.colSpan),
                     height);
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        painter.fillRect(box, f.background());
    // As Qt draws them: the table's border around every cell, in the gap between cells, and
    // the cell's own lines inside its box, where they take the room of padding.
    if (t.border > 0) {
        const double b = t.border;
        painter.setPen(QPen(sideColor(t.format.borderBrush()), b, Qt::SolidLine, Qt::SquareCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(-b / 2, -b / 2, b / 2, b / 2));
    }
    const auto strip = [&](double w, const QBrush &brush, const QRectF &r) {
        if (w > 0)
            painter.fillRect(r, sideColor(brush));
    };
    strip(f.leftBorder(), f.leftBorderBrush(),
          QRectF(box.left(), box.top(), f.leftBorder(), box.height()));
    strip(f.rightBorder(), f.rightBorderBrush(),
          QRectF(box.right() - f.rightBorder(), box.top(), f.rightBorder(), box.height()));
    strip(f.topBorder(), f.topBorderBrush(),
          QRectF(box.left(), box.top(), box.width(), f.topBorder()));
    strip(f.bottomBorder(), f.bottomBorderBrush(),
          QRectF(box.left(), box.bottom() - f.bottomBorder(), box.width(), f.bottomBorder()));
    const double inner = c.contentHeight + topPad(t, f) + bottomPad(t, f);
    double y = box.top() + topPad(t, f);
    if (f.verticalAlignment() == QTextCharFormat::AlignMiddle)
        y += (height - inner) / 2;
    else if (f.verticalAlignment() == QTextCharFormat::AlignBottom)
        y += height - inner;
    const double x = box.left() + leftPad(t, f);
    const double width = box.width() - leftPad(t, f) - rightPad(t, f);
    const auto &paras = c.cell.paragraphs;
    for (size_t i = 0; i < paras.size(); ++i) {
        if (i > 0)
            y += std::max(paras[i].block.topMargin(), paras[i - 1].block.bottomMargin());
        std::vector<double> tops;
        double ly = y;
        for (double h : c.measured[i].lineHeights) {
            tops.push_back(ly);
            ly += h;
        }
        drawParagraph(painter, paras[i], c.measured[i], x, width, tops, fonts);
        y = ly;
    }
}

void FlowLayout::Impl::paintTableRows(QPainter &painter, const LaidTable &t, const PageItem &item)
{
    painter.save();
    painter.setClipRect(text, Qt::IntersectClip); // a row taller than a page is cut at the margins
    painter.translate(0, -item.shift);
    const double top = t.rowY[item.firstRow] - t.border - t.spacing - t.padding - t.border;
    const double bottom =
        t.rowY[item.lastRow] + t.rowH[item.lastRow] + t.border + t.spacing + t.padding + t.border;
    const QRectF frame(t.x + t.format.leftMargin(), top, t.width, bottom - top);
    if (t.format.hasProperty(QTextFormat::BackgroundBrush))
        painter.fillRect(frame, t.format.background());
    for (size_t i = t.firstCellOfRow[item.firstRow]; i < t.firstCellOfRow[item.lastRow + 1]; ++i)
        paintCell(painter, t, t.cells[i], t.rowY[t.cells[i].cell.row]);
    if (t.border > 0) {
        const double b = t.border;
        painter.setPen(QPen(sideColor(t.format.borderBrush()), b, Qt::SolidLine, Qt::SquareCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(b / 2, b / 2, -b / 2, -b / 2));
    }
    painter.restore();
}

// --- FlowLayout

FlowLayout::FlowLayout(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
FlowLayout::~FlowLayout() = default;

std::unique_ptr<FlowLayout> FlowLayout::build(const Document &doc, const PageSetup &page)
{
    auto d = std::make_unique<Impl>();
    d->page = page;
    d->text = d->page.textRectPx();
    d->fonts = FontCache(doc.textDocumentAsIs()->defaultFont());
    if (!d->readContent(doc))
        return nullptr;
    d->pages.resize(1);
    d->y = d->text.top();
    const QTextBlockFormat *previous = nullptr;
    const auto &flow = d->flow;
    for (size_t i = 0; i < flow.size(); ++i) {
        if (flow[i].first) {
            d->placeTable(flow[i].second);
            previous = nullptr;
            continue;
        }
        LaidParagraph &p = d->paragraphs[flow[i].second];
        // Qt keeps an empty paragraph before a table that opens a document or cell and one
        // after every table; they take no room.
        const bool nextToTable =
            (i + 1 < flow.size() && flow[i + 1].first) || (i > 0 && flow[i - 1].first);
        if (p.para.text.isEmpty() && nextToTable &&
            !(p.para.block.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;
        d->placeParagraph(flow[i].second, previous);
        previous = &p.para.block;
    }
    return std::unique_ptr<FlowLayout>(new FlowLayout(std::move(d)));
}

int FlowLayout::pageCount() const
{
    return int(d->pages.size());
}

std::optional<FlowLayout::RowPlace> FlowLayout::rowPlace(int table, int row) const
{
    if (table < 0 || table >= int(d->tables.size()) || row < 0 || row >= d->tables[table].rows)
        return std::nullopt;
    const LaidTable &t = d->tables[table];
    return RowPlace{t.rowPage[row] + 1, t.rowY[row], t.rowY[row] + t.rowH[row]};
}

void FlowLayout::paintPage(QPainter &painter, int page) const
{
    if (page < 1 || page > pageCount())
        return;
    painter.save();
    for (const PageItem &item : d->pages[page - 1]) {
        if (item.kind == PageItem::Paragraph)
            d->paintParagraph(painter, d->paragraphs[item.index], page - 1);
        else
            d->paintTableRows(painter, d->tables[item.index], item);
    }
    painter.restore();
}

void paintParagraphLook(QPainter &painter, const QTextBlockFormat &f, const QRectF &box)
{
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        painter.fillRect(box, f.background());
    if (f.hasProperty(kHorizontalLine)) {
        const double w = std::max(0.5, f.doubleProperty(kHorizontalLineWidth));
        painter.fillRect(QRectF(box.left(), box.center().y() - w / 2, box.width(), w),
                         f.colorProperty(kHorizontalLine));
    }
}

void paintParagraphBorder(QPainter &painter, const QTextBlockFormat &f, const QRectF &box)
{
    const int sides = f.intProperty(kParaBorderSides);
    if (sides == 0)
        return;
    const double w = std::max(0.5, f.doubleProperty(kParaBorderWidth));
    const QColor c = f.colorProperty(kParaBorderColor);
    if (sides & kBorderLeft)
        painter.fillRect(QRectF(box.left() - w, box.top() - w, w, box.height() + 2 * w), c);
    if (sides & kBorderRight)
        painter.fillRect(QRectF(box.right(), box.top() - w, w, box.height() + 2 * w), c);
    if (sides & kBorderTop)
        painter.fillRect(QRectF(box.left() - w, box.top() - w, box.width() + 2 * w, w), c);
    if (sides & kBorderBottom)
        painter.fillRect(QRectF(box.left() - w, box.bottom(), box.width() + 2 * w, w), c);
}

void paintQtParagraphBorders(QPainter &painter, const QTextDocument &doc, const QRectF &area)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (!f.hasProperty(kParaBorderSides))
            continue;
        const QRectF r = layout->blockBoundingRect(b);
        if (!r.intersects(area))
            continue;
        paintParagraphBorder(painter, f,
                             QRectF(r.left() + f.leftMargin(), r.top() + f.topMargin(),
                                    r.width() - f.leftMargin() - f.rightMargin(),
                                    r.height() - f.topMargin() - f.bottomMargin()));
    }
}

} // namespace richtext
