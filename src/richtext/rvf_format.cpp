// .rvf: a signature line, a line with the byte length of the body, then the body as compact
// JSON (UTF-8). The length line lets a truncated file be told from a damaged one.
#include "richtext/rvf_format.h"

#include "richtext/deferred_rows.h"

#include "richtext/table.h"
#include "richtext/table_chain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <map>

namespace richtext {

namespace {

// Limits that keep a damaged or hostile file from exhausting memory or the stack.
constexpr int kMaxDepth = 16;           // tables inside tables
// Counted as rows times columns, places covered by merged cells included; Reader::cells_ keeps the
// running sum.
constexpr qint64 kMaxCells = 4'000'000; // cells of all tables together
constexpr int kMaxColumns = 1000;
// Compared with the length line, so an oversized body is refused before it is parsed.
constexpr qint64 kMaxBodyBytes = 1024LL << 20; // 1 GiB
// Holds for the text styles and the paragraph styles separately.
constexpr int kMaxStyles = 65536;
constexpr int kMaxLists = 1'000'000;

// An invalid colour, meaning "none set", becomes an empty string, and textColor() turns that back
// into an invalid one. The form is #rrggbb, so transparency is not kept.
QString colorText(const QColor &c)
{
    return c.isValid() ? c.name() : QString();
}

// A missing key or a value that is no string also gives an empty string here, and an unreadable
// name gives an invalid colour. Callers therefore test isValid() where a default should stay in
// force.
QColor textColor(const QJsonValue &v)
{
    const QString s = v.toString();
    return s.isEmpty() ? QColor() : QColor::fromString(s);
}

// A vertical alignment from a file: values Qt does not know read as the normal one.
QTextCharFormat::VerticalAlignment verticalAlignment(const QJsonValue &v)
{
    // toInt() gives 0 for a missing or non-numeric value, which is AlignNormal itself. The
    // accepted range is 0 to 6, so -1 or 7 reads as normal.
    const int a = v.toInt();
    return a >= QTextCharFormat::AlignNormal && a <= QTextCharFormat::AlignBaseline
               ? QTextCharFormat::VerticalAlignment(a)
               : QTextCharFormat::AlignNormal;
}

// Keeps the colour of a brush and not its pattern; an empty string stands for no brush.
QString brushText(const QBrush &b)
{
    return b.style() == Qt::NoBrush ? QString() : b.color().name();
}

// --- writing

// Compact JSON written straight into bytes. A report of many thousand table rows used to be
// built as a QJsonObject tree first, which cost more than everything else about saving it.
class JsonOut
{
public:
    QByteArray bytes;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // Must be followed by exactly one value, object or array, since afterKey_ makes the next call
    // skip its comma. The name is copied without escaping, so it has to be plain text without
    // quotes or backslashes. Returning the object lets the value be chained on.
    JsonOut &key(const char *name)
    {
        separate();
        bytes += '"';
        bytes += name;
        bytes += "\":";
        afterKey_ = true;
        return *this;
    }
    void value(int v)
    {
        separate();
        bytes += QByteArray::number(v);
    }
    void value(double v)
    {
        separate();
        bytes += std::isfinite(v) ? QByteArray::number(v, 'g', QLocale::FloatingPointShortest)
                                  : QByteArray("null");
    }
    // A string literal passed to value() would land here, because a pointer converts to bool
    // before it converts to QString. Text therefore has to be passed as a QString, as writeRvf()
    // does with the list kinds.
    void value(bool v)
    {
        separate();
        bytes += v ? "true" : "false";
    }
    void value(const QString &v)
    {
        separate();
        bytes += '"';
        appendEscaped(v);
        bytes += '"';
    }

private:
    // separate() has to run before the new level is pushed: the comma belongs to the enclosing
    // object or array. The new level starts with nothing written in it.
    void open(char c)
    {
        separate();
        bytes += c;
        first_.push_back(true);
    }
    // Calls must balance, as the level is popped without a check that there is one or that the
    // bracket matches. The enclosing level needs no update, open() having marked it already.
    void close(char c)
    {
        bytes += c;
        first_.pop_back();
    }
    // The comma before a member or element, but not before a key's value.
    void separate()
    {
        // For {"a":1,"b":2}: key a finds its level unused and writes no comma, value 1 just clears
        // the flag, and key b finds the level used and writes the comma.
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        // The outermost value has no level around it and so needs no comma.
        if (first_.empty())
            return;
        if (!first_.back())
            bytes += ',';
        first_.back() = false;
    }
    void appendEscaped(const QString &v)
    {
        // Copies whole stretches of plain text and stops just at characters JSON wants escaped.
        // For a"b the stop at index 1 writes a, then the escaped quote, and sets plainFrom to 2;
        // the line after the loop writes b.
        qsizetype plainFrom = 0;
        for (qsizetype i = 0; i < v.size(); ++i) {
            const char16_t c = v[i].unicode();
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            // The cut cannot fall inside a surrogate pair, because the characters that stop the
            // loop are ASCII. Each stretch can thus be converted to UTF-8 by itself.
            bytes += QStringView(v).sliced(plainFrom, i - plainFrom).toUtf8();
            plainFrom = i + 1;
            switch (c) {
            case '"':
                bytes += "\\\"";
                break;
            case '\\':
                bytes += "\\\\";
                break;
            case '\n':
                bytes += "\\n";
                break;
            case '\r':
                bytes += "\\r";
                break;
            case '\t':
                bytes += "\\t";
                break;
            default:
                bytes += "\\u00";
                bytes += QByteArray::number(c, 16).rightJustified(2, '0');
            }
        }
        bytes += QStringView(v).sliced(plainFrom).toUtf8();
    }

