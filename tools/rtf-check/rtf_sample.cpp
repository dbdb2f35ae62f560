// Writes a sample RTF document for the word-processor check: rtf-sample <file.rtf>
#include "richtext/document_io.h"
#include "richtext/table.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

using namespace richtext;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtf-sample <file.rtf>\n");
        return 2;
    }
    Document doc(StyleSheet::tableDefault());
    doc.addParagraph(QStringLiteral("Расчётная ведомость за январь"), 11, 1);
    Table t = doc.addTable(4, 4);
    t.merge(0, 0, 3, 1);
    t.merge(1, 3, 1, 3);
    t.setCellText(0, 0, QStringLiteral("Подразделение и должность"), 12, 1);
    t.setCellText(0, 3, QStringLiteral("Сумма"), 12, 1);
    t.setCellText(1, 0, QStringLiteral("Иванов Ёж Щукин"), 11);
    t.setCellText(1, 3, QStringLiteral("1 234,56"), 11, 2);
    t.setCellFill(2, 1, QColor(0xFF, 0xEE, 0xDD));
    t.insertNestedTable(2, 0, 2, 2).setCellText(1, 1, QStringLiteral("вложенная"), 11);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    Picture pic;
    QBuffer buf(&pic.data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    pic.format = QStringLiteral("png");
    doc.addParagraph(QStringLiteral("Рисунок: "), 0);
    doc.addPicture(pic);
    doc.addParagraph(QStringLiteral("Лист 2"), 8, 0, true);
    QString error;
    if (!saveDocumentFile(doc, QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
