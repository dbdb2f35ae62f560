/*
 * Turns a Document into RTF bytes. The text is walked first, through frames, tables and
 * paragraphs, into a body buffer; on the way the fonts and colours used are numbered in lists that
 * grow as they are met. The header holding those lists is put together after the walk and set in
 * front of the body, because it cannot be complete earlier. A cell's content goes through the same
 * walk as the document's, one level deeper. A document with chained tables is first joined into a
 * copy, and the copy is written.
 */
#include "richtext/rtf.h"
#include "richtext/table_chain.h"

#include "xbase/codepage.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <cmath>

namespace richtext {

namespace {

// RTF measures in twips, 1440 to the inch: a width of 210 mm gives 210 / 25.4 * 1440 = 11905.5,
// rounded to 11906.
int twipsFromMm(double mm)
{
    return int(std::lround(mm / 25.4 * 1440));
}
int twipsFromPx(double px)
{
    return int(std::lround(px * 1440 / kLayoutDpi));
}
// A point is 20 twips, so 12.5 pt gives 250.
int twipsFromPt(double pt)
{
    return int(std::lround(pt * 20));
}

// One object serves one write(): the body and both lists only grow, so a second call would repeat
// the body.
class RtfWriter
{
public:
    explicit RtfWriter(const Document &doc) : doc_(doc) {}

    QByteArray write()
    {
        // The body must come before the header: font() and color() number their entries while it
        // is written. Level 0 means outside any table.
        items(doc_.textDocument()->rootFrame()->begin(), 0);
        QByteArray head = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\n{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i)
            head +=
                "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + text(fonts_[i]) + ";}";
        // The lone semicolon is entry 0, the automatic colour, so colors_[0] is entry 1, as
        // color() returns it.
        head += "}\n{\\colortbl;";
        for (const QColor &c : colors_)
            head += "\\red" + QByteArray::number(c.red()) + "\\green" +
                    QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        head += "}\n";
        const PageSetup &p = doc_.pageSetup();
        const QSizeF paper = p.paperSizeMm();
        head += "\\paperw" + QByteArray::number(twipsFromMm(paper.width())) + "\\paperh" +
                QByteArray::number(twipsFromMm(paper.height())) + "\\margl" +
                QByteArray::number(twipsFromMm(p.leftMm)) + "\\margr" +
                QByteArray::number(twipsFromMm(p.rightMm)) + "\\margt" +
                QByteArray::number(twipsFromMm(p.topMm)) + "\\margb" +
                QByteArray::number(twipsFromMm(p.bottomMm));
        if (p.landscape)
            head += "\\landscape";
        head += "\\sectd\n";
        return head + body_ + "}\n";
    }

private:
    // --- tables of fonts and colours

    int font(const QString &name)
    {
        // The position in the list is the number written after \f, so entries must not be moved or
        // removed once the body refers to them. A name met again gets its earlier number.
        int i = fonts_.indexOf(name);
        if (i < 0) {
            fonts_.append(name);
            i = int(fonts_.size()) - 1;
        }
        return i;
    }

    int color(const QColor &c)
    {
        int i = colors_.indexOf(c);
        if (i < 0) {
            colors_.append(c);
            i = int(colors_.size()) - 1;
        }
        return i + 1; // 0 is the automatic colour
    }

