#include "richtext/deferred_rows.h"

#include "richtext/document.h"
#include "richtext/table.h"

#include <QTextCursor>
#include <QTextTable>

namespace richtext {

DeferredRows::DeferredRows(Document *doc, QTextTable *table)
    : doc_(doc), table_(table), firstRow_(table->rows())
{
}

// The look Table::insertRows copies from its pattern row.
DeferredRows::RowLook DeferredRows::rowLook(int patternRow) const
{
    const int cols = table_->columns();
    RowLook look(cols);
    if (holds(patternRow)) {
        const Row &pattern = rows_[size_t(patternRow - firstRow_)];
        for (int col = 0; col < cols; col += std::max(1, look[col].span)) {
            const Cell &c = pattern.cells[col];
            QTextBlockFormat block = c.firstBlock;
            block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            look[col] = {c.format, block, c.colSpan};
        }
        return look;
    }
    QTextCursor tc(doc_->textDocumentAsIs());
    for (int col = 0; col < cols; col += std::max(1, look[col].span)) {
        const QTextTableCell pattern = table_->cellAt(patternRow, col);
        QTextTableCellFormat cf = pattern.format().toTableCellFormat();
        if (Document::styleOf(cf) < 0)
            cf.setProperty(kStyleNo, 0);
        // A new cell spans one row, and the columns the pattern's merge gives it, whatever
        // the pattern (a caption over two heading rows) spans: Qt keeps a cell's own spans.
        const int span = pattern.column() == col ? pattern.columnSpan() : 1;
        cf.setTableCellRowSpan(1);
        cf.setTableCellColumnSpan(span);
        tc.setPosition(pattern.firstPosition());
        QTextBlockFormat block = tc.blockFormat();
        block.setPageBreakPolicy(QTextFormat::PageBreak_Auto); // as Table::insertRows copies it
        look[col] = {cf, block, span};
    }
    return look;
}

bool DeferredRows::appendRows(int count, int patternRow)
{
    auto look = std::make_shared<const RowLook>(rowLook(patternRow));
    const int cols = int(look->size());
    // All held rows reach Qt in one insertion, which merges them all alike.
    if (!rows_.empty())
        for (int col = 0; col < cols; ++col)
            if ((*look)[col].span != (*rows_.front().look)[col].span)
                return false;
    Row row{look, std::vector<Cell>(cols)};
    for (int col = 0; col < cols;) {
        const Look &l = (*look)[col];
        const int span = std::max(1, l.span);
        row.cells[col] = {l.format, l.block, span, false, false, {}, {}};
        for (int k = 1; k < span && col + k < cols; ++k)
            row.cells[col + k].covered = true;
        col += span;
    }
    if (rows_.empty())
        frontPattern_ = patternRow;
    rows_.insert(rows_.end(), count, row);
    return true;
}

// Text Qt would turn into paragraphs or frame marks itself (only a leading line feed of a line
// is dropped) is left to Qt.
bool DeferredRows::holdable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if ((ch == u'\n' && i > 0 && text[i - 1] != u'\r') || ch == 0x2029 || ch == 0xfdd0 ||
            ch == 0xfdd1)
            return false;
    }
    return true;
}

// As Document::setBlockTextStyle on the cell's last paragraph: the first paragraph of a cell
// shares its format with the cell and takes only the style number.
void DeferredRows::setLastParagraphStyle(Cell &c, int textStyle)
{
    if (c.more.empty()) {
        if (Document::styleOf(c.format) != textStyle)
            c.format = withStyle(c.format, textStyle);
        return;
    }
    c.more.back().blockChar = doc_->charFormat(textStyle);
}

// The cells of a report share a handful of formats; giving each cell a changed copy of its own
// would copy the format's properties for every cell.
QTextTableCellFormat DeferredRows::withStyle(const QTextTableCellFormat &format, int textStyle)
{
    for (const Derived &d : derived_)
        if (d.textStyle == textStyle && d.from == format)
            return d.to;
    QTextTableCellFormat to = format;
    to.setProperty(kStyleNo, textStyle);
    if (derived_.size() >= 16)
        derived_.erase(derived_.begin());
    derived_.push_back({format, textStyle, to});
    return to;
}

