// A rich-text document: a QTextDocument together with its style sheet, its page setup, its
// embedded pictures and a caret. The style model is strict: every text fragment carries its text
// style number (property kStyleNo) and looks exactly like that style; every paragraph carries its
// paragraph style number (kParaStyleNo). Tables, search and file formats build on this class.
//
// Ownership: the Document owns its QTextDocument; Table handles (table.h) point into it and stay
// valid while their table is in the document.
#pragma once

#include "richtext/page_setup.h"
#include "richtext/picture.h"
#include "richtext/styles.h"

#include <QHash>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextListFormat>
#include <functional>
#include <memory>
#include <optional>

class QTextBlock;
class QTextDocument;
class QTextTable;

namespace richtext {

class DeferredRows;
class Table;

// Our own properties on Qt formats. Values outside Qt's reach (3D border styles, cell rotation,
// text flow) are kept here so that a round trip through our files keeps them.
enum Property
{
    kStyleNo = QTextFormat::UserProperty + 1, // char format: text style number
    kParaStyleNo,                             // block format: paragraph style number
    kFrameStyle,                              // table: BorderStyle of the frame
    kCellLineStyle,                           // table: BorderStyle of the cell lines
    kCellLineWidth,                           // table: width of cell lines (px)
    kCellLineColor,                           // table: default colour of cell lines
    kFrameLightColor,                         // table: light colour of a 3D frame
    kBorderHSpacing,                          // table: frame-to-cells spacing (px)
    kBorderVSpacing,                          //
    kCellHSpacing,                            // table: cell-to-cell spacing (px)
    kCellVSpacing,                            //
    kCellRotation,                            // cell: rotation in degrees, 0/90/180/270
    kCellBestHeight,                          // cell: wished height (px)
    kTextFlow,                                // block: text flow around objects (kept only)
    kParaBorderSides,                         // block: BorderSide bits of its style's border
    kParaBorderWidth,                         //
    kParaBorderColor,                         //
    kHorizontalLine,                          // block: a horizontal line of this colour
    kHorizontalLineWidth,                     // block: its thickness (px)
    kTableSeam,                               // block: the empty joint of a table chain
    kTableContinues,                          // table: continues the table before the joint
};

// A paragraph in a list: bulleted or numbered (Qt's QTextList holds the paragraphs together).
enum class ListKind
{
    None = 0,
    Bullet = 1,
    Number = 2
};
ListKind listKindOf(const QTextBlock &block);
QTextListFormat listFormat(ListKind kind);

// Frame and cell-line styles. Qt has no two-colour 3D border, so all are drawn as solid lines
// and the value is kept for the files.
enum class BorderStyle
{
    Raised = 0,
    Lowered = 1,
    Flat = 2,
    RaisedColor = 3,
    LoweredColor = 4
};

class Document
{
public:
    explicit Document(StyleSheet styles = StyleSheet::documentDefault());
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // A copy with the same styles, page setup, pictures, content and caret. `beforeContent` runs
    // on the still empty copy: a caller that attaches a layout there (PageLayout) gets the whole
    // content laid out in one pass as it goes in, instead of lazily in steps that lay a long
    // table out again from its start.
    std::unique_ptr<Document>
    clone(const std::function<void(QTextDocument &)> &beforeContent = {}) const;
    // Exchanges the whole content (text, styles, page setup, pictures, caret) with another
    // document: readers build into a scratch document and swap only on success.
    void swap(Document &other) noexcept;

    // The Qt document with all content in it: rows held back (deferred_rows.h) go in first.
    QTextDocument *textDocument() const
    {
        materialiseRows();
        return doc_.get();
    }
    // The Qt document without the rows held back, for readers that take those from
    // deferredRows (the page layout).
    QTextDocument *textDocumentAsIs() const { return doc_.get(); }
    DeferredRows *deferredRows(const QTextTable *table) const;
    // Rows held for `table`, started when none are. Several tables may hold rows (a report's
    // sheets); they all go into Qt together.
    DeferredRows &holdRows(QTextTable *table);
    void materialiseRows() const;
    // Only the rows held for one table (what an operation on that table needs).
    void materialiseRows(const QTextTable *table) const;
    const StyleSheet &styles() const { return styles_; }
    PageSetup &pageSetup() { return page_; }
    const PageSetup &pageSetup() const { return page_; }