    // The last entry is the innermost open level; an empty vector means nothing is open.
    std::vector<bool> first_; // per open object or array: nothing written in it yet
    bool afterKey_ = false;
};

// Writes the document's content as JSON while walking Qt's frames. items() hands blocks to
// paragraph() and tables to table(), whose cells come back to items() through cell() and
// frameItems(). Keys are written in sorted order within each object, so a new key has to go in at
// its alphabetical place. The document must not change during the walk, since lists are remembered
// by their address.
class Writer
{
public:
    Writer(JsonOut &out, const Document &doc) : out_(out), doc_(doc) {}

    // Lists in the order their first paragraph was written, and whether anything only
    // version 2 holds was written.
    std::vector<ListKind> lists;
    bool newer = false;

    void frameItems(QTextFrame::iterator it)
    {
        out_.beginArray();
        items(it);
        out_.endArray();
    }

private:
    void items(QTextFrame::iterator it)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *f = it.currentFrame()) {
                if (auto *t = qobject_cast<QTextTable *>(f)) {
                    // depth_ is 0 in the document and 16 inside the sixteenth nested table. A
                    // table met there is flattened, because its cells would reach Reader::items()
                    // with depth 17, which is refused.
                    if (depth_ < kMaxDepth)
                        table(readChain(it));
                    else
                        flatTable(t);
                }
            } else {
                paragraph(it.currentBlock());
            }
        }
    }

    // A table nested deeper than a reader takes (filling templates into cells or pasting can
    // make one) is written as the paragraphs of its cells, so the file always reads back and
    // keeps the text.
    void flatTable(QTextTable *t)
    {
        // No array is opened here, so the paragraphs join the list of the enclosing cell. depth_
        // stays as it is, so tables further inside are flattened too.
        forEachCell(t, [&](const QTextTableCell &cell, int, int) { items(cell.begin()); });
    }

    // Every cell once, a merged one where it starts; comparing grid neighbours tells that
    // without searching the table for the cell's row and column.
    template <typename F> static void forEachCell(QTextTable *t, F &&f)
    {
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // With a 2 by 2 merged cell at row 0, column 0, the place (0,1) equals its left
                // neighbour and (1,0) and (1,1) equal the one above, so the cell is passed on
                // once. This relies on merged areas being rectangles.
                if ((r == 0 || t->cellAt(r - 1, c) != cell) &&
                    (c == 0 || t->cellAt(r, c - 1) != cell))
                    f(cell, r, c);
            }
    }

    void paragraph(const QTextBlock &b)
    {
        const QTextBlockFormat bf = b.blockFormat();
        out_.beginObject();
        paragraphLook(bf);
        if (const QTextList *list = b.textList()) {
            newer = true;
            // A list gets the next free number at its first paragraph: the size of lists before
            // the kind is appended. That number is the position in the file's "lists" array, so
            // both have to grow together.
            auto [it, added] = listIndex_.try_emplace(list, int(lists.size()));
            if (added)
                lists.push_back(listKindOf(b));
            out_.key("list").value(it->second);
        }
        out_.key("p").value(bf.intProperty(kParaStyleNo));
        // An empty paragraph has no "runs" key; the reader then gets an empty array and inserts no
        // text.
        if (b.begin() != b.end()) {
            out_.key("runs").beginArray();
            for (auto it = b.begin(); !it.atEnd(); ++it)
                run(it.fragment());
            out_.endArray();
        }
        // The style of the paragraph itself, which is all that keeps the look of an empty one. A
        // negative number, meaning no style, is written as 0.
        out_.key("s").value(std::max(0, Document::styleOf(b.charFormat())));
        out_.endObject();
    }

    // Shared by paragraphs held in Qt and those of held rows, so both store the same properties.
    // It has to be called first in the paragraph's object, as its keys sort before "list" and "p".
    void paragraphLook(const QTextBlockFormat &bf)
    {
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out_.key("break").value(true);
        if (bf.hasProperty(kTextFlow))
            out_.key("flow").value(bf.intProperty(kTextFlow));
        if (bf.hasProperty(kHorizontalLine)) {
            newer = true;
            out_.key("hr").beginObject();
            out_.key("color").value(colorText(bf.colorProperty(kHorizontalLine)));
            out_.key("width").value(bf.doubleProperty(kHorizontalLineWidth));
            out_.endObject();
        }
    }

    // A paragraph of a row held back from Qt, as Qt would hold it: runs of one style joined.
    void heldParagraph(const FlowParagraph &p)
    {
        out_.beginObject();
        paragraphLook(p.block);
        out_.key("p").value(p.block.intProperty(kParaStyleNo));
        if (!p.text.isEmpty()) {
            out_.key("runs").beginArray();
            // Ranges (start 0, length 3) and (3, 4) of style 2 followed by (7, 2) of style 5 give
            // two runs, text 0 to 6 and 7 to 8. The text is taken from the first start over the
            // summed length, so the ranges must follow each other without gaps. The inner loop
            // advances i by at least one.
            for (qsizetype i = 0; i < p.formats.size();) {
                const int style = std::max(0, Document::styleOf(p.formats[i].format));
                const int start = p.formats[i].start;
                int length = 0;
                for (; i < p.formats.size() &&
                       std::max(0, Document::styleOf(p.formats[i].format)) == style;
                     ++i)
                    length += p.formats[i].length;
                out_.beginObject();
                out_.key("s").value(style);
                out_.key("t").value(p.text.mid(start, length));
                out_.endObject();
            }
            out_.endArray();
        }
        out_.key("s").value(std::max(0, Document::styleOf(p.blockChar)));
        out_.endObject();
    }

    // A fragment is either text or pictures. A picture is stored by name with its shown size; its
    // bytes are in the "pictures" array of the file, which the reader loads before the text.
    void run(const QTextFragment &frag)
    {
        const QTextCharFormat cf = frag.charFormat();
        const int style = std::max(0, Document::styleOf(cf));
        out_.beginObject();
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            out_.key("h").value(img.height());
            out_.key("n").value(frag.length()); // one object character per picture
            out_.key("pic").value(img.name());
            out_.key("s").value(style);
            out_.key("w").value(img.width());
        } else {
            if (cf.hasProperty(QTextFormat::AnchorHref))
                out_.key("href").value(cf.anchorHref());
            out_.key("s").value(style);
            out_.key("t").value(frag.text());
            // Stored as Qt's enum number; on reading, verticalAlignment() checks its range.
            if (cf.hasProperty(QTextFormat::TextVerticalAlignment))
                out_.key("va").value(int(cf.verticalAlignment()));
        }
        out_.endObject();
    }

    void look(const QTextTableFormat &tf)
    {
        out_.key("look").beginObject();
        // Horizontal and vertical spacings come from properties of their own, as Qt's table format
        // has a single value for each pair; tableFormat() fills both on reading.
        out_.key("borderH").value(tf.doubleProperty(kBorderHSpacing));
        out_.key("borderV").value(tf.doubleProperty(kBorderVSpacing));
        out_.key("cellH").value(tf.doubleProperty(kCellHSpacing));
        out_.key("cellV").value(tf.doubleProperty(kCellVSpacing));
        out_.key("fill").value(brushText(tf.background()));
        out_.key("frameColor").value(brushText(tf.borderBrush()));
        out_.key("frameLight").value(colorText(tf.colorProperty(kFrameLightColor)));
        out_.key("frameStyle").value(tf.intProperty(kFrameStyle));
        out_.key("frameWidth").value(tf.border());
        out_.key("lineColor").value(colorText(tf.colorProperty(kCellLineColor)));
        out_.key("lineStyle").value(tf.intProperty(kCellLineStyle));
        out_.key("lineWidth").value(tf.doubleProperty(kCellLineWidth));
        out_.key("padding").value(tf.cellPadding());
        // 0 stands for a width that is not fixed; the reader sets a width just for values above 0.
        out_.key("width").value(
            tf.width().type() == QTextLength::FixedLength ? tf.width().rawValue() : 0.0);
        out_.endObject();
    }

    // One table, held in Qt as one table or as a chain (table_chain.h), rows numbered on.
    void table(const std::vector<QTextTable *> &chain)
    {
        // The first table of the chain speaks for all: its format and column count are written and
        // those of later parts are not looked at.
        const QTextTableFormat tf = chain.front()->format();
        const int cols = chain.front()->columns();
        int rows = 0;
        out_.beginObject();
        out_.key("table").beginObject();
        out_.key("cells").beginArray();
        for (QTextTable *t : chain) {
            // Rows are numbered through the chain. If the first table has 100 rows in Qt and 20
            // held back, its held rows are numbered from 100 and the second table starts at 120.
            const int first = rows;
            forEachCell(t, [&](const QTextTableCell &cell, int r, int c) {
                this->cell(cell, first + r, c);
            });
            rows += t->rows();
            // Held rows follow the rows Qt has of the same table. fc.row is added to first and not
            // to rows, so it has to count from the start of this Qt table.
            if (const DeferredRows *held = doc_.deferredRows(t)) {
                std::vector<FlowCell> cells;
                held->appendFlowCells(cells);
                for (const FlowCell &fc : cells)
                    cellOf(fc.format, first + fc.row, fc.col, [&] {
                        out_.beginArray();
                        for (const FlowParagraph &p : fc.paragraphs)
                            heldParagraph(p);
                        out_.endArray();
                    });
                rows += held->rowCount();
            }
        }
        out_.endArray();
        out_.key("cols").value(cols);
        look(tf);
        out_.key("rows").value(rows);
        out_.key("widths").beginArray();
        const QList<QTextLength> constraints = tf.columnWidthConstraints();
        // One number per column, so that the position in the array is the column; 0 marks an
        // automatic width.
        for (int c = 0; c < cols; ++c)
            out_.value(c < constraints.size() && constraints[c].type() == QTextLength::FixedLength
                           ? constraints[c].rawValue()
                           : 0.0);
        out_.endArray();
        out_.endObject();
        out_.endObject();
    }

    // depth_ is raised just around the cell's content, so that items() knows how deep a table
    // inside it would be. Cells of held rows hold plain paragraphs and do without it.
    void cell(const QTextTableCell &cell, int row, int col)
    {
        cellOf(cell.format().toTableCellFormat(), row, col, [&] {
            ++depth_;
            frameItems(cell.begin());
            --depth_;
        });
    }

    // Writes the cell's object around whatever body writes, for cells in Qt and held ones alike.
    // body is called right after its key, so it has to write exactly one array. Row and column are
    // those of the whole table in the file, not of the Qt table the cell sits in.
    template <typename Body>
    void cellOf(const QTextTableCellFormat &f, int row, int col, Body &&body)
    {
        out_.beginObject();
        if (f.hasProperty(kCellBestHeight))
            out_.key("best").value(f.doubleProperty(kCellBestHeight));
        out_.key("body");
        body();
        out_.key("c").value(col);
        if (f.tableCellColumnSpan() > 1)
            out_.key("cs").value(f.tableCellColumnSpan());
        if (f.hasProperty(QTextFormat::BackgroundBrush))
            out_.key("fill").value(brushText(f.background()));
        // The left border property marks a cell with lines of its own; without it no line keys are
        // written and the reader leaves the borders alone.
        if (f.hasProperty(QTextFormat::TableCellLeftBorder)) {
            const double widths[] = {f.leftBorder(), f.topBorder(), f.rightBorder(),
                                     f.bottomBorder()};
            // Widths 1, 1, 1, 1 are written as "lineWidth" 1 alone. With 1, 2, 1, 1 the left width
            // 1 goes there and "lineWidths" holds all four, which makes the file version 2. Both
            // arrays run left, top, right, bottom, and Reader::cell() reads them by position.
            out_.key("lineWidth").value(widths[0]);
            if (std::any_of(widths, widths + 4, [&](double w) { return w != widths[0]; })) {
                newer = true;
                out_.key("lineWidths").beginArray();
                for (double w : widths)
                    out_.value(w);
                out_.endArray();
            }
            out_.key("lines").beginArray();
            for (const QBrush &b : {f.leftBorderBrush(), f.topBorderBrush(), f.rightBorderBrush(),
                                    f.bottomBorderBrush()})
                out_.value(brushText(b));
            out_.endArray();
        }
        out_.key("r").value(row);
        if (f.hasProperty(kCellRotation))
            out_.key("rot").value(f.intProperty(kCellRotation));
        if (f.tableCellRowSpan() > 1)
            out_.key("rs").value(f.tableCellRowSpan());
        out_.key("valign").value(int(f.verticalAlignment()));
        out_.endObject();
    }

    JsonOut &out_;
    const Document &doc_;
    // Number of each list already met; it must agree with the list's position in lists.
    std::map<const QTextList *, int> listIndex_;
    int depth_ = 0; // tables around what is being written
};

