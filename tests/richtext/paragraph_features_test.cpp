// What version 2 of the files holds (lists, line spacing, paragraph fills and borders,
// horizontal lines, cell lines on some sides) and the editing commands that make it, with the
// table commands that move cells around (sort, to text, split).
#include "fixtures.h"
#include "richtext/editing.h"
#include "richtext/pagination.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"
#include "richtext/table.h"
#include "structure_dump.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

QTextBlock block(const Document &doc, int n)
{
    return doc.textDocument()->findBlockByNumber(n);
}

QTextTable *tableNo(const Document &doc, int n)
{
    for (auto it = doc.textDocument()->rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()); t && n-- == 0)
            return t;
    return nullptr;
}

// The lists of a document's top-level paragraphs: kind and number for each, "-" outside lists,
// and "|" where a new list starts.
QString listsOf(const Document &doc)
{
    QString out;
    const QTextList *last = nullptr;
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        if (list && list != last && last)
            out += QLatin1Char('|');
        out += list ? QStringLiteral("%1%2 ")
                          .arg(listKindOf(b) == ListKind::Number ? 'N' : 'B')
                          .arg(list->itemNumber(b) + 1)
                    : QStringLiteral("- ");
        if (list)
            last = list;
    }
    return out.trimmed();
}

} // namespace

TEST(Version2, RvfKeepsEveryParagraphFeatureAndSaysItNeedsVersion2)
{
    std::unique_ptr<Document> doc = makeParagraphFeatureDocument();
    EXPECT_TRUE(listsOf(*doc).startsWith(QStringLiteral("- N1 N2 N3 |B1 B2 |N1 - - ")))
        << listsOf(*doc).toStdString();
    const QByteArray bytes = writeRvf(*doc);
    ASSERT_TRUE(bytes.startsWith("MARDIAN-RVF 2\n"));
    Document back;
    QString error;
    ASSERT_TRUE(readRvf(bytes, back, &error)) << error.toStdString();
    EXPECT_EQ(dumpDifference(dumpStructure(*doc), dumpStructure(back)), "");
    EXPECT_EQ(listsOf(back), listsOf(*doc));
    EXPECT_EQ(writeRvf(back), bytes);

    // Without any of it the file stays version 1, byte for byte what was written before.
    EXPECT_TRUE(writeRvf(*makeFullDocument()).startsWith("MARDIAN-RVF 1\n"));
    const QByteArray older = QByteArray("MARDIAN-RVF 1\n") + "123\n" +
                             R"({"body":[{"p":1,"runs":[{"s":0,"t":"Старый файл"}],"s":0}],)"
                             R"("page":{},"paraStyles":[],"pictures":[],"textStyles":[{}]})";
    const QByteArray fixed = QByteArray("MARDIAN-RVF 1\n") + QByteArray::number(older.size() - 18) +
                             '\n' + older.mid(18);
    ASSERT_TRUE(readRvf(fixed, back, &error)) << error.toStdString();
    EXPECT_EQ(block(back, 0).text(), QStringLiteral("Старый файл"));
    EXPECT_EQ(back.styles().para[1].lineSpacing, 100);
}

TEST(Version2, RtfCarriesListsSpacingFillsBordersLinesAndCellSides)
{
    std::unique_ptr<Document> doc = makeParagraphFeatureDocument();
    const QByteArray rtf = writeRtf(*doc);
    Document back;
    QString error;
    ASSERT_TRUE(readRtf(rtf, back, &error)) << error.toStdString();
    EXPECT_EQ(back.textDocument()->toPlainText(), doc->textDocument()->toPlainText())
        << "list markers are not read as text";
    EXPECT_EQ(listsOf(back), listsOf(*doc));

    const ParaStyle &boxed =
        back.styles().paraStyle(block(back, 0).blockFormat().intProperty(kParaStyleNo));
    EXPECT_EQ(boxed.lineSpacing, 150);
    EXPECT_EQ(boxed.background, QColor(0xFF, 0xF0, 0xC0));
    EXPECT_EQ(boxed.borderSides, kBorderLeft | kBorderBottom);
    EXPECT_EQ(boxed.borderColor, QColor(0, 0, 0x80));
    EXPECT_NEAR(boxed.borderWidth, 2, 0.1);
    EXPECT_EQ(
        back.styles().paraStyle(block(back, 6).blockFormat().intProperty(kParaStyleNo)).lineSpacing,
        200);
    const QTextBlockFormat line = block(back, 7).blockFormat();
    ASSERT_TRUE(line.hasProperty(kHorizontalLine)) << "the line is a line again";
    EXPECT_EQ(line.colorProperty(kHorizontalLine), QColor(0x80, 0, 0));
    EXPECT_FALSE(back.styles().paraStyle(line.intProperty(kParaStyleNo)).borderSides);

    QTextTable *t = tableNo(back, 0);
    ASSERT_TRUE(t);
    Table table(&back, t);
    EXPECT_EQ(table.cellBorderSides(0, 0), kBorderBottom);
    EXPECT_EQ(table.cellBorderSides(1, 1), kBorderLeft | kBorderTop);
}

