#include "richtext/editing.h"
#include "richtext/table_chain.h"

#include "richtext/table.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <map>

namespace richtext {

namespace {

// A span of document positions, [start, end).
struct Range
{
    int start, end;
};

// What a cursor acts on: the cells of a cell selection, else its selection.
std::vector<Range> selectedRanges(const QTextCursor &cursor)
{
    std::vector<Range> out;
    QTextTable *table = cursor.currentTable();
    if (!cursor.hasComplexSelection() || !table) {
        out.push_back({cursor.selectionStart(), cursor.selectionEnd()});
        return out;
    }
    int row, rows, col, cols;
    cursor.selectedTableCells(&row, &rows, &col, &cols);
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                out.push_back({cell.firstPosition(), cell.lastPosition()});
        }
    return out;
}

// One piece of a fragment inside a range.
struct Piece
{
    int pos, len;
    QTextCharFormat format;
};

std::vector<Piece> textPieces(QTextDocument *qd, const std::vector<Range> &ranges)
{
    std::vector<Piece> out;
    for (const Range &r : ranges)
        for (QTextBlock b = qd->findBlock(r.start); b.isValid() && b.position() <= r.end;
             b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int s = std::max(frag.position(), r.start);
                const int e = std::min(frag.position() + frag.length(), r.end);
                if (s < e && !frag.charFormat().isImageFormat())
                    out.push_back({s, e - s, frag.charFormat()});
            }
    return out;
}

// Empty paragraphs inside the ranges: they show the text style of the paragraph itself.
std::vector<QTextBlock> emptyBlocks(QTextDocument *qd, const std::vector<Range> &ranges)
{
    std::vector<QTextBlock> out;
    for (const Range &r : ranges)
        for (QTextBlock b = qd->findBlock(r.start); b.isValid() && b.position() <= r.end;
             b = b.next())
            if (b.length() == 1 && b.position() >= r.start)
                out.push_back(b);
    return out;
}

std::vector<QTextBlock> touchedBlocks(QTextDocument *qd, const std::vector<Range> &ranges)
{
    std::vector<QTextBlock> out;
    for (const Range &r : ranges) {
        const QTextBlock last = qd->findBlock(r.end);
        for (QTextBlock b = qd->findBlock(r.start); b.isValid(); b = b.next()) {
            out.push_back(b);
            if (b == last)
                break;
        }
    }
    return out;
}

// The format of the character at `pos` (the one after the position, unlike QTextCursor).
QTextCharFormat formatAt(QTextDocument *qd, int pos)
{
    QTextCursor c(qd);
    c.setPosition(std::min(pos + 1, qd->characterCount() - 1));
    return c.charFormat();
}

// Styles changed by one command, each looked up or added once.
class Restyler
{
public:
    Restyler(Document &doc, const std::function<void(TextStyle &)> &change)
        : doc_(doc), change_(change)
    {
    }
    int operator()(int no)
    {
        auto it = done_.find(no);
        if (it != done_.end())
            return it->second;
        TextStyle s = doc_.styles().textStyle(no);
        change_(s);
        return done_[no] = doc_.findOrAddTextStyle(s);
    }

private:
    Document &doc_;
    const std::function<void(TextStyle &)> &change_;
    std::map<int, int> done_;
};

QTextCharFormat typingFormat(const Document &doc, int style, const QTextCharFormat &old)
{
    QTextCharFormat f = doc.charFormat(style);
    if (old.hasProperty(QTextFormat::TextVerticalAlignment))
        f.setVerticalAlignment(old.verticalAlignment());
    return f;
}

struct CellRect
{
    QTextTable *table = nullptr;
    int row = 0, rows = 1, col = 0, cols = 1;
};

// The selected cells, or the caret's cell with its merge.
std::optional<CellRect> selectedCells(const QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return std::nullopt;
    CellRect r;
    r.table = table;
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&r.row, &r.rows, &r.col, &r.cols);
    } else {
        const QTextTableCell cell = table->cellAt(cursor.position());
        r = {table, cell.row(), cell.rowSpan(), cell.column(), cell.columnSpan()};
    }
    return r;
}

