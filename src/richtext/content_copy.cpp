#include "richtext/content_copy.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>

namespace richtext {

namespace {

bool onlyTables(const QTextFrame *frame)
{
    for (const QTextFrame *child : frame->childFrames())
        if (!qobject_cast<const QTextTable *>(child) || !onlyTables(child))
            return false;
    return true;
}

class Copier
{
public:
    explicit Copier(QTextDocument &to) : cursor_(&to) {}

    // Copies the items of a frame (the root or a cell) to the cursor, which stands at the start
    // of the frame's first paragraph in the copy. `cellStart`: the first paragraph belongs to a
    // cell, whose character format is the cell's own and was copied with the cell.
    void items(QTextFrame::iterator it, bool cellStart)
    {
        bool first = true;
        bool afterTable = false;
        for (; !it.atEnd(); ++it) {
            if (auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
                copyTable(table);
                afterTable = true;
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (first || afterTable) {
                // Qt made this paragraph already: the frame's first one or the one after a table.
                cursor_.setBlockFormat(block.blockFormat());
                if (!(first && cellStart))
                    cursor_.setBlockCharFormat(block.charFormat());
            } else {
                cursor_.insertBlock(block.blockFormat(), block.charFormat());
            }
            first = afterTable = false;
            for (auto f = block.begin(); !f.atEnd(); ++f)
                cursor_.insertText(f.fragment().text(), f.fragment().charFormat());
        }
    }

    void copyTable(const QTextTable *from)
    {
        const int rows = from->rows();
        const int cols = from->columns();
        QTextTable *to = cursor_.insertTable(rows, cols, from->format());
        // Merge first, while the cells are empty, then fill. Cells and their spans are told
        // apart by comparing grid neighbours: asking a cell for its row or span searches the
        // whole table each time.
        const auto at = [from](int r, int c) { return from->cellAt(r, c); };
        const auto startsAt = [&](const QTextTableCell &cell, int r, int c) {
            return (r == 0 || at(r - 1, c) != cell) && (c == 0 || at(r, c - 1) != cell);
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = at(r, c);
                if (!startsAt(cell, r, c))
                    continue;
                int rowSpan = 1, colSpan = 1;
                while (r + rowSpan < rows && at(r + rowSpan, c) == cell)
                    ++rowSpan;
                while (c + colSpan < cols && at(r, c + colSpan) == cell)
                    ++colSpan;
                if (rowSpan > 1 || colSpan > 1)
                    to->mergeCells(r, c, rowSpan, colSpan);
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = at(r, c);
                if (!startsAt(cell, r, c))
                    continue;
                QTextTableCell target = to->cellAt(r, c);
                target.setFormat(cell.format());
                cursor_.setPosition(target.firstPosition());
                items(cell.begin(), true);
            }
        cursor_.setPosition(to->lastPosition() + 1);
    }

private:
    QTextCursor cursor_;
};

// Lists tie paragraphs to an object of their own document, which a plain format copy would point
// at the wrong document; we make none, but content pasted from elsewhere may have them.
bool hasLists(const QTextDocument &doc)
{
    const QList<QTextFormat> formats = doc.allFormats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QTextFormat &f) { return f.isListFormat(); });
}

} // namespace

bool copyContent(const QTextDocument &from, QTextDocument &to)
{
    if (hasLists(from) || !onlyTables(from.rootFrame()))
        return false;
    Copier copier(to);
    copier.items(from.rootFrame()->begin(), false);
    return true;
}

bool copyTable(const QTextTable &from, QTextDocument &to)
{
    if (hasLists(*from.document()) || !onlyTables(&from))
        return false;
    Copier copier(to);
    copier.copyTable(&from);
    return true;
}

} // namespace richtext
