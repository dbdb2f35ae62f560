#include "richtext/table_chain.h"

#include "richtext/rvf_format.h"
#include "richtext/search.h"

#include <QJsonObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <algorithm>

namespace richtext {

std::vector<int> chainCuts(int rows, const std::vector<MergedDown> &merges)
{
    std::vector<int> cuts{0};
    if (rows <= kChainFromRows)
        return cuts;
    // joins[k] > 0: some cell merged down joins row k to the row above it.
    std::vector<int> joins(size_t(rows) + 1, 0);
    for (const MergedDown &m : merges) {
        if (m.row < 0 || m.row >= rows || m.rowSpan <= 1)
            continue;
        ++joins[m.row + 1];
        --joins[std::min<qint64>(qint64(m.row) + m.rowSpan, rows)];
    }
    for (int k = 1; k <= rows; ++k)
        joins[k] += joins[k - 1];
    for (int next = kChainRows; next < rows;) {
        while (next < rows && joins[next] > 0)
            ++next;
        if (next >= rows)
            break;
        cuts.push_back(next);
        next += kChainRows;
    }
    return cuts;
}

std::vector<int> chainCuts(int rows, const QJsonArray &cells)
{
    if (rows <= kChainFromRows)
        return {0};
    std::vector<MergedDown> merges;
    for (const QJsonValue &v : cells) {
        const QJsonObject o = v.toObject();
        if (const int span = o["rs"].toInt(1); span > 1)
            merges.push_back({o["r"].toInt(-1), span});
    }
    return chainCuts(rows, merges);
}

QTextTableFormat continuingFormat(QTextTableFormat first)
{
    first.setProperty(kTableContinues, true);
    // Up over the previous table's bottom frame and its own top one, and the spacing each adds,
    // so the rows are as far apart as rows inside one table.
    first.setTopMargin(-(2 * (first.border() + first.padding()) + first.cellSpacing()));
    return first;
}

QTextBlockFormat seamFormat(int paraStyle)
{
    QTextBlockFormat f;
    f.setProperty(kParaStyleNo, paraStyle);
    f.setProperty(kTableSeam, true);
    f.setLineHeight(0, QTextBlockFormat::FixedHeight);
    f.setTopMargin(0);
    f.setBottomMargin(0);
    return f;
}

bool isTableSeam(const QTextBlock &block)
{
    return block.length() == 1 && block.blockFormat().boolProperty(kTableSeam);
}

std::vector<QTextTable *> readChain(QTextFrame::iterator &it)
{
    std::vector<QTextTable *> chain{qobject_cast<QTextTable *>(it.currentFrame())};
    for (;;) {
        QTextFrame::iterator seam = it;
        ++seam;
        if (seam.atEnd() || seam.currentFrame() || !isTableSeam(seam.currentBlock()))
            break;
        QTextFrame::iterator next = seam;
        ++next;
        auto *t = next.atEnd() ? nullptr : qobject_cast<QTextTable *>(next.currentFrame());
        // Parts that an edit left with other columns stay tables of their own.
        if (!t || !t->format().boolProperty(kTableContinues) ||
            t->columns() != chain.front()->columns())
            break;
        chain.push_back(t);
        it = next;
    }
    return chain;
}

bool hasTableChains(const Document &doc)
{
    for (auto it = doc.textDocumentAsIs()->rootFrame()->begin(); !it.atEnd(); ++it)
        if (qobject_cast<QTextTable *>(it.currentFrame()) && readChain(it).size() > 1)
            return true;
    return false;
}

std::unique_ptr<Document> joinedCopy(const Document &doc)
{
    if (!hasTableChains(doc))
        return nullptr;
    // Our own file holds all a document is, and its reader makes chains only when asked.
    auto copy = std::make_unique<Document>();
    readRvf(writeRvf(doc), *copy, nullptr);
    return copy;
}

namespace {

// The chain of top-level tables the cursor stands in, and the cells it selects (the caret's
// cell when none) counted from the chain's first row.
struct Place
{
    std::vector<QTextTable *> chain;
    int row = 0, rows = 1, col = 0, cols = 1;
};

Place placeOf(const Document &doc, const QTextCursor &cursor)
{
    QTextFrame *root = doc.textDocumentAsIs()->rootFrame();
    QTextFrame *top = cursor.currentFrame();
    while (top && top->parentFrame() != root)
        top = top->parentFrame();
    Place place;
    // Chains are of top-level tables; a table inside a cell of one is a table of its own.
    if (!qobject_cast<QTextTable *>(top) || cursor.currentTable() != top)
        return place;
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (!qobject_cast<QTextTable *>(it.currentFrame()))
            continue;
        std::vector<QTextTable *> chain = readChain(it);
        int rowsBefore = 0;
        for (QTextTable *t : chain) {
            if (t == top) {
                if (cursor.hasComplexSelection()) {
                    cursor.selectedTableCells(&place.row, &place.rows, &place.col, &place.cols);
                } else {
                    const QTextTableCell cell = t->cellAt(cursor.position());
                    place.row = cell.row();
                    place.col = cell.column();
                }
                place.row += rowsBefore;
                if (chain.size() > 1)
                    place.chain = std::move(chain);
                return place;
            }
            rowsBefore += t->rows();
        }
    }
    return place;
}

} // namespace

bool inTableChain(const Document &doc, const QTextCursor &cursor)
{
    return !placeOf(doc, cursor).chain.empty();
}

QTextCursor wholeTableAt(Document &doc, const QTextCursor &cursor)
{
    const Place place = placeOf(doc, cursor);
    if (place.chain.empty())
        return cursor;
    QTextCursor range(doc.textDocument());
    range.setPosition(place.chain.front()->firstPosition() - 1);
    range.setPosition(place.chain.back()->lastPosition() + 1, QTextCursor::KeepAnchor);
    const std::unique_ptr<Document> part = copySelection(doc, range);
    Document joined;
    readRvf(writeRvf(*part), joined, nullptr);
    range.beginEditBlock();
    const int start = range.selectionStart();
    range.removeSelectedText();
    // The copy has the document's own styles and pictures: its formats go in as they are.
    range.insertFragment(QTextDocumentFragment(joined.textDocument()));
    range.endEditBlock();
    QTextCursor at(doc.textDocument());
    at.setPosition(start);
    at.movePosition(QTextCursor::NextBlock);
    QTextTable *t = at.currentTable();
    if (!t)
        return at;
    QTextCursor cells = t->cellAt(place.row, place.col).firstCursorPosition();
    if (place.rows > 1 || place.cols > 1)
        cells.setPosition(t->cellAt(place.row + place.rows - 1, place.col + place.cols - 1)
                              .lastCursorPosition()
                              .position(),
                          QTextCursor::KeepAnchor);
    return cells;
}

} // namespace richtext