void clearHorizontalLine(QTextBlockFormat &f)
{
    f.clearProperty(kHorizontalLine);
    f.clearProperty(kHorizontalLineWidth);
    f.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

// Runs `edit` as one undo step.
template <typename F> auto inEditBlock(Document &doc, F edit)
{
    QTextCursor block(doc.textDocument());
    block.beginEditBlock();
    struct End
    {
        QTextCursor &c;
        ~End() { c.endEditBlock(); }
    } end{block};
    return edit();
}

} // namespace

// --- text look

int textStyleAt(const QTextCursor &cursor)
{
    const QTextCharFormat f = cursor.hasSelection()
                                  ? formatAt(cursor.document(), cursor.selectionStart())
                                  : cursor.charFormat();
    return std::max(0, Document::styleOf(f));
}

int paraStyleAt(const QTextCursor &cursor)
{
    return cursor.blockFormat().intProperty(kParaStyleNo);
}

QTextCharFormat changeTextLook(Document &doc, const QTextCursor &cursor,
                               const std::function<void(TextStyle &)> &change)
{
    Restyler restyled(doc, change);
    const QTextCharFormat before = cursor.charFormat();
    const int typing = restyled(textStyleAt(cursor));
    inEditBlock(doc, [&] {
        QTextDocument *qd = doc.textDocument();
        const std::vector<Range> ranges = selectedRanges(cursor);
        const std::vector<QTextBlock> empty =
            cursor.hasSelection() ? emptyBlocks(qd, ranges) : std::vector<QTextBlock>{};
        QTextCursor c(qd);
        if (cursor.hasSelection()) {
            for (const Piece &p : textPieces(qd, ranges)) {
                QTextCharFormat f =
                    doc.charFormat(restyled(std::max(0, Document::styleOf(p.format))));
                Document::keepOwnProperties(p.format, f);
                c.setPosition(p.pos);
                c.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
                c.setCharFormat(f);
            }
        }
        for (const QTextBlock &b : empty) {
            QTextCursor bc(b);
            doc.setBlockTextStyle(bc, restyled(std::max(0, Document::styleOf(b.charFormat()))));
        }
        if (!cursor.hasSelection() && cursor.block().length() == 1) {
            QTextCursor bc(cursor.block());
            doc.setBlockTextStyle(bc, typing);
        }
    });
    return typingFormat(doc, typing, before);
}

QTextCharFormat setTextRaise(Document &doc, const QTextCursor &cursor,
                             QTextCharFormat::VerticalAlignment raise)
{
    auto apply = [raise](QTextCharFormat &f) {
        if (raise == QTextCharFormat::AlignNormal)
            f.clearProperty(QTextFormat::TextVerticalAlignment);
        else
            f.setVerticalAlignment(raise);
    };
    if (cursor.hasSelection()) {
        inEditBlock(doc, [&] {
            QTextDocument *qd = doc.textDocument();
            QTextCursor c(qd);
            for (Piece &p : textPieces(qd, selectedRanges(cursor))) {
                apply(p.format);
                c.setPosition(p.pos);
                c.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
                c.setCharFormat(p.format);
            }
        });
    }
    QTextCharFormat f = doc.charFormat(textStyleAt(cursor));
    apply(f);
    return f;
}

void insertHyperlink(Document &doc, QTextCursor &cursor, const QString &text, const QString &target)
{
    if (text.isEmpty())
        return;
    TextStyle look = doc.styles().textStyle(textStyleAt(cursor));
    look.hypertext = true;
    look.underline = true;
    look.color = QColor(Qt::blue);
    QTextCharFormat f = doc.charFormat(doc.findOrAddTextStyle(look));
    f.setAnchorHref(target);
    inEditBlock(doc, [&] {
        cursor.removeSelectedText();
        cursor.insertText(text, f);
    });
}

