// Editing commands at a cursor: looks go through the style sheet, paragraphs through paragraph
// styles, tables keep the model in new cells, search and replace keep the hit's style.
#include "richtext/editing.h"
#include "richtext/rvf_format.h"
#include "richtext/table.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Every fragment and every empty paragraph carries a style number and looks exactly like that
// style (what belongs to the text itself, a link or a raise, aside).
void expectStyleModel(const Document &doc)
{
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next()) {
        ASSERT_TRUE(b.blockFormat().hasProperty(kParaStyleNo)) << b.text().toStdString();
        if (b.length() == 1) {
            EXPECT_GE(Document::styleOf(b.charFormat()), 0);
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const int no = Document::styleOf(f);
            ASSERT_GE(no, 0) << it.fragment().text().toStdString();
            QTextCharFormat expected = doc.charFormat(no);
            Document::keepOwnProperties(f, expected);
            EXPECT_EQ(f, expected) << it.fragment().text().toStdString();
        }
    }
}

int styleOfText(const Document &doc, const QString &text)
{
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == text)
                return Document::styleOf(it.fragment().charFormat());
    ADD_FAILURE() << "no fragment " << text.toStdString();
    return -1;
}

QTextCursor select(const Document &doc, const QString &text)
{
    QTextCursor c = doc.textDocument()->find(text);
    EXPECT_FALSE(c.isNull()) << text.toStdString();
    return c;
}

const auto bold = [](TextStyle &s) { s.bold = true; };

} // namespace

TEST(EditingLook, BoldOnASelectionGivesItTheStyleWithThatLook)
{
    Document doc;
    doc.addParagraph(QStringLiteral("один два три"));
    const size_t sheet = doc.styles().text.size();
    changeTextLook(doc, select(doc, QStringLiteral("два")), bold);

    const int no = styleOfText(doc, QStringLiteral("два"));
    EXPECT_TRUE(doc.styles().text[no].bold);
    TextStyle expected = doc.styles().text[0];
    expected.bold = true;
    EXPECT_TRUE(doc.styles().text[no].sameLook(expected));
    EXPECT_EQ(styleOfText(doc, QStringLiteral("один ")), 0);
    EXPECT_EQ(styleOfText(doc, QStringLiteral(" три")), 0);
    expectStyleModel(doc);

    // The same look again adds nothing; taking it back finds style 0 again.
    changeTextLook(doc, select(doc, QStringLiteral("два")), bold);
    changeTextLook(doc, select(doc, QStringLiteral("два")), [](TextStyle &s) { s.bold = false; });
    EXPECT_LE(doc.styles().text.size(), sheet + 1);
    EXPECT_EQ(doc.textDocument()->firstBlock().begin().fragment().text(),
              QStringLiteral("один два три"));
    expectStyleModel(doc);
}

TEST(EditingLook, EachFragmentKeepsWhatItsOwnStyleHadAndItsLinkAndRaise)
{
    Document doc;
    doc.addParagraph(QStringLiteral("чёрный "));
    doc.addText(QStringLiteral("красный"), 6);
    QTextCursor c(doc.textDocument());
    c.movePosition(QTextCursor::End);
    QTextCharFormat link = doc.charFormat(4);
    link.setAnchorHref(QStringLiteral("http://example.org"));
    link.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("ссылка"), link);

    QTextCursor all(doc.textDocument());
    all.select(QTextCursor::Document);
    changeTextLook(doc, all, [](TextStyle &s) { s.size = 16; });

    for (const char *text : {"чёрный ", "красный", "ссылка"}) {
        const TextStyle &s = doc.styles().textStyle(styleOfText(doc, QString::fromUtf8(text)));
        EXPECT_EQ(s.size, 16) << text;
    }
    EXPECT_EQ(doc.styles().textStyle(styleOfText(doc, QStringLiteral("красный"))).color,
              doc.styles().text[6].color);
    const QTextCharFormat f = select(doc, QStringLiteral("ссылка")).charFormat();
    EXPECT_EQ(f.anchorHref(), QStringLiteral("http://example.org"));
    EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    expectStyleModel(doc);
}

