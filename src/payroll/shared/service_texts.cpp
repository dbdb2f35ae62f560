#include "payroll/shared/service_texts.h"

#include "richtext/document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace payroll {

richtext::TextStyle ServiceTextStyle(const char *name, QColor color, bool bold, bool italic,
                                     bool underline, double size)
{
    richtext::TextStyle s;
    s.name = QString::fromLatin1(name);
    s.fontName = QStringLiteral("Arial");
    s.size = size;
    s.color = color;
    s.bold = bold;
    s.italic = italic;
    s.underline = underline;
    return s;
}

richtext::StyleSheet ServiceStyleSheet()
{
    const QColor maroon(128, 0, 0), green(0, 128, 0), navy(0, 0, 128);
    richtext::StyleSheet sheet;
    sheet.text = {
        ServiceTextStyle("Normal text", Qt::black),
        ServiceTextStyle("Heading", Qt::blue, true),
        ServiceTextStyle("Subheading", navy, true),
        ServiceTextStyle("Keywords", maroon, false, true),
        ServiceTextStyle("Jump 1", green, false, false, true),
        ServiceTextStyle("Jump 2", green, false, false, true),
    };
    richtext::ParaStyle plain;
    plain.name = QStringLiteral("Paragraph Style");
    richtext::ParaStyle centered;
    centered.name = QStringLiteral("Centered");
    centered.align = richtext::Align::Center;
    sheet.para = {plain, centered};
    return sheet;
}

richtext::StyleSheet ServiceStyles(double redSize, bool redUnderlined)
{
    richtext::StyleSheet sheet = ServiceStyleSheet();
    sheet.text.push_back(ServiceTextStyle("Red", Qt::red, true, false, redUnderlined, redSize));
    sheet.text.push_back(ServiceTextStyle("Font Style", Qt::red, true));
    return sheet;
}

void AddPieces(richtext::Document &doc, std::initializer_list<TextPiece> pieces, int para)
{
    bool first = true;
    for (const TextPiece &p : pieces) {
        if (first)
            doc.addParagraph(p.text, p.style, para);
        else
            doc.addText(p.text, p.style);
        first = false;
    }
    if (first)
        doc.addParagraph(QString(), ServiceStyle::Normal, para);
}

void AddEmptyLine(richtext::Document &doc)
{
    // An empty document takes its first paragraph as the next one added: a blank keeps the line.
    doc.addParagraph(doc.isEmpty() ? QStringLiteral(" ") : QString());
}

void AddSeparator(richtext::Document &doc)
{
    doc.addParagraph(QString());
    QTextCursor c(doc.textDocument()->lastBlock());
    QTextBlockFormat f = c.blockFormat();
    f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                  QTextLength(QTextLength::PercentageLength, 100));
    c.setBlockFormat(f);
}

void SetTextMargins(richtext::Document &doc, int left, int top, int right, int bottom)
{
    QTextFrameFormat frame = doc.textDocument()->rootFrame()->frameFormat();
    frame.setLeftMargin(left);
    frame.setTopMargin(top);
    frame.setRightMargin(right);
    frame.setBottomMargin(bottom);
    doc.textDocument()->rootFrame()->setFrameFormat(frame);
}

void CentreTextVertically(richtext::Document &doc, int viewHeight)
{
    QTextDocument *text = doc.textDocument();
    QTextFrameFormat frame = text->rootFrame()->frameFormat();
    const qreal content = text->size().height() - frame.topMargin() - frame.bottomMargin();
    frame.setTopMargin(std::max(frame.bottomMargin(), (viewHeight - content) / 2));
    text->rootFrame()->setFrameFormat(frame);
}

} // namespace payroll