void changeCase(Document &doc, const QTextCursor &cursor, CaseChange change)
{
    QTextDocument *qd = doc.textDocument();
    const std::vector<Piece> pieces = textPieces(qd, selectedRanges(cursor));
    inEditBlock(doc, [&] {
        QTextCursor c(qd);
        // From the end, so that a text whose length changes (ß -> SS) moves nothing not done yet.
        for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
            c.setPosition(p->pos);
            c.setPosition(p->pos + p->len, QTextCursor::KeepAnchor);
            const QString text = c.selectedText();
            QString changed;
            if (change == CaseChange::Upper) {
                changed = text.toUpper();
            } else if (change == CaseChange::Lower) {
                changed = text.toLower();
            } else {
                QChar before = p->pos > 0 ? qd->characterAt(p->pos - 1) : QChar(u' ');
                for (QChar ch : text) {
                    changed += before.isLetterOrNumber() ? ch.toLower() : ch.toUpper();
                    before = ch;
                }
            }
            if (changed != text)
                c.insertText(changed, p->format);
        }
    });
}

// --- paragraphs

void splitParagraph(Document &doc, QTextCursor &cursor)
{
    inEditBlock(doc, [&] {
        cursor.removeSelectedText();
        QTextBlockFormat bf = cursor.blockFormat();
        bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        clearHorizontalLine(bf);
        const QTextCharFormat before = cursor.charFormat();
        cursor.insertBlock(bf, typingFormat(doc, textStyleAt(cursor), before));
    });
}

void changeParagraphLook(Document &doc, const QTextCursor &cursor,
                         const std::function<void(ParaStyle &)> &change)
{
    inEditBlock(doc, [&] {
        std::map<int, int> done;
        for (const QTextBlock &b : touchedBlocks(doc.textDocument(), selectedRanges(cursor))) {
            const int old = b.blockFormat().intProperty(kParaStyleNo);
            if (!done.count(old)) {
                ParaStyle s = doc.styles().paraStyle(old);
                change(s);
                done[old] = doc.findOrAddParaStyle(s);
            }
            QTextCursor bc(b);
            doc.setParagraphStyle(bc, done[old]);
        }
    });
}

void increaseIndent(Document &doc, const QTextCursor &cursor)
{
    changeParagraphLook(doc, cursor, [](ParaStyle &s) {
        s.leftIndent = std::min(kMaxIndent, s.leftIndent + kIndentStep);
    });
}

void decreaseIndent(Document &doc, const QTextCursor &cursor)
{
    changeParagraphLook(doc, cursor, [](ParaStyle &s) {
        s.leftIndent = std::max(0.0, s.leftIndent - kIndentStep);
    });
}

void setList(Document &doc, const QTextCursor &cursor, ListKind kind)
{
    inEditBlock(doc, [&] {
        const std::vector<QTextBlock> blocks =
            touchedBlocks(doc.textDocument(), selectedRanges(cursor));
        QTextList *target = nullptr;
        if (kind != ListKind::None && !blocks.empty()) {
            const QTextBlock before = blocks.front().previous();
            if (before.isValid() && listKindOf(before) == kind)
                target = before.textList();
        }
        for (const QTextBlock &b : blocks) {
            if (QTextList *old = b.textList(); old && old != target) {
                old->remove(b);
                QTextBlockFormat f = b.blockFormat();
                f.setIndent(0);
                QTextCursor(b).setBlockFormat(f);
            }
            if (kind == ListKind::None || (target && b.textList() == target))
                continue;
            if (!target)
                target = QTextCursor(b).createList(listFormat(kind));
            else
                target->add(b);
        }
    });
}

ListKind listAt(const QTextCursor &cursor)
{
    return listKindOf(cursor.block());
}