// Unlike paragraph styles, a text style is written with all its keys, defaults included.
void writeStyle(JsonOut &out, const TextStyle &s)
{
    out.beginObject();
    out.key("background").value(colorText(s.background));
    out.key("bold").value(s.bold);
    out.key("color").value(colorText(s.color));
    out.key("font").value(s.fontName);
    out.key("hypertext").value(s.hypertext);
    out.key("italic").value(s.italic);
    out.key("name").value(s.name);
    out.key("overline").value(s.overline);
    out.key("size").value(s.size);
    out.key("strike").value(s.strikeOut);
    out.key("underline").value(s.underline);
    out.endObject();
}

// What version 1 of the format cannot hold of a paragraph style.
bool needsVersion2(const ParaStyle &s)
{
    // The same conditions decide in writeStyle() whether the optional keys are written. A new
    // optional key needs its test in both places, or a file that uses it would still be marked
    // version 1.
    return s.lineSpacing != 100 || s.background.isValid() || s.borderSides != 0;
}

// Keys a version 1 file has no room for are written only when they say something, so that
// documents without them are written as before.
void writeStyle(JsonOut &out, const ParaStyle &s)
{
    out.beginObject();
    out.key("after").value(s.spaceAfter);
    out.key("align").value(int(s.align));
    if (s.background.isValid())
        out.key("background").value(colorText(s.background));
    out.key("before").value(s.spaceBefore);
    // Colour and width mean nothing without a side, so the three keys are written or left out
    // together.
    if (s.borderSides != 0) {
        out.key("borderColor").value(colorText(s.borderColor));
        out.key("borderSides").value(s.borderSides);
        out.key("borderWidth").value(s.borderWidth);
    }
    out.key("first").value(s.firstIndent);
    out.key("left").value(s.leftIndent);
    if (s.lineSpacing != 100)
        out.key("lineSpacing").value(s.lineSpacing);
    out.key("name").value(s.name);
    out.key("right").value(s.rightIndent);
    out.endObject();
}

