// Structure of documents: styles, paragraphs, tables, search and replace, moving documents.
#include "fixtures.h"
#include "richtext/document.h"
#include "richtext/search.h"
#include "richtext/table.h"
#include "structure_dump.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Text styles of every fragment holding `text`, in document order.
std::vector<int> stylesOfText(const Document &doc, const QString &text)
{
    std::vector<int> out;
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == text)
                out.push_back(Document::styleOf(it.fragment().charFormat()));
    return out;
}

QTextCharFormat formatOfText(const Document &doc, const QString &text)
{
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    ADD_FAILURE() << "no fragment with " << text.toStdString();
    return {};
}

QStringList paragraphs(const Document &doc)
{
    QStringList out;
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

} // namespace

TEST(Styles, RedefiningAStyleRestylesParagraphsAndTableCells)
{
    Document doc(StyleSheet::tableDefault());
    doc.addParagraph(QStringLiteral("Заголовок"), 11);
    Table t = doc.addTable(2, 2);
    t.setCellText(0, 0, QStringLiteral("Итого"), 12);
    t.setCellText(1, 1, QStringLiteral("строка"), 11);
    Table nested = t.insertNestedTable(1, 0, 1, 1);
    nested.setCellText(0, 0, QStringLiteral("внутри"), 11);

    TextStyle s = doc.styles().text[11];
    s.size = 14;
    s.italic = true;
    doc.setTextStyle(11, s);

    for (const QString &text :
         {QStringLiteral("Заголовок"), QStringLiteral("строка"), QStringLiteral("внутри")}) {
        const QTextCharFormat f = formatOfText(doc, text);
        EXPECT_EQ(f.fontPointSize(), 14) << text.toStdString();
        EXPECT_TRUE(f.fontItalic()) << text.toStdString();
        EXPECT_EQ(Document::styleOf(f), 11);
    }
    const QTextCharFormat other = formatOfText(doc, QStringLiteral("Итого"));
    EXPECT_EQ(other.fontPointSize(), 8);
    EXPECT_EQ(other.fontWeight(), QFont::Bold);
    EXPECT_FALSE(other.fontItalic());

    // Text added after the redefinition takes the new look too.
    t.setCellText(0, 1, QStringLiteral("после"), 11);
    doc.addParagraph(QStringLiteral("абзац после"), 11);
    for (const QString &text : {QStringLiteral("после"), QStringLiteral("абзац после")})
        EXPECT_EQ(formatOfText(doc, text).fontPointSize(), 14) << text.toStdString();
}

TEST(Styles, FindOrAddReusesAnEqualLookAndAppendsANewOne)
{
    Document doc;
    TextStyle copy = doc.styles().text[0];
    copy.name = QStringLiteral("другое имя");
    EXPECT_EQ(doc.findOrAddTextStyle(copy), 0); // the name does not count
    copy.italic = true;
    const int next = int(StyleSheet::documentDefault().text.size());
    doc.addParagraph(QStringLiteral("до"), next); // not in the sheet yet: style 0
    const int added = doc.findOrAddTextStyle(copy);
    EXPECT_EQ(added, next);
    EXPECT_EQ(doc.findOrAddTextStyle(copy), added);
    doc.addParagraph(QStringLiteral("после"), next);
    EXPECT_EQ(stylesOfText(doc, QStringLiteral("до")), std::vector<int>{0});
    EXPECT_EQ(stylesOfText(doc, QStringLiteral("после")), std::vector<int>{added});
    EXPECT_TRUE(formatOfText(doc, QStringLiteral("после")).fontItalic());
}

TEST(Styles, RedefiningAParagraphStyleKeepsPageBreaks)
{
    Document doc;
    doc.addParagraph(QStringLiteral("один"), 0, 1);
    doc.addParagraph(QStringLiteral("два"), 0, 1, true);
    ParaStyle p = doc.styles().para[1];
    p.align = Align::Right;
    doc.setParaStyle(1, p);
    QTextBlock second = doc.textDocument()->lastBlock();
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(second.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
}

TEST(Paragraphs, LineBreaksStartParagraphsAndTheFirstAddFillsTheEmptyDocument)
{
    Document doc;
    EXPECT_TRUE(doc.isEmpty());
    doc.addParagraph(QStringLiteral("первая\rвторая\r\nтретья"), 1, 2);
    doc.addText(QStringLiteral(" и хвост\rновая"), 3);
    EXPECT_EQ(paragraphs(doc),
              (QStringList{QStringLiteral("первая"), QStringLiteral("вторая"),
                           QStringLiteral("третья и хвост"), QStringLiteral("новая")}));
    EXPECT_EQ(stylesOfText(doc, QStringLiteral(" и хвост")), std::vector<int>{3});
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().intProperty(kParaStyleNo), 2);
}