// As Table::insertCellLines.
void DeferredRows::insertLines(Cell &c, const QString &text, int textStyle, int paraStyle)
{
    const QStringList lines = text.contains(QLatin1Char('\r'))
                                  ? text.split(QLatin1Char('\r'))
                                  : QStringList{text}; // most cells: no list to split into
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        if (i > 0)
            c.more.push_back({doc_->blockFormat(paraStyle), doc_->charFormat(textStyle), {}});
        auto &runs = c.more.empty() ? c.firstRuns : c.more.back().runs;
        if (!line.isEmpty())
            runs.emplace_back(line, textStyle);
        else if (runs.empty())
            setLastParagraphStyle(c, textStyle);
    }
}

bool DeferredRows::setCellText(int row, int col, const QString &text, int textStyle, int paraStyle)
{
    if (!holdable(text))
        return false;
    while (col > 0 && cell(row, col).covered)
        --col;
    Cell &c = cell(row, col);
    c.firstRuns.clear();
    c.more.clear();
    QTextBlockFormat bf = doc_->blockFormat(paraStyle);
    if (c.firstBlock.pageBreakPolicy() != QTextFormat::PageBreak_Auto)
        bf.setPageBreakPolicy(c.firstBlock.pageBreakPolicy());
    c.firstBlock = bf;
    setLastParagraphStyle(c, textStyle);
    insertLines(c, text, textStyle, paraStyle);
    calls_.push_back({Call::SetText, row, col, text, textStyle, paraStyle, {}, {}, {}});
    return true;
}

bool DeferredRows::appendCellText(int row, int col, const QString &text, int textStyle,
                                  int paraStyle)
{
    if (!holdable(text))
        return false;
    while (col > 0 && cell(row, col).covered)
        --col;
    insertLines(cell(row, col), text, textStyle, paraStyle);
    calls_.push_back({Call::AppendText, row, col, text, textStyle, paraStyle, {}, {}, {}});
    return true;
}

bool DeferredRows::setCellFill(int row, int col, const QColor &color)
{
    while (col > 0 && cell(row, col).covered)
        --col;
    Cell &c = cell(row, col);
    if (color.isValid())
        c.format.setBackground(color);
    else
        c.format.clearBackground();
    c.ownFormat = true;
    calls_.push_back({Call::Fill, row, col, {}, 0, 0, color, {}, {}});
    return true;
}

bool DeferredRows::setCellLineColors(int row, int col, const CellLineColors &colors)
{
    while (col > 0 && cell(row, col).covered)
        --col;
    Table::setCellBorders(cell(row, col).format, table_->format().doubleProperty(kCellLineWidth),
                          colors);
    cell(row, col).ownFormat = true;
    calls_.push_back({Call::Lines, row, col, {}, 0, 0, {}, colors, {}});
    return true;
}

bool DeferredRows::setCellVAlign(int row, int col, VAlign align)
{
    while (col > 0 && cell(row, col).covered)
        --col;
    cell(row, col).format.setVerticalAlignment(Table::toQt(align));
    cell(row, col).ownFormat = true;
    calls_.push_back({Call::VAlign, row, col, {}, 0, 0, {}, {}, align});
    return true;
}

bool DeferredRows::mergeInRow(int row, int left, int colSpan)
{
    const int cols = table_->columns();
    if (left < 0 || colSpan < 2 || left + colSpan > cols)
        return false;
    if (cell(row, left).covered)
        return false;
    // Qt moves the content of merged cells into the first one; that is left to Qt.
    for (int c = left + 1; c < left + colSpan; ++c) {
        const Cell &other = cell(row, c);
        if (!other.covered && (!other.firstRuns.empty() || !other.more.empty()))
            return false;
    }
    if (left + colSpan < cols && cell(row, left + colSpan).covered)
        return false; // would cut a merged cell; Table::canMerge refuses it
    Cell &first = cell(row, left);
    first.colSpan = colSpan;
    first.format.setTableCellColumnSpan(colSpan);
    for (int c = left + 1; c < left + colSpan; ++c) {
        cell(row, c) = Cell{};
        cell(row, c).covered = true;
    }
    calls_.push_back({Call::Merge, row, left, {}, colSpan, 0, {}, {}, {}});
    return true;
}

