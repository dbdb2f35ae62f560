#include "richtext/table.h"

#include "richtext/deferred_rows.h"

#include <QTextBlock>
#include <QTextDocument>
#include <stdexcept>

namespace richtext {

namespace {

const char *const kBadIndex = "Invalid row or column index";

// What a new cell copies from its pattern: the cell format, which is also the character format
// of the cell's first paragraph and so carries that paragraph's text style number, and the
// format of that paragraph.
struct CellLook
{
    QTextTableCellFormat cell;
    QTextBlockFormat para;
};

CellLook lookOf(const QTextTableCell &pattern, QTextCursor &tc)
{
    CellLook look{pattern.format().toTableCellFormat(), {}};
    if (Document::styleOf(look.cell) < 0)
        look.cell.setProperty(kStyleNo, 0);
    tc.setPosition(pattern.firstPosition());
    look.para = tc.blockFormat();
    // A page break belongs to its paragraph, not to the look new cells copy.
    look.para.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    return look;
}

void giveLook(QTextTableCell &target, const CellLook &look, QTextCursor &tc)
{
    target.setFormat(look.cell);
    tc.setPosition(target.firstPosition());
    tc.setBlockFormat(look.para);
}

} // namespace

QTextCharFormat::VerticalAlignment Table::toQt(VAlign a)
{
    switch (a) {
    case VAlign::Middle:
        return QTextCharFormat::AlignMiddle;
    case VAlign::Bottom:
        return QTextCharFormat::AlignBottom;
    case VAlign::Top:
        break;
    }
    return QTextCharFormat::AlignTop;
}

void Table::setCellBorders(QTextTableCellFormat &f, double width, const CellLineColors &c)
{
    f.setBorder(width);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setLeftBorderBrush(c.left);
    f.setTopBorderBrush(c.top);
    f.setRightBorderBrush(c.right);
    f.setBottomBorderBrush(c.bottom);
}

void Table::check(int row, int col) const
{
    if (row < 0 || col < 0 || row >= rows() || col >= table_->columns())
        throw std::out_of_range(kBadIndex);
}

QTextTableCell Table::cell(int row, int col) const
{
    check(row, col);
    doc_->materialiseRows(table_);
    return table_->cellAt(row, col);
}

QTextTable *Table::qtTable() const
{
    doc_->materialiseRows(table_);
    return table_;
}

int Table::rows() const
{
    const DeferredRows *h = doc_->deferredRows(table_);
    return table_->rows() + (h ? h->rowCount() : 0);
}

DeferredRows *Table::held(int row) const
{
    DeferredRows *h = doc_->deferredRows(table_);
    return h && h->holds(row) ? h : nullptr;
}

void Table::setCellFormat(int row, int col, const std::function<void(QTextTableCellFormat &)> &edit)
{
    QTextTableCell c = cell(row, col);
    QTextTableCellFormat f = c.format().toTableCellFormat();
    edit(f);
    c.setFormat(f);
}

// --- rows

void Table::appendRows(int count)
{
    insertRows(rows(), count);
}

void Table::insertRows(int pos, int count)
{
    insertRows(pos, count, pos - 1);
}

void Table::insertRows(int pos, int count, int patternRow)
{
    if (pos < 0 || pos > rows() || patternRow >= rows())
        throw std::out_of_range(kBadIndex);
    if (count <= 0)
        return;
    if (pos == rows() && patternRow >= 0 && doc_->holdRows(table_).appendRows(count, patternRow))
        return;
    doc_->materialiseRows(table_);
    insertRowsInQt(pos, count, patternRow);
}

void Table::insertRowsInQt(int pos, int count, int patternRow)
{
    // One edit block: Qt skips its per-step cursor and layout upkeep inside it.
    QTextCursor tc(doc_->textDocumentAsIs());
    tc.beginEditBlock();
    // Only rows inserted inside the table can lie under a cell merged across the insertion point.
    const bool mayBeCovered = pos > 0 && pos < rows();
    table_->insertRows(pos, count);
    if (patternRow >= pos)
        patternRow += count; // the pattern moved down with the insertion
    for (int col = 0; patternRow >= 0 && col < columns();) {
        const QTextTableCell pattern = table_->cellAt(patternRow, col);
        const CellLook look = lookOf(pattern, tc);
        const int span = pattern.column() == col ? pattern.columnSpan() : 1;
        for (int r = pos; r < pos + count; ++r) {
            QTextTableCell target = table_->cellAt(r, col);
            if (mayBeCovered && (target.row() != r || target.column() != col))
                continue; // covered by a cell merged over the insertion point
            if (span > 1) {
                // Merged first: Qt's merge leaves the paragraph of the cells it joined.
                table_->mergeCells(r, col, 1, span);
                target = table_->cellAt(r, col);
            }
            giveLook(target, look, tc);
        }
        col += std::max(1, span);
    }
    tc.endEditBlock();
}

void Table::insertColumns(int pos, int count)
{
    insertColumns(pos, count, std::max(0, pos - 1));
}

void Table::insertColumns(int pos, int count, int patternCol)
{
    if (pos < 0 || pos > columns() || patternCol < 0 || patternCol >= columns())
        throw std::out_of_range(kBadIndex);
    if (count <= 0)
        return;
    doc_->materialiseRows(table_);
    QTextCursor tc(doc_->textDocumentAsIs());
    tc.beginEditBlock();
    const bool mayBeCovered = pos > 0 && pos < columns();
    table_->insertColumns(pos, count);
    if (patternCol >= pos)
        patternCol += count; // the pattern moved right with the insertion
    for (int r = 0; r < rows();) {
        const QTextTableCell pattern = table_->cellAt(r, patternCol);
        const CellLook look = lookOf(pattern, tc);
        const int span = pattern.row() == r ? pattern.rowSpan() : 1;
        for (int c = pos; c < pos + count; ++c) {
            QTextTableCell target = table_->cellAt(r, c);
            if (mayBeCovered && (target.row() != r || target.column() != c))
                continue; // covered by a cell merged over the insertion point
            giveLook(target, look, tc);
            if (span > 1)
                table_->mergeCells(r, c, span, 1);
        }
        r += std::max(1, span);
    }
    tc.endEditBlock();
}

void Table::removeRows(int pos, int count)
{
    check(pos, 0);
    doc_->materialiseRows(table_);
    table_->removeRows(pos, std::min(count, rows() - pos));
}

void Table::removeColumns(int pos, int count)
{
    check(0, pos);
    doc_->materialiseRows(table_);
    table_->removeColumns(pos, std::min(count, columns() - pos));
}

// --- merging

void Table::split(int row, int col)
{
    const QTextTableCell merged = cell(row, col);
    const int top = merged.row(), left = merged.column();
    const int rowSpan = merged.rowSpan(), colSpan = merged.columnSpan();
    if (rowSpan == 1 && colSpan == 1)
        return;
    QTextCursor tc(doc_->textDocumentAsIs());
    tc.beginEditBlock();
    const CellLook look = lookOf(merged, tc);
    table_->splitCell(top, left, 1, 1);
    for (int r = top; r < top + rowSpan; ++r)
        for (int c = left; c < left + colSpan; ++c) {
            QTextTableCell piece = table_->cellAt(r, c);
            if (r != top || c != left)
                giveLook(piece, look, tc);
        }
    tc.endEditBlock();
}

bool Table::canMerge(int top, int left, int colSpan, int rowSpan) const
{
    doc_->materialiseRows(table_);
    if (top < 0 || left < 0 || colSpan < 1 || rowSpan < 1)
        return false;
    if (top + rowSpan > rows() || left + colSpan > columns())
        return false;
    if (colSpan * rowSpan == 1 || (colSpan > 1 && rowSpan > 1))
        return false;
    const QTextTableCell first = table_->cellAt(top, left);
    if (first.rowSpan() >= rowSpan && first.columnSpan() >= colSpan)
        return false; // already one cell
    for (int r = top; r < top + rowSpan; ++r)
        for (int c = left; c < left + colSpan; ++c) {
            QTextTableCell cl = table_->cellAt(r, c);
            if (cl.row() < top || cl.column() < left || cl.row() + cl.rowSpan() > top + rowSpan ||
                cl.column() + cl.columnSpan() > left + colSpan)
                return false; // a merged cell sticks out of the rectangle
        }
    return true;
}

bool Table::merge(int top, int left, int colSpan, int rowSpan)
{
    if (rowSpan == 1 && top >= 0 && held(top) && held(top)->mergeInRow(top, left, colSpan))
        return true;
    if (!canMerge(top, left, colSpan, rowSpan))
        return false;
    table_->mergeCells(top, left, rowSpan, colSpan);
    return true;
}

int Table::rowSpan(int row, int col) const
{
    check(row, col);
    return held(row) ? 1 : cell(row, col).rowSpan();
}

int Table::columnSpan(int row, int col) const
{
    check(row, col);
    if (DeferredRows *h = held(row))
        return h->columnSpan(row, col);
    return cell(row, col).columnSpan();
}

// --- content

QTextCursor Table::cellCursor(int row, int col) const
{
    return cell(row, col).lastCursorPosition();
}

void Table::setCellText(int row, int col, const QString &text, int textStyle, int paraStyle)
{
    check(row, col);
    if (DeferredRows *h = held(row); h && h->setCellText(row, col, text, textStyle, paraStyle))
        return;
    const QTextTableCell c = cell(row, col);
    QTextCursor cur(doc_->textDocumentAsIs());
    cur.beginEditBlock();
    cur.setPosition(c.firstPosition());
    const int last = c.lastPosition();
    if (last > cur.position()) {
        cur.setPosition(last, QTextCursor::KeepAnchor);
        cur.removeSelectedText();
    }
    doc_->setParagraphStyle(cur, paraStyle);
    doc_->setBlockTextStyle(cur, textStyle);
    insertCellLines(cur, text, textStyle, paraStyle);
    cur.endEditBlock();
}

void Table::appendCellText(int row, int col, const QString &text, int textStyle, int paraStyle)
{
    check(row, col);
    if (DeferredRows *h = held(row); h && h->appendCellText(row, col, text, textStyle, paraStyle))
        return;
    QTextCursor cur = cellCursor(row, col);
    cur.beginEditBlock();
    insertCellLines(cur, text, textStyle, paraStyle);
    cur.endEditBlock();
}

void Table::insertCellLines(QTextCursor &cur, const QString &text, int textStyle, int paraStyle)
{
    const QTextCharFormat f = doc_->charFormat(textStyle);
    const QTextBlockFormat bf = doc_->blockFormat(paraStyle);
    const QStringList lines = text.split(QLatin1Char('\r'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        if (i > 0)
            cur.insertBlock(bf, f);
        if (!line.isEmpty())
            cur.insertText(line, f);
        else if (cur.block().length() == 1)
            doc_->setBlockTextStyle(cur, textStyle);
    }
}

QString Table::cellText(int row, int col) const
{
    check(row, col);
    if (DeferredRows *h = held(row))
        return h->cellText(row, col);
    QTextTableCell c = cell(row, col);
    QTextCursor cur = c.firstCursorPosition();
    cur.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QString s = cur.selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

Table Table::insertNestedTable(int row, int col, int rows, int cols)
{
    QTextCursor cur = cellCursor(row, col);
    return doc_->insertTable(cur, rows, cols);
}

// --- cell look

void Table::setCellParaStyle(int row, int col, int paraStyle)
{
    QTextTableCell c = cell(row, col);
    QTextCursor cur = c.firstCursorPosition();
    const int end = c.lastCursorPosition().position();
    while (true) {
        // Only paragraphs of this cell, not those of tables nested in it.
        if (cur.currentTable() == table_)
            doc_->setParagraphStyle(cur, paraStyle);
        if (cur.block().position() + cur.block().length() > end)
            break;
        if (!cur.movePosition(QTextCursor::NextBlock))
            break;
    }
}

void Table::setCellVAlign(int row, int col, VAlign align)
{
    check(row, col);
    if (DeferredRows *h = held(row); h && h->setCellVAlign(row, col, align))
        return;
    setCellFormat(row, col, [&](QTextTableCellFormat &f) { f.setVerticalAlignment(toQt(align)); });
}

VAlign Table::cellVAlign(int row, int col) const
{
    switch (cell(row, col).format().verticalAlignment()) {
    case QTextCharFormat::AlignMiddle:
        return VAlign::Middle;
    case QTextCharFormat::AlignBottom:
        return VAlign::Bottom;
    default:
        return VAlign::Top;
    }
}

void Table::setCellFill(int row, int col, const QColor &color)
{
    check(row, col);
    if (DeferredRows *h = held(row); h && h->setCellFill(row, col, color))
        return;
    setCellFormat(row, col, [&](QTextTableCellFormat &f) {
        if (color.isValid())
            f.setBackground(color);
        else
            f.clearBackground();
    });
}

QColor Table::cellFill(int row, int col) const
{
    QTextCharFormat f = cell(row, col).format();
    return f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor();
}

void Table::setCellLineColors(int row, int col, const CellLineColors &colors)
{
    check(row, col);
    if (DeferredRows *h = held(row); h && h->setCellLineColors(row, col, colors))
        return;
    const double width = table_->format().doubleProperty(kCellLineWidth);
    setCellFormat(row, col, [&](QTextTableCellFormat &f) { setCellBorders(f, width, colors); });
}

void Table::setCellLineColor(int row, int col, const QColor &color)
{
    setCellLineColors(row, col, {color, color, color, color});
}

CellLineColors Table::cellLineColors(int row, int col) const
{
    QTextTableCellFormat f = cell(row, col).format().toTableCellFormat();
    return {f.leftBorderBrush().color(), f.topBorderBrush().color(), f.rightBorderBrush().color(),
            f.bottomBorderBrush().color()};
}

void Table::setCellBorderSides(int row, int col, int sides)
{
    const QTextTableFormat tf = table_->format();
    const double width = std::max(1.0, tf.doubleProperty(kCellLineWidth));
    const QColor fallback =
        tf.hasProperty(kCellLineColor) ? tf.colorProperty(kCellLineColor) : QColor(Qt::black);
    setCellFormat(row, col, [&](QTextTableCellFormat &f) {
        const bool had = f.hasProperty(QTextFormat::TableCellLeftBorder);
        const auto color = [&](const QBrush &b) {
            return had && b.style() != Qt::NoBrush ? b.color() : fallback;
        };
        const CellLineColors colors{color(f.leftBorderBrush()), color(f.topBorderBrush()),
                                    color(f.rightBorderBrush()), color(f.bottomBorderBrush())};
        setCellBorders(f, width, colors);
        f.setLeftBorder(sides & kBorderLeft ? width : 0);
        f.setTopBorder(sides & kBorderTop ? width : 0);
        f.setRightBorder(sides & kBorderRight ? width : 0);
        f.setBottomBorder(sides & kBorderBottom ? width : 0);
    });
}

int Table::cellBorderSides(int row, int col) const
{
    const QTextTableCellFormat f = cell(row, col).format().toTableCellFormat();
    if (!f.hasProperty(QTextFormat::TableCellLeftBorder))
        return 0;
    return (f.leftBorder() > 0 ? kBorderLeft : 0) | (f.topBorder() > 0 ? kBorderTop : 0) |
           (f.rightBorder() > 0 ? kBorderRight : 0) | (f.bottomBorder() > 0 ? kBorderBottom : 0);
}

void Table::setCellRotation(int row, int col, int degrees)
{
    setCellFormat(row, col,
                  [&](QTextTableCellFormat &f) { f.setProperty(kCellRotation, degrees); });
}

int Table::cellRotation(int row, int col) const
{
    return cell(row, col).format().intProperty(kCellRotation);
}

void Table::setCellBestHeight(int row, int col, double px)
{
    setCellFormat(row, col, [&](QTextTableCellFormat &f) { f.setProperty(kCellBestHeight, px); });
}

// --- table look

void Table::setFrame(double width, BorderStyle style, const QColor &color)
{
    QTextTableFormat f = table_->format();
    f.setBorder(width);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(color);
    f.setProperty(kFrameStyle, int(style));
    table_->setFormat(f);
}

void Table::setFrameWidth(double width)
{
    QTextTableFormat f = table_->format();
    f.setBorder(width);
    table_->setFormat(f);
}

void Table::setFrameColor(const QColor &color)
{
    QTextTableFormat f = table_->format();
    f.setBorderBrush(color);
    table_->setFormat(f);
}

void Table::setFrameLightColor(const QColor &color)
{
    QTextTableFormat f = table_->format();
    f.setProperty(kFrameLightColor, color);
    table_->setFormat(f);
}

void Table::setCellLines(double width, BorderStyle style, const QColor &color)
{
    QTextTableFormat f = table_->format();
    f.setProperty(kCellLineWidth, width);
    f.setProperty(kCellLineStyle, int(style));
    f.setProperty(kCellLineColor, color);
    table_->setFormat(f);
    doc_->materialiseRows(table_);
    const CellLineColors all{color, color, color, color};
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < columns(); ++c) {
            QTextTableCell cl = table_->cellAt(r, c);
            if (cl.row() != r || cl.column() != c)
                continue;
            QTextTableCellFormat cf = cl.format().toTableCellFormat();
            setCellBorders(cf, width, all);
            cl.setFormat(cf);
        }
}

void Table::setCellLinesColor(const QColor &color)
{
    QTextTableFormat f = table_->format();
    setCellLines(f.doubleProperty(kCellLineWidth), BorderStyle(f.intProperty(kCellLineStyle)),
                 color);
}

void Table::setFill(const QColor &color)
{
    QTextTableFormat f = table_->format();
    if (color.isValid())
        f.setBackground(color);
    else
        f.clearBackground();
    table_->setFormat(f);
}

void Table::setPadding(double px)
{
    QTextTableFormat f = table_->format();
    f.setCellPadding(px);
    table_->setFormat(f);
}

void Table::setCellSpacing(double h, double v)
{
    QTextTableFormat f = table_->format();
    f.setCellSpacing(h); // Qt has one spacing for both directions
    f.setProperty(kCellHSpacing, h);
    f.setProperty(kCellVSpacing, v);
    table_->setFormat(f);
}

void Table::setBorderSpacing(double h, double v)
{
    QTextTableFormat f = table_->format();
    f.setPadding(h);
    f.setProperty(kBorderHSpacing, h);
    f.setProperty(kBorderVSpacing, v);
    table_->setFormat(f);
}

void Table::setBestWidth(double px)
{
    QTextTableFormat f = table_->format();
    if (px > 0)
        f.setWidth(QTextLength(QTextLength::FixedLength, px));
    else
        f.clearProperty(QTextFormat::FrameWidth);
    table_->setFormat(f);
}

void Table::setColumnWidth(int col, ColumnWidth width)
{
    check(0, col);
    QTextTableFormat f = table_->format();
    QList<QTextLength> widths = f.columnWidthConstraints();
    while (widths.size() < columns())
        widths.append(QTextLength());
    widths[col] = width.kind == ColumnWidth::Fixed ? QTextLength(QTextLength::FixedLength, width.px)
                                                   : QTextLength();
    f.setColumnWidthConstraints(widths);
    table_->setFormat(f);
}

ColumnWidth Table::columnWidth(int col) const
{
    check(0, col);
    const QList<QTextLength> widths = table_->format().columnWidthConstraints();
    if (col >= widths.size() || widths[col].type() != QTextLength::FixedLength)
        return {};
    return ColumnWidth::fixed(widths[col].rawValue());
}

void Table::initClassic(double lineWidth, quint32 frameWinColor, quint32 fillWinColor,
                        quint32 cellLineWinColor)
{
    QTextTableFormat f = table_->format();
    QColor frame = f.borderBrush().style() != Qt::NoBrush ? f.borderBrush().color() : QColor();
    QColor cellLines = f.hasProperty(kCellLineColor) ? f.colorProperty(kCellLineColor) : QColor();
    if (frameWinColor != 0) {
        frame = fromWinColor(frameWinColor);
        cellLines = fromWinColor(cellLineWinColor);
    }
    if (!frame.isValid())
        frame = QColor(Qt::black);
    if (!cellLines.isValid())
        cellLines = QColor(Qt::black);
    setFill(fillWinColor != 0 ? fromWinColor(fillWinColor) : QColor(Qt::white));
    setBestWidth(0);
    setCellSpacing(0, 0);
    setBorderSpacing(0, 0);
    setFrame(lineWidth, BorderStyle::RaisedColor, frame);
    setCellLines(lineWidth, BorderStyle::LoweredColor, cellLines);
}

} // namespace richtext