TEST(Paragraphs, AParagraphAfterATableFollowsItDirectly)
{
    Document doc;
    doc.addParagraph(QStringLiteral("до"));
    doc.addTable(1, 1);
    doc.addParagraph(QStringLiteral("после"), 0, 0, true);
    EXPECT_EQ(doc.textDocument()->lastBlock().text(), QStringLiteral("после"));
    EXPECT_EQ(doc.textDocument()->lastBlock().blockFormat().pageBreakPolicy(),
              QTextFormat::PageBreak_AlwaysBefore);
    // before, the table's one cell, after
    EXPECT_EQ(doc.textDocument()->blockCount(), 3);
}

TEST(Tables, CountsAppendAndIndexErrors)
{
    Document doc;
    Table t = doc.addTable(3, 2);
    EXPECT_EQ(t.rows(), 3);
    EXPECT_EQ(t.columns(), 2);
    t.appendRows(2);
    EXPECT_EQ(t.rows(), 5);
    EXPECT_THROW(t.setCellText(5, 0, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(t.insertRows(7, 1), std::out_of_range);
    EXPECT_THROW(doc.addTable(0, 3), std::out_of_range);
}

TEST(Tables, CanMergeFollowsTheRules)
{
    struct Case
    {
        int top, left, colSpan, rowSpan;
        bool ok;
        const char *why;
    };
    const Case cases[] = {
        {0, 0, 2, 1, true, "two cells of a row"},
        {0, 0, 1, 3, true, "three cells of a column"},
        {0, 0, 2, 2, false, "rows and columns at once"},
        {0, 0, 1, 1, false, "a single cell"},
        {0, 3, 2, 1, false, "past the last column"},
        {3, 0, 1, 2, false, "past the last row"},
        {-1, 0, 2, 1, false, "negative row"},
        {0, 0, 0, 1, false, "zero span"},
    };
    for (const Case &c : cases) {
        Document doc;
        Table t = doc.addTable(4, 4);
        EXPECT_EQ(t.canMerge(c.top, c.left, c.colSpan, c.rowSpan), c.ok) << c.why;
        EXPECT_EQ(t.merge(c.top, c.left, c.colSpan, c.rowSpan), c.ok) << c.why;
    }
}

TEST(Tables, MergedCellsAreNotCutInPart)
{
    Document doc;
    Table t = doc.addTable(4, 4);
    ASSERT_TRUE(t.merge(0, 1, 2, 1)); // row 0, columns 1..2
    EXPECT_FALSE(t.canMerge(0, 0, 2, 1)) << "would take half of the merged cell";
    EXPECT_FALSE(t.canMerge(0, 1, 2, 1)) << "already one cell";
    EXPECT_TRUE(t.canMerge(0, 0, 3, 1)) << "covers the merged cell whole";
    ASSERT_TRUE(t.merge(1, 3, 1, 3)); // column 3, rows 1..3
    EXPECT_FALSE(t.canMerge(2, 3, 1, 2));
    EXPECT_FALSE(t.canMerge(2, 2, 2, 1));
    EXPECT_EQ(t.columnSpan(0, 1), 2);
    EXPECT_EQ(t.rowSpan(1, 3), 3);
}

TEST(Tables, InsertedRowsCopyThePatternRowsLook)
{
    Document doc;
    Table t = doc.addTable(3, 3);
    t.setCellFill(1, 0, Qt::yellow);
    t.setCellLineColors(1, 1, {Qt::red, Qt::green, Qt::blue, Qt::black});
    t.setCellVAlign(1, 2, VAlign::Bottom);
    t.setCellParaStyle(1, 2, 2);
    t.setCellText(1, 0, QStringLiteral("образец"), 8);
    t.merge(1, 0, 2, 1);

    t.insertRows(2, 2); // pattern: row 1
    ASSERT_EQ(t.rows(), 5);
    for (int r : {2, 3}) {
        EXPECT_EQ(t.cellFill(r, 0), QColor(Qt::yellow)) << r;
        EXPECT_EQ(t.columnSpan(r, 0), 2) << "the pattern's merge is copied";
        EXPECT_EQ(t.cellVAlign(r, 2), VAlign::Bottom);
        EXPECT_EQ(t.cellText(r, 0), QString()) << "the look, not the text";
        QTextBlock b = t.qtTable()->cellAt(r, 2).firstCursorPosition().block();
        EXPECT_EQ(b.blockFormat().intProperty(kParaStyleNo), 2);
    }
    // Row 0 as pattern does not reach the new rows inserted before row 1.
    t.insertRows(0, 1);
    EXPECT_EQ(t.cellFill(0, 0), QColor());
    EXPECT_EQ(t.cellText(2, 0), QStringLiteral("образец"));

    Table u = doc.addTable(2, 2);
    u.setCellLineColors(0, 1, {Qt::red, Qt::green, Qt::blue, Qt::black});
    u.insertRows(1, 1);
    const CellLineColors c = u.cellLineColors(1, 1);
    EXPECT_EQ(c.left, QColor(Qt::red));
    EXPECT_EQ(c.bottom, QColor(Qt::black));
}

TEST(Tables, InsertedRowsTakeThePatternsTextStyleAndGrowACellMergedAcrossThem)
{
    Document doc(StyleSheet::tableDefault());
    Table t = doc.addTable(3, 3);
    t.setCellText(0, 0, QStringLiteral("шапка"), 12, 1);
    t.setCellFill(0, 0, Qt::yellow);
    ASSERT_TRUE(t.merge(0, 2, 1, 3)); // column 2, rows 0..2
    t.insertRows(1, 2);               // inside the merged cell; pattern: row 0
    ASSERT_EQ(t.rows(), 5);
    EXPECT_EQ(t.rowSpan(0, 2), 5) << "the merged cell grows over the new rows";
    for (int r : {1, 2}) {
        EXPECT_EQ(t.cellFill(r, 0), QColor(Qt::yellow)) << r;
        EXPECT_EQ(t.columnSpan(r, 1), 1) << r;
        const QTextBlock b = t.qtTable()->cellAt(r, 0).firstCursorPosition().block();
        EXPECT_EQ(Document::styleOf(b.charFormat()), 12) << "an empty new cell shows its style";
        EXPECT_EQ(b.blockFormat().intProperty(kParaStyleNo), 1);
    }
    EXPECT_EQ(t.cellText(3, 0), QString());
    t.appendRows(2); // pattern: the last row
    ASSERT_EQ(t.rows(), 7);
    EXPECT_EQ(t.rowSpan(0, 2), 5) << "appended rows lie outside the merged cell";
    EXPECT_EQ(t.rowSpan(5, 2), 1);
}

TEST(Tables, CellTextAppendsLinesAsParagraphsAndAlignmentCoversThemAll)
{
    Document doc;
    Table t = doc.addTable(1, 2);
    t.appendCellText(0, 0, QStringLiteral("Фамилия"), 11);
    t.appendCellText(0, 0, QStringLiteral(" Имя\rОтчество"), 12, 1);
    EXPECT_EQ(t.cellText(0, 0), QStringLiteral("Фамилия Имя\nОтчество"));
    t.setCellParaStyle(0, 0, 2);
    QTextTableCell cell = t.qtTable()->cellAt(0, 0);
    int blocks = 0;
    for (QTextBlock b = cell.firstCursorPosition().block();
         b.isValid() && b.position() <= cell.lastCursorPosition().position();
         b = b.next(), ++blocks)
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(blocks, 2);
    t.setCellText(0, 0, QStringLiteral("заново"));
    EXPECT_EQ(t.cellText(0, 0), QStringLiteral("заново"));
}

TEST(Tables, ColumnWidthsAndCaretTable)
{
    Document doc;
    doc.addParagraph(QStringLiteral("текст"));
    Table t = doc.addTable(2, 3);
    t.setColumnWidth(0, ColumnWidth::fixed(100));
    t.setColumnWidth(2, ColumnWidth::fromCaption(doc, 10, 0));
    EXPECT_EQ(t.columnWidth(0).px, 100);
    EXPECT_EQ(t.columnWidth(1).kind, ColumnWidth::Auto);
    EXPECT_NEAR(t.columnWidth(2).px, 10 * doc.xWidth(0), 1e-9);
    Table inner = t.insertNestedTable(1, 1, 2, 2);
    inner.setCellText(1, 1, QStringLiteral("глубоко"));

    EXPECT_FALSE(doc.tableAtCaret().has_value());
    doc.caret() = inner.cellCursor(1, 1);
    ASSERT_TRUE(doc.tableAtCaret().has_value());
    EXPECT_TRUE(*doc.tableAtCaret() == inner);
    doc.caret() = t.cellCursor(0, 0);
    EXPECT_TRUE(*doc.tableAtCaret() == t);
}

TEST(Search, WholeWordUsesOnlyTheDelimiterSet)
{
    struct Case
    {
        const char *text;
        bool found;
    };
    const Case cases[] = {
        {"Сумма", true},    {"Сумма.", false},   {"Итого,Сумма,всего", true},
        {"(Сумма)", false}, {"СуммаНДС", false}, {"по Сумма ", true},
        {"сумма", false}, // case matters
    };
    for (const Case &c : cases) {
        Document doc;
        doc.addParagraph(QString::fromUtf8(c.text));
        doc.moveCaretToStart();
        EXPECT_EQ(findNext(doc, QStringLiteral("Сумма")), c.found) << c.text;
    }
    Document doc;
    doc.addParagraph(QStringLiteral("сумма"));
    SearchOptions anyCase;
    anyCase.caseSensitive = false;
    doc.moveCaretToStart();
    EXPECT_TRUE(findNext(doc, QStringLiteral("Сумма"), anyCase));
}

TEST(Search, FindsThroughTablesAndNestedTablesInOrder)
{
    Document doc;
    doc.addParagraph(QStringLiteral("метка"));
    Table t = doc.addTable(2, 2);
    t.setCellText(0, 1, QStringLiteral("метка"));
    Table inner = t.insertNestedTable(1, 0, 1, 1);
    inner.setCellText(0, 0, QStringLiteral("x метка"));
    doc.addParagraph(QStringLiteral("метка"));

    doc.moveCaretToStart();
    std::vector<const void *> tables;
    while (findNext(doc, QStringLiteral("метка")))
        tables.push_back(doc.caret().currentTable());
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0], nullptr);
    EXPECT_EQ(tables[1], t.qtTable());
    EXPECT_EQ(tables[2], inner.qtTable());
    EXPECT_EQ(tables[3], nullptr);
}

