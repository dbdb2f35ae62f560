#include "richtext/document.h"

#include "richtext/content_copy.h"
#include "richtext/deferred_rows.h"
#include "richtext/table.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace richtext {

namespace {

Qt::Alignment toQtAlign(Align a)
{
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Justify:
        return Qt::AlignJustify;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

Document::Document(StyleSheet styles)
    : doc_(std::make_unique<QTextDocument>()), styles_(std::move(styles)), caret_(doc_.get())
{
    doc_->setDocumentMargin(0);
    doc_->setUndoRedoEnabled(false);
    clear();
}

Document::~Document() = default;

std::unique_ptr<Document>
Document::clone(const std::function<void(QTextDocument &)> &beforeContent) const
{
    materialiseRows();
    auto copy = std::make_unique<Document>(styles_);
    copy->page_ = page_;
    for (const Picture &p : pictures_)
        copy->registerPicture(p);
    if (beforeContent)
        beforeContent(*copy->doc_);
    if (!isEmpty()) {
        // One edit block: a layout attached to the copy sees one change, not one per step.
        QTextCursor c(copy->doc_.get());
        c.beginEditBlock();
        if (!copyContent(*doc_, *copy->doc_)) {
            c.insertFragment(QTextDocumentFragment(doc_.get()));
            // The fragment merges its first paragraph into the copy's first one, which keeps
            // the copy's paragraph format: give it the original's.
            QTextCursor first(copy->doc_->firstBlock());
            first.setBlockFormat(doc_->firstBlock().blockFormat());
            first.setBlockCharFormat(doc_->firstBlock().charFormat());
        }
        c.endEditBlock();
    }
    copy->caret_.setPosition(std::min(caret_.position(), copy->doc_->characterCount() - 1));
    return copy;
}

void Document::swap(Document &other) noexcept
{
    // Held rows point at their document: they go to Qt before the content changes hands.
    materialiseRows();
    other.materialiseRows();
    std::swap(doc_, other.doc_);
    std::swap(styles_, other.styles_);
    std::swap(page_, other.page_);
    std::swap(pictures_, other.pictures_);
    std::swap(caret_, other.caret_);
    std::swap(charFormats_, other.charFormats_);
    std::swap(blockFormats_, other.blockFormats_);
}

void Document::clear()
{
    deferred_.clear();
    doc_->clear();
    pictures_.clear();
    QTextCursor c(doc_.get());
    c.setBlockFormat(blockFormat(0));
    c.setBlockCharFormat(charFormat(0));
    caret_ = QTextCursor(doc_.get());
}

bool Document::isEmpty() const
{
    return doc_->isEmpty() && doc_->blockCount() == 1 &&
           doc_->firstBlock().blockFormat().pageBreakPolicy() == QTextFormat::PageBreak_Auto;
}

// --- rows held back from Qt

DeferredRows *Document::deferredRows(const QTextTable *table) const
{
    // From the last: the table being filled is the one held last.
    for (auto it = deferred_.rbegin(); it != deferred_.rend(); ++it)
        if ((*it)->table() == table)
            return it->get();
    return nullptr;
}

DeferredRows &Document::holdRows(QTextTable *table)
{
    if (DeferredRows *held = deferredRows(table))
        return *held;
    deferred_.push_back(std::make_unique<DeferredRows>(this, table));
    return *deferred_.back();
}

void Document::materialiseRows(const QTextTable *table) const
{
    for (auto it = deferred_.begin(); it != deferred_.end(); ++it)
        if ((*it)->table() == table) {
            const std::unique_ptr<DeferredRows> rows = std::move(*it);
            deferred_.erase(it);
            rows->materialise();
            return;
        }
}

void Document::materialiseRows() const
{
    if (deferred_.empty())
        return;
    // Taken out first: the replay goes through table code that asks for the document again.
    const std::vector<std::unique_ptr<DeferredRows>> held = std::move(deferred_);
    deferred_.clear();
    // One edit for all tables: Qt rescans the whole document's frames when an edit that
    // changed them ends, which after each of a report's sheets made saving quadratic.
    QTextCursor edit(doc_.get());
    edit.beginEditBlock();
    for (const std::unique_ptr<DeferredRows> &rows : held)
        rows->materialise();
    edit.endEditBlock();
}

// --- styles

void Document::stylesChanged()
{
    charFormats_.clear();
    blockFormats_.clear();
}

QTextCharFormat Document::charFormat(int textStyle) const
{
    const int no = styles_.validText(textStyle);
    if (charFormats_.size() != styles_.text.size())
        charFormats_.assign(styles_.text.size(), QTextCharFormat());
    if (no < int(charFormats_.size()) && charFormats_[no].hasProperty(kStyleNo))
        return charFormats_[no];
    const TextStyle &s = styles_.textStyle(no);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{s.fontName});
    f.setFontPointSize(s.size > 0 ? s.size : 10);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strikeOut);
    f.setFontOverline(s.overline);
    f.setForeground(s.color.isValid() ? s.color : QColor(Qt::black));
    if (s.background.isValid())
        f.setBackground(s.background);
    if (s.hypertext)
        f.setAnchor(true);
    f.setProperty(kStyleNo, no);
    if (no < int(charFormats_.size()))
        charFormats_[no] = f;
    return f;
}

