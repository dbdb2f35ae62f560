// The .rvf format: lossless round trip, blobs and damaged files.
#include "fixtures.h"
#include "richtext/rvf_format.h"
#include "richtext/table.h"
#include "structure_dump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

TEST(Rvf, RoundTripOfEveryFeatureKeepsTheStructure)
{
    std::unique_ptr<Document> doc = makeFullDocument();
    const QByteArray bytes = writeRvf(*doc);
    ASSERT_TRUE(bytes.startsWith("MARDIAN-RVF 1\n"));

    Document back;
    QString error;
    ASSERT_TRUE(readRvf(bytes, back, &error)) << error.toStdString();
    EXPECT_EQ(dumpDifference(dumpStructure(*doc), dumpStructure(back)), "");
    EXPECT_EQ(back.pictures(), doc->pictures()) << "picture bytes kept as they were";
    EXPECT_EQ(writeRvf(back), bytes) << "writing again gives the same file";
}

TEST(Rvf, AnEmptyDocumentAndADocumentStartingWithATableRoundTrip)
{
    Document empty;
    Document back;
    ASSERT_TRUE(readRvf(writeRvf(empty), back, nullptr));
    EXPECT_TRUE(back.isEmpty());

    Document tableFirst;
    tableFirst.addTable(2, 2).setCellText(1, 1, QStringLiteral("x"));
    tableFirst.addTable(1, 1);
    ASSERT_TRUE(readRvf(writeRvf(tableFirst), back, nullptr));
    EXPECT_EQ(dumpDifference(dumpStructure(tableFirst), dumpStructure(back)), "");
}

TEST(Rvf, TextThatJsonMustEscapeComesBackUnchanged)
{
    // Quotes, backslashes, control characters, Cyrillic and a character outside the BMP, in a
    // run, a link, a style name and a font name.
    const QString odd = QStringLiteral("\"Сумма\" \\ C:\\путь\tтаб \x01\x1f конец ") +
                        QString::fromUcs4(U"\U0001F600");
    Document doc;
    TextStyle style = doc.styles().text[0];
    style.name = odd;
    style.fontName = QStringLiteral("Font \"X\"");
    const int no = doc.findOrAddTextStyle(style);
    doc.addParagraph(odd, no);
    QTextCursor c(doc.textDocument());
    c.movePosition(QTextCursor::End);
    QTextCharFormat link = doc.charFormat(4);
    link.setAnchorHref(QStringLiteral("http://x/?a=\"1\"&b=\\"));
    c.insertText(QStringLiteral("ссылка"), link);

    const QByteArray bytes = writeRvf(doc);
    const QByteArray body = bytes.mid(bytes.indexOf('\n', bytes.indexOf('\n') + 1) + 1);
    QJsonParseError parseError;
    QJsonDocument::fromJson(body, &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();

    Document back;
    ASSERT_TRUE(readRvf(bytes, back, nullptr));
    EXPECT_EQ(back.styles().text[no].name, odd);
    EXPECT_EQ(back.styles().text[no].fontName, style.fontName);
    EXPECT_EQ(back.textDocument()->firstBlock().text(), odd + QStringLiteral("ссылка"));
    EXPECT_EQ(dumpDifference(dumpStructure(doc), dumpStructure(back)), "");
}

TEST(Rvf, AReadDocumentIsFullyUsable)
{
    Document back;
    ASSERT_TRUE(readRvf(writeRvf(*makeFullDocument()), back, nullptr));
    // Redefining a style after loading still reaches the loaded text.
    TextStyle s = back.styles().text[11];
    s.size = 20;
    back.setTextStyle(11, s);
    bool found = false;
    for (QTextBlock b = back.textDocument()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == QStringLiteral("Иванов И.И.")) {
                EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 20);
                found = true;
            }
    EXPECT_TRUE(found);
    EXPECT_GT(back.layoutHeight(), 0);
}