TEST(Replace, TextInTheHitsFormatUpToNTimes)
{
    Document doc;
    doc.addParagraph(QStringLiteral("ФИО ФИО"), 7);
    doc.addParagraph(QStringLiteral("ФИО"), 1);
    doc.moveCaretToStart();
    EXPECT_EQ(replaceText(doc, QStringLiteral("ФИО"), QStringLiteral("Иванов ФИО"), {}, 2), 2);
    EXPECT_EQ(paragraphs(doc),
              (QStringList{QStringLiteral("Иванов ФИО Иванов ФИО"), QStringLiteral("ФИО")}));
    EXPECT_EQ(Document::styleOf(formatOfText(doc, QStringLiteral("Иванов"))), 7);

    doc.moveCaretToStart();
    EXPECT_EQ(replaceText(doc, QStringLiteral("ФИО"), QStringLiteral("Петров")), 3)
        << "all hits; inserted text is not searched again";
    EXPECT_EQ(stylesOfText(doc, QStringLiteral("Петров")), std::vector<int>{1});
}

TEST(Replace, WithADocumentHoldingATableContinuesAfterTheInsertedContent)
{
    Document target;
    target.addParagraph(QStringLiteral("Начало ПОЛЕ середина ПОЛЕ конец"));
    Document insert;
    Table t = insert.addTable(2, 2);
    t.setCellText(0, 0, QStringLiteral("ПОЛЕ")); // must not be found again
    t.setCellText(1, 1, QStringLiteral("ячейка"));

    target.moveCaretToStart();
    EXPECT_EQ(replaceWithDocument(target, QStringLiteral("ПОЛЕ"), insert), 2);
    int tables = 0;
    for (QTextFrame *f : target.textDocument()->rootFrame()->childFrames())
        tables += qobject_cast<QTextTable *>(f) != nullptr;
    EXPECT_EQ(tables, 2);
    const QString plain = target.textDocument()->toPlainText();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Начало "))) << plain.toStdString();
    EXPECT_TRUE(plain.endsWith(QStringLiteral(" конец"))) << plain.toStdString();
    EXPECT_EQ(plain.count(QStringLiteral("ПОЛЕ")), 2);
    EXPECT_EQ(plain.count(QStringLiteral("середина")), 1);
}