// --- reading

struct Failure
{
    // The reason by itself, in the user's language; fail() puts the common beginning in front of
    // it.
    QString message;
};

// Builds a Document from the parsed JSON. styles(), lists() and pictures() have to run before
// items(), because paragraphs refer to styles and lists by number and to pictures by name. Numbers
// out of range are mostly clamped, while a broken structure throws Failure and leaves the document
// half filled, so the caller must read into one it can throw away.
class Reader
{
public:
    Reader(Document &doc, bool chainLongTables) : doc_(doc), chainLongTables_(chainLongTables) {}

    void styles(const QJsonObject &root)
    {
        StyleSheet sheet;
        const QJsonArray text = root["textStyles"].toArray();
        const QJsonArray para = root["paraStyles"].toArray();
        // At least one text style is required. An empty list of paragraph styles is allowed and is
        // replaced by the default ones further down.
        if (text.isEmpty() || text.size() > kMaxStyles || para.size() > kMaxStyles)
            throw Failure{QStringLiteral("неверная таблица стилей")};
        for (const QJsonValue &v : text) {
            const QJsonObject o = v.toObject();
            TextStyle s;
            s.name = o["name"].toString();
            s.fontName = o["font"].toString(QStringLiteral("Arial"));
            s.size = std::clamp(o["size"].toDouble(10), 1.0, 1638.0);
            s.bold = o["bold"].toBool();
            s.italic = o["italic"].toBool();
            s.underline = o["underline"].toBool();
            s.strikeOut = o["strike"].toBool();
            s.overline = o["overline"].toBool();
            s.color = textColor(o["color"]);
            s.background = textColor(o["background"]);
            s.hypertext = o["hypertext"].toBool();
            sheet.text.push_back(s);
        }
        for (const QJsonValue &v : para) {
            const QJsonObject o = v.toObject();
            ParaStyle s;
            s.name = o["name"].toString();
            // The clamp keeps the cast within the four alignments; a missing key gives 0.
            s.align = Align(std::clamp(o["align"].toInt(), 0, 3));
            s.leftIndent = o["left"].toDouble();
            s.rightIndent = o["right"].toDouble();
            s.firstIndent = o["first"].toDouble();
            s.spaceBefore = o["before"].toDouble();
            s.spaceAfter = o["after"].toDouble();
            // A missing key means 100, the value at which writeStyle() leaves it out.
            s.lineSpacing = std::clamp(o["lineSpacing"].toInt(100), 50, 500);
            s.background = textColor(o["background"]);
            s.borderSides = o["borderSides"].toInt() & kBorderAll;
            s.borderWidth = std::clamp(o["borderWidth"].toDouble(1), 0.0, 100.0);
            // With no readable colour the default from ParaStyle stays.
            if (QColor c = textColor(o["borderColor"]); c.isValid())
                s.borderColor = c;
            sheet.para.push_back(s);
        }
        if (sheet.para.empty())
            sheet.para = StyleSheet::documentDefault().para;
        doc_.setStyleSheet(sheet);
    }

