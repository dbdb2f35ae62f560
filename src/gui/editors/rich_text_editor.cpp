#include "gui/editors/rich_text_editor.h"

#include "richtext/document.h"
#include "richtext/document_io.h"
#include "richtext/flow_layout.h"
#include "richtext/rvf_format.h"
#include "richtext/search.h"
#include "richtext/table_chain.h"

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>
#include <type_traits>

namespace gui {

namespace {

// Our own clipboard format: the selection as an .rvf document, so that copying between
// documents keeps the styles (mapped onto the target's sheet).
const char kRvfMime[] = "application/x-mardian-rvf";

} // namespace

// The Qt view: what it does on its own with formats (pasting HTML) is replaced by what keeps the
// style model.
class RichTextView : public QTextEdit
{
public:
    RichTextView(RichTextEditor *editor) : QTextEdit(editor), editor_(editor)
    {
        setAutoFormatting(QTextEdit::AutoNone);
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        // The document itself has no margin (pages have theirs): keep the text off the frame.
        setViewportMargins(6, 6, 6, 6);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter splits the paragraph within the style model; a line break inside a paragraph
        // (Shift+Enter) is none of ours, so it splits the paragraph too.
        if (!isReadOnly() && (event->matches(QKeySequence::InsertParagraphSeparator) ||
                              event->matches(QKeySequence::InsertLineSeparator))) {
            QTextCursor c = textCursor();
            richtext::splitParagraph(editor_->document(), c);
            setTextCursor(c);
            ensureCursorVisible();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QTextEdit::paintEvent(event);
        // Qt draws paragraph fills and lines, not borders: those are drawn over its picture.
        const richtext::StyleSheet &styles = editor_->document().styles();
        if (std::none_of(styles.para.begin(), styles.para.end(),
                         [](const richtext::ParaStyle &p) { return p.borderSides != 0; }))
            return;
        QPainter painter(viewport());
        const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        painter.translate(offset);
        richtext::paintQtParagraphBorders(painter, *document(),
                                          QRectF(event->rect()).translated(-offset));
    }

    QMimeData *createMimeDataFromSelection() const override
    {
        // Qt's own mime data lists a fixed set of formats: copy the text and HTML (for other
        // programs) into a plain one and add ours.
        const std::unique_ptr<QMimeData> qt(QTextEdit::createMimeDataFromSelection());
        auto *data = new QMimeData;
        data->setText(qt->text());
        data->setHtml(qt->html());
        const QTextCursor c = textCursor();
        if (c.hasSelection())
            data->setData(QString::fromLatin1(kRvfMime),
                          richtext::writeRvf(*richtext::copySelection(editor_->document(), c)));
        return data;
    }

    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        return source->hasFormat(QString::fromLatin1(kRvfMime)) || source->hasText() ||
               source->hasImage();
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        richtext::Document &doc = editor_->document();
        QTextCursor c = textCursor();
        c.beginEditBlock();
        const QTextCharFormat typing = doc.charFormat(richtext::textStyleAt(c));
        c.removeSelectedText();
        richtext::Document part;
        if (source->hasFormat(QString::fromLatin1(kRvfMime)) &&
            richtext::readRvf(source->data(QString::fromLatin1(kRvfMime)), part, nullptr)) {
            richtext::insertDocument(doc, c, part);
        } else if (source->hasText()) {
            doc.insertText(c, source->text(), typing);
        } else if (const QImage image = qvariant_cast<QImage>(source->imageData());
                   !image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            doc.insertPicture(c, richtext::Picture{png, QStringLiteral("png")});
        }
        c.endEditBlock();
        setTextCursor(c);
    }

private:
    RichTextEditor *editor_;
};

RichTextEditor::RichTextEditor(QWidget *parent) : QWidget(parent), view_(new RichTextView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    connect(view_, &QTextEdit::textChanged, this, &RichTextEditor::changed);
    connect(view_, &QTextEdit::cursorPositionChanged, this, &RichTextEditor::caretChanged);
    connect(view_, &QTextEdit::selectionChanged, this, &RichTextEditor::caretChanged);
    connect(view_, &QTextEdit::undoAvailable, this, &RichTextEditor::undoAvailable);
    connect(view_, &QTextEdit::redoAvailable, this, &RichTextEditor::redoAvailable);
    connect(view_, &QTextEdit::copyAvailable, this, &RichTextEditor::copyAvailable);
    attach(std::make_unique<richtext::Document>());
}

RichTextEditor::~RichTextEditor()
{
    // The view lets go of the document before the document goes. Letting go changes its text
    // and caret, which is no edit: the windows listening (whose own destruction is what deletes
    // this editor) are half gone by now and must not hear of it.
    blockSignals(true);
    const QSignalBlocker quiet(view_);
    view_->setDocument(nullptr);
}

// --- the document

void RichTextEditor::attach(std::unique_ptr<richtext::Document> doc)
{
    if (doc_)
        disconnect(doc_->textDocument(), nullptr, this, nullptr);
    QTextDocument *qd = doc->textDocument();
    qd->setUndoRedoEnabled(true);
    qd->setModified(false);
    // The old document goes only once the view shows the new one. The width is set first: the
    // view lays the new document out when it takes it, and each change of width would lay a
    // long table out again.
    if (const int width = qRound(doc->pageSetup().textRectPx().width());
        pageWrap_ && view_->lineWrapColumnOrWidth() != width)
        view_->setLineWrapColumnOrWidth(width);
    const std::unique_ptr<richtext::Document> old = std::exchange(doc_, std::move(doc));
    {
        const QSignalBlocker quiet(view_);
        view_->setDocument(qd);
    }
    connect(qd, &QTextDocument::modificationChanged, this, &RichTextEditor::modificationChanged);
    setShowSpecialCharacters(showSpecial_);
    updatePageWidth();
    lastTextStyle_ = lastParaStyle_ = -1;
    view_->moveCursor(QTextCursor::Start);
    caretChanged();
}

void RichTextEditor::setDocument(std::unique_ptr<richtext::Document> doc)
{
    attach(std::move(doc));
    emit modificationChanged(false);
}

void RichTextEditor::clear()
{
    doc_->clear();
    doc_->textDocument()->setModified(false);
    caretChanged();
}

bool RichTextEditor::loadFile(const QString &path, QString *error)
{
    auto fresh = std::make_unique<richtext::Document>();
    if (!richtext::loadDocumentFile(path, *fresh, error, /*chainLongTables=*/true))
        return false;
    setDocument(std::move(fresh));
    return true;
}

bool RichTextEditor::saveFile(const QString &path, QString *error) const
{
    return richtext::saveDocumentFile(*doc_, path, error);
}

bool RichTextEditor::loadRvf(const QByteArray &bytes, QString *error)
{
    auto fresh = std::make_unique<richtext::Document>();
    if (!richtext::readRvf(bytes, *fresh, error, /*chainLongTables=*/true))
        return false;
    setDocument(std::move(fresh));
    return true;
}

QByteArray RichTextEditor::rvf() const
{
    return richtext::writeRvf(*doc_);
}

void RichTextEditor::updatePageWidth()
{
    // Qt lays the whole document out again on every call: only when the width changes.
    const int width = qRound(doc_->pageSetup().textRectPx().width());
    if (pageWrap_ && view_->lineWrapColumnOrWidth() != width)
        view_->setLineWrapColumnOrWidth(width);
}

void RichTextEditor::setPageWrap(bool wrap)
{
    pageWrap_ = wrap;
    view_->setLineWrapMode(wrap ? QTextEdit::FixedPixelWidth : QTextEdit::NoWrap);
    updatePageWidth();
}

bool RichTextEditor::isModified() const
{
    return doc_->textDocument()->isModified();
}

void RichTextEditor::setModified(bool modified)
{
    doc_->textDocument()->setModified(modified);
}

bool RichTextEditor::isReadOnly() const
{
    return view_->isReadOnly();
}

void RichTextEditor::setReadOnly(bool readOnly)
{
    view_->setReadOnly(readOnly);
}

void RichTextEditor::setShowSpecialCharacters(bool show)
{
    showSpecial_ = show;
    QTextOption option = doc_->textDocument()->defaultTextOption();
    const QTextOption::Flags marks =
        QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    const QTextOption::Flags flags = show ? option.flags() | marks : option.flags() & ~marks;
    // Qt lays the whole document out again on any new option: only when it changes.
    if (flags == option.flags())
        return;
    option.setFlags(flags);
    doc_->textDocument()->setDefaultTextOption(option);
}

// --- caret and selection

QTextCursor RichTextEditor::textCursor() const
{
    return view_->textCursor();
}

void RichTextEditor::setTextCursor(const QTextCursor &cursor)
{
    view_->setTextCursor(cursor);
}

bool RichTextEditor::hasSelection() const
{
    return view_->textCursor().hasSelection();
}

void RichTextEditor::selectAll()
{
    view_->selectAll();
}

int RichTextEditor::caretLine() const
{
    return view_->textCursor().blockNumber() + 1;
}

int RichTextEditor::caretColumn() const
{
    return view_->textCursor().positionInBlock() + 1;
}

int RichTextEditor::currentTextStyle() const
{
    return doc_->styles().validText(richtext::textStyleAt(view_->textCursor()));
}

int RichTextEditor::currentParaStyle() const
{
    return doc_->styles().validPara(richtext::paraStyleAt(view_->textCursor()));
}

const richtext::TextStyle &RichTextEditor::currentLook() const
{
    return doc_->styles().textStyle(currentTextStyle());
}

void RichTextEditor::caretChanged()
{
    if (stepOverTableSeam())
        return;
    lastCaretPosition_ = view_->textCursor().position();
    keepTypingInStyle();
    doc_->caret() = view_->textCursor();
    emit caretMoved(caretLine(), caretColumn());
    const int text = currentTextStyle();
    if (text != lastTextStyle_)
        emit currentTextStyleChanged(lastTextStyle_ = text);
    const int para = currentParaStyle();
    if (para != lastParaStyle_)
        emit currentParaStyleChanged(lastParaStyle_ = para);
}

// The joint between the parts of a long table has no height and no text: the caret goes on into
// the next part, or back into the previous one when it comes from there. True when it moved
// (the move has reported the caret already).
bool RichTextEditor::stepOverTableSeam()
{
    QTextCursor c = view_->textCursor();
    if (c.hasSelection() || !richtext::isTableSeam(c.block()))
        return false;
    const bool back = c.position() < lastCaretPosition_;
    if (!c.movePosition(back ? QTextCursor::PreviousBlock : QTextCursor::NextBlock))
        return false;
    lastCaretPosition_ = c.position();
    view_->setTextCursor(c);
    return true;
}

// Text typed at the caret takes the look of the caret's style, exactly: next to a table cell's
// edge Qt would otherwise hand on the cell's own format.
void RichTextEditor::keepTypingInStyle()
{
    const QTextCursor c = view_->textCursor();
    if (c.hasSelection())
        return;
    const QTextCharFormat current = c.charFormat();
    QTextCharFormat wanted = doc_->charFormat(richtext::textStyleAt(c));
    if (current.hasProperty(QTextFormat::TextVerticalAlignment))
        wanted.setVerticalAlignment(current.verticalAlignment());
    if (current != wanted)
        setTypingFormat(wanted);
}

void RichTextEditor::setTypingFormat(const QTextCharFormat &format)
{
    // With a selection Qt would apply the format to it; the commands have styled it already.
    if (!view_->textCursor().hasSelection())
        view_->setCurrentCharFormat(format);
}

template <typename F> auto RichTextEditor::atCaret(F command)
{
    QTextCursor c = view_->textCursor();
    if constexpr (std::is_void_v<decltype(command(c))>) {
        command(c);
        view_->setTextCursor(c);
        caretChanged();
    } else {
        auto result = command(c);
        view_->setTextCursor(c);
        caretChanged();
        return result;
    }
}

// --- editing

void RichTextEditor::undo()
{
    view_->undo();
}

void RichTextEditor::redo()
{
    view_->redo();
}

bool RichTextEditor::canUndo() const
{
    return doc_->textDocument()->isUndoAvailable();
}

bool RichTextEditor::canRedo() const
{
    return doc_->textDocument()->isRedoAvailable();
}

void RichTextEditor::cut()
{
    view_->cut();
}

void RichTextEditor::copy()
{
    view_->copy();
}

void RichTextEditor::paste()
{
    view_->paste();
}

bool RichTextEditor::canPaste() const
{
    return !view_->isReadOnly() && view_->canPaste();
}

void RichTextEditor::deleteSelection()
{
    atCaret([](QTextCursor &c) { c.removeSelectedText(); });
}

void RichTextEditor::insertText(const QString &text)
{
    atCaret([&](QTextCursor &c) {
        c.beginEditBlock();
        const QTextCharFormat f = doc_->charFormat(richtext::textStyleAt(c));
        c.removeSelectedText();
        doc_->insertText(c, text, f);
        c.endEditBlock();
    });
}

void RichTextEditor::insertDocument(const richtext::Document &from)
{
    atCaret([&](QTextCursor &c) {
        c.beginEditBlock();
        c.removeSelectedText();
        richtext::insertDocument(*doc_, c, from);
        c.endEditBlock();
    });
}

bool RichTextEditor::insertFile(const QString &path, QString *error)
{
    richtext::Document part;
    if (!richtext::loadDocumentFile(path, part, error))
        return false;
    insertDocument(part);
    return true;
}

bool RichTextEditor::insertPicture(const QString &path, QString *error)
{
    richtext::Picture picture;
    if (!richtext::loadPictureFile(path, picture, error))
        return false;
    atCaret([&](QTextCursor &c) {
        c.beginEditBlock();
        c.removeSelectedText();
        doc_->insertPicture(c, picture);
        c.endEditBlock();
    });
    return true;
}

void RichTextEditor::insertHyperlink(const QString &text, const QString &target)
{
    atCaret([&](QTextCursor &c) { richtext::insertHyperlink(*doc_, c, text, target); });
}

// --- text look

void RichTextEditor::changeLook(const std::function<void(richtext::TextStyle &)> &change)
{
    const QTextCharFormat typing = richtext::changeTextLook(*doc_, view_->textCursor(), change);
    setTypingFormat(typing);
    caretChanged();
}

void RichTextEditor::setBold(bool on)
{
    changeLook([on](richtext::TextStyle &s) { s.bold = on; });
}

void RichTextEditor::setItalic(bool on)
{
    changeLook([on](richtext::TextStyle &s) { s.italic = on; });
}

void RichTextEditor::setUnderline(bool on)
{
    changeLook([on](richtext::TextStyle &s) { s.underline = on; });
}

void RichTextEditor::setStrikeOut(bool on)
{
    changeLook([on](richtext::TextStyle &s) { s.strikeOut = on; });
}

void RichTextEditor::setOverline(bool on)
{
    changeLook([on](richtext::TextStyle &s) { s.overline = on; });
}

void RichTextEditor::setFontName(const QString &name)
{
    if (!name.trimmed().isEmpty())
        changeLook([&name](richtext::TextStyle &s) { s.fontName = name.trimmed(); });
}

void RichTextEditor::setFontSize(double points)
{
    if (points > 0)
        changeLook([points](richtext::TextStyle &s) { s.size = points; });
}

void RichTextEditor::growFont()
{
    changeLook([](richtext::TextStyle &s) { s.size += 1; });
}

void RichTextEditor::shrinkFont()
{
    changeLook([](richtext::TextStyle &s) { s.size = std::max(1.0, s.size - 1); });
}

void RichTextEditor::setTextColor(const QColor &color)
{
    changeLook([&color](richtext::TextStyle &s) { s.color = color; });
}

void RichTextEditor::setTextBackground(const QColor &color)
{
    changeLook([&color](richtext::TextStyle &s) { s.background = color; });
}

void RichTextEditor::setSuperscript(bool on)
{
    setTypingFormat(richtext::setTextRaise(*doc_, view_->textCursor(),
                                           on ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignNormal));
    caretChanged();
}

void RichTextEditor::setSubscript(bool on)
{
    setTypingFormat(richtext::setTextRaise(*doc_, view_->textCursor(),
                                           on ? QTextCharFormat::AlignSubScript
                                              : QTextCharFormat::AlignNormal));
    caretChanged();
}

void RichTextEditor::changeCase(richtext::CaseChange change)
{
    richtext::changeCase(*doc_, view_->textCursor(), change);
}

// --- paragraphs

void RichTextEditor::setAlignment(richtext::Align align)
{
    richtext::changeParagraphLook(*doc_, view_->textCursor(),
                                  [align](richtext::ParaStyle &s) { s.align = align; });
    caretChanged();
}

void RichTextEditor::increaseIndent()
{
    richtext::increaseIndent(*doc_, view_->textCursor());
    caretChanged();
}

void RichTextEditor::decreaseIndent()
{
    richtext::decreaseIndent(*doc_, view_->textCursor());
    caretChanged();
}

bool RichTextEditor::insertPageBreak()
{
    return atCaret([this](QTextCursor &c) { return richtext::insertPageBreak(*doc_, c); });
}

bool RichTextEditor::removePageBreak()
{
    return richtext::removePageBreak(*doc_, view_->textCursor());
}

void RichTextEditor::changeParagraph(const std::function<void(richtext::ParaStyle &)> &change)
{
    richtext::changeParagraphLook(*doc_, view_->textCursor(), change);
    caretChanged();
}

void RichTextEditor::setLineSpacing(int percent)
{
    changeParagraph([percent](richtext::ParaStyle &s) { s.lineSpacing = percent; });
}

void RichTextEditor::setParagraphColor(const QColor &color)
{
    changeParagraph([&color](richtext::ParaStyle &s) { s.background = color; });
}

void RichTextEditor::setList(richtext::ListKind kind)
{
    richtext::setList(*doc_, view_->textCursor(), kind);
    caretChanged();
}

richtext::ListKind RichTextEditor::currentList() const
{
    return richtext::listAt(view_->textCursor());
}

void RichTextEditor::insertHorizontalLine(const QColor &color, double width)
{
    atCaret([&](QTextCursor &c) { richtext::insertHorizontalLine(*doc_, c, color, width); });
}

// --- tables

void RichTextEditor::insertTable(int rows, int cols)
{
    atCaret([&](QTextCursor &c) {
        richtext::Table t = richtext::insertTableAt(*doc_, c, rows, cols);
        c = t.qtTable()->cellAt(0, 0).firstCursorPosition();
    });
}

bool RichTextEditor::isInTable() const
{
    return view_->textCursor().currentTable() != nullptr;
}

std::optional<richtext::Table> RichTextEditor::wholeTable()
{
    const QTextCursor c = richtext::wholeTableAt(*doc_, view_->textCursor());
    if (c != view_->textCursor()) {
        view_->setTextCursor(c);
        caretChanged();
    }
    return richtext::tableAt(*doc_, c);
}

bool RichTextEditor::insertRowsAbove()
{
    return richtext::insertTableRows(*doc_, view_->textCursor(), false);
}

bool RichTextEditor::insertRowsBelow()
{
    return richtext::insertTableRows(*doc_, view_->textCursor(), true);
}

bool RichTextEditor::insertColumnsLeft()
{
    return richtext::insertTableColumns(*doc_, view_->textCursor(), false);
}

bool RichTextEditor::insertColumnsRight()
{
    return richtext::insertTableColumns(*doc_, view_->textCursor(), true);
}

bool RichTextEditor::deleteRows()
{
    return atCaret([this](QTextCursor &c) { return richtext::removeTableRows(*doc_, c); });
}

bool RichTextEditor::deleteColumns()
{
    return atCaret([this](QTextCursor &c) { return richtext::removeTableColumns(*doc_, c); });
}

bool RichTextEditor::deleteTable()
{
    return atCaret([this](QTextCursor &c) { return richtext::removeTable(*doc_, c); });
}

bool RichTextEditor::mergeCells()
{
    return atCaret([this](QTextCursor &c) {
        const bool merged = richtext::mergeTableCells(*doc_, c);
        if (merged)
            c.setPosition(c.selectionStart());
        return merged;
    });
}

bool RichTextEditor::splitCell()
{
    return richtext::splitTableCell(*doc_, view_->textCursor());
}

bool RichTextEditor::setCellVAlign(richtext::VAlign align)
{
    return richtext::changeSelectedCells(
        *doc_, view_->textCursor(),
        [align](richtext::Table &t, int row, int col) { t.setCellVAlign(row, col, align); });
}

bool RichTextEditor::setCellFill(const QColor &color)
{
    return richtext::changeSelectedCells(
        *doc_, view_->textCursor(),
        [&color](richtext::Table &t, int row, int col) { t.setCellFill(row, col, color); });
}

bool RichTextEditor::setCellRotation(int degrees)
{
    if (degrees % 90 != 0 || degrees < 0 || degrees > 270)
        return false;
    return richtext::changeSelectedCells(
        *doc_, view_->textCursor(),
        [degrees](richtext::Table &t, int row, int col) { t.setCellRotation(row, col, degrees); });
}

bool RichTextEditor::setCellBorderSides(int sides, bool on)
{
    return richtext::setCellBorderSides(*doc_, view_->textCursor(), sides, on);
}

int RichTextEditor::cellBorderSides() const
{
    const QTextCursor c = view_->textCursor();
    QTextTable *t = c.currentTable();
    if (!t)
        return 0;
    const QTextTableCell cell = t->cellAt(c.position());
    return richtext::Table(doc_.get(), t).cellBorderSides(cell.row(), cell.column());
}

bool RichTextEditor::sortTable(const richtext::SortOptions &options)
{
    return richtext::sortTableRows(*doc_, view_->textCursor(), options);
}

bool RichTextEditor::tableToText()
{
    return atCaret([this](QTextCursor &c) { return richtext::tableToText(*doc_, c); });
}

bool RichTextEditor::splitTable()
{
    return atCaret([this](QTextCursor &c) { return richtext::splitTable(*doc_, c); });
}

bool RichTextEditor::selectInTable(TablePart part)
{
    QTextCursor c = view_->textCursor();
    if (part == TablePart::Table || part == TablePart::Columns)
        c = richtext::wholeTableAt(*doc_, c);
    QTextTable *t = c.currentTable();
    if (!t)
        return false;
    int row = t->cellAt(c.position()).row(), rows = 1, col = t->cellAt(c.position()).column(),
        cols = 1;
    if (c.hasComplexSelection())
        c.selectedTableCells(&row, &rows, &col, &cols);
    if (part == TablePart::Table || part == TablePart::Columns)
        row = 0, rows = t->rows();
    if (part == TablePart::Table || part == TablePart::Rows)
        col = 0, cols = t->columns();
    if (part == TablePart::Cell) {
        c.setPosition(t->cellAt(row, col).firstPosition());
        c.setPosition(t->cellAt(row, col).lastPosition(), QTextCursor::KeepAnchor);
    } else {
        c.setPosition(t->cellAt(row, col).firstPosition());
        c.setPosition(t->cellAt(row + rows - 1, col + cols - 1).lastPosition(),
                      QTextCursor::KeepAnchor);
    }
    view_->setTextCursor(c);
    caretChanged();
    return true;
}

// --- search

bool RichTextEditor::find(const QString &what, const richtext::FindOptions &options)
{
    return atCaret([&](QTextCursor &c) { return richtext::findText(*doc_, c, what, options); });
}

bool RichTextEditor::replace(const QString &what, const QString &with,
                             const richtext::FindOptions &options)
{
    return atCaret(
        [&](QTextCursor &c) { return richtext::replaceSelection(*doc_, c, what, with, options); });
}

int RichTextEditor::replaceAll(const QString &what, const QString &with,
                               const richtext::FindOptions &options)
{
    return richtext::replaceAll(*doc_, what, with, options);
}

} // namespace gui
