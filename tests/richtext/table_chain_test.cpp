// Long tables read for an editor are held as chains of shorter Qt tables; to every writer, the
// page layout and the commands on a whole table they must be the one table of the file.
#include "richtext/document_io.h"
#include "richtext/editing.h"
#include "richtext/pagination.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"
#include "richtext/table.h"
#include "richtext/table_chain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

constexpr int kRows = 1200;

// A heading, a long table (a caption row, fills, a cell merged down over the first place a
// chain would be cut, merged totals), a paragraph, and a short table after it.
QByteArray longTableFile()
{
    Document doc(StyleSheet::tableDefault());
    doc.addParagraph(QStringLiteral("Свод начислений"), 11, 1);
    Table t = doc.addTable(1, 4);
    for (int c = 0; c < 4; ++c) {
        t.setColumnWidth(c, ColumnWidth::fromCaption(doc, c == 1 ? 20 : 9, 11));
        t.setCellText(0, c, QStringLiteral("Графа %1").arg(c + 1), 12, 1);
        t.setCellFill(0, c, QColor(0xE0, 0xE0, 0xE0));
    }
    t.appendRows(kRows - 1);
    for (int r = 1; r < kRows; ++r) {
        t.setCellText(r, 0, QString::number(r), 11, 2);
        t.setCellText(r, 1, QStringLiteral("Сотрудник %1").arg(r), 11);
        t.setCellText(r, 2, QString::number(r * 37 % 1000), 11, 2);
        t.setCellText(r, 3, QString::number(r * 11 % 1000), 11, 2);
    }
    t.merge(kRows - 1, 0, 2, 1);
    t.merge(197, 3, 1, 6); // rows 197..202 joined: no cut between them
    doc.addParagraph(QStringLiteral("Бухгалтер"));
    Table after = doc.addTable(2, 2);
    after.setCellText(1, 1, QStringLiteral("подпись"));
    return writeRvf(doc);
}

std::unique_ptr<Document> read(const QByteArray &file, bool chained)
{
    auto doc = std::make_unique<Document>();
    QString error;
    EXPECT_TRUE(readRvf(file, *doc, &error, chained)) << error.toStdString();
    return doc;
}

std::vector<QTextTable *> topLevelTables(const Document &doc)
{
    std::vector<QTextTable *> out;
    for (QTextFrame *f : doc.textDocumentAsIs()->rootFrame()->childFrames())
        out.push_back(qobject_cast<QTextTable *>(f));
    return out;
}

// A cursor in the cell at `row` of the long table counted from its first row, and `col`.
QTextCursor cellCursor(const Document &doc, int row, int col)
{
    for (QTextTable *t : topLevelTables(doc)) {
        if (row < t->rows())
            return t->cellAt(row, col).firstCursorPosition();
        row -= t->rows();
    }
    return {};
}

// Where two files first differ, with some bytes before and after, to keep failures short.
std::string difference(const QByteArray &expected, const QByteArray &actual)
{
    qsizetype i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    if (i == expected.size() && i == actual.size())
        return {};
    const qsizetype from = std::max<qsizetype>(0, i - 120);
    return "at byte " + std::to_string(i) + "\nexpected: " + expected.mid(from, 240).toStdString() +
           "\nactual:   " + actual.mid(from, 240).toStdString();
}

QImage page(const PageLayout &pages, int n)
{
    QImage image(pages.pageSizePx().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    pages.paintPage(painter, n);
    return image;
}

} // namespace