    void page(const QJsonObject &o)
    {
        PageSetup p;
        auto mm = [&](const char *key, double def) {
            // A missing key keeps the default of PageSetup. Margins are just brought into range,
            // so -3 becomes 0, but a sheet under 10 mm wide or high is refused below.
            return std::clamp(o[key].toDouble(def), 0.0, 5000.0);
        };
        p.widthMm = mm("width", p.widthMm);
        p.heightMm = mm("height", p.heightMm);
        p.leftMm = mm("left", p.leftMm);
        p.rightMm = mm("right", p.rightMm);
        p.topMm = mm("top", p.topMm);
        p.bottomMm = mm("bottom", p.bottomMm);
        p.landscape = o["landscape"].toBool();
        if (p.widthMm < 10 || p.heightMm < 10)
            throw Failure{QStringLiteral("неверный размер страницы")};
        doc_.pageSetup() = p;
    }

    void lists(const QJsonArray &list)
    {
        if (list.size() > kMaxLists)
            throw Failure{QStringLiteral("слишком много списков")};
        // The position here is the number a paragraph gives under "list". A kind other than
        // "number" reads as bullets, so no entry is skipped and the numbers stay right.
        for (const QJsonValue &v : list)
            listKinds_.push_back(v.toObject()["kind"].toString() == QLatin1String("number")
                                     ? ListKind::Number
                                     : ListKind::Bullet);
        // Qt makes a list out of a paragraph, so the objects stay null until paragraph() meets the
        // first one of each list.
        listObjects_.assign(listKinds_.size(), nullptr);
    }

    void pictures(const QJsonArray &list)
    {
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            Picture pic;
            pic.format = o["format"].toString();
            // registerPicture() returns the name used in this document, which may differ from the
            // one in the file. names_ translates it when a run refers to the picture.
            pic.data = QByteArray::fromBase64(o["data"].toString().toLatin1());
            names_.insert(o["name"].toString(), doc_.registerPicture(pic));
        }
    }

    // Fills a container (the document or a cell) whose cursor stands in an empty paragraph.
    void items(const QJsonArray &list, QTextCursor &cur, int depth)
    {
        // The document has depth 0 and each cell adds 1. As tables and cells come back here for
        // their content, this test also bounds the recursion.
        if (depth > kMaxDepth)
            throw Failure{QStringLiteral("слишком глубокая вложенность таблиц")};
        bool fresh = true; // the cursor's paragraph is still empty and unused
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            if (o.contains("table")) {
                table(o["table"].toObject(), cur, depth);
                // A table leaves the cursor in the paragraph Qt keeps after it. For a paragraph, a
                // table and a paragraph, the last one fills that place; inserting a block would
                // leave an empty line in between.
                fresh = true;
            } else {
                if (!fresh)
                    cur.insertBlock();
                paragraph(o, cur);
                fresh = false;
            }
        }
    }

