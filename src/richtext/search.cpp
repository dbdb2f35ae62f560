#include "richtext/search.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

namespace richtext {

namespace {

bool isWordEdge(const QString &text, int index, const SearchOptions &o)
{
    return index < 0 || index >= text.size() || o.delimiters.contains(text[index]);
}

// First hit in `block` at or after `from` (an offset in the block); -1 when none.
int findInBlock(const QTextBlock &block, const QString &what, int from, const SearchOptions &o)
{
    const QString text = block.text();
    const Qt::CaseSensitivity cs = o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = text.indexOf(what, from, cs); i >= 0; i = text.indexOf(what, i + 1, cs)) {
        if (!o.wholeWord ||
            (isWordEdge(text, i - 1, o) && isWordEdge(text, i + int(what.size()), o)))
            return i;
    }
    return -1;
}

// Maps every text style used in `doc` onto an equal style of `target`, adding styles there as
// needed, so that the content can move into `target` and keep its look.
void mapStylesInto(Document &doc, Document &target)
{
    std::map<int, int> map;
    const StyleSheet &from = doc.styles();
    for (size_t i = 0; i < from.text.size(); ++i)
        map[int(i)] = target.findOrAddTextStyle(from.text[i]);
    std::map<int, int> paraMap;
    for (size_t i = 0; i < from.para.size(); ++i)
        paraMap[int(i)] = target.findOrAddParaStyle(from.para[i]);

    QTextDocument *qd = doc.textDocument();
    QTextCursor c(qd);
    for (QTextBlock b = qd->begin(); b.isValid(); b = b.next()) {
        std::vector<std::pair<int, int>> ranges;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            ranges.emplace_back(it.fragment().position(), it.fragment().length());
        for (auto [pos, len] : ranges) {
            c.setPosition(pos);
            c.setPosition(pos + len, QTextCursor::KeepAnchor);
            QTextCharFormat f = c.charFormat();
            const int no = Document::styleOf(f);
            if (no < 0)
                continue;
            QTextCharFormat g;
            g.setProperty(kStyleNo, map.count(no) ? map[no] : 0);
            c.mergeCharFormat(g);
        }
        QTextCursor bc(b);
        QTextCharFormat bcf = b.charFormat();
        if (int no = Document::styleOf(bcf); no >= 0) {
            bcf.setProperty(kStyleNo, map.count(no) ? map[no] : 0);
            bc.setBlockCharFormat(bcf);
        }
        QTextBlockFormat bf = b.blockFormat();
        const int p = bf.intProperty(kParaStyleNo);
        bf.setProperty(kParaStyleNo, paraMap.count(p) ? paraMap[p] : 0);
        bc.setBlockFormat(bf);
    }
}

} // namespace

bool findNext(Document &doc, const QString &what, const SearchOptions &options)
{
    if (what.isEmpty())
        return false;
    QTextCursor &caret = doc.caret();
    const int start = caret.selectionEnd();
    QTextBlock block = doc.textDocument()->findBlock(start);
    int offset = start - block.position();
    for (; block.isValid(); block = block.next(), offset = 0) {
        const int i = findInBlock(block, what, offset, options);
        if (i >= 0) {
            caret.setPosition(block.position() + i);
            caret.setPosition(block.position() + i + int(what.size()), QTextCursor::KeepAnchor);
            return true;
        }
    }
    return false;
}

int replaceText(Document &doc, const QString &what, const QString &text,
                const SearchOptions &options, int maxCount)
{
    int count = 0;
    while ((maxCount <= 0 || count < maxCount) && findNext(doc, what, options)) {
        QTextCursor &caret = doc.caret();
        QTextCursor first(doc.textDocument());
        first.setPosition(caret.selectionStart() + 1);
        const QTextCharFormat format = first.charFormat();
        caret.removeSelectedText();
        doc.insertText(caret, text, format);
        ++count;
    }
    return count;
}

int replaceWithDocument(Document &doc, const QString &what, const Document &with,
                        const SearchOptions &options, int maxCount)
{
    int count = 0;
    while ((maxCount <= 0 || count < maxCount) && findNext(doc, what, options)) {
        doc.caret().removeSelectedText();
        insertDocument(doc, doc.caret(), with);
        ++count;
    }
    return count;
}

void insertDocument(Document &to, QTextCursor &cursor, const Document &from)
{
    if (from.isEmpty())
        return;
    std::unique_ptr<Document> copy = from.clone();
    mapStylesInto(*copy, to);
    for (const Picture &p : copy->pictures())
        to.registerPicture(p);
    const bool atEmptyBlock = cursor.block().length() == 1;
    const int start = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(copy->textDocument()));
    if (atEmptyBlock) {
        // An empty paragraph takes the look of the first paragraph that fills it.
        QTextCursor first(to.textDocument()->findBlock(start));
        first.setBlockFormat(copy->textDocument()->firstBlock().blockFormat());
    }
}

void insertDocumentAtCaret(Document &to, const Document &from)
{
    insertDocument(to, to.caret(), from);
}

void appendDocument(Document &to, const Document &from, bool pageBreak)
{
    if (from.isEmpty())
        return;
    QTextDocument *qd = to.textDocument();
    QTextCursor c(qd);
    c.movePosition(QTextCursor::End);
    const bool wasEmpty = to.isEmpty();
    if (!wasEmpty && !to.endsWithTableTail())
        c.insertBlock();
    const int start = c.position();
    insertDocument(to, c, from);
    if (pageBreak && !wasEmpty) {
        QTextCursor first(qd->findBlock(start));
        QTextBlockFormat bf = first.blockFormat();
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        first.setBlockFormat(bf);
    }
}

std::unique_ptr<Document> copySelection(const Document &doc, const QTextCursor &selection)
{
    auto part = std::make_unique<Document>(doc.styles());
    part->pageSetup() = doc.pageSetup();
    for (const Picture &p : doc.pictures())
        part->registerPicture(p);
    QTextCursor c(part->textDocument());
    c.insertFragment(QTextDocumentFragment(selection));
    // The fragment fills the copy's first paragraph, which keeps its own look: give it the look
    // of the paragraph the selection starts in.
    QTextCursor start(selection.document());
    start.setPosition(selection.selectionStart());
    QTextCursor first(part->textDocument()->firstBlock());
    first.setBlockFormat(start.blockFormat());
    return part;
}

} // namespace richtext
