// A document as an Excel workbook of one sheet: every top-level table as cells (merged where
// its cells span, with their fills, lines, fonts and alignment, columns as wide as the table's),
// every paragraph outside tables as one row with its text in column A. Numbers in cells become
// numbers, so that the sheet can sum them.
#include "richtext/document_io.h"
#include "richtext/table_chain.h"

#include "richtext/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <xlsxwriter.h>

#include <cmath>
#include <map>

namespace richtext {

namespace {

// Returns false so that a caller can report and leave with one `return fail(...)`. `error` may be
// null, and then the message is dropped. Path and reason go into one arg() call, so a "%2" inside
// the path is not taken for a place marker.
bool fail(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QStringLiteral("Не удаётся записать файл \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), why);
    return false;
}

// Packs the channels as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
lxw_color_t excelColor(const QColor &c)
{
    const lxw_color_t rgb = lxw_color_t(c.red()) << 16 | lxw_color_t(c.green()) << 8 | c.blue();
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb; // 0 means "no colour" to the library
}

// What one cell looks like in the sheet.
struct CellLook
{
    TextStyle text;
    Align align = Align::Left;
    int valign = 0; // 0 top, 1 middle, 2 bottom
    QColor fill;
    bool lines[4] = {}; // left, top, right, bottom
    bool wrap = false;

    // Two looks with the same key share one workbook format, so a field added to CellLook that
    // changes the format must be added here too. Otherwise cells that differ in it would get
    // whichever format was made first.
    QString key() const
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12%13%14%15")
            .arg(text.fontName)
            .arg(text.size)
            .arg(text.bold)
            .arg(text.italic)
            .arg(text.underline)
            .arg(text.strikeOut)
            .arg(text.color.name())
            .arg(int(align))
            .arg(valign)
            .arg(fill.isValid() ? fill.name() : QString())
            .arg(wrap)
            .arg(lines[0])
            .arg(lines[1])
            .arg(lines[2])
            .arg(lines[3]);
    }
};

// A number as a report writes it: no leading zeros (a personnel number stays text) and at most
// 15 digits, which a spreadsheet keeps exactly.
bool asNumber(const QString &text, double &value)
{
    // "-12.50" matches and becomes -12.5; "007", "1,5" and "1 000" do not match and stay text.
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,6})?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

// Walks the document's top-level items from top to bottom and writes each at `row_`, the next free
// sheet row. Formats are made on first use and column widths are gathered along the way, to be set
// once the last item is written. write() is meant to run once, before the workbook is closed.
class XlsxWriter
{
public:
    XlsxWriter(const Document &doc, lxw_workbook *book, lxw_worksheet *sheet)
        : doc_(doc), book_(book), sheet_(sheet)
    {
    }

    void write()
    {
        QTextFrame *root = doc_.textDocument()->rootFrame();
        // The positions are collected first because the test for empty paragraphs looks at the
        // item before and the item after.
        std::vector<QTextFrame::iterator> items;
        for (auto it = root->begin(); !it.atEnd(); ++it)
            items.push_back(it);
        for (size_t i = 0; i < items.size(); ++i) {
            if (auto *t = qobject_cast<QTextTable *>(items[i].currentFrame())) {
                table(t);
                continue;
            }
            // A top-level frame that is not a table gives no rows.
            if (items[i].currentFrame())
                continue;
            const QTextBlock b = items[i].currentBlock();
            // Qt keeps an empty paragraph before and after every table: not rows of ours.
            const bool nextToTable = (i + 1 < items.size() && items[i + 1].currentFrame()) ||
                                     (i > 0 && items[i - 1].currentFrame());
            // With a table, an empty paragraph and "Total", the empty one is dropped and "Total"
            // lands right under the table. An empty paragraph between two others still takes a
            // row.
            if (b.text().isEmpty() && nextToTable)
                continue;
            paragraph(b);
        }
        // A sheet column has a single width, while several tables may share the column, so widths
        // are set after all of them have been seen.
        for (auto [col, chars] : widths_)
            worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), chars, nullptr);
    }

