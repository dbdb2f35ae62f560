// Our own page layout: rows are never split between pages, a row that does not fit moves on
// whole, rows joined by a merged cell stay together, and what is printed is what was counted.
#include "fixtures.h"
#include "richtext/document_io.h"
#include "richtext/flow_layout.h"
#include "richtext/pagination.h"
#include "richtext/table.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// A report: a heading, a table of `rows` rows under a header row, every `tallEvery`-th row
// three lines high, and a closing paragraph.
std::unique_ptr<Document> report(int rows, int tallEvery = 7)
{
    auto doc = std::make_unique<Document>(StyleSheet::tableDefault());
    doc->addParagraph(QStringLiteral("Ведомость начислений"), 11, 1);
    Table t = doc->addTable(1, 3);
    t.setCellText(0, 0, QStringLiteral("№"), 12, 1);
    t.setCellText(0, 1, QStringLiteral("Сотрудник"), 12, 1);
    t.setCellText(0, 2, QStringLiteral("Сумма"), 12, 1);
    t.setColumnWidth(1, ColumnWidth::fromCaption(*doc, 20, 11));
    t.appendRows(rows);
    for (int r = 1; r <= rows; ++r) {
        t.setCellText(r, 0, QString::number(r), 11, 2);
        t.setCellText(r, 1,
                      r % tallEvery == 0 ? QStringLiteral("Фамилия\rИмя\rОтчество")
                                         : QStringLiteral("Сотрудник %1").arg(r),
                      11);
        t.setCellText(r, 2, QString::number(r * 101.25, 'f', 2), 11, 2);
    }
    doc->addParagraph(QStringLiteral("Главный бухгалтер"), 11);
    return doc;
}

Table firstTable(Document &doc)
{
    QTextFrame *root = doc.textDocument()->rootFrame();
    return Table(&doc, qobject_cast<QTextTable *>(root->childFrames().value(0)));
}

FlowLayout::RowPlace place(const PageLayout &pages, int row, int table = 0)
{
    const std::optional<FlowLayout::RowPlace> p = pages.flowLayout()->rowPlace(table, row);
    EXPECT_TRUE(p.has_value()) << "row " << row;
    return p.value_or(FlowLayout::RowPlace{});
}

// Every row lies whole inside the text area of its page, below the row before it.
void expectRowsWhole(const PageLayout &pages, int rows)
{
    const QRectF text = pages.textRectPx();
    FlowLayout::RowPlace last;
    for (int r = 0; r < rows; ++r) {
        const FlowLayout::RowPlace p = place(pages, r);
        EXPECT_GE(p.top, text.top()) << "row " << r;
        EXPECT_LE(p.bottom, text.bottom()) << "row " << r;
        EXPECT_TRUE(p.page > last.page || (p.page == last.page && p.top > last.bottom))
            << "row " << r;
        last = p;
    }
}

// The last row that starts on page 1.
int lastRowOnFirstPage(const PageLayout &pages)
{
    int r = 0;
    while (place(pages, r + 1).page == 1)
        ++r;
    return r;
}