private:
    void paragraph(const QJsonObject &o, QTextCursor &cur)
    {
        QTextBlockFormat bf = doc_.blockFormat(o["p"].toInt());
        if (o["break"].toBool())
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (o.contains("flow"))
            bf.setProperty(kTextFlow, o["flow"].toInt());
        if (o.contains("hr")) {
            const QJsonObject hr = o["hr"].toObject();
            const QColor color = textColor(hr["color"]);
            // The property is set even without a readable colour, because its presence is what
            // marks the paragraph as a horizontal line for the writers.
            bf.setProperty(kHorizontalLine, color.isValid() ? color : QColor(Qt::black));
            bf.setProperty(kHorizontalLineWidth, std::clamp(hr["width"].toDouble(1), 0.0, 100.0));
            bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
        }
        // Replaces the block's whole format, so it has to come before the list part: a block's
        // membership in a list is kept in that format.
        cur.setBlockFormat(bf);
        doc_.setBlockTextStyle(cur, o["s"].toInt());
        if (o.contains("list")) {
            // A value that is no number gives -1 and is refused like a number past the end of the
            // list table.
            const int n = o["list"].toInt(-1);
            if (n < 0 || n >= int(listKinds_.size()))
                throw Failure{QStringLiteral("неверный номер списка")};
            // Paragraphs with the same number join one Qt list, so numbering goes on even when
            // other paragraphs stand between them.
            if (QTextList *list = listObjects_[n])
                list->add(cur.block());
            else
                listObjects_[n] = cur.createList(listFormat(listKinds_[n]));
        }
        for (const QJsonValue &rv : o["runs"].toArray()) {
            const QJsonObject r = rv.toObject();
            QTextCharFormat cf = doc_.charFormat(r["s"].toInt());
            if (r.contains("pic")) {
                const QString name = names_.value(r["pic"].toString());
                if (name.isEmpty())
                    continue; // a picture the file does not hold
                QTextImageFormat img;
                // Takes over the text style while the format stays that of a picture; name and
                // size are set after it.
                img.merge(cf);
                img.setName(name);
                img.setWidth(std::clamp(r["w"].toDouble(), 0.0, 100000.0));
                img.setHeight(std::clamp(r["h"].toDouble(), 0.0, 100000.0));
                // One run can stand for several equal pictures; the count is held between 1 and
                // 1000, so a damaged number cannot insert without end.
                for (int i = 0; i < std::clamp(r["n"].toInt(1), 1, 1000); ++i)
                    cur.insertImage(img);
                continue;
            }
            if (r.contains("href"))
                cf.setAnchorHref(r["href"].toString());
            if (r.contains("va"))
                cf.setVerticalAlignment(verticalAlignment(r["va"]));
            QString text = r["t"].toString();
            // Paragraph and frame marks inside a run would change the structure.
            text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
            // U+FDD0 and U+FDD1 are the characters Qt itself uses for the start and end of a
            // frame.
            text.remove(QChar(0xFDD0)).remove(QChar(0xFDD1));
            // insertText() starts a new paragraph at a line feed, so "a\nb" goes in as "a b". A
            // line break within a paragraph, U+2028, is left in place.
            text.replace(QLatin1Char('\n'), QLatin1Char(' '))
                .replace(QLatin1Char('\r'), QLatin1Char(' '));
            cur.insertText(text, cf);
        }
    }

    QTextTableFormat tableFormat(const QJsonObject &look, int cols, const QJsonArray &widths)
    {
        QTextTableFormat f;
        f.setBorder(std::clamp(look["frameWidth"].toDouble(), 0.0, 100.0));
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setProperty(kFrameStyle, look["frameStyle"].toInt());
        if (QColor c = textColor(look["frameColor"]); c.isValid())
            f.setBorderBrush(c);
        if (QColor c = textColor(look["frameLight"]); c.isValid())
            f.setProperty(kFrameLightColor, c);
        f.setProperty(kCellLineWidth, std::clamp(look["lineWidth"].toDouble(), 0.0, 100.0));
        f.setProperty(kCellLineStyle, look["lineStyle"].toInt());
        if (QColor c = textColor(look["lineColor"]); c.isValid())
            f.setProperty(kCellLineColor, c);
        if (QColor c = textColor(look["fill"]); c.isValid())
            f.setBackground(c);
        f.setCellPadding(std::clamp(look["padding"].toDouble(), 0.0, 1000.0));
        const double ch = look["cellH"].toDouble(), cv = look["cellV"].toDouble();
        // Qt has one cell spacing and one frame padding, so its own fields get the horizontal
        // values. The separate properties keep both directions, and it is these that
        // Writer::look() writes back.
        f.setCellSpacing(ch);
        f.setProperty(kCellHSpacing, ch);
        f.setProperty(kCellVSpacing, cv);
        f.setPadding(look["borderH"].toDouble());
        f.setProperty(kBorderHSpacing, look["borderH"].toDouble());
        f.setProperty(kBorderVSpacing, look["borderV"].toDouble());
        if (double w = look["width"].toDouble(); w > 0)
            f.setWidth(QTextLength(QTextLength::FixedLength, w));
        QList<QTextLength> constraints;
        bool anyFixed = false;
        for (int c = 0; c < cols; ++c) {
            // at() past the end of the array gives an undefined value, which reads as 0, so
            // columns without a width become automatic.
            const double w = widths.at(c).toDouble();
            anyFixed = anyFixed || w > 0;
            constraints.append(w > 0 ? QTextLength(QTextLength::FixedLength, w) : QTextLength());
        }
        if (anyFixed) // all automatic is Qt's default: no constraints at all
            f.setColumnWidthConstraints(constraints);
        return f;
    }

    void table(const QJsonObject &o, QTextCursor &cur, int depth)
    {
        const int rows = o["rows"].toInt(), cols = o["cols"].toInt();
        // The size is checked before Qt builds the grid. Counting in qint64 matters: 3,000,000
        // rows of 1000 columns would not fit an int. Comparing with what is left of the limit
        // makes all tables share it, nested ones included.
        if (rows < 1 || cols < 1 || cols > kMaxColumns || qint64(rows) * cols > kMaxCells - cells_)
            throw Failure{QStringLiteral("неверный размер таблицы")};
        cells_ += qint64(rows) * cols;
        const QTextTableFormat format =
            tableFormat(o["look"].toObject(), cols, o["widths"].toArray());
        const QJsonArray cells = o["cells"].toArray();
        // cuts holds the first row of each part, beginning with 0, so a single entry means an
        // undivided table. Tables inside cells are not divided.
        const std::vector<int> cuts =
            chainLongTables_ && depth == 0 ? chainCuts(rows, cells) : std::vector<int>{0};
        if (cuts.size() == 1) {
            tablePart(cur, rows, cols, format, cells, 0, depth);
            return;
        }
        // A long table for an editor: one Qt table per part, each cell to the part it starts in.
        std::vector<QJsonArray> parts(cuts.size());
        for (const QJsonValue &v : cells) {
            const int r = v.toObject()["r"].toInt(-1);
            // upper_bound() finds the first cut after r, and the part before it is the one wanted:
            // with cuts 0, 100, 200, row 150 finds index 2 and goes to part 1, as does row 100. A
            // missing row is -1 and lands in part 0, where merge() refuses it.
            parts[std::max<ptrdiff_t>(0, std::upper_bound(cuts.begin(), cuts.end(), r) -
                                             cuts.begin() - 1)]
                .append(v);
        }
        const QTextTableFormat continuing = continuingFormat(format);
        for (size_t i = 0; i < cuts.size(); ++i) {
            const int end = i + 1 < cuts.size() ? cuts[i + 1] : rows;
            // The cursor stands in the empty paragraph after the previous part. Once the next
            // table is in, that paragraph separates the two and gets the seam format. For the
            // first part it is an ordinary paragraph and is left alone.
            const int seam = cur.position();
            tablePart(cur, end - cuts[i], cols, i == 0 ? format : continuing, parts[i], cuts[i],
                      depth);
            if (i > 0)
                QTextCursor(cur.document()->findBlock(seam)).setBlockFormat(seamFormat(0));
        }
    }

    // The rows from `firstRow` on of a table in the file as one Qt table at the cursor, which
    // is left in the paragraph after it.
    void tablePart(QTextCursor &cur, int rows, int cols, const QTextTableFormat &format,
                   const QJsonArray &cells, int firstRow, int depth)
    {
        // Merging goes through all cells before any is filled: mergeCells() would otherwise pull
        // together text already in them, and cell() needs the final grid to see that a cell lies
        // inside a merged one.
        QTextTable *t = cur.insertTable(rows, cols, format);
        for (const QJsonValue &v : cells)
            merge(t, v.toObject(), firstRow);
        for (const QJsonValue &v : cells)
            cell(t, v.toObject(), firstRow, depth);
        // From the end of the last cell, the next block is the paragraph after the table, where
        // items() goes on.
        cur = t->lastCursorPosition();
        cur.movePosition(QTextCursor::NextBlock);
    }

    void merge(QTextTable *t, const QJsonObject &o, int firstRow)
    {
        // Rows in the file count through the whole table, so firstRow is taken off. A span has to
        // end within its part: with a cut at row 100, a cell at row 99 spanning 2 rows would need
        // 101 of 100 and is refused. Missing positions become -1 and are refused as well.
        const int r = o["r"].toInt(-1) - firstRow, c = o["c"].toInt(-1);
        const int rs = o["rs"].toInt(1), cs = o["cs"].toInt(1);
        if (r < 0 || c < 0 || rs < 1 || cs < 1 || r + rs > t->rows() || c + cs > t->columns())
            throw Failure{QStringLiteral("неверная ячейка таблицы")};
        if (rs == 1 && cs == 1)
            return;
        for (int i = r; i < r + rs; ++i)
            for (int j = c; j < c + cs; ++j) {
                // A place already taken by an earlier merge reports a span above 1. Testing the
                // whole area first means overlapping merges throw before Qt is asked to join them.
                QTextTableCell x = t->cellAt(i, j);
                if (x.rowSpan() != 1 || x.columnSpan() != 1)
                    throw Failure{QStringLiteral("пересекающиеся объединения ячеек")};
            }
        t->mergeCells(r, c, rs, cs);
    }

    void cell(QTextTable *t, const QJsonObject &o, int firstRow, int depth)
    {
        const int r = o["r"].toInt() - firstRow, c = o["c"].toInt();
        QTextTableCell cell = t->cellAt(r, c);
        // A cell starts here unless a neighbour above or to the left is the same merged cell;
        // cheaper than asking the cell for its row and column, which searches the table.
        if (!cell.isValid() || (r > 0 && t->cellAt(r - 1, c) == cell) ||
            (c > 0 && t->cellAt(r, c - 1) == cell))
            throw Failure{QStringLiteral("ячейка внутри объединённой")};
        const QJsonArray body = o["body"].toArray();
        // Starts from the format the cell has, so that the spans set by merge() stay in it.
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        // The cell's format is also its first paragraph's character format: give it that
        // paragraph's text style now rather than in a second change of the cell.
        if (!body.isEmpty() && !body.first().toObject().contains("table"))
            f.setProperty(kStyleNo, doc_.styles().validText(body.first().toObject()["s"].toInt()));
        if (QColor c = textColor(o["fill"]); c.isValid())
            f.setBackground(c);
        f.setVerticalAlignment(verticalAlignment(o["valign"]));
        if (o.contains("rot"))
            f.setProperty(kCellRotation, o["rot"].toInt());
        if (o.contains("best"))
            f.setProperty(kCellBestHeight, o["best"].toDouble());
        if (o.contains("lines")) {
            const QJsonArray l = o["lines"].toArray();
            // Sets all four sides at once; "lineWidths", when present, then replaces them one by
            // one.
            f.setBorder(std::clamp(o["lineWidth"].toDouble(), 0.0, 100.0));
            if (o.contains("lineWidths")) {
                const QJsonArray w = o["lineWidths"].toArray();
                const auto side = [&w](int i) {
                    return std::clamp(w.at(i).toDouble(), 0.0, 100.0);
                };
                f.setLeftBorder(side(0));
                f.setTopBorder(side(1));
                f.setRightBorder(side(2));
                f.setBottomBorder(side(3));
            }
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setLeftBorderBrush(textColor(l.at(0)));
            f.setTopBorderBrush(textColor(l.at(1)));
            f.setRightBorderBrush(textColor(l.at(2)));
            f.setBottomBorderBrush(textColor(l.at(3)));
        }
        // The format is set once, when it is complete, and before the content goes in.
        cell.setFormat(f);
        QTextCursor cur = cell.firstCursorPosition();
        items(body, cur, depth + 1);
    }

    Document &doc_;
    const bool chainLongTables_;
    QHash<QString, QString> names_; // picture name in the file -> name in the document
    // Grid places of the tables read so far; it stays within kMaxCells, so the subtraction in
    // table() cannot go negative.
    qint64 cells_ = 0;
    // Indexed by the list number in the file, as listObjects_ is.
    std::vector<ListKind> listKinds_;
    std::vector<QTextList *> listObjects_; // made at each list's first paragraph
};

} // namespace