QTextBlockFormat Document::blockFormat(int paraStyle) const
{
    const int no = styles_.validPara(paraStyle);
    if (blockFormats_.size() != styles_.para.size())
        blockFormats_.assign(styles_.para.size(), QTextBlockFormat());
    if (no < int(blockFormats_.size()) && blockFormats_[no].hasProperty(kParaStyleNo))
        return blockFormats_[no];
    const ParaStyle &s = styles_.paraStyle(no);
    QTextBlockFormat f;
    f.setAlignment(toQtAlign(s.align));
    f.setLeftMargin(ptToPx(s.leftIndent));
    f.setRightMargin(ptToPx(s.rightIndent));
    f.setTextIndent(ptToPx(s.firstIndent));
    f.setTopMargin(ptToPx(s.spaceBefore));
    f.setBottomMargin(ptToPx(s.spaceAfter));
    if (s.lineSpacing != 100)
        f.setLineHeight(s.lineSpacing, QTextBlockFormat::ProportionalHeight);
    if (s.background.isValid())
        f.setBackground(s.background);
    if (s.borderSides != 0) {
        f.setProperty(kParaBorderSides, s.borderSides);
        f.setProperty(kParaBorderWidth, s.borderWidth);
        f.setProperty(kParaBorderColor, s.borderColor);
    }
    f.setProperty(kParaStyleNo, no);
    if (no < int(blockFormats_.size()))
        blockFormats_[no] = f;
    return f;
}

int Document::styleOf(const QTextFormat &format)
{
    return format.hasProperty(kStyleNo) ? format.intProperty(kStyleNo) : -1;
}

void Document::keepOwnProperties(const QTextCharFormat &from, QTextCharFormat &to)
{
    if (from.hasProperty(QTextFormat::AnchorHref))
        to.setAnchorHref(from.anchorHref());
    if (from.hasProperty(QTextFormat::TextVerticalAlignment))
        to.setVerticalAlignment(from.verticalAlignment());
}

void Document::keepOwnBlockProperties(const QTextBlockFormat &from, QTextBlockFormat &to)
{
    to.setPageBreakPolicy(from.pageBreakPolicy());
    for (int p : {int(QTextFormat::ObjectIndex), int(kTextFlow), int(kHorizontalLine),
                  int(kHorizontalLineWidth), int(QTextFormat::BlockTrailingHorizontalRulerWidth)})
        if (from.hasProperty(p))
            to.setProperty(p, from.property(p));
    // The joint of a table chain (table_chain.h) stays one of no height in any style.
    if (from.boolProperty(kTableSeam)) {
        to.setProperty(kTableSeam, true);
        to.setLineHeight(0, QTextBlockFormat::FixedHeight);
        to.setTopMargin(0);
        to.setBottomMargin(0);
    }
}

ListKind listKindOf(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return ListKind::None;
    return list->format().style() == QTextListFormat::ListDecimal ? ListKind::Number
                                                                  : ListKind::Bullet;
}

QTextListFormat listFormat(ListKind kind)
{
    QTextListFormat f;
    f.setStyle(kind == ListKind::Number ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    f.setIndent(1);
    return f;
}

void Document::restyle(const std::function<bool(int)> &which)
{
    materialiseRows();
    struct Change
    {
        int pos, len;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    std::vector<QTextBlock> emptyBlocks;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        int blockStyle = styleOf(b.charFormat());
        if (blockStyle >= 0 && which(blockStyle))
            emptyBlocks.push_back(b);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment frag = it.fragment();
            QTextCharFormat old = frag.charFormat();
            int no = styleOf(old);
            if (old.isImageFormat() || no < 0 || !which(no))
                continue;
            QTextCharFormat f = charFormat(no);
            keepOwnProperties(old, f);
            changes.push_back({frag.position(), frag.length(), f});
        }
    }
    QTextCursor c(doc_.get());
    for (const Change &ch : changes) {
        c.setPosition(ch.pos);
        c.setPosition(ch.pos + ch.len, QTextCursor::KeepAnchor);
        c.setCharFormat(ch.format);
    }
    for (const QTextBlock &b : emptyBlocks) {
        QTextCursor bc(b);
        setBlockTextStyle(bc, styleOf(b.charFormat()));
    }
}