private:
    // The workbook owns the formats; the map just finds them again by key, so the pointers hold
    // until workbook_close().
    lxw_format *format(const CellLook &look)
    {
        const QString key = look.key();
        if (auto it = formats_.find(key); it != formats_.end())
            return it->second;
        lxw_format *f = workbook_add_format(book_);
        const QByteArray font = look.text.fontName.toUtf8();
        format_set_font_name(f, font.constData());
        format_set_font_size(f, look.text.size);
        if (look.text.bold)
            format_set_bold(f);
        if (look.text.italic)
            format_set_italic(f);
        if (look.text.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (look.text.strikeOut)
            format_set_font_strikeout(f);
        if (look.text.color.isValid())
            format_set_font_color(f, excelColor(look.text.color));
        static const uint8_t aligns[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT,
                                         LXW_ALIGN_JUSTIFY};
        // The mask keeps the index within the four entries.
        format_set_align(f, aligns[int(look.align) & 3]);
        static const uint8_t valigns[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                                          LXW_ALIGN_VERTICAL_BOTTOM};
        format_set_align(f, valigns[std::clamp(look.valign, 0, 2)]);
        if (look.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, excelColor(look.fill));
        }
        if (look.lines[0])
            format_set_left(f, LXW_BORDER_THIN);
        if (look.lines[1])
            format_set_top(f, LXW_BORDER_THIN);
        if (look.lines[2])
            format_set_right(f, LXW_BORDER_THIN);
        if (look.lines[3])
            format_set_bottom(f, LXW_BORDER_THIN);
        if (look.wrap)
            format_set_text_wrap(f);
        formats_.emplace(key, f);
        return f;
    }

    // One look stands for the whole block: its first run decides the text style, and later runs in
    // other styles do not show in the sheet. An empty block has no run, so its own character
    // format is used.
    CellLook lookOf(const QTextBlock &b) const
    {
        CellLook look;
        const QTextCharFormat cf =
            b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat();
        look.text = doc_.styles().textStyle(Document::styleOf(cf));
        look.align = doc_.styles().paraStyle(b.blockFormat().intProperty(kParaStyleNo)).align;
        return look;
    }

    // Tries a number first, then a string. Empty text is still written, as a blank with its
    // format, because otherwise the fill and lines of an empty cell would be missing.
    void put(int row, int col, const QString &text, lxw_format *f)
    {
        double value = 0;
        if (asNumber(text, value))
            worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, f);
        else if (!text.isEmpty())
            worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col),
                                   text.toUtf8().constData(), f);
        else
            worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(col), f);
    }

    // Takes one sheet row even when the text is empty, and does not call widen(), so a long title
    // leaves column A as wide as the tables need.
    void paragraph(const QTextBlock &b)
    {
        QString text = b.text();
        text.remove(QChar::ObjectReplacementCharacter);
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        CellLook look = lookOf(b);
        look.align = Align::Left; // a title would otherwise hang in column A's width
        put(row_++, 0, text, format(look));
    }

    void table(QTextTable *qt)
    {
        const QTextTableFormat tf = qt->format();
        const bool frame = tf.border() > 0;
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        // Fixed widths alone are taken over, turned from layout units into characters: 140 gives
        // 20. Other columns get their width from their text below.
        for (int c = 0; c < qt->columns(); ++c)
            if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
                widen(c, widths[c].rawValue() / 7.0);
        // Table wants a non-const Document; here it is used just to read cell text.
        Table table(const_cast<Document *>(&doc_), qt);
        for (int r = 0; r < qt->rows(); ++r)
            for (int c = 0; c < qt->columns(); ++c) {
                const QTextTableCell cell = qt->cellAt(r, c);
                // cellAt() returns the same merged cell for each position it covers, so it is
                // written at its top left one and skipped at the rest.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                CellLook look = lookOf(cell.firstCursorPosition().block());
                // A cell's own fill wins over the table's. A white table background counts as no
                // fill, but a cell's own white is kept.
                if (f.hasProperty(QTextFormat::BackgroundBrush))
                    look.fill = f.background().color();
                else if (tf.hasProperty(QTextFormat::BackgroundBrush) &&
                         tf.background().color() != Qt::white)
                    look.fill = tf.background().color();
                look.valign = f.verticalAlignment() == QTextCharFormat::AlignMiddle   ? 1
                              : f.verticalAlignment() == QTextCharFormat::AlignBottom ? 2
                                                                                      : 0;
                // Same order as CellLook::lines. A table with a frame gets lines on all four sides
                // of each cell; otherwise a side has one when its width is above 0, and any width
                // becomes a thin line.
                const double sides[] = {f.leftBorder(), f.topBorder(), f.rightBorder(),
                                        f.bottomBorder()};
                for (int s = 0; s < 4; ++s)
                    look.lines[s] = frame || sides[s] > 0;
                QString text = table.cellText(r, c);
                text.remove(QChar::ObjectReplacementCharacter);
                // cellText() joins paragraphs with "\n", and a spreadsheet shows those breaks when
                // wrapping is on.
                look.wrap = text.contains(QLatin1Char('\n'));
                lxw_format *fmt = format(look);
                const int row = row_ + r;
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1) {
                    // The range is merged with an empty string and put() then writes over its
                    // first cell, since the merge call takes strings and could not store a number.
                    // The order matters: merging last would wipe the value. With `row_` 5, a cell
                    // at row 2, column 1 spanning 2 rows and 3 columns covers rows 7 to 8 and
                    // columns 1 to 3.
                    worksheet_merge_range(sheet_, lxw_row_t(row), lxw_col_t(c),
                                          lxw_row_t(row + cell.rowSpan() - 1),
                                          lxw_col_t(c + cell.columnSpan() - 1), "", fmt);
                }
                put(row, c, text, fmt);
                // Text of a cell merged across columns is left out, as it would widen its first
                // column alone. Otherwise the longest line counts, scaled by font size: 12 letters
                // give 13 at size 10 and 25 at size 20.
                if (cell.columnSpan() == 1)
                    for (const QString &line : text.split(QLatin1Char('\n')))
                        widen(c, line.size() * look.text.size / 10.0 + 1);
            }
        row_ += qt->rows();
    }

    // Widths never shrink and stop at 80 characters. A new column starts at 0, the value the map
    // creates.
    void widen(int col, double chars)
    {
        double &w = widths_[col];
        w = std::min(80.0, std::max(w, chars));
    }

    const Document &doc_;
    lxw_workbook *book_;
    lxw_worksheet *sheet_;
    std::map<QString, lxw_format *> formats_;
    std::map<int, double> widths_;
    int row_ = 0;
};

} // namespace