void insertHorizontalLine(Document &doc, QTextCursor &cursor, const QColor &color, double width)
{
    inEditBlock(doc, [&] {
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::EndOfBlock);
        QTextBlockFormat bf = cursor.blockFormat();
        bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        bf.setObjectIndex(-1); // not a list item
        bf.setIndent(0);
        bf.setProperty(kHorizontalLine, color);
        bf.setProperty(kHorizontalLineWidth, width);
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       QTextLength(QTextLength::PercentageLength, 100));
        const QTextCharFormat text = doc.charFormat(textStyleAt(cursor));
        if (cursor.block().length() > 1 ||
            cursor.block().blockFormat().hasProperty(kHorizontalLine))
            cursor.insertBlock(bf, text);
        else
            cursor.setBlockFormat(bf);
        clearHorizontalLine(bf);
        cursor.insertBlock(bf, text);
    });
}

bool insertPageBreak(Document &doc, QTextCursor &cursor)
{
    if (cursor.currentTable())
        return false;
    inEditBlock(doc, [&] {
        cursor.clearSelection();
        if (cursor.positionInBlock() > 0) {
            QTextBlockFormat bf = cursor.blockFormat();
            bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            cursor.insertBlock(bf, doc.charFormat(textStyleAt(cursor)));
        }
        QTextBlockFormat bf = cursor.blockFormat();
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(bf);
    });
    return true;
}

bool removePageBreak(Document &doc, const QTextCursor &cursor)
{
    QTextBlockFormat bf = cursor.blockFormat();
    if (bf.pageBreakPolicy() == QTextFormat::PageBreak_Auto)
        return false;
    bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    QTextCursor(cursor.block()).setBlockFormat(bf);
    return true;
}

// --- tables

Table insertTableAt(Document &doc, QTextCursor &cursor, int rows, int cols)
{
    return inEditBlock(doc, [&] {
        cursor.clearSelection();
        return doc.insertTable(cursor, rows, cols);
    });
}

std::optional<Table> tableAt(Document &doc, const QTextCursor &cursor)
{
    if (QTextTable *t = cursor.currentTable())
        return Table(&doc, t);
    return std::nullopt;
}

namespace {

// Runs `edit` on the table of the selected cells as one undo step; false outside a table.
template <typename F> bool onCells(Document &doc, const QTextCursor &cursor, F edit)
{
    const auto cells = selectedCells(cursor);
    if (!cells)
        return false;
    inEditBlock(doc, [&] {
        Table table(&doc, cells->table);
        edit(table, *cells);
    });
    return true;
}

} // namespace

bool insertTableRows(Document &doc, const QTextCursor &cursor, bool below)
{
    return onCells(doc, cursor, [&](Table &t, const CellRect &cells) {
        const int last = cells.row + cells.rows - 1;
        t.insertRows(below ? last + 1 : cells.row, cells.rows, below ? last : cells.row);
        doc.materialiseRows();
    });
}

bool insertTableColumns(Document &doc, const QTextCursor &cursor, bool right)
{
    QTextCursor at = wholeTableAt(doc, cursor);
    return onCells(doc, at, [&](Table &t, const CellRect &cells) {
        const int last = cells.col + cells.cols - 1;
        t.insertColumns(right ? last + 1 : cells.col, cells.cols, right ? last : cells.col);
    });
}

bool removeTableRows(Document &doc, QTextCursor &cursor)
{
    // Removing every row of one part of a chain would leave its joints behind.
    if (const auto cells = selectedCells(cursor);
        cells && cells->rows == cells->table->rows() && inTableChain(doc, cursor))
        cursor = wholeTableAt(doc, cursor);
    return onCells(doc, cursor, [&](Table &t, const CellRect &cells) {
        cursor.clearSelection();
        t.removeRows(cells.row, cells.rows);
    });
}

bool removeTableColumns(Document &doc, QTextCursor &cursor)
{
    cursor = wholeTableAt(doc, cursor);
    return onCells(doc, cursor, [&](Table &t, const CellRect &cells) {
        cursor.clearSelection();
        t.removeColumns(cells.col, cells.cols);
    });
}