TEST(EditingLook, WithoutASelectionOnlyTypingAndAnEmptyParagraphChange)
{
    Document doc;
    doc.addParagraph(QStringLiteral("текст"));
    doc.addParagraph(QString());
    QTextCursor atText = select(doc, QStringLiteral("текст"));
    atText.clearSelection();
    const QTextCharFormat typing = changeTextLook(doc, atText, bold);
    EXPECT_EQ(typing.fontWeight(), QFont::Bold);
    EXPECT_EQ(styleOfText(doc, QStringLiteral("текст")), 0) << "no selection, text unchanged";

    QTextCursor empty(doc.textDocument()->lastBlock());
    changeTextLook(doc, empty, bold);
    const int no = Document::styleOf(doc.textDocument()->lastBlock().charFormat());
    EXPECT_TRUE(doc.styles().text[no].bold);
    expectStyleModel(doc);
}

TEST(EditingLook, ACellSelectionChangesOnlyTheSelectedCells)
{
    Document doc;
    Table t = doc.addTable(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col)
            t.setCellText(r, col, QStringLiteral("я%1%2").arg(r).arg(col));
    // Column 1 of both rows: a linear range from (0,1) to (1,1) would take (0,2) and (1,0) too.
    QTextCursor c = t.qtTable()->cellAt(0, 1).firstCursorPosition();
    c.setPosition(t.qtTable()->cellAt(1, 1).lastCursorPosition().position(),
                  QTextCursor::KeepAnchor);
    ASSERT_TRUE(c.hasComplexSelection());
    changeTextLook(doc, c, bold);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            const int no = styleOfText(doc, QStringLiteral("я%1%2").arg(r).arg(col));
            EXPECT_EQ(doc.styles().text[no].bold, col == 1) << r << col;
        }
    expectStyleModel(doc);
}