TEST(Version2, PagesAreLaidOutWithTheSpacingAndDrawnWithFillsBordersAndLines)
{
    const auto pagesWith = [](int spacing) {
        Document doc;
        ParaStyle s = doc.styles().para[0];
        s.lineSpacing = spacing;
        const int no = doc.findOrAddParaStyle(s);
        for (int i = 0; i < 120; ++i)
            doc.addParagraph(QStringLiteral("Строка %1").arg(i), 0, no);
        PageLayout pages(doc);
        EXPECT_NE(pages.flowLayout(), nullptr) << "our own layout, not Qt's";
        return pages.pageCount();
    };
    const int single = pagesWith(100);
    EXPECT_NEAR(double(pagesWith(200)) / single, 2.0, 0.35);
    EXPECT_NEAR(double(pagesWith(150)) / single, 1.5, 0.3);

    // The fill, the border and the line reach the page.
    Document doc;
    ParaStyle s = doc.styles().para[0];
    s.background = QColor(0, 0xC0, 0);
    s.borderSides = kBorderAll;
    s.borderWidth = 3;
    s.borderColor = QColor(0, 0, 0xFF);
    doc.addParagraph(QStringLiteral("в рамке"), 0, doc.findOrAddParaStyle(s));
    QTextCursor c(doc.textDocument()->lastBlock());
    insertHorizontalLine(doc, c, QColor(0xFF, 0, 0), 3);
    PageLayout pages(doc);
    ASSERT_NE(pages.flowLayout(), nullptr);
    QImage image(pages.pageSizePx().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    pages.paintPage(painter, 1);
    painter.end();
    int green = 0, blue = 0, red = 0;
    for (int y = 0; y < image.height() / 4; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            green += p == qRgb(0, 0xC0, 0);
            blue += p == qRgb(0, 0, 0xFF);
            red += p == qRgb(0xFF, 0, 0);
        }
    EXPECT_GT(green, 100);
    EXPECT_GT(blue, 100);
    EXPECT_GT(red, 100);
}

// Editing commands on the document model: what each leaves.
TEST(EditingCommands, ListsLinesCellSidesSortTextAndSplit)
{
    const auto tableOf = [](Document &doc, const std::vector<std::vector<QString>> &rows) {
        Table t = doc.addTable(int(rows.size()), int(rows[0].size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                t.setCellText(int(r), int(c), rows[r][c], r == 0 ? 8 : 0);
        return t;
    };
    const auto column = [](QTextTable *t, int col) {
        QStringList out;
        for (int r = 0; r < t->rows(); ++r) {
            QTextCursor c = t->cellAt(r, col).firstCursorPosition();
            c.setPosition(t->cellAt(r, col).lastCursorPosition().position(),
                          QTextCursor::KeepAnchor);
            out << c.selectedText();
        }
        return out.join(QLatin1Char(','));
    };

    { // bullets on, numbering over them, off again
        Document doc;
        doc.addParagraph(QStringLiteral("a\rb\rc"));
        QTextCursor c(block(doc, 0));
        c.setPosition(block(doc, 1).position(), QTextCursor::KeepAnchor);
        setList(doc, c, ListKind::Bullet);
        EXPECT_EQ(listsOf(doc), QStringLiteral("B1 B2 -"));
        c.setPosition(block(doc, 2).position(), QTextCursor::KeepAnchor);
        setList(doc, c, ListKind::Number);
        EXPECT_EQ(listsOf(doc), QStringLiteral("N1 N2 N3"));
        setList(doc, c, ListKind::None);
        EXPECT_EQ(listsOf(doc), QStringLiteral("- - -"));
        EXPECT_EQ(block(doc, 0).blockFormat().indent(), 0);
        setList(doc, QTextCursor(block(doc, 1)), ListKind::Bullet);
        QTextCursor enter(block(doc, 1));
        enter.movePosition(QTextCursor::EndOfBlock);
        splitParagraph(doc, enter);
        EXPECT_EQ(listsOf(doc), QStringLiteral("- B1 B2 -")) << "Enter goes on in the list";
    }
    { // a horizontal line between two paragraphs, the caret below it
        Document doc;
        doc.addParagraph(QStringLiteral("над\rпод"));
        QTextCursor c(block(doc, 0));
        insertHorizontalLine(doc, c, Qt::black);
        EXPECT_TRUE(block(doc, 1).blockFormat().hasProperty(kHorizontalLine));
        EXPECT_FALSE(block(doc, 2).blockFormat().hasProperty(kHorizontalLine));
        EXPECT_EQ(c.blockNumber(), 2);
        EXPECT_EQ(block(doc, 3).text(), QStringLiteral("под"));
        // A new look for the line's paragraph keeps the line.
        changeParagraphLook(doc, QTextCursor(block(doc, 1)),
                            [](ParaStyle &s) { s.align = Align::Center; });
        EXPECT_TRUE(block(doc, 1).blockFormat().hasProperty(kHorizontalLine));
    }
    { // cell sides: off and on for the selected cells
        Document doc;
        Table t = tableOf(doc, {{"a", "b"}, {"c", "d"}});
        QTextCursor c = t.qtTable()->cellAt(0, 0).firstCursorPosition();
        c.setPosition(t.qtTable()->cellAt(0, 1).firstPosition(), QTextCursor::KeepAnchor);
        ASSERT_TRUE(setCellBorderSides(doc, c, kBorderAll, false));
        EXPECT_EQ(t.cellBorderSides(0, 0), 0);
        EXPECT_EQ(t.cellBorderSides(0, 1), 0);
        EXPECT_EQ(t.cellBorderSides(1, 0), kBorderAll);
        ASSERT_TRUE(setCellBorderSides(doc, c, kBorderBottom, true));
        EXPECT_EQ(t.cellBorderSides(0, 1), kBorderBottom);
        EXPECT_FALSE(setCellBorderSides(doc, QTextCursor(doc.textDocument()), kBorderAll, true));
    }
    { // sort: numbers as numbers, the heading stays, rows move whole with their look
        Document doc;
        Table t = tableOf(
            doc,
            {{"Фамилия", "Сумма"}, {"Петров", "100.50"}, {"иванов", "9"}, {"Сидоров", "1 000"}});
        t.setCellFill(2, 0, Qt::yellow);
        QTextCursor c = t.qtTable()->cellAt(1, 1).firstCursorPosition();
        ASSERT_TRUE(sortTableRows(doc, c, {1, false, true, 1}));
        EXPECT_EQ(column(t.qtTable(), 0), QStringLiteral("Фамилия,Сидоров,Петров,иванов"));
        EXPECT_EQ(t.cellFill(3, 0), QColor(Qt::yellow)) << "the fill went with its row";
        ASSERT_TRUE(sortTableRows(doc, c, {0, true, true, 1}));
        EXPECT_EQ(column(t.qtTable(), 0), QStringLiteral("Фамилия,иванов,Петров,Сидоров"));
        EXPECT_EQ(Document::styleOf(t.qtTable()
                                        ->cellAt(1, 0)
                                        .firstCursorPosition()
                                        .block()
                                        .begin()
                                        .fragment()
                                        .charFormat()),
                  0);
        t.merge(2, 0, 2, 1);
        EXPECT_FALSE(sortTableRows(doc, c, {0, false, true, 1})) << "merged rows are not sorted";
    }
    { // table to text: one paragraph a row, tabs between cells, styles kept
        Document doc;
        doc.addParagraph(QStringLiteral("до"));
        tableOf(doc, {{"Таб", "ФИО"}, {"1", "Иванов"}});
        doc.addParagraph(QStringLiteral("после"));
        QTextCursor c = tableNo(doc, 0)->cellAt(1, 1).firstCursorPosition();
        ASSERT_TRUE(tableToText(doc, c));
        EXPECT_EQ(tableNo(doc, 0), nullptr);
        EXPECT_EQ(doc.textDocument()->toPlainText(),
                  QStringLiteral("до\nТаб\tФИО\n1\tИванов\nпосле"));
        EXPECT_EQ(Document::styleOf(block(doc, 1).begin().fragment().charFormat()), 8);
    }
    { // split: the caret's row and those below become a second table
        Document doc;
        Table t = tableOf(doc, {{"h1", "h2"}, {"1", "a"}, {"2", ""}, {"3", "c"}});
        t.merge(2, 0, 2, 1);
        QTextCursor first = t.qtTable()->cellAt(0, 0).firstCursorPosition();
        EXPECT_FALSE(splitTable(doc, first));
        QTextCursor c = t.qtTable()->cellAt(2, 1).firstCursorPosition();
        ASSERT_TRUE(splitTable(doc, c));
        QTextTable *a = tableNo(doc, 0), *b = tableNo(doc, 1);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(column(a, 0), QStringLiteral("h1,1"));
        EXPECT_EQ(column(b, 0), QStringLiteral("2,3"));
        EXPECT_EQ(b->cellAt(0, 0).columnSpan(), 2) << "the merge went along";
        EXPECT_EQ(c.currentTable(), b);
        Document back;
        ASSERT_TRUE(readRvf(writeRvf(doc), back, nullptr));
        EXPECT_EQ(dumpDifference(dumpStructure(doc), dumpStructure(back)), "");
    }
}
