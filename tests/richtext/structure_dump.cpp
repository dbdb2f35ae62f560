#include "structure_dump.h"

#include "richtext/table.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace richtext;

namespace {

QString color(const QColor &c)
{
    return c.isValid() ? c.name() : QStringLiteral("-");
}

QString brush(const QBrush &b)
{
    return b.style() == Qt::NoBrush ? QStringLiteral("-") : b.color().name();
}

void dumpFrameItems(QString &out, QTextFrame::iterator it, int indent);

void dumpBlock(QString &out, const QTextBlock &b, int indent)
{
    const QTextBlockFormat bf = b.blockFormat();
    out += QString(indent, ' ') + QStringLiteral("P ps=%1 pb=%2 align=%3 charStyle=%4\n")
                                      .arg(bf.intProperty(kParaStyleNo))
                                      .arg(bf.pageBreakPolicy())
                                      .arg(int(bf.alignment()))
                                      .arg(Document::styleOf(b.charFormat()));
    if (const QTextList *list = b.textList())
        out.insert(out.size() - 1, QStringLiteral(" list=%1#%2@%3")
                                       .arg(int(listKindOf(b)))
                                       .arg(list->itemNumber(b))
                                       .arg(list->item(0).blockNumber()));
    if (bf.hasProperty(kHorizontalLine))
        out.insert(out.size() - 1, QStringLiteral(" hr=%1/%2")
                                       .arg(color(bf.colorProperty(kHorizontalLine)))
                                       .arg(bf.doubleProperty(kHorizontalLineWidth)));
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QTextCharFormat cf = f.charFormat();
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            out +=
                QString(indent + 2, ' ') +
                QStringLiteral("IMG %1 %2x%3\n").arg(img.name()).arg(img.width()).arg(img.height());
            continue;
        }
        out += QString(indent + 2, ' ') + QStringLiteral("R s=%1 href=%2 \"%3\"\n")
                                              .arg(Document::styleOf(cf))
                                              .arg(cf.anchorHref(), f.text());
    }
}

void dumpTable(QString &out, QTextTable *t, int indent)
{
    const QTextTableFormat tf = t->format();
    QStringList widths;
    for (const QTextLength &l : tf.columnWidthConstraints())
        widths << QStringLiteral("%1:%2").arg(l.type()).arg(l.rawValue());
    out += QString(indent, ' ') +
           QStringLiteral("T %1x%2 frame=%3/%4/%5 light=%6 lines=%7/%8/%9 fill=%10 pad=%11 "
                          "cs=%12/%13 bs=%14/%15 width=%16 cols=[%17]\n")
               .arg(t->rows())
               .arg(t->columns())
               .arg(tf.border())
               .arg(tf.intProperty(kFrameStyle))
               .arg(brush(tf.borderBrush()))
               .arg(color(tf.colorProperty(kFrameLightColor)))
               .arg(tf.doubleProperty(kCellLineWidth))
               .arg(tf.intProperty(kCellLineStyle))
               .arg(color(tf.colorProperty(kCellLineColor)))
               .arg(brush(tf.background()))
               .arg(tf.cellPadding())
               .arg(tf.doubleProperty(kCellHSpacing))
               .arg(tf.doubleProperty(kCellVSpacing))
               .arg(tf.doubleProperty(kBorderHSpacing))
               .arg(tf.doubleProperty(kBorderVSpacing))
               .arg(tf.width().rawValue())
               .arg(widths.join(','));
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            out += QString(indent + 1, ' ') +
                   QStringLiteral("C %1,%2 span=%3x%4 fill=%5 valign=%6 rot=%7 best=%8 "
                                  "lines=%9,%10,%11,%12 w=%13/%14/%15/%16\n")
                       .arg(r)
                       .arg(c)
                       .arg(cell.rowSpan())
                       .arg(cell.columnSpan())
                       .arg(brush(f.background()))
                       .arg(int(f.verticalAlignment()))
                       .arg(f.intProperty(kCellRotation))
                       .arg(f.doubleProperty(kCellBestHeight))
                       .arg(brush(f.leftBorderBrush()), brush(f.topBorderBrush()),
                            brush(f.rightBorderBrush()), brush(f.bottomBorderBrush()))
                       .arg(f.leftBorder())
                       .arg(f.topBorder())
                       .arg(f.rightBorder())
                       .arg(f.bottomBorder());
            dumpFrameItems(out, cell.begin(), indent + 2);
        }
}

void dumpFrameItems(QString &out, QTextFrame::iterator it, int indent)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(f))
                dumpTable(out, t, indent);
        } else {
            dumpBlock(out, it.currentBlock(), indent);
        }
    }
}

} // namespace

QString dumpStructure(const Document &doc)
{
    QString out;
    const PageSetup &p = doc.pageSetup();
    out += QStringLiteral("page %1x%2 margins %3,%4,%5,%6 landscape=%7\n")
               .arg(p.widthMm)
               .arg(p.heightMm)
               .arg(p.leftMm)
               .arg(p.rightMm)
               .arg(p.topMm)
               .arg(p.bottomMm)
               .arg(p.landscape);
    int i = 0;
    for (const TextStyle &s : doc.styles().text)
        out += QStringLiteral("TS%1 %2|%3|%4|%5%6%7%8%9|%10|%11|%12\n")
                   .arg(i++)
                   .arg(s.name, s.fontName)
                   .arg(s.size)
                   .arg(s.bold)
                   .arg(s.italic)
                   .arg(s.underline)
                   .arg(s.strikeOut)
                   .arg(s.overline)
                   .arg(color(s.color), color(s.background))
                   .arg(s.hypertext);
    i = 0;
    for (const ParaStyle &s : doc.styles().para)
        out += QStringLiteral("PS%1 %2|%3|%4,%5,%6,%7,%8|%9|%10|%11/%12/%13\n")
                   .arg(i++)
                   .arg(s.name)
                   .arg(int(s.align))
                   .arg(s.leftIndent)
                   .arg(s.rightIndent)
                   .arg(s.firstIndent)
                   .arg(s.spaceBefore)
                   .arg(s.spaceAfter)
                   .arg(s.lineSpacing)
                   .arg(color(s.background))
                   .arg(s.borderSides)
                   .arg(s.borderWidth)
                   .arg(color(s.borderColor));
    dumpFrameItems(out, doc.textDocument()->rootFrame()->begin(), 0);
    return out;
}

std::string dumpDifference(const QString &expected, const QString &actual)
{
    const QStringList a = expected.split('\n'), b = actual.split('\n');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i, "<end>"), y = b.value(i, "<end>");
        if (x != y)
            return QStringLiteral("line %1 (after \"%2\"):\n  expected: %3\n  actual:   %4")
                .arg(i + 1)
                .arg(a.value(i - 1), x, y)
                .toStdString();
    }
    return {};
}