TEST(Replace, InsertedStylesAreMappedOntoTheTargetSheet)
{
    Document target(StyleSheet::documentDefault());
    target.addParagraph(QStringLiteral("X"));
    Document source(StyleSheet::tableDefault()); // its style 8 is Arial 8 bold, 12 is extra
    source.addParagraph(QStringLiteral("итог"), 8);
    source.addParagraph(QStringLiteral("добавочный"), 12);
    target.moveCaretToStart();
    ASSERT_EQ(replaceWithDocument(target, QStringLiteral("X"), source), 1);
    const int itog = stylesOfText(target, QStringLiteral("итог")).at(0);
    EXPECT_TRUE(target.styles().text[itog].sameLook(source.styles().text[8]));
    EXPECT_NE(itog, 8) << "the target's own style 8 looks different";
    const int extra = stylesOfText(target, QStringLiteral("добавочный")).at(0);
    EXPECT_TRUE(target.styles().text[extra].sameLook(source.styles().text[12]));
}

TEST(Append, DocumentsFollowEachOtherOptionallyOnANewPage)
{
    Document main;
    Document part;
    part.addParagraph(QStringLiteral("часть"), 2, 1);
    Table t = part.addTable(1, 1);
    t.setCellText(0, 0, QStringLiteral("в таблице"));

    appendDocument(main, part, true);
    EXPECT_EQ(main.textDocument()->firstBlock().text(), QStringLiteral("часть"));
    EXPECT_EQ(main.textDocument()->firstBlock().blockFormat().pageBreakPolicy(),
              QTextFormat::PageBreak_Auto)
        << "no break before the first content";
    appendDocument(main, part, true);
    QStringList p = paragraphs(main);
    EXPECT_EQ(p.count(QStringLiteral("часть")), 2);
    int breaks = 0;
    for (QTextBlock b = main.textDocument()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore) {
            ++breaks;
            EXPECT_EQ(b.text(), QStringLiteral("часть"));
        }
    EXPECT_EQ(breaks, 1);
}