    // Text in the RTF alphabet: ASCII as it is, Cyrillic as \'xx of code page 1251, the rest as
    // \uN with "?" for readers that do not know it.
    static QByteArray text(const QString &s)
    {
        QByteArray out;
        for (QChar ch : s) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                // The space ends the control word and is not text; without it a following letter
                // would be read as part of the word.
                out += "\\tab ";
            } else if (u == 0x2028) {
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (int b = xbase::fromUnicode(u, xbase::CodePage::Cp1251); b >= 0x80) {
                // U+0410 is C0 in code page 1251 and comes out as \'c0.
                out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
            } else if (u >= 0x20) {
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
        return out;
    }

    QByteArray charProps(const QTextCharFormat &f)
    {
        // The look comes from the text style the format refers to; the format itself adds just
        // super- or subscript.
        const TextStyle &s = doc_.styles().textStyle(Document::styleOf(f));
        // \fs counts half points, so a size of 10.5 is written as 21.
        QByteArray out = "\\f" + QByteArray::number(font(s.fontName)) + "\\fs" +
                         QByteArray::number(int(std::lround(s.size * 2)));
        if (s.bold)
            out += "\\b";
        if (s.italic)
            out += "\\i";
        if (s.underline)
            out += "\\ul";
        if (s.strikeOut)
            out += "\\strike";
        if (s.color.isValid())
            out += "\\cf" + QByteArray::number(color(s.color));
        if (s.background.isValid())
            out += "\\chcbpat" + QByteArray::number(color(s.background));
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
        // The space ends the last control word, so the text after it may begin with a letter or
        // digit.
        return out + ' ';
    }

    QByteArray paraProps(const QTextBlock &b, int level)
    {
        const ParaStyle &s = doc_.styles().paraStyle(b.blockFormat().intProperty(kParaStyleNo));
        static const char *const align[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
        // RTF carries paragraph and character properties over from the paragraph before. Clearing
        // them here is what allows default values to be left out below.
        QByteArray out = "\\pard\\plain";
        if (level > 0)
            out += "\\intbl\\itap" + QByteArray::number(level);
        // The mask keeps the index inside the four entries whatever number the style holds.
        out += align[int(s.align) & 3];
        if (s.leftIndent != 0)
            out += "\\li" + QByteArray::number(twipsFromPt(s.leftIndent));
        if (s.rightIndent != 0)
            out += "\\ri" + QByteArray::number(twipsFromPt(s.rightIndent));
        if (s.firstIndent != 0)
            out += "\\fi" + QByteArray::number(twipsFromPt(s.firstIndent));
        if (s.spaceBefore != 0)
            out += "\\sb" + QByteArray::number(twipsFromPt(s.spaceBefore));
        if (s.spaceAfter != 0)
            out += "\\sa" + QByteArray::number(twipsFromPt(s.spaceAfter));
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out += "\\pagebb";
        // With \slmult1 the number is a multiple of single spacing, which is 240: 150 percent
        // gives 360.
        if (s.lineSpacing != 100)
            out += "\\sl" + QByteArray::number(240 * s.lineSpacing / 100) + "\\slmult1";
        if (s.background.isValid())
            out += "\\cbpat" + QByteArray::number(color(s.background));
        static const char *const sides[] = {"\\brdrl", "\\brdrt", "\\brdrr", "\\brdrb"};
        // Bits 0 to 3 of borderSides are left, top, right and bottom, in the order of the array.
        for (int i = 0; i < 4; ++i)
            if (s.borderSides & (1 << i))
                out += sides[i] + paraBorder(s.borderWidth, s.borderColor);
        const QTextBlockFormat bf = b.blockFormat();
        // A horizontal line: an empty paragraph with a line below, as word processors write it.
        if (bf.hasProperty(kHorizontalLine) && !(s.borderSides & kBorderBottom))
            out += "\\brdrb" + paraBorder(bf.doubleProperty(kHorizontalLineWidth),
                                          bf.colorProperty(kHorizontalLine));
        return out + listMarker(b);
    }

    QByteArray paraBorder(double width, const QColor &c)
    {
        // A width that rounds to 0 is raised to 1 twip, so a requested line still has a thickness.
        return "\\brdrs\\brdrw" + QByteArray::number(std::max(1, twipsFromPx(width))) + "\\brdrcf" +
               QByteArray::number(color(c));
    }

    // The list of a paragraph in the form older readers know (\pn), with its marker as text
    // for readers that know no lists.
    QByteArray listMarker(const QTextBlock &b)
    {
        const QTextList *list = b.textList();
        if (!list)
            return {};
        // itemNumber() counts from 0, so the third item is written as 3.
        if (listKindOf(b) == ListKind::Number)
            return "{\\pntext " + QByteArray::number(list->itemNumber(b) + 1) +
                   ".\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}";
        return "{\\pntext \\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb \\'95}}";
    }

    QByteArray picture(const QTextImageFormat &f)
    {
        auto it = doc_.pictures().constFind(f.name());
        if (it == doc_.pictures().constEnd())
            return {};
        // A copy, because the conversion to PNG below replaces the data and the document's own
        // must stay as it is.
        Picture pic = *it;
        QByteArray kind;
        if (pic.format == QLatin1String("png"))
            kind = "\\pngblip";
        else if (pic.format == QLatin1String("jpeg"))
            kind = "\\jpegblip";
        else if (pic.format == QLatin1String("wmf"))
            kind = "\\wmetafile8";
        else if (pic.format == QLatin1String("emf"))
            kind = "\\emfblip";
        else { // BMP and the rest travel as PNG
            QImage img = decodePicture(pic);
            pic.data.clear();
            QBuffer buf(&pic.data);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            kind = "\\pngblip";
        }
        const int w = int(std::lround(f.width())), h = int(std::lround(f.height()));
        QByteArray out = "{\\pict" + kind + "\\picw" + QByteArray::number(w) + "\\pich" +
                         QByteArray::number(h) + "\\picwgoal" + QByteArray::number(twipsFromPx(w)) +
                         "\\pichgoal" + QByteArray::number(twipsFromPx(h)) + '\n';
        const QByteArray hex = pic.data.toHex();
        // 128 hex digits, or 64 bytes, go on a line; RTF readers ignore the line ends.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + '\n';
        return out + '}';
    }

    void paragraph(const QTextBlock &b, int level, const QByteArray &ending)
    {
        // The block's own character format goes ahead of the runs, so an empty paragraph still has
        // a font and size.
        body_ += paraProps(b, level) + charProps(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                // Qt joins equal neighbouring pictures into one fragment with one object character
                // each, so the length is the number of pictures.
                for (int i = 0; i < frag.length(); ++i)
                    body_ += picture(cf.toImageFormat());
                continue;
            }
            // The braces keep a run's bold or colour from reaching the next run.
            const QByteArray run = '{' + charProps(cf) + text(frag.text()) + '}';
            if (cf.hasProperty(QTextFormat::AnchorHref))
                body_ += "{\\field{\\*\\fldinst{HYPERLINK \"" + text(cf.anchorHref()) +
                         "\"}}{\\fldrslt" + run + "}}";
            else
                body_ += run;
        }
        body_ += ending + '\n';
    }

    // Blocks and tables of a frame or cell; the last paragraph of a cell ends with `lastEnding`.
    void items(QTextFrame::iterator it, int level, const QByteArray &lastEnding = "\\par")
    {
        while (!it.atEnd()) {
            QTextFrame::iterator cur = it;
            // Stepping ahead first lets it.atEnd() tell whether cur is the last item. Qt keeps a
            // paragraph after a table, so a cell's last item is a paragraph that can carry the
            // cell mark.
            ++it;
            if (auto *t = qobject_cast<QTextTable *>(cur.currentFrame()))
                table(t, level + 1);
            else if (!cur.currentFrame())
                paragraph(cur.currentBlock(), level, it.atEnd() ? lastEnding : "\\par");
        }
    }

    QByteArray side(const char *name, double width, const QBrush &brush)
    {
        QByteArray out = QByteArray("\\clbrdr") + name;
        if (width <= 0 || brush.style() == Qt::NoBrush)
            return out + "\\brdrnone";
        out += "\\brdrs\\brdrw" + QByteArray::number(std::max(1, twipsFromPx(width))) + "\\brdrcf" +
               QByteArray::number(color(brush.color()));
        return out;
    }

    QByteArray rowDefinition(QTextTable *t, int row, const std::vector<int> &edges)
    {
        const QTextTableFormat tf = t->format();
        QByteArray out =
            "\\trowd\\trgaph" + QByteArray::number(twipsFromPx(tf.cellPadding())) + "\\trleft0";
        if (tf.border() > 0 && tf.borderBrush().style() != Qt::NoBrush) {
            const QByteArray b = "\\brdrs\\brdrw" +
                                 QByteArray::number(std::max(1, twipsFromPx(tf.border()))) +
                                 "\\brdrcf" + QByteArray::number(color(tf.borderBrush().color()));
            out += "\\trbrdrt" + b + "\\trbrdrl" + b + "\\trbrdrb" + b + "\\trbrdrr" + b;
        }
        for (int c = 0; c < t->columns(); ++c) {
            // One definition is written per grid column, also where a merged cell covers it. For a
            // cell spanning columns 1 and 2, column 1 gets \clmgf and column 2 \clmrg; rows work
            // alike with \clvmgf and \clvmrg.
            const QTextTableCell cell = t->cellAt(row, c);
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            if (cell.columnSpan() > 1)
                out += cell.column() == c ? "\\clmgf" : "\\clmrg";
            if (cell.rowSpan() > 1)
                out += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
            switch (f.verticalAlignment()) {
            case QTextCharFormat::AlignMiddle:
                out += "\\clvertalc";
                break;
            case QTextCharFormat::AlignBottom:
                out += "\\clvertalb";
                break;
            case QTextCharFormat::AlignTop:
                out += "\\clvertalt";
                break;
            default:
                break;
            }
            if (f.hasProperty(QTextFormat::TableCellLeftBorder)) {
                out += side("t", f.topBorder(), f.topBorderBrush()) +
                       side("l", f.leftBorder(), f.leftBorderBrush()) +
                       side("b", f.bottomBorder(), f.bottomBorderBrush()) +
                       side("r", f.rightBorder(), f.rightBorderBrush());
            }
            if (f.hasProperty(QTextFormat::BackgroundBrush))
                out += "\\clcbpat" + QByteArray::number(color(f.background().color()));
            // \cellx closes the cell's definition, so whatever describes the cell has to come
            // before it.
            out += "\\cellx" + QByteArray::number(edges[c]);
        }
        return out;
    }

    // Right edges of the columns in twips: fixed widths as they are, the others share what is
    // left of the page's text width.
    std::vector<int> columnEdges(QTextTable *t)
    {
        const QList<QTextLength> widths = t->format().columnWidthConstraints();
        const int cols = t->columns();
        double fixed = 0;
        int automatic = 0;
        for (int c = 0; c < cols; ++c) {
            if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
                fixed += widths[c].rawValue();
            else
                ++automatic;
        }
        const double total = doc_.pageSetup().textRectPx().width();
        // With 600 px of text width, one column fixed at 200 and two automatic, each automatic one
        // gets (600 - 200) / 2 = 200. If the fixed ones use up the width, each automatic one still
        // gets 20.
        const double share = automatic ? std::max(20.0, (total - fixed) / automatic) : 0;
        std::vector<int> edges;
        double x = 0;
        for (int c = 0; c < cols; ++c) {
            x += (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
                     ? widths[c].rawValue()
                     : share;
            // The running sum is rounded, not each width, so rounding errors do not add up across
            // the columns.
            edges.push_back(twipsFromPx(x));
        }
        return edges;
    }

    void table(QTextTable *t, int level)
    {
        const std::vector<int> edges = columnEdges(t);
        const bool nested = level > 1;
        const QByteArray cellEnd = nested ? "\\nestcell" : "\\cell";
        for (int r = 0; r < t->rows(); ++r) {
            const QByteArray def = rowDefinition(t, r, edges);
            // An outer row has its definition ahead of its cells and again behind them; a nested
            // row has it just behind, in \nesttableprops.
            if (!nested)
                body_ += def + '\n';
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() == r && cell.column() == c) {
                    items(cell.begin(), level, cellEnd);
                } else {
                    // A place covered by a merged cell still gets an empty paragraph with a cell
                    // mark, because a row needs as many marks as it has \cellx.
                    body_ +=
                        "\\pard\\plain\\intbl\\itap" + QByteArray::number(level) + cellEnd + '\n';
                }
            }
            // Readers that do not know nested tables skip the starred group and take the \par from
            // \nonesttables, which keeps the rows apart.
            if (nested)
                body_ += "{\\*\\nesttableprops" + def + "\\nestrow}{\\nonesttables\\par}\n";
            else
                body_ += def + "\\row\n";
        }
    }

    const Document &doc_;
    QByteArray body_;
    QStringList fonts_;
    QList<QColor> colors_;
};

} // namespace

// The joined copy must hold no chains itself: the inner call then gets null from joinedCopy() and
// the recursion ends.
QByteArray writeRtf(const Document &doc)
{
    // Long tables that an editor holds as chains are written as the one table each is.
    if (const std::unique_ptr<Document> joined = joinedCopy(doc))
        return writeRtf(*joined);
    return RtfWriter(doc).write();
}

} // namespace richtext