void Document::setTextStyle(int no, const TextStyle &style)
{
    if (no < 0)
        return;
    if (no >= int(styles_.text.size()))
        styles_.text.resize(no + 1);
    styles_.text[no] = style;
    stylesChanged();
    restyle([no](int s) { return s == no; });
}

void Document::setParaStyle(int no, const ParaStyle &style)
{
    materialiseRows();
    if (no < 0)
        return;
    if (no >= int(styles_.para.size()))
        styles_.para.resize(no + 1);
    styles_.para[no] = style;
    stylesChanged();
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat old = b.blockFormat();
        if (old.intProperty(kParaStyleNo) != no)
            continue;
        QTextBlockFormat f = blockFormat(no);
        keepOwnBlockProperties(old, f);
        QTextCursor(b).setBlockFormat(f);
    }
}

int Document::findOrAddTextStyle(const TextStyle &style)
{
    const int no = styles_.findOrAddTextStyle(style);
    stylesChanged();
    return no;
}

int Document::findOrAddParaStyle(const ParaStyle &style)
{
    const int no = styles_.findOrAddParaStyle(style);
    stylesChanged();
    return no;
}

void Document::setStyleSheet(const StyleSheet &sheet)
{
    materialiseRows();
    styles_ = sheet;
    stylesChanged();
    restyle([](int) { return true; });
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat old = b.blockFormat();
        QTextBlockFormat f = blockFormat(old.intProperty(kParaStyleNo));
        keepOwnBlockProperties(old, f);
        QTextCursor(b).setBlockFormat(f);
    }
}

// --- paragraphs

static QStringList splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

void Document::insertText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    // At a cursor already in Qt's content: rows held for tables stay held.
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(cursor.blockFormat(), format);
        if (!lines[i].isEmpty())
            cursor.insertText(lines[i], format);
        else if (cursor.block().length() == 1)
            setBlockTextStyle(cursor, styleOf(format));
    }
}

void Document::insertText(QTextCursor &cursor, const QString &text, int textStyle)
{
    insertText(cursor, text, charFormat(textStyle));
}

// The empty paragraph Qt keeps after a table at the end of the document: our next paragraph goes
// there instead of after it.
static bool lastBlockIsTableTail(QTextDocument *doc)
{
    QTextBlock last = doc->lastBlock();
    if (last.length() != 1 || !last.previous().isValid())
        return false;
    // An empty paragraph that starts a page holds the break: it is content of its own.
    if (last.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        return false;
    return QTextCursor(last.previous()).currentTable() != nullptr;
}

void Document::addParagraph(const QString &text, int textStyle, int paraStyle, bool pageBreakBefore)
{
    // Rows held for tables above stay held: they go into their tables wherever these stand.
    QTextCursor c(doc_.get());
    c.movePosition(QTextCursor::End);
    QTextBlockFormat bf = blockFormat(paraStyle);
    if (pageBreakBefore)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (isEmpty() || lastBlockIsTableTail(doc_.get())) {
        c.setBlockFormat(bf);
        c.setBlockCharFormat(charFormat(textStyle));
    } else {
        c.insertBlock(bf, charFormat(textStyle));
    }
    // Further lines are plain paragraphs of the same style, without a page break.
    QTextBlockFormat rest = blockFormat(paraStyle);
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock(rest, charFormat(textStyle));
        if (!lines[i].isEmpty())
            c.insertText(lines[i], charFormat(textStyle));
    }
}

void Document::addText(const QString &text, int textStyle)
{
    materialiseRows();
    if (isEmpty() || lastBlockIsTableTail(doc_.get())) {
        addParagraph(text, textStyle, 0);
        return;
    }
    QTextCursor c(doc_.get());
    c.movePosition(QTextCursor::End);
    insertText(c, text, textStyle);
}

