// An editable view of a richtext::Document that keeps the style model of rich-text documents:
// every change of look (bold, italic, underline, font, size, colour, alignment, indents) goes
// through the document's numbered text and paragraph styles (richtext/editing.h), never through
// char formats of the view's own, and typed or pasted text takes the style at the caret. So what
// is saved as .rvf or .rtf is what the editor shows. Tables (insert, rows, columns, merge,
// split), page breaks, undo and redo, find and replace are member functions; the document
// window, the report templates and the rich-text fields of records put their own toolbars,
// menus and status bars around it.
//
// The editor owns its document. The document's caret follows the editor's caret, so the
// document's own operations at the caret act where the user is.
#pragma once

#include "richtext/editing.h"
#include "richtext/table.h"

#include <QWidget>

#include <memory>

namespace richtext {
class Document;
}

namespace gui {

class RichTextView;

class RichTextEditor : public QWidget
{
    Q_OBJECT
public:
    explicit RichTextEditor(QWidget *parent = nullptr);
    ~RichTextEditor() override;

    // --- the document
    richtext::Document &document() { return *doc_; }
    const richtext::Document &document() const { return *doc_; }
    // Shows another document: the undo history starts anew and it counts as unmodified.
    void setDocument(std::unique_ptr<richtext::Document> doc);
    // Empties the document; its styles and page setup stay.
    void clear();
    // .rvf or .rtf by the extension; on failure the shown document stays as it was.
    bool loadFile(const QString &path, QString *error);
    // .rvf, .rtf or .txt (CP1251) by the extension.
    bool saveFile(const QString &path, QString *error) const;
    // The bytes of a rich-text memo field.
    bool loadRvf(const QByteArray &bytes, QString *error);
    QByteArray rvf() const;
    // The text is laid out in the width of the document's page; call after changing the page.
    void updatePageWidth();
    // Off: lines are never wrapped, a long one scrolls sideways (a small pane that shows a
    // document, whose page is wider than the pane). On by default.
    void setPageWrap(bool wrap);

    bool isModified() const;
    void setModified(bool modified);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    // Blanks, tabs and paragraph ends drawn as marks.
    void setShowSpecialCharacters(bool show);

    // --- caret and selection
    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor &cursor);
    bool hasSelection() const;
    void selectAll();
    // Paragraph (from 1) and column (from 1) of the caret.
    int caretLine() const;
    int caretColumn() const;
    // Styles at the caret (of the first selected character).
    int currentTextStyle() const;
    int currentParaStyle() const;
    const richtext::TextStyle &currentLook() const;

    // --- editing
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    void cut();
    void copy();
    void paste();
    // Whether paste() would insert what the clipboard holds (never into a read-only editor).
    bool canPaste() const;
    void deleteSelection();
    // Text in the style at the caret; line breaks start paragraphs.
    void insertText(const QString &text);
    // Another document at the caret, its styles mapped onto equal ones of this document.
    void insertDocument(const richtext::Document &from);
    bool insertFile(const QString &path, QString *error);
    bool insertPicture(const QString &path, QString *error);
    void insertHyperlink(const QString &text, const QString &target);

    // --- text look (the selection, else what is typed next)
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikeOut(bool on);
    void setOverline(bool on);
    void setFontName(const QString &name);
    void setFontSize(double points);
    // One point larger or smaller for each piece of text, from its own size (at least 1).
    void growFont();
    void shrinkFont();
    void setTextColor(const QColor &color);
    // An invalid colour: no background.
    void setTextBackground(const QColor &color);
    void setSuperscript(bool on);
    void setSubscript(bool on);
    void changeCase(richtext::CaseChange change);

    // --- paragraphs
    void setAlignment(richtext::Align align);
    void increaseIndent();
    void decreaseIndent();
    bool insertPageBreak();
    bool removePageBreak();
    // Any change of the paragraph look of the selected paragraphs, through their styles.
    void changeParagraph(const std::function<void(richtext::ParaStyle &)> &change);
    // 100, 150 or 200 percent of single spacing.
    void setLineSpacing(int percent);
    // An invalid colour: no fill.
    void setParagraphColor(const QColor &color);
    // Bullets, numbering, or neither (ListKind::None) for the selected paragraphs.
    void setList(richtext::ListKind kind);
    richtext::ListKind currentList() const;
    void insertHorizontalLine(const QColor &color = Qt::black, double width = 1);

    // --- tables (false when the caret is not in a table, or the cells cannot be merged)
    void insertTable(int rows, int cols);
    bool isInTable() const;
    // The caret's table for changes to the whole of it: a long table held as a chain of tables
    // (richtext/table_chain.h) is made one table first.
    std::optional<richtext::Table> wholeTable();
    bool insertRowsAbove();
    bool insertRowsBelow();
    bool insertColumnsLeft();
    bool insertColumnsRight();
    bool deleteRows();
    bool deleteColumns();
    bool deleteTable();
    bool mergeCells();
    bool splitCell();
    // The look of the selected cells (the caret's cell).
    bool setCellVAlign(richtext::VAlign align);
    // An invalid colour: no fill.
    bool setCellFill(const QColor &color);
    // 0, 90, 180 or 270 degrees.
    bool setCellRotation(int degrees);
    // Lines on the given sides (richtext::BorderSide bits) of the selected cells on or off.
    bool setCellBorderSides(int sides, bool on);
    // The sides of the caret's cell that have lines; 0 outside a table.
    int cellBorderSides() const;
    bool sortTable(const richtext::SortOptions &options);
    bool tableToText();
    bool splitTable();
    // Selects the caret's whole table, its rows, its columns or its cell.
    enum class TablePart
    {
        Table,
        Rows,
        Columns,
        Cell
    };
    bool selectInTable(TablePart part);

    // --- search
    bool find(const QString &what, const richtext::FindOptions &options);
    // Replaces the selection when it is a hit, then finds the next one.
    bool replace(const QString &what, const QString &with, const richtext::FindOptions &options);
    int replaceAll(const QString &what, const QString &with, const richtext::FindOptions &options);

signals:
    // Any change of the content or of a look.
    void changed();
    void modificationChanged(bool modified);
    void caretMoved(int line, int column);
    void currentTextStyleChanged(int style);
    void currentParaStyleChanged(int style);
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void copyAvailable(bool available);

private:
    friend class RichTextView;
    void attach(std::unique_ptr<richtext::Document> doc);
    void changeLook(const std::function<void(richtext::TextStyle &)> &change);
    void setTypingFormat(const QTextCharFormat &format);
    // Runs a command on a copy of the caret and shows where it left the caret.
    template <typename F> auto atCaret(F command);
    void caretChanged();
    bool stepOverTableSeam();
    void keepTypingInStyle();

    std::unique_ptr<richtext::Document> doc_;
    RichTextView *view_;
    bool showSpecial_ = false;
    bool pageWrap_ = true;
    int lastTextStyle_ = -1;
    int lastParaStyle_ = -1;
    int lastCaretPosition_ = 0;
};

} // namespace gui