bool removeTable(Document &doc, QTextCursor &cursor)
{
    cursor = wholeTableAt(doc, cursor);
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    inEditBlock(doc, [&] {
        QTextCursor c(doc.textDocument());
        c.setPosition(table->firstPosition() - 1);
        c.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        cursor.setPosition(c.position());
    });
    return true;
}

bool mergeTableCells(Document &doc, const QTextCursor &cursor)
{
    if (!cursor.hasComplexSelection())
        return false;
    const auto cells = selectedCells(cursor);
    return cells && inEditBlock(doc, [&] {
               return Table(&doc, cells->table)
                   .merge(cells->row, cells->col, cells->cols, cells->rows);
           });
}

bool splitTableCell(Document &doc, const QTextCursor &cursor)
{
    const auto cells = selectedCells(cursor);
    if (!cells || cursor.hasComplexSelection() || (cells->rows == 1 && cells->cols == 1))
        return false;
    inEditBlock(doc, [&] { Table(&doc, cells->table).split(cells->row, cells->col); });
    return true;
}

bool changeSelectedCells(Document &doc, const QTextCursor &cursor,
                         const std::function<void(Table &table, int row, int col)> &change)
{
    return onCells(doc, cursor, [&](Table &t, const CellRect &cells) {
        for (int r = cells.row; r < cells.row + cells.rows; ++r)
            for (int c = cells.col; c < cells.col + cells.cols; ++c) {
                const QTextTableCell cell = cells.table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    change(t, r, c);
            }
    });
}

bool setCellBorderSides(Document &doc, const QTextCursor &cursor, int sides, bool on)
{
    return changeSelectedCells(doc, cursor, [sides, on](Table &t, int row, int col) {
        const int now = t.cellBorderSides(row, col);
        t.setCellBorderSides(row, col, on ? now | sides : now & ~sides);
    });
}

// --- search

namespace {

QTextDocument::FindFlags findFlags(const FindOptions &o)
{
    QTextDocument::FindFlags f;
    if (o.caseSensitive)
        f |= QTextDocument::FindCaseSensitively;
    if (o.wholeWord)
        f |= QTextDocument::FindWholeWords;
    if (o.backward)
        f |= QTextDocument::FindBackward;
    return f;
}

} // namespace

bool findText(const Document &doc, QTextCursor &cursor, const QString &what,
              const FindOptions &options)
{
    if (what.isEmpty())
        return false;
    const QTextCursor hit = doc.textDocument()->find(what, cursor, findFlags(options));
    if (hit.isNull())
        return false;
    cursor.setPosition(hit.anchor());
    cursor.setPosition(hit.position(), QTextCursor::KeepAnchor);
    return true;
}

bool replaceSelection(Document &doc, QTextCursor &cursor, const QString &what, const QString &with,
                      const FindOptions &options)
{
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    bool replaced = false;
    if (cursor.hasSelection() && !cursor.hasComplexSelection() &&
        cursor.selectedText().compare(what, cs) == 0) {
        inEditBlock(doc, [&] {
            const QTextCharFormat f = formatAt(doc.textDocument(), cursor.selectionStart());
            cursor.removeSelectedText();
            doc.insertText(cursor, with, f);
        });
        replaced = true;
    }
    findText(doc, cursor, what, options);
    return replaced;
}

int replaceAll(Document &doc, const QString &what, const QString &with, const FindOptions &options)
{
    if (what.isEmpty())
        return 0;
    FindOptions forward = options;
    forward.backward = false;
    int count = 0;
    inEditBlock(doc, [&] {
        QTextCursor c(doc.textDocument());
        while (findText(doc, c, what, forward)) {
            const QTextCharFormat f = formatAt(doc.textDocument(), c.selectionStart());
            c.removeSelectedText();
            doc.insertText(c, with, f);
            ++count;
        }
    });
    return count;
}

} // namespace richtext