TEST(EditingLook, RaiseAndCaseChangeKeepTheStyles)
{
    Document doc;
    doc.addParagraph(QStringLiteral("улица "));
    doc.addText(QStringLiteral("ленина дом"), 8);
    doc.addText(QStringLiteral(" straße"), 0);
    QTextCursor all(doc.textDocument());
    all.select(QTextCursor::Document);
    changeCase(doc, all, CaseChange::Capitalize);
    EXPECT_EQ(doc.textDocument()->toPlainText(), QStringLiteral("Улица Ленина Дом Straße"));
    EXPECT_EQ(styleOfText(doc, QStringLiteral("Ленина Дом")), 8);

    all.select(QTextCursor::Document);
    changeCase(doc, all, CaseChange::Upper);
    EXPECT_EQ(doc.textDocument()->toPlainText(), QStringLiteral("УЛИЦА ЛЕНИНА ДОМ STRASSE"));
    EXPECT_EQ(styleOfText(doc, QStringLiteral(" STRASSE")), 0);

    const QTextCharFormat typing =
        setTextRaise(doc, select(doc, QStringLiteral("ДОМ")), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(typing.verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(select(doc, QStringLiteral("ДОМ")).charFormat().verticalAlignment(),
              QTextCharFormat::AlignSubScript);
    EXPECT_EQ(Document::styleOf(select(doc, QStringLiteral("ДОМ")).charFormat()), 8);
    expectStyleModel(doc);
}

TEST(EditingParagraphs, AlignmentAndIndentGoThroughParagraphStyles)
{
    Document doc;
    doc.addParagraph(QStringLiteral("первый"));
    doc.addParagraph(QStringLiteral("второй"), 0, 0, true);
    doc.addParagraph(QStringLiteral("третий"));
    QTextCursor c = select(doc, QStringLiteral("первый"));
    c.setPosition(select(doc, QStringLiteral("второй")).position(), QTextCursor::KeepAnchor);
    changeParagraphLook(doc, c, [](ParaStyle &s) { s.align = Align::Center; });

    const QTextBlock first = doc.textDocument()->firstBlock();
    const QTextBlock second = first.next();
    EXPECT_EQ(first.blockFormat().intProperty(kParaStyleNo), 1) << "the centred standard style";
    EXPECT_EQ(second.blockFormat().intProperty(kParaStyleNo), 1);
    EXPECT_EQ(second.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(second.next().blockFormat().intProperty(kParaStyleNo), 0);

    for (int i = 0; i < 12; ++i)
        increaseIndent(doc, c);
    EXPECT_EQ(doc.styles().paraStyle(paraStyleAt(c)).leftIndent, kMaxIndent);
    EXPECT_EQ(doc.styles().paraStyle(paraStyleAt(c)).align, Align::Center);
    for (int i = 0; i < 12; ++i)
        decreaseIndent(doc, c);
    EXPECT_EQ(paraStyleAt(c), 1) << "back to the style it started from";
}

TEST(EditingParagraphs, SplittingKeepsTheStylesButNotThePageBreak)
{
    Document doc;
    doc.addParagraph(QStringLiteral("первая часть вторая часть"), 8, 1, true);
    QTextCursor c = select(doc, QStringLiteral("вторая"));
    c.setPosition(c.selectionStart());
    splitParagraph(doc, c);
    QTextBlock first = doc.textDocument()->firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("первая часть "));
    EXPECT_EQ(first.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(first.next().text(), QStringLiteral("вторая часть"));
    EXPECT_EQ(first.next().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);

    // Twice at the end: empty paragraphs that keep the centred style and the text style.
    c.movePosition(QTextCursor::End);
    splitParagraph(doc, c);
    splitParagraph(doc, c);
    ASSERT_EQ(doc.textDocument()->blockCount(), 4);
    for (QTextBlock b = first.next().next(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().intProperty(kParaStyleNo), 1);
        EXPECT_EQ(Document::styleOf(b.charFormat()), 8);
    }
    expectStyleModel(doc);
}

TEST(EditingParagraphs, PageBreakSplitsAParagraphAndIsRefusedInATable)
{
    Document doc;
    doc.addParagraph(QStringLiteral("доброе утро"));
    QTextCursor c = select(doc, QStringLiteral("утро"));
    c.setPosition(c.selectionStart());
    ASSERT_TRUE(insertPageBreak(doc, c));
    ASSERT_EQ(doc.textDocument()->blockCount(), 2);
    const QTextBlock second = doc.textDocument()->lastBlock();
    EXPECT_EQ(second.text(), QStringLiteral("утро"));
    EXPECT_EQ(second.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(doc.textDocument()->firstBlock().blockFormat().pageBreakPolicy(),
              QTextFormat::PageBreak_Auto);
    EXPECT_TRUE(removePageBreak(doc, c));
    EXPECT_FALSE(removePageBreak(doc, c));

    Table t = doc.addTable(1, 1);
    QTextCursor inCell = t.cellCursor(0, 0);
    EXPECT_FALSE(insertPageBreak(doc, inCell));
    expectStyleModel(doc);
}

TEST(EditingTables, NewRowsAndColumnsTakeTheirNeighboursLook)
{
    Document doc;
    doc.addParagraph(QStringLiteral("до"));
    Table t = doc.addTable(2, 2);
    t.setCellText(0, 0, QStringLiteral("шапка"), 8, 1);
    t.setCellFill(0, 0, Qt::yellow);
    t.setCellText(1, 1, QStringLiteral("данные"), 10);

    QTextCursor c = t.cellCursor(0, 0);
    ASSERT_TRUE(insertTableRows(doc, c, true));
    ASSERT_EQ(t.rows(), 3);
    QTextCursor newCell = t.qtTable()->cellAt(1, 0).firstCursorPosition();
    EXPECT_EQ(Document::styleOf(newCell.blockCharFormat()), 8);
    EXPECT_EQ(newCell.blockFormat().intProperty(kParaStyleNo), 1);
    EXPECT_EQ(t.cellFill(1, 0), QColor(Qt::yellow));

    c = t.cellCursor(2, 1);
    ASSERT_TRUE(insertTableColumns(doc, c, false));
    ASSERT_EQ(t.columns(), 3);
    EXPECT_EQ(t.cellText(2, 2), QStringLiteral("данные"));
    EXPECT_EQ(Document::styleOf(t.qtTable()->cellAt(2, 1).firstCursorPosition().blockCharFormat()),
              10);
    EXPECT_FALSE(t.cellFill(0, 1).isValid()) << "a new column copies the selected one";

    c = t.cellCursor(0, 0);
    ASSERT_TRUE(insertTableColumns(doc, c, false));
    EXPECT_EQ(t.columns(), 4);
    EXPECT_EQ(t.cellText(0, 1), QStringLiteral("шапка"));
    EXPECT_EQ(t.cellFill(0, 0), QColor(Qt::yellow));
    expectStyleModel(doc);

    // The new table survives our file format with its new cells.
    Document back;
    ASSERT_TRUE(readRvf(writeRvf(doc), back, nullptr));
    expectStyleModel(back);
    EXPECT_EQ(writeRvf(back), writeRvf(doc));

    EXPECT_FALSE(insertTableRows(doc, QTextCursor(doc.textDocument()), true)) << "outside";
}

TEST(EditingTables, MergeSplitAndRemove)
{
    Document doc;
    Table t = doc.addTable(3, 3);
    t.setCellText(0, 0, QStringLiteral("а"), 3);
    t.setCellText(0, 1, QStringLiteral("б"));
    QTextCursor c = t.qtTable()->cellAt(0, 0).firstCursorPosition();
    c.setPosition(t.qtTable()->cellAt(0, 2).lastCursorPosition().position(),
                  QTextCursor::KeepAnchor);
    ASSERT_TRUE(mergeTableCells(doc, c));
    EXPECT_EQ(t.columnSpan(0, 0), 3);
    EXPECT_TRUE(t.cellText(0, 0).startsWith(QStringLiteral("а")));
    EXPECT_TRUE(t.cellText(0, 0).endsWith(QStringLiteral("б")));

    QTextCursor block = t.qtTable()->cellAt(0, 0).firstCursorPosition();
    block.setPosition(t.qtTable()->cellAt(1, 1).lastCursorPosition().position(),
                      QTextCursor::KeepAnchor);
    EXPECT_FALSE(mergeTableCells(doc, block)) << "rows and columns at once";

    QTextCursor caret = t.cellCursor(0, 0);
    ASSERT_TRUE(splitTableCell(doc, caret));
    EXPECT_EQ(t.columnSpan(0, 0), 1);
    EXPECT_EQ(Document::styleOf(t.qtTable()->cellAt(0, 2).firstCursorPosition().blockCharFormat()),
              3);
    EXPECT_FALSE(splitTableCell(doc, caret)) << "a single cell";
    expectStyleModel(doc);

    caret = t.cellCursor(1, 1);
    ASSERT_TRUE(removeTableRows(doc, caret));
    EXPECT_EQ(t.rows(), 2);
    caret = t.cellCursor(1, 1);
    ASSERT_TRUE(removeTableColumns(doc, caret));
    EXPECT_EQ(t.columns(), 2);
    caret = t.cellCursor(0, 0);
    ASSERT_TRUE(removeTable(doc, caret));
    EXPECT_EQ(caret.currentTable(), nullptr);
    EXPECT_TRUE(doc.textDocument()->rootFrame()->childFrames().isEmpty());
    expectStyleModel(doc);
}

TEST(EditingTables, CellLooksGoToTheSelectedCellsOnly)
{
    Document doc;
    Table t = doc.addTable(3, 2);
    ASSERT_TRUE(t.merge(0, 0, 2, 1));
    QTextCursor c = t.qtTable()->cellAt(0, 0).firstCursorPosition();
    c.setPosition(t.qtTable()->cellAt(1, 1).lastCursorPosition().position(),
                  QTextCursor::KeepAnchor);
    ASSERT_TRUE(c.hasComplexSelection());
    ASSERT_TRUE(changeSelectedCells(doc, c, [](Table &table, int row, int col) {
        table.setCellFill(row, col, Qt::cyan);
        table.setCellVAlign(row, col, VAlign::Bottom);
    }));
    EXPECT_EQ(t.cellFill(0, 0), QColor(Qt::cyan));
    EXPECT_EQ(t.cellFill(1, 1), QColor(Qt::cyan));
    EXPECT_EQ(t.cellVAlign(1, 0), VAlign::Bottom);
    EXPECT_FALSE(t.cellFill(2, 0).isValid());
    EXPECT_FALSE(
        changeSelectedCells(doc, QTextCursor(doc.textDocument()), [](Table &, int, int) {}));
}

TEST(EditingLook, AHyperlinkIsAHypertextStyleWithItsTarget)
{
    Document doc;
    doc.addParagraph(QStringLiteral("см. "), 8);
    QTextCursor c(doc.textDocument());
    c.movePosition(QTextCursor::End);
    insertHyperlink(doc, c, QStringLiteral("справку"), QStringLiteral("zarmain.htm"));
    const QTextCharFormat f = select(doc, QStringLiteral("справку")).charFormat();
    EXPECT_EQ(f.anchorHref(), QStringLiteral("zarmain.htm"));
    const TextStyle &s = doc.styles().textStyle(Document::styleOf(f));
    EXPECT_TRUE(s.hypertext);
    EXPECT_TRUE(s.bold) << "the look of the text around it, made a link";
    expectStyleModel(doc);
}

TEST(EditingSearch, FindBothWaysAndReplaceKeepsTheHitsStyle)
{
    Document doc;
    doc.addParagraph(QStringLiteral("Оклад и оклад, "));
    doc.addText(QStringLiteral("ОКЛАД"), 8);
    doc.addText(QStringLiteral(" окладной"));

    QTextCursor c(doc.textDocument());
    FindOptions whole{false, true, false};
    ASSERT_TRUE(findText(doc, c, QStringLiteral("оклад"), whole));
    EXPECT_EQ(c.selectionStart(), 0);
    ASSERT_TRUE(findText(doc, c, QStringLiteral("оклад"), whole));
    ASSERT_TRUE(findText(doc, c, QStringLiteral("оклад"), whole));
    EXPECT_EQ(c.selectedText(), QStringLiteral("ОКЛАД"));
    EXPECT_FALSE(findText(doc, c, QStringLiteral("оклад"), whole)) << "not inside «окладной»";
    EXPECT_EQ(c.selectedText(), QStringLiteral("ОКЛАД")) << "a miss leaves the selection";

    FindOptions back{true, false, true};
    ASSERT_TRUE(findText(doc, c, QStringLiteral("оклад"), back));
    EXPECT_EQ(c.selectionStart(), 8);

    c.setPosition(0);
    ASSERT_TRUE(findText(doc, c, QStringLiteral("ОКЛАД"), {true, false, false}));
    EXPECT_TRUE(replaceSelection(doc, c, QStringLiteral("ОКЛАД"), QStringLiteral("ЗАРПЛАТА"),
                                 {true, false, false}));
    EXPECT_EQ(styleOfText(doc, QStringLiteral("ЗАРПЛАТА")), 8);

    EXPECT_EQ(replaceAll(doc, QStringLiteral("оклад"), QStringLiteral("оклад оклад"), whole), 2);
    EXPECT_EQ(doc.textDocument()->toPlainText(),
              QStringLiteral("оклад оклад и оклад оклад, ЗАРПЛАТА окладной"));
    expectStyleModel(doc);
}

TEST(EditingUndo, OneCommandIsOneUndoStep)
{
    Document doc;
    doc.addParagraph(QStringLiteral("один два"));
    Table t = doc.addTable(2, 2);
    doc.textDocument()->setUndoRedoEnabled(true);
    QTextCursor all(doc.textDocument());
    all.select(QTextCursor::Document);
    changeTextLook(doc, all, bold);
    QTextCursor cell = t.cellCursor(0, 0);
    insertTableColumns(doc, cell, true);
    EXPECT_EQ(t.columns(), 3);

    doc.textDocument()->undo();
    EXPECT_EQ(t.columns(), 2);
    EXPECT_TRUE(doc.styles().textStyle(styleOfText(doc, QStringLiteral("один два"))).bold);
    doc.textDocument()->undo();
    EXPECT_EQ(styleOfText(doc, QStringLiteral("один два")), 0);
    expectStyleModel(doc);
}