namespace {

QByteArray withBody(const QByteArray &body)
{
    return "MARDIAN-RVF 1\n" + QByteArray::number(body.size()) + "\n" + body;
}

QByteArray nestedTables(int depth)
{
    QJsonArray body{QJsonObject{{"p", 0}}};
    for (int i = 0; i < depth; ++i) {
        QJsonObject cell{{"r", 0}, {"c", 0}, {"body", body}};
        QJsonObject table{{"rows", 1}, {"cols", 1}, {"cells", QJsonArray{cell}}};
        body =
            QJsonArray{QJsonObject{{"p", 0}}, QJsonObject{{"table", table}}, QJsonObject{{"p", 0}}};
    }
    QJsonObject root{{"textStyles", QJsonArray{QJsonObject{{"name", "a"}}}}, {"body", body}};
    return withBody(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QByteArray oneTable(const QJsonObject &table)
{
    QJsonObject root{{"textStyles", QJsonArray{QJsonObject{{"name", "a"}}}},
                     {"body", QJsonArray{QJsonObject{{"p", 0}}, QJsonObject{{"table", table}}}}};
    return withBody(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(Rvf, DamagedFilesGiveAnErrorAndLeaveTheDocumentAlone)
{
    const QByteArray good = writeRvf(*makeFullDocument());
    QByteArray wrongLength = good;
    wrongLength.replace(wrongLength.indexOf('\n') + 1, 1, "9");
    struct Case
    {
        const char *name;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"another format", QByteArray("{\\rtf1 hello}")},
        {"newer version", QByteArray("MARDIAN-RVF 9\n2\n{}")},
        {"truncated", good.left(good.size() - 10)},
        {"cut in the header", good.left(12)},
        {"extra bytes", good + "xx"},
        {"wrong length line", wrongLength},
        {"not json", withBody("{not json")},
        {"no styles", withBody("{\"body\":[]}")},
        {"deep nesting", nestedTables(40)},
        {"huge table", oneTable({{"rows", 100000000}, {"cols", 1000}})},
        {"negative size", oneTable({{"rows", -1}, {"cols", 2}})},
        {"merge outside",
         oneTable({{"rows", 2},
                   {"cols", 2},
                   {"cells", QJsonArray{QJsonObject{{"r", 1}, {"c", 1}, {"cs", 5}}}}})},
        {"overlapping merges",
         oneTable({{"rows", 3},
                   {"cols", 3},
                   {"cells", QJsonArray{QJsonObject{{"r", 0}, {"c", 0}, {"cs", 2}},
                                        QJsonObject{{"r", 0}, {"c", 1}, {"rs", 2}}}}})},
    };
    for (const Case &c : cases) {
        Document doc;
        doc.addParagraph(QStringLiteral("сохранить"));
        const QString before = dumpStructure(doc);
        QString error;
        EXPECT_FALSE(readRvf(c.data, doc, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(dumpStructure(doc), before) << c.name;
    }
}

TEST(Rvf, NestingWithinTheLimitIsRead)
{
    Document doc;
    QString error;
    EXPECT_TRUE(readRvf(nestedTables(10), doc, &error)) << error.toStdString();
}

// Filling templates into cells can nest tables deeper than a reader takes: the tables beyond
// that are written as their cells' text, so the file still reads and keeps every word.
TEST(Rvf, TablesNestedDeeperThanAReaderTakesAreWrittenAsTheirText)
{
    Document doc;
    Table t = doc.addTable(1, 1);
    for (int level = 1; level < 20; ++level) {
        t.setCellText(0, 0, QStringLiteral("уровень %1").arg(level));
        t = t.insertNestedTable(0, 0, 1, 2);
    }
    t.setCellText(0, 0, QStringLiteral("слева"));
    t.setCellText(0, 1, QStringLiteral("справа"));

    Document back;
    QString error;
    ASSERT_TRUE(readRvf(writeRvf(doc), back, &error)) << error.toStdString();
    int depth = 0;
    QTextFrame *frame = back.textDocument()->rootFrame();
    for (;;) {
        const QList<QTextFrame *> inner = frame->childFrames();
        if (inner.isEmpty())
            break;
        frame = inner.front();
        depth += qobject_cast<QTextTable *>(frame) != nullptr;
    }
    EXPECT_EQ(depth, 16);
    const QString text = back.textDocument()->toPlainText();
    for (const char *word : {"уровень 1", "уровень 16", "уровень 19", "слева", "справа"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
}

TEST(Rvf, VerticalAlignmentsQtDoesNotKnowReadAsNormal)
{
    const QJsonObject cell{
        {"r", 0},
        {"c", 0},
        {"valign", 8},
        {"body",
         QJsonArray{QJsonObject{
             {"p", 0}, {"runs", QJsonArray{QJsonObject{{"s", 0}, {"t", "x"}, {"va", 99}}}}}}}};
    Document doc;
    QString error;
    ASSERT_TRUE(
        readRvf(oneTable({{"rows", 1}, {"cols", 1}, {"cells", QJsonArray{cell}}}), doc, &error))
        << error.toStdString();
    auto *table = qobject_cast<QTextTable *>(doc.textDocument()->rootFrame()->childFrames()[0]);
    ASSERT_NE(table, nullptr);
    const QTextTableCell cell00 = table->cellAt(0, 0);
    EXPECT_EQ(cell00.format().verticalAlignment(), QTextCharFormat::AlignNormal);
    EXPECT_EQ(
        cell00.firstCursorPosition().block().begin().fragment().charFormat().verticalAlignment(),
        QTextCharFormat::AlignNormal);
}