QString DeferredRows::cellText(int row, int col) const
{
    while (col > 0 && cell(row, col).covered)
        --col;
    const Cell &c = cell(row, col);
    QString text;
    for (const auto &run : c.firstRuns)
        text += run.first;
    for (const Paragraph &p : c.more) {
        text += QLatin1Char('\n');
        for (const auto &run : p.runs)
            text += run.first;
    }
    return text;
}

int DeferredRows::columnSpan(int row, int col) const
{
    while (col > 0 && cell(row, col).covered)
        --col;
    return cell(row, col).colSpan;
}

namespace {

void fillParagraph(const Document &doc, const std::vector<std::pair<QString, int>> &runs,
                   FlowParagraph &p)
{
    for (const auto &[text, style] : runs) {
        p.formats.append({int(p.text.size()), int(text.size()), doc.charFormat(style)});
        p.text += text;
    }
}

} // namespace

void DeferredRows::appendFlowCells(std::vector<FlowCell> &out) const
{
    const int cols = table_->columns();
    out.reserve(out.size() + rows_.size() * cols);
    for (size_t r = 0; r < rows_.size(); ++r)
        for (int col = 0; col < cols; ++col) {
            const Cell &c = rows_[r].cells[col];
            if (c.covered)
                continue;
            FlowCell fc;
            fc.row = firstRow_ + int(r);
            fc.col = col;
            fc.colSpan = c.colSpan;
            fc.format = c.format;
            fc.paragraphs.resize(1 + c.more.size());
            fc.paragraphs[0].block = c.firstBlock;
            fc.paragraphs[0].blockChar = c.format;
            fillParagraph(*doc_, c.firstRuns, fc.paragraphs[0]);
            for (size_t i = 0; i < c.more.size(); ++i) {
                fc.paragraphs[i + 1].block = c.more[i].block;
                fc.paragraphs[i + 1].blockChar = c.more[i].blockChar;
                fillParagraph(*doc_, c.more[i].runs, fc.paragraphs[i + 1]);
            }
            out.push_back(std::move(fc));
        }
}

void DeferredRows::materialise()
{
    if (rows_.empty())
        return;
    Table table(doc_, table_);
    // One Qt insertion for all rows, each with the look of the first batch; rows appended
    // after others were filled take their own look, as row-by-row insertion would give them.
    table.insertRowsInQt(firstRow_, rowCount(), frontPattern_);
    QTextCursor tc(doc_->textDocumentAsIs());
    tc.beginEditBlock();
    const std::shared_ptr<const RowLook> &firstLook = rows_.front().look;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const RowLook &look = *rows_[r].look;
        if (rows_[r].look == firstLook || look == *firstLook)
            continue;
        for (int col = 0; col < int(look.size()); col += std::max(1, look[col].span)) {
            QTextTableCell target = table_->cellAt(firstRow_ + int(r), col);
            target.setFormat(look[col].format);
            tc.setPosition(target.firstPosition());
            tc.setBlockFormat(look[col].block);
        }
    }
    tc.endEditBlock();
    // Texts and merges are replayed; fills, lines and alignments only changed the cell's
    // format, so each such cell gets its final format once, after them.
    for (const Call &call : calls_) {
        switch (call.kind) {
        case Call::SetText:
            table.setCellText(call.row, call.col, call.text, call.textStyle, call.paraStyle);
            break;
        case Call::AppendText:
            table.appendCellText(call.row, call.col, call.text, call.textStyle, call.paraStyle);
            break;
        case Call::Merge:
            table.merge(call.row, call.col, call.textStyle, 1);
            break;
        case Call::Fill:
        case Call::Lines:
        case Call::VAlign:
            break;
        }
    }
    tc.beginEditBlock();
    for (size_t r = 0; r < rows_.size(); ++r)
        for (int col = 0; col < int(rows_[r].cells.size()); ++col) {
            const Cell &c = rows_[r].cells[size_t(col)];
            if (c.ownFormat && !c.covered) {
                QTextTableCell target = table_->cellAt(firstRow_ + int(r), col);
                QTextTableCellFormat f = c.format;
                // The style number the replayed text left on the cell stays.
                f.setProperty(kStyleNo, target.format().property(kStyleNo));
                target.setFormat(f);
            }
        }
    tc.endEditBlock();
}

} // namespace richtext
