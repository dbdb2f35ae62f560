#include "fixtures.h"

#include "richtext/editing.h"
#include "richtext/jpeg_codec.h"
#include "richtext/table.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

using namespace richtext;

QByteArray pngBytes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

QByteArray jpegBytes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    return encodeJpeg(img);
}

std::unique_ptr<Document> makeFullDocument()
{
    auto doc = std::make_unique<Document>(StyleSheet::tableDefault());
    PageSetup &page = doc->pageSetup();
    page.widthMm = 200;
    page.heightMm = 280;
    page.leftMm = 25;
    page.rightMm = 12.5;
    page.topMm = 8;
    page.bottomMm = 9;
    page.landscape = true;

    TextStyle heading = doc->styles().text[1];
    heading.size = 15;
    heading.underline = true;
    heading.background = QColor(0xFF, 0xFF, 0xE0);
    doc->setTextStyle(1, heading);
    TextStyle odd;
    odd.name = QStringLiteral("Особый");
    odd.fontName = QStringLiteral("Courier New");
    odd.size = 9.5;
    odd.italic = odd.strikeOut = odd.overline = true;
    odd.color = QColor(0x12, 0x34, 0x56);
    const int oddNo = doc->findOrAddTextStyle(odd);
    ParaStyle indented;
    indented.name = QStringLiteral("Отступ");
    indented.align = Align::Justify;
    indented.leftIndent = 10;
    indented.rightIndent = 5;
    indented.firstIndent = -3;
    indented.spaceBefore = 2;
    indented.spaceAfter = 4;
    const int indentedNo = doc->findOrAddParaStyle(indented);

    doc->addParagraph(QStringLiteral("Ведомость за январь"), 1, 1);
    doc->addText(QStringLiteral(" (особо)"), oddNo);
    doc->addParagraph(QStringLiteral("Абзац с отступом\rи второй строкой"), 0, indentedNo);
    QTextCursor end(doc->textDocument());
    end.movePosition(QTextCursor::End);
    QTextCharFormat link = doc->charFormat(4);
    link.setAnchorHref(QStringLiteral("sprrab:123"));
    end.insertText(QStringLiteral(" ссылка"), link);
    doc->addParagraph(QString(), 0, 0);
    doc->addPicture({pngBytes(), QStringLiteral("png")}, QSizeF(40, 30));
    doc->addPicture({jpegBytes(), QStringLiteral("jpeg")});
    static const char metafile[] = "\xD7\xCD\xC6\x9A opaque metafile";
    doc->addPicture({QByteArray(metafile, sizeof metafile - 1), QStringLiteral("wmf")},
                    QSizeF(50, 20));

    Table t = doc->addTable(4, 4);
    t.setFrame(2, BorderStyle::Lowered, QColor(0x80, 0, 0));
    t.setFrameLightColor(QColor(0xC0, 0xC0, 0xC0));
    t.setCellLines(1.5, BorderStyle::Flat, QColor(0, 0x80, 0));
    t.setFill(QColor(0xF0, 0xF0, 0xF0));
    t.setPadding(3);
    t.setCellSpacing(1, 2);
    t.setBorderSpacing(4, 5);
    t.setColumnWidth(0, ColumnWidth::fixed(120));
    t.setColumnWidth(2, ColumnWidth::fixed(60));
    t.merge(0, 0, 3, 1);
    t.merge(1, 3, 1, 3);
    t.setCellText(0, 0, QStringLiteral("Шапка\rв две строки"), 12, 1);
    t.setCellText(1, 0, QStringLiteral("Иванов И.И."), 11);
    t.setCellText(1, 3, QStringLiteral("Итого"), oddNo, 2);
    t.setCellFill(1, 1, QColor(0xFF, 0xEE, 0xDD));
    t.setCellVAlign(1, 3, VAlign::Middle);
    t.setCellVAlign(2, 2, VAlign::Bottom);
    t.setCellLineColors(2, 1, {Qt::red, Qt::green, Qt::blue, Qt::magenta});
    t.setCellRotation(3, 0, 90);
    t.setCellBestHeight(3, 1, 25);
    Table inner = t.insertNestedTable(2, 0, 2, 2);
    inner.merge(0, 0, 2, 1);
    inner.setCellText(0, 0, QStringLiteral("вложенная"), 13);
    inner.setCellText(1, 1, QStringLiteral("1 234,56"), 11, 2);

    doc->addParagraph(QStringLiteral("Лист 2"), 8, 0, true);
    QTextCursor flow(doc->textDocument()->lastBlock());
    QTextBlockFormat bf = flow.blockFormat();
    bf.setProperty(kTextFlow, 2);
    flow.setBlockFormat(bf);
    return doc;
}

std::unique_ptr<Document> makeParagraphFeatureDocument()
{
    auto doc = std::make_unique<Document>();
    ParaStyle boxed = doc->styles().para[0];
    boxed.lineSpacing = 150;
    boxed.background = QColor(0xFF, 0xF0, 0xC0);
    boxed.borderSides = kBorderLeft | kBorderBottom;
    boxed.borderWidth = 2;
    boxed.borderColor = QColor(0, 0, 0x80);
    const int boxedNo = doc->findOrAddParaStyle(boxed);
    ParaStyle doubled = doc->styles().para[1];
    doubled.lineSpacing = 200;
    const int doubledNo = doc->findOrAddParaStyle(doubled);

    doc->addParagraph(QStringLiteral("В рамке на цветном фоне, полуторный интервал"), 0, boxedNo);
    doc->addParagraph(QStringLiteral("первый\rвторой\rтретий"), 0, 0);
    doc->addParagraph(QStringLiteral("маркер\rещё маркер"), 0, 0);
    doc->addParagraph(QStringLiteral("снова первый"), 0, doubledNo);
    QTextCursor c(doc->textDocument()->findBlockByNumber(1));
    c.setPosition(doc->textDocument()->findBlockByNumber(2).position(), QTextCursor::KeepAnchor);
    setList(*doc, c, ListKind::Number);
    QTextCursor third(doc->textDocument()->findBlockByNumber(3));
    setList(*doc, third, ListKind::Number); // joins the list above
    QTextCursor bullets(doc->textDocument()->findBlockByNumber(4));
    bullets.setPosition(doc->textDocument()->findBlockByNumber(5).position(),
                        QTextCursor::KeepAnchor);
    setList(*doc, bullets, ListKind::Bullet);
    QTextCursor again(doc->textDocument()->lastBlock());
    setList(*doc, again, ListKind::Number); // a new list: bullets stand between
    QTextCursor line(doc->textDocument()->lastBlock());
    insertHorizontalLine(*doc, line, QColor(0x80, 0, 0), 2);
    doc->addParagraph(QStringLiteral("после линии"));

    Table t = doc->addTable(2, 2);
    t.setCellText(0, 0, QStringLiteral("только снизу"));
    t.setCellBorderSides(0, 0, kBorderBottom);
    t.setCellBorderSides(1, 1, kBorderLeft | kBorderTop);
    return doc;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pdfPages(const QByteArray &pdf)
{
    return int(
        QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}