TEST(TableChains, ALongTableIsCutBetweenFreeRowsAndWrittenAsTheOneTableOfTheFile)
{
    const QByteArray file = longTableFile();
    const std::unique_ptr<Document> whole = read(file, false);
    const std::unique_ptr<Document> chained = read(file, true);
    ASSERT_EQ(topLevelTables(*whole).size(), 2u);
    const std::vector<QTextTable *> parts = topLevelTables(*chained);
    ASSERT_GT(parts.size(), 4u) << "the long table is held in parts";
    EXPECT_EQ(parts.front()->rows(), 203) << "not cut inside the cells merged over rows 197..202";
    EXPECT_EQ(parts.back()->rows(), 2) << "the short table stays whole";
    EXPECT_TRUE(hasTableChains(*chained));
    EXPECT_FALSE(hasTableChains(*whole));

    EXPECT_EQ(writeRvf(*chained), file) << "the unchanged document is written byte for byte";
    EXPECT_EQ(writeRtf(*chained), writeRtf(*whole));
    for (TextEncoding e : {TextEncoding::Cp1251, TextEncoding::Utf16})
        EXPECT_EQ(writePlainText(*chained, e), writePlainText(*whole, e));
    QTemporaryDir dir;
    for (const char *name : {"chained.html", "whole.html"})
        ASSERT_TRUE(exportHtml(name[0] == 'c' ? *chained : *whole, dir.filePath(name),
                               QStringLiteral("Свод"), QStringLiteral("pic"), nullptr));
    QFile a(dir.filePath("chained.html")), b(dir.filePath("whole.html"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(TableChains, AnRtfFileIsReadIntoAChainOfTheSameTable)
{
    const QByteArray rtf = writeRtf(*read(longTableFile(), false));
    Document whole, chained;
    QString error;
    ASSERT_TRUE(readRtf(rtf, whole, &error)) << error.toStdString();
    ASSERT_TRUE(readRtf(rtf, chained, &error, /*chainLongTables=*/true)) << error.toStdString();
    const std::vector<QTextTable *> parts = topLevelTables(chained);
    ASSERT_GT(parts.size(), 4u);
    EXPECT_EQ(parts.front()->rows(), 203) << "not cut inside the cells merged over rows 197..202";
    const std::string d = difference(writeRvf(whole), writeRvf(chained));
    EXPECT_TRUE(d.empty()) << d;
    EXPECT_EQ(writeRtf(chained), writeRtf(whole));
    const PageLayout a(whole), b(chained);
    ASSERT_EQ(b.pageCount(), a.pageCount());
    for (int n : {1, 2, a.pageCount()})
        EXPECT_TRUE(page(b, n) == page(a, n)) << "page " << n;
}

TEST(TableChains, PagesAreLaidOutAndPaintedAsFromTheWholeTable)
{
    const QByteArray file = longTableFile();
    const PageLayout whole(*read(file, false)), chained(*read(file, true));
    ASSERT_EQ(chained.pageCount(), whole.pageCount());
    ASSERT_GT(whole.pageCount(), 10);
    // The first page, the pages where the first cuts fall, and the last.
    for (int n : {1, 2, 5, 6, 7, whole.pageCount()})
        EXPECT_TRUE(page(chained, n) == page(whole, n)) << "page " << n;
}

// A command on the chained document must give what it gives on the whole table, at the same
// cell (row counted from the table's first).
TEST(TableChains, CommandsOnTheWholeTableActOnAllItsParts)
{
    struct Case
    {
        const char *name;
        int row;
        int selectedRows; // cells of columns 1..3 selected down so many rows; 0: the caret
        std::function<bool(Document &, QTextCursor &)> command;
    };
    const Case cases[] = {
        {"insert a column", 650, 0,
         [](Document &d, QTextCursor &c) { return insertTableColumns(d, c, true); }},
        {"remove a column", 30, 0,
         [](Document &d, QTextCursor &c) { return removeTableColumns(d, c); }},
        {"sort the selected rows descending by the amount", 210, 40,
         [](Document &d, QTextCursor &c) {
             SortOptions o;
             o.column = 2;
             o.ascending = false;
             return sortTableRows(d, c, o);
         }},
        {"table to text", 500, 0, [](Document &d, QTextCursor &c) { return tableToText(d, c); }},
        {"remove the table", 1100, 0,
         [](Document &d, QTextCursor &c) { return removeTable(d, c); }},
        {"insert rows in a part", 410, 0,
         [](Document &d, QTextCursor &c) { return insertTableRows(d, c, false); }},
        {"split the table in a part", 620, 0,
         [](Document &d, QTextCursor &c) { return splitTable(d, c); }},
        {"type into a cell", 777, 0,
         [](Document &d, QTextCursor &c) {
             d.insertText(c, QStringLiteral("правка"), d.charFormat(textStyleAt(c)));
             return true;
         }},
    };
    const QByteArray file = longTableFile();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<Document> whole = read(file, false);
        const std::unique_ptr<Document> chained = read(file, true);
        QTextCursor w = cellCursor(*whole, k.row, 1), c = cellCursor(*chained, k.row, 1);
        if (k.selectedRows > 0) {
            w.setPosition(cellCursor(*whole, k.row + k.selectedRows - 1, 3).position(),
                          QTextCursor::KeepAnchor);
            c.setPosition(cellCursor(*chained, k.row + k.selectedRows - 1, 3).position(),
                          QTextCursor::KeepAnchor);
            ASSERT_TRUE(c.hasComplexSelection()) << "the rows lie in one part";
        }
        ASSERT_TRUE(k.command(*whole, w));
        ASSERT_TRUE(k.command(*chained, c));
        const std::string d = difference(writeRvf(*whole), writeRvf(*chained));
        EXPECT_TRUE(d.empty()) << d;
    }
}

TEST(TableChains, RemovingAllRowsOfOnePartKeepsTheRestOneTable)
{
    const QByteArray file = longTableFile();
    const std::unique_ptr<Document> whole = read(file, false);
    const std::unique_ptr<Document> chained = read(file, true);
    QTextTable *second = topLevelTables(*chained)[1];
    const int first = topLevelTables(*chained)[0]->rows(), count = second->rows();
    QTextCursor c = second->cellAt(0, 0).firstCursorPosition();
    c.setPosition(second->cellAt(count - 1, 3).lastPosition(), QTextCursor::KeepAnchor);
    ASSERT_TRUE(removeTableRows(*chained, c));
    QTextTable *t = topLevelTables(*whole)[0];
    QTextCursor w = t->cellAt(first, 0).firstCursorPosition();
    w.setPosition(t->cellAt(first + count - 1, 3).lastPosition(), QTextCursor::KeepAnchor);
    ASSERT_TRUE(removeTableRows(*whole, w));
    const std::string d = difference(writeRvf(*whole), writeRvf(*chained));
    EXPECT_TRUE(d.empty()) << d;
}

TEST(TableChains, AStyleGivenToEverythingLeavesTheJointsWithoutHeight)
{
    const std::unique_ptr<Document> chained = read(longTableFile(), true);
    QTextCursor all(chained->textDocument());
    all.select(QTextCursor::Document);
    changeParagraphLook(*chained, all, [](ParaStyle &s) { s.spaceBefore = 12; });
    EXPECT_TRUE(hasTableChains(*chained));
    const std::unique_ptr<Document> back = read(writeRvf(*chained), false);
    EXPECT_EQ(topLevelTables(*back).size(), 2u) << "still written as one table";
}

TEST(TableChains, ATableInsideACellOfAPartIsATableOfItsOwn)
{
    Document source(StyleSheet::tableDefault());
    Table t = source.addTable(1, 3);
    t.appendRows(kRows - 1);
    for (int r = 0; r < kRows; ++r)
        t.setCellText(r, 0, QString::number(r));
    QTextCursor cell = t.qtTable()->cellAt(700, 1).firstCursorPosition();
    source.insertTable(cell, 2, 1);
    const QByteArray file = writeRvf(source);

    const std::unique_ptr<Document> whole = read(file, false);
    const std::unique_ptr<Document> chained = read(file, true);
    const auto inner = [](const Document &doc) {
        QTextCursor c = cellCursor(doc, 700, 1);
        c.movePosition(QTextCursor::NextBlock);
        return c;
    };
    QTextCursor w = inner(*whole), c = inner(*chained);
    ASSERT_NE(c.currentTable(), nullptr);
    EXPECT_FALSE(inTableChain(*chained, c));
    ASSERT_TRUE(insertTableColumns(*whole, w, true));
    ASSERT_TRUE(insertTableColumns(*chained, c, true));
    EXPECT_EQ(c.currentTable()->columns(), 2) << "the inner table got the column";
    EXPECT_TRUE(hasTableChains(*chained)) << "the long table stays in parts";
    const std::string d = difference(writeRvf(*whole), writeRvf(*chained));
    EXPECT_TRUE(d.empty()) << d;
}