namespace {

// Whether a table inside a cell holds rows back from Qt: one nested too deep for the readers is
// written as its cells' paragraphs from Qt's content.
bool holdsNestedRows(const Document &doc, QTextFrame *frame, int depth)
{
    for (QTextFrame *f : frame->childFrames()) {
        auto *t = qobject_cast<QTextTable *>(f);
        // Depth 0 is a frame directly in the document, whose held rows Writer::table() can write
        // from where they are held; rows held deeper down give true.
        if ((t && depth > 0 && doc.deferredRows(t)) || holdsNestedRows(doc, f, depth + 1))
            return true;
    }
    return false;
}

} // namespace

QByteArray writeRvf(const Document &doc)
{
    // Has to happen before the walk begins, as it changes the frames that Writer goes through.
    if (holdsNestedRows(doc, doc.textDocumentAsIs()->rootFrame(), 0))
        doc.materialiseRows();
    // Keys in sorted order, as Qt's JSON reader keeps them: it then has nothing to sort.
    JsonOut out;
    out.beginObject();
    out.key("body");
    // Rows a report holds back from Qt are written from where they are held.
    Writer writer(out, doc);
    // "body" sorts first among the keys of the root, and that suits the data too: the lists and
    // the need for version 2 are known once the text has been walked.
    writer.frameItems(doc.textDocumentAsIs()->rootFrame()->begin());
    bool newer = writer.newer;
    if (!writer.lists.empty()) {
        out.key("lists").beginArray();
        for (ListKind kind : writer.lists) {
            out.beginObject();
            out.key("kind").value(
                QString::fromLatin1(kind == ListKind::Number ? "number" : "bullet"));
            out.endObject();
        }
        out.endArray();
    }
    const PageSetup &p = doc.pageSetup();
    out.key("page").beginObject();
    out.key("bottom").value(p.bottomMm);
    out.key("height").value(p.heightMm);
    out.key("landscape").value(p.landscape);
    out.key("left").value(p.leftMm);
    out.key("right").value(p.rightMm);
    out.key("top").value(p.topMm);
    out.key("width").value(p.widthMm);
    out.endObject();
    out.key("paraStyles").beginArray();
    for (const ParaStyle &s : doc.styles().para) {
        // One style that needs version 2 is enough; newer keeps the result from the text and from
        // the styles before it.
        newer = newer || needsVersion2(s);
        writeStyle(out, s);
    }
    out.endArray();
    out.key("pictures").beginArray();
    for (auto it = doc.pictures().begin(); it != doc.pictures().end(); ++it) {
        out.beginObject();
        // JSON holds text, so picture bytes go in as Base64; pictures() decodes them.
        out.key("data").value(QString::fromLatin1(it->data.toBase64()));
        out.key("format").value(it->format);
        out.key("name").value(it.key());
        out.endObject();
    }
    out.endArray();
    out.key("textStyles").beginArray();
    for (const TextStyle &s : doc.styles().text)
        writeStyle(out, s);
    out.endArray();
    out.endObject();
    // The header comes last because it needs the finished body: its size in bytes and whether
    // anything newer was used. A document without such content is marked version 1.
    return QByteArray(kRvfSignature) + ' ' + QByteArray::number(newer ? kRvfVersion : 1) + '\n' +
           QByteArray::number(out.bytes.size()) + '\n' + out.bytes;
}