TEST(Measure, HeightGrowsWithContentAndXWidthWithTheFont)
{
    Document doc;
    const double empty = doc.layoutHeight();
    for (int i = 0; i < 20; ++i)
        doc.addParagraph(QStringLiteral("строка %1").arg(i));
    const double twenty = doc.layoutHeight();
    EXPECT_GT(twenty, empty);
    doc.pageSetup().landscape = true; // wider text, same line count
    EXPECT_NEAR(doc.layoutHeight(), twenty, 1);
    EXPECT_GT(doc.xWidth(0), doc.xWidth(10)) << "12 points against 8";
    EXPECT_GT(doc.xWidth(10), 0);
}

TEST(Clone, KeepsTheStructure)
{
    Document doc(StyleSheet::tableDefault());
    doc.addParagraph(QStringLiteral("первый"), 1, 1);
    Table t = doc.addTable(2, 3);
    t.merge(0, 0, 2, 1);
    t.setCellText(1, 2, QStringLiteral("ячейка"), 12);
    t.setCellFill(1, 1, Qt::cyan);
    t.insertNestedTable(1, 0, 1, 2);
    doc.addParagraph(QStringLiteral("последний"), 2, 2, true);
    std::unique_ptr<Document> copy = doc.clone();
    EXPECT_EQ(dumpDifference(dumpStructure(doc), dumpStructure(*copy)), "");

    // Every feature, the text character by character, and the page setup.
    std::unique_ptr<Document> full = makeFullDocument();
    std::unique_ptr<Document> fullCopy = full->clone();
    EXPECT_EQ(dumpDifference(dumpStructure(*full), dumpStructure(*fullCopy)), "");
    EXPECT_EQ(fullCopy->textDocument()->toRawText(), full->textDocument()->toRawText());
    EXPECT_EQ(fullCopy->textDocument()->blockCount(), full->textDocument()->blockCount());
}

TEST(Clone, ListsAndPlainFramesFromElsewhereAreCopiedToo)
{
    // Content pasted from outside may hold Qt lists and frames, which we never make ourselves.
    for (const bool withFrame : {false, true}) {
        Document doc;
        doc.addTable(1, 2).setCellText(0, 1, QStringLiteral("ячейка"));
        QTextCursor c(doc.textDocument());
        c.movePosition(QTextCursor::End);
        c.insertList(QTextListFormat::ListDisc);
        c.insertText(QStringLiteral("первый"));
        c.insertBlock();
        c.insertText(QStringLiteral("второй"));
        if (withFrame) {
            c.movePosition(QTextCursor::End);
            c.insertFrame(QTextFrameFormat())
                ->firstCursorPosition()
                .insertText(QStringLiteral("рамка"));
        }
        std::unique_ptr<Document> copy = doc.clone();
        EXPECT_EQ(copy->textDocument()->toPlainText(), doc.textDocument()->toPlainText());
        int listed = 0;
        for (QTextBlock b = copy->textDocument()->begin(); b.isValid(); b = b.next())
            if (QTextList *list = b.textList()) {
                EXPECT_EQ(list->document(), copy->textDocument()) << "the list is the copy's own";
                ++listed;
            }
        EXPECT_EQ(listed, 2) << withFrame;
        EXPECT_EQ(copy->textDocument()->rootFrame()->childFrames().size(), withFrame ? 2 : 1);
    }
}