// The joined copy holds each chain as one table, so the call on it finds nothing to join and goes
// on to write.
bool exportXlsx(const Document &doc, const QString &path, QString *error)
{
    // Long tables that an editor holds as chains are written as the one table each is.
    if (const std::unique_ptr<Document> joined = joinedCopy(doc))
        return exportXlsx(*joined, path, error);
    // The library writes the whole file when the book closes; it is made in a scratch folder
    // and then put in place like every other file.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(error, path, scratch.errorString());
    const QByteArray file = QFile::encodeName(scratch.filePath(QStringLiteral("book.xlsx")));
    // The library's own temporary files go into the scratch folder too, and vanish with it on
    // return.
    const QByteArray tmp = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return fail(error, path, QStringLiteral("не удалось начать книгу"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    XlsxWriter(doc, book, sheet).write();
    // Closing writes the file and frees the book with its sheet and formats, so none of them may
    // be used after this call.
    if (const lxw_error e = workbook_close(book); e != LXW_NO_ERROR)
        return fail(error, path, QString::fromUtf8(lxw_strerror(e)));
    QFile written(QFile::decodeName(file));
    if (!written.open(QIODevice::ReadOnly))
        return fail(error, path, written.errorString());
    // The bytes are read back here, while `scratch` still exists; its destructor deletes the
    // folder.
    return writeFileAtomically(path, written.readAll(), error);
}

} // namespace richtext