QImage pageImage(const PageLayout &pages, int page)
{
    QImage img(pages.pageSizePx().toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    pages.paintPage(painter, page);
    return img;
}

bool showsSomething(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

} // namespace

TEST(PageLayout, PrintedPagesAreTheCountedPagesAndRowsAreNeverSplit)
{
    const std::unique_ptr<Document> doc = report(600);
    const PageCaption caption{true, QStringLiteral("Ведомость")};
    PageLayout pages(*doc, caption);
    ASSERT_NE(pages.flowLayout(), nullptr);
    ASSERT_GT(pages.pageCount(), 5);
    expectRowsWhole(pages, 601);
    EXPECT_EQ(pages.captionText(pages.pageCount()),
              QStringLiteral("Ведомость Лист %1 из %1 ").arg(pages.pageCount()));

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(exportPdf(*doc, dir.filePath("report.pdf"), caption, &error))
        << error.toStdString();
    EXPECT_EQ(pdfPages(readAll(dir.filePath("report.pdf"))), pages.pageCount());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(printDocument(*doc, printer, {}, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(readAll(dir.filePath("printed.pdf"))), pages.pageCount());

    // The rows were laid out while held back from Qt; once in Qt they lie where they lay.
    doc->textDocument();
    PageLayout again(*doc, caption);
    ASSERT_EQ(again.pageCount(), pages.pageCount());
    for (int r : {0, 1, 7, 299, 600}) {
        EXPECT_EQ(place(again, r).page, place(pages, r).page) << r;
        EXPECT_DOUBLE_EQ(place(again, r).top, place(pages, r).top) << r;
    }
}

// Height of the rows of the first table (from the top of the first to the bottom of the
// last), with the table frame and the border around the cells added.
double tableHeight(const Document &doc)
{
    PageLayout pages(doc);
    EXPECT_NE(pages.flowLayout(), nullptr);
    EXPECT_EQ(pages.pageCount(), 1);
    int last = 0;
    while (pages.flowLayout()->rowPlace(0, last + 1))
        ++last;
    const double frameAndBorders = 2 + 2;
    return place(pages, last).bottom - place(pages, 0).top + frameAndBorders;
}

TEST(PageLayout, RowsAreAsTallAsQtMakesThem)
{
    // Cells that wrap, paragraphs of several looks, empty cells and a merge down two rows: our
    // rows must add up to the height Qt's own layout gives the table.
    Document doc(StyleSheet::tableDefault());
    Table t = doc.addTable(8, 3);
    t.setColumnWidth(0, ColumnWidth::fromCaption(doc, 8, 11));
    t.setColumnWidth(1, ColumnWidth::fromCaption(doc, 14, 11));
    t.setCellText(0, 0, QStringLiteral("Начисления за отработанное время и доплаты"), 11);
    t.setCellText(1, 1, QStringLiteral("Оклад"), 11);
    t.appendCellText(1, 1, QStringLiteral(" по штатному расписанию"), 12);
    t.appendCellText(1, 1, QStringLiteral("\rвторой абзац"), 8, 2);
    t.setCellText(2, 2, QStringLiteral("Одно очень-очень-длинное-слово-без-пробелов-вовсе"), 11);
    t.setCellText(3, 0, QStringLiteral("\r\r"), 12);
    ASSERT_TRUE(t.merge(4, 2, 1, 2));
    t.setCellText(4, 2, QStringLiteral("объединена\rвниз\rна\rдве\rстроки"), 11);
    t.setCellText(6, 1, QStringLiteral("Итого"), 12, 1);

    EXPECT_DOUBLE_EQ(tableHeight(doc), doc.layoutHeight());

    // Automatic columns of a table of a set width share what the fixed ones leave.
    Document set(StyleSheet::tableDefault());
    Table u = set.addTable(3, 3);
    u.setBestWidth(300);
    u.setColumnWidth(0, ColumnWidth::fixed(60));
    u.setCellText(0, 1, QStringLiteral("Слова, которые в узкой графе переносятся на строки"), 11);
    u.setCellText(1, 2, QStringLiteral("И эти слова тоже переносятся не один раз"), 11);
    u.setCellText(2, 0, QStringLiteral("Перенос в фиксированной графе"), 11);
    EXPECT_DOUBLE_EQ(tableHeight(set), set.layoutHeight());

    // Words too long for any share of the width break anywhere, and the table stays on the sheet.
    Document wide(StyleSheet::tableDefault());
    Table w = wide.addTable(2, 4);
    for (int c = 0; c < 4; ++c)
        w.setCellText(c % 2, c, QString(60, QChar(0x0416)) + QStringLiteral(" и ещё"), 11);
    EXPECT_DOUBLE_EQ(tableHeight(wide), wide.layoutHeight());
}

TEST(PageLayout, ARowTallerThanTheRoomLeftMovesToTheNextPageWhole)
{
    std::unique_ptr<Document> doc = report(200, 1000);
    const int last = lastRowOnFirstPage(PageLayout(*doc));
    const FlowLayout::RowPlace firstOnPage2 = place(PageLayout(*doc), last + 1);
    ASSERT_EQ(firstOnPage2.page, 2);

    Table t = firstTable(*doc);
    t.setCellText(last, 1, QStringLiteral("одна\rдве\rтри\rчетыре"), 11);
    PageLayout pages(*doc);
    expectRowsWhole(pages, 201);
    const FlowLayout::RowPlace moved = place(pages, last);
    EXPECT_EQ(moved.page, 2);
    EXPECT_DOUBLE_EQ(moved.top, firstOnPage2.top) << "at the top of the next page";
    EXPECT_EQ(place(pages, last - 1).page, 1) << "the rows before it stay";
}

TEST(PageLayout, RowsJoinedByACellMergedAcrossThemStayOnOnePage)
{
    std::unique_ptr<Document> doc = report(200, 1000);
    const int last = lastRowOnFirstPage(PageLayout(*doc));
    Table t = firstTable(*doc);
    ASSERT_TRUE(t.merge(last, 2, 1, 2)); // the last row of page 1 with the first of page 2
    PageLayout pages(*doc);
    expectRowsWhole(pages, 201);
    EXPECT_EQ(place(pages, last).page, 2);
    EXPECT_EQ(place(pages, last + 1).page, 2);
}

TEST(PageLayout, ARowTallerThanAPageRunsOnOverThePagesAfterIt)
{
    Document doc(StyleSheet::tableDefault());
    Table t = doc.addTable(3, 2);
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QString::number(i);
    t.setCellText(0, 0, QStringLiteral("до"));
    t.setCellText(1, 0, lines.join(QLatin1Char('\r')), 11);
    t.setCellText(2, 0, QStringLiteral("после"));
    PageLayout pages(doc);
    ASSERT_NE(pages.flowLayout(), nullptr);
    EXPECT_GE(pages.pageCount(), 3);
    EXPECT_EQ(place(pages, 0).page, 1);
    EXPECT_EQ(place(pages, 1).page, 2) << "it starts on a page of its own";
    EXPECT_EQ(place(pages, 2).page, pages.pageCount());
    for (int p = 1; p <= pages.pageCount(); ++p)
        EXPECT_TRUE(showsSomething(pageImage(pages, p))) << "page " << p << " shows something";
}

TEST(PageLayout, MarginsLeavingNoRoomStillEndTheLayout)
{
    Document doc(StyleSheet::tableDefault());
    doc.pageSetup().topMm = 200;
    doc.pageSetup().bottomMm = 150; // more than the sheet's height
    doc.addParagraph(QStringLiteral("Заголовок"));
    Table t = doc.addTable(20, 2);
    t.setCellText(3, 0, QStringLiteral("1\r2\r3\r4\r5\r6\r7\r8"));
    PageLayout pages(doc);
    ASSERT_NE(pages.flowLayout(), nullptr);
    EXPECT_GE(pages.pageCount(), 1);
    EXPECT_LE(pages.pageCount(), 21) << "a page per row at most";
}

TEST(PageLayout, PaintsFillsAndTextWhereTheRowsWereCounted)
{
    std::unique_ptr<Document> doc = report(120, 1000);
    Table t = firstTable(*doc);
    // The name column, wider than its text in any font: the fill shows beside the text. (The
    // number column is as wide as its widest number, which some fonts fill to the edge.)
    t.setCellFill(100, 1, Qt::red);
    PageLayout pages(*doc);
    const FlowLayout::RowPlace p = place(pages, 100);
    ASSERT_GT(p.page, 1);
    const QImage img = pageImage(pages, p.page);
    const int y = int((p.top + p.bottom) / 2);
    int red = 0, dark = 0;
    for (int x = 0; x < img.width(); ++x) {
        const QColor px = img.pixelColor(x, y);
        red += px == QColor(Qt::red);
        dark += px.lightness() < 100;
    }
    EXPECT_GT(red, 10) << "the fill of row 100 on its page";
    EXPECT_GT(dark, 3) << "lines and text of the row";
    const QImage before = pageImage(pages, p.page - 1);
    for (int x = 0; x < before.width(); ++x)
        ASSERT_NE(before.pixelColor(x, y), QColor(Qt::red)) << "not on the page before";
}

TEST(PageLayout, APageBreakBeforeTheFirstParagraphPrintsNoBlankSheet)
{
    Document doc;
    doc.addParagraph(QStringLiteral("Первый лист"), 0, 0, true);
    doc.addParagraph(QStringLiteral("Второй лист"), 0, 0, true);
    PageLayout pages(doc);
    ASSERT_NE(pages.flowLayout(), nullptr);
    EXPECT_EQ(pages.pageCount(), 2);
    EXPECT_TRUE(showsSomething(pageImage(pages, 1)));
}

TEST(PageLayout, ATableOfASetWidthIsDrawnThatWide)
{
    Document doc(StyleSheet::tableDefault());
    Table t = doc.addTable(2, 3);
    t.setBestWidth(400);
    t.setColumnWidth(0, ColumnWidth::fixed(50));
    t.setCellText(0, 1, QStringLiteral("a"));
    t.setCellText(1, 2, QStringLiteral("b"));
    PageLayout pages(doc);
    const QImage img = pageImage(pages, 1);
    const FlowLayout::RowPlace row = place(pages, 0);
    const int y = int((row.top + row.bottom) / 2);
    int right = 0;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) != qRgb(255, 255, 255))
            right = x;
    EXPECT_NEAR(right, pages.textRectPx().left() + 400, 2) << "the frame's right edge";
}

TEST(PageLayout, NestedTablesAreLeftToQtsLayout)
{
    Document doc;
    Table t = doc.addTable(2, 2);
    t.insertNestedTable(0, 0, 2, 2).setCellText(1, 1, QStringLiteral("внутри"));
    PageLayout pages(doc);
    EXPECT_EQ(pages.flowLayout(), nullptr);
    EXPECT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(showsSomething(pageImage(pages, 1)));
}