    // Empties the document (styles and page setup stay).
    void clear();
    bool isEmpty() const;
    // The empty paragraph Qt keeps after a table that ends the document.
    bool endsWithTableTail() const;

    // --- styles
    // Redefines style `no` (appending empty slots up to it) and restyles every fragment using it.
    void setTextStyle(int no, const TextStyle &style);
    void setParaStyle(int no, const ParaStyle &style);
    int findOrAddTextStyle(const TextStyle &style);
    int findOrAddParaStyle(const ParaStyle &style);
    // Replaces the whole sheet (used by the readers) and restyles everything.
    void setStyleSheet(const StyleSheet &sheet);
    QTextCharFormat charFormat(int textStyle) const;
    QTextBlockFormat blockFormat(int paraStyle) const;
    // Text style of a fragment's format; -1 when the format carries none.
    static int styleOf(const QTextFormat &format);
    // Copies what belongs to a fragment itself, not to its style (a link, super- or subscript),
    // so that it survives a change of the fragment's style.
    static void keepOwnProperties(const QTextCharFormat &from, QTextCharFormat &to);
    // The same for a paragraph: a page break before it, its list, a horizontal line, the kept
    // text flow.
    static void keepOwnBlockProperties(const QTextBlockFormat &from, QTextBlockFormat &to);

    // --- paragraphs
    // Adds text at the end as new paragraphs: "\r" (or "\r\n", "\n") starts another paragraph.
    void addParagraph(const QString &text, int textStyle = 0, int paraStyle = 0,
                      bool pageBreakBefore = false);
    // Adds text to the end of the last paragraph; further lines become paragraphs.
    void addText(const QString &text, int textStyle = 0);
    // Inserts styled text at a cursor, splitting it into paragraphs of the cursor's paragraph
    // style at line breaks.
    void insertText(QTextCursor &cursor, const QString &text, int textStyle);
    void insertText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format);
    // Page break before the last paragraph.
    void setPageBreakBeforeLast(bool on = true);
    void setParagraphStyle(QTextCursor &cursor, int paraStyle);
    // Text style of the cursor's paragraph as such (what an empty paragraph shows). The first
    // paragraph of a table cell shares its format with the cell in Qt, so there only the style
    // number is set and the cell's fill and lines stay.
    void setBlockTextStyle(QTextCursor &cursor, int textStyle);

    // --- tables
    // Appends a rows x cols table at the end; the look is the classic one (grey lines, width 1).
    Table addTable(int rows, int cols);
    Table insertTable(QTextCursor &cursor, int rows, int cols);
    // The innermost table around the caret, if any.
    std::optional<Table> tableAtCaret() const;

    // --- pictures
    void insertPicture(QTextCursor &cursor, const Picture &picture, QSizeF sizePx = {});
    void addPicture(const Picture &picture, QSizeF sizePx = {});
    const QHash<QString, Picture> &pictures() const { return pictures_; }
    // Registers picture data under its name so the Qt document can show it.
    QString registerPicture(const Picture &picture);

    // --- caret
    QTextCursor &caret()
    {
        materialiseRows();
        return caret_;
    }
    const QTextCursor &caret() const
    {
        materialiseRows();
        return caret_;
    }
    void moveCaretToStart();

    // --- measurement (layout units: pixels at 96 dpi)
    // Height of the document laid out in the text width of its page.
    double layoutHeight() const;
    // Width of "X" in a text style.
    double xWidth(int textStyle) const;

private:
    void restyle(const std::function<bool(int)> &which);
    Table insertTableAsIs(QTextCursor &cursor, int rows, int cols);
    void applyPageWidth() const;
    // Called whenever the style sheet changes: the cached formats no longer match it.
    void stylesChanged();

    // Formats of the styles, built once: documents made of many cells reuse the same format
    // objects, which Qt then finds in its format table by pointer instead of hashing each one.
    mutable std::vector<QTextCharFormat> charFormats_;
    mutable std::vector<QTextBlockFormat> blockFormats_;

    std::unique_ptr<QTextDocument> doc_;
    // Rows of tables held back from Qt while a report fills them.
    mutable std::vector<std::unique_ptr<DeferredRows>> deferred_;
    StyleSheet styles_;
    PageSetup page_;
    QHash<QString, Picture> pictures_;
    QTextCursor caret_;
};

} // namespace richtext