// Returns false so that a caller can report and leave in one statement. error may be null when the
// caller wants no text.
static bool fail(QString *error, const QString &why)
{
    if (error)
        *error = QStringLiteral("Документ повреждён: %1").arg(why);
    return false;
}

// Checks from the outside in: signature, version, length, JSON, then content. The content is read
// into a document of its own, so on failure doc keeps what it had and just error is set.
bool readRvf(const QByteArray &data, Document &doc, QString *error, bool chainLongTables)
{
    const int firstEnd = data.indexOf('\n');
    const QByteArray signature = data.left(firstEnd);
    if (firstEnd < 0 || !signature.startsWith(QByteArray(kRvfSignature) + ' '))
        return fail(error, QStringLiteral("это не документ .rvf"));
    bool ok = false;
    // This relies on kRvfSignature being a char array: its size then counts the closing zero, and
    // that extra one skips the space before the number.
    const int version = signature.mid(sizeof kRvfSignature).toInt(&ok);
    if (!ok || version < 1)
        return fail(error, QStringLiteral("неверная строка заголовка"));
    // A newer version is not damage, so this message is set directly, without the beginning that
    // fail() adds.
    if (version > kRvfVersion) {
        if (error)
            *error = QStringLiteral("Документ записан более новой версией программы (формат %1)")
                         .arg(version);
        return false;
    }
    const int secondEnd = data.indexOf('\n', firstEnd + 1);
    const qint64 length = data.mid(firstEnd + 1, secondEnd - firstEnd - 1).toLongLong(&ok);
    if (secondEnd < 0 || !ok || length < 0 || length > kMaxBodyBytes)
        return fail(error, QStringLiteral("неверная длина"));
    const QByteArray body = data.mid(secondEnd + 1);
    // With 500 in the length line, a body of 480 bytes is reported as cut off and one of 510 as
    // having extra data at the end.
    if (body.size() != length)
        return fail(error, body.size() < length ? QStringLiteral("файл обрезан")
                                                : QStringLiteral("лишние данные в конце"));
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
    if (json.isNull() || !json.isObject())
        return fail(error, parseError.errorString());
    const QJsonObject root = json.object();
    Document scratch;
    try {
        Reader reader(scratch, chainLongTables);
        // Styles, lists and pictures first: the body refers to them.
        reader.styles(root);
        reader.page(root["page"].toObject());
        reader.lists(root["lists"].toArray());
        reader.pictures(root["pictures"].toArray());
        QTextCursor cur(scratch.textDocument());
        // One edit block: Qt skips its per-step cursor upkeep, which lays out every paragraph.
        cur.beginEditBlock();
        reader.items(root["body"].toArray(), cur, 0);
        cur.endEditBlock();
    } catch (const Failure &f) {
        // A throw skips endEditBlock(); scratch is discarded with its edit block still open.
        return fail(error, f.message);
    }
    scratch.moveCaretToStart();
    // The finished document goes to the caller in one step, and scratch takes the old content away
    // with it.
    doc.swap(scratch);
    return true;
}

} // namespace richtext