void Document::setPageBreakBeforeLast(bool on)
{
    materialiseRows();
    QTextCursor c(doc_->lastBlock());
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(on ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    c.setBlockFormat(f);
}

// Every table cell starts with Qt's frame-start character (QTextBeginningOfFrame, declared only
// in a private header), so a paragraph right after one is the first of its cell. Much cheaper
// than asking the table for the cell at the cursor, which matters when filling big tables.
static bool isFirstBlockOfCell(const QTextCursor &c)
{
    constexpr char16_t kFrameStart = 0xfdd0;
    const int start = c.block().position();
    return start > 0 && c.document()->characterAt(start - 1) == QChar(kFrameStart);
}

void Document::setBlockTextStyle(QTextCursor &cursor, int textStyle)
{
    // At a cursor already in Qt's content: rows held for tables stay held.
    const QTextCharFormat wanted = charFormat(textStyle);
    const QTextCharFormat current = cursor.blockCharFormat();
    if (current == wanted)
        return;
    if (isFirstBlockOfCell(cursor)) {
        if (styleOf(current) == styleOf(wanted))
            return;
        QTextCharFormat f;
        f.setProperty(kStyleNo, styleOf(wanted));
        cursor.mergeBlockCharFormat(f);
    } else {
        cursor.setBlockCharFormat(wanted);
    }
}

void Document::setParagraphStyle(QTextCursor &cursor, int paraStyle)
{
    // At a cursor already in Qt's content: rows held for tables stay held.
    const QTextBlockFormat current = cursor.blockFormat();
    QTextBlockFormat f = blockFormat(paraStyle);
    keepOwnBlockProperties(current, f);
    if (current != f)
        cursor.setBlockFormat(f);
}

bool Document::endsWithTableTail() const
{
    materialiseRows();
    return lastBlockIsTableTail(doc_.get());
}

// --- tables

Table Document::insertTable(QTextCursor &cursor, int rows, int cols)
{
    materialiseRows();
    return insertTableAsIs(cursor, rows, cols);
}

Table Document::insertTableAsIs(QTextCursor &cursor, int rows, int cols)
{
    if (rows < 1 || cols < 1)
        throw std::out_of_range("Invalid row or column index");
    QTextTableFormat tf;
    QTextTable *t = cursor.insertTable(rows, cols, tf);
    const QTextBlockFormat bf = blockFormat(0);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
            QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
            cc.setBlockFormat(bf);
            setBlockTextStyle(cc, 0);
        }
    // The paragraph Qt puts after the table is one of ours too.
    QTextCursor tail = t->lastCursorPosition();
    tail.movePosition(QTextCursor::NextBlock);
    if (!tail.block().blockFormat().hasProperty(kParaStyleNo))
        tail.setBlockFormat(blockFormat(0));
    if (styleOf(tail.block().charFormat()) < 0)
        setBlockTextStyle(tail, 0);
    Table table(this, t);
    table.initClassic(1, 0x808080, 0, 0x808080);
    return table;
}

Table Document::addTable(int rows, int cols)
{
    // At the end: rows held for tables above stay held.
    QTextCursor c(doc_.get());
    c.movePosition(QTextCursor::End);
    if (lastBlockIsTableTail(doc_.get())) {
        // Two tables in a row still need a paragraph between them in Qt; keep it plain.
        c.insertBlock(blockFormat(0), charFormat(0));
    }
    return insertTableAsIs(c, rows, cols);
}

std::optional<Table> Document::tableAtCaret() const
{
    materialiseRows();
    QTextTable *t = caret_.currentTable();
    if (!t)
        return std::nullopt;
    return Table(const_cast<Document *>(this), t);
}

// --- pictures

QString Document::registerPicture(const Picture &picture)
{
    const QString name = picture.resourceName();
    if (!pictures_.contains(name)) {
        pictures_.insert(name, picture);
        doc_->addResource(QTextDocument::ImageResource, QUrl(name), decodePicture(picture));
    }
    return name;
}

void Document::insertPicture(QTextCursor &cursor, const Picture &picture, QSizeF sizePx)
{
    materialiseRows();
    const QString name = registerPicture(picture);
    QTextImageFormat f;
    f.merge(cursor.charFormat());
    f.setName(name);
    if (sizePx.isEmpty()) {
        QImage img = doc_->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        sizePx = img.size();
    }
    f.setWidth(sizePx.width());
    f.setHeight(sizePx.height());
    cursor.insertImage(f);
}

void Document::addPicture(const Picture &picture, QSizeF sizePx)
{
    materialiseRows();
    QTextCursor c(doc_.get());
    c.movePosition(QTextCursor::End);
    insertPicture(c, picture, sizePx);
}

void Document::moveCaretToStart()
{
    materialiseRows();
    caret_ = QTextCursor(doc_.get());
}

// --- measurement

void Document::applyPageWidth() const
{
    const double width = page_.textRectPx().width();
    if (doc_->pageSize() != QSizeF(width, -1))
        doc_->setPageSize(QSizeF(width, -1));
}

double Document::layoutHeight() const
{
    materialiseRows();
    applyPageWidth();
    return doc_->documentLayout()->documentSize().height();
}

double Document::xWidth(int textStyle) const
{
    QFont font = charFormat(textStyle).font();
    return QFontMetricsF(font).horizontalAdvance(QLatin1Char('X'));
}

} // namespace richtext
