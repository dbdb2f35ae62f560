// The tables programs make and find in a report workspace, run through the language and read
// back through the documents.
#include "workspace_fixture.h"

#include "common/messenger.h"
#include "lang/payroll/report_tables.h"

using namespace workspacetest;
using reports::Buffer;

namespace {

class WorkspaceTables : public ::testing::Test
{
protected:
    // The work buffer holds a template: a line outside any table, then a table of two rows
    // and three columns whose first cell holds the label in a style of its own (Times 14
    // italic); the label row is grey, the last row says "Итого".
    void loadTemplate()
    {
        richtext::Document &work = ws.work();
        richtext::TextStyle own;
        own.fontName = QStringLiteral("Times New Roman");
        own.size = 14;
        own.italic = true;
        labelStyle = work.findOrAddTextStyle(own);
        work.addParagraph(QStringLiteral("Метка #Вне таблицы"));
        richtext::Table t = work.addTable(2, 3);
        t.setCellText(0, 0, QStringLiteral("#Список"), labelStyle);
        for (int c = 0; c < 3; ++c)
            t.setCellFill(0, c, QColor(Qt::lightGray));
        t.setCellText(1, 0, QStringLiteral("Итого"));
    }
    richtext::Table workTable() { return tablesIn(ws.work()).at(0); }

    common::RecordingMessenger messenger;
    reports::ReportWorkspace ws{messenger};
    lang::ReportTablesScope scope{&ws.scriptTables()};
    int labelStyle = 0;
};

TEST_F(WorkspaceTables, ACreatedTableHasTheClassicLookWithLowRows)
{
    ASSERT_EQ(runOnce(QStringLiteral("A = CREATETABLE(2, 3)\nB = CREATETABLE(1, 1, 3)")),
              QString());
    const std::vector<richtext::Table> tables = tablesIn(ws.table());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].rows(), 2);
    EXPECT_EQ(tables[0].columns(), 3);
    const QTextTableFormat f = tables[0].qtTable()->format();
    EXPECT_EQ(f.border(), 1);
    EXPECT_EQ(f.borderBrush().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(f.cellPadding(), 0);
    EXPECT_EQ(f.cellSpacing(), 0);
    EXPECT_EQ(tables[0].qtTable()->cellAt(1, 2).format().doubleProperty(richtext::kCellBestHeight),
              5);
    EXPECT_EQ(tables[1].qtTable()->format().border(), 3);
}

// Text styles 11 and 12 of the table sheet: bold, and a size that every created table follows.
TEST_F(WorkspaceTables, CellValuesOfCreatedTablesShareTheTableSheetsStyles)
{
    ASSERT_EQ(
        runOnce(QStringLiteral(
            "A = CREATETABLE(1, 1)\nB = CREATETABLE(2, 2)\n"
            "SETVALUECELL(B, 0, 0, \"раньше\")\n"
            "SETVALUECELL(A, 0, 0, \"Итого\", 10, .T.)\n"
            "SETVALUECELL(B, 1, 1, \"Строка 1\" + CHR(13) + CHR(10) + \"Строка 2\", 0, .F., 1)")),
        QString());
    const std::vector<richtext::Table> tables = tablesIn(ws.table());
    ASSERT_EQ(tables.size(), 2u);
    const richtext::StyleSheet &sheet = ws.table().styles();
    EXPECT_EQ(tables[0].cellText(0, 0), QStringLiteral("Итого"));
    EXPECT_EQ(cellStyle(tables[0], 0, 0), 12);
    EXPECT_TRUE(sheet.text[12].bold);
    EXPECT_EQ(sheet.text[12].size, 10);
    EXPECT_EQ(sheet.text[11].size, 10);
    // The text written before the size changed follows it.
    QTextCursor earlier = tables[1].qtTable()->cellAt(0, 0).firstCursorPosition();
    earlier.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(earlier.charFormat().fontPointSize(), 10);
    EXPECT_EQ(cellStyle(tables[1], 0, 0), 11);

    // A second line starts a paragraph of the given paragraph style; the first continues the
    // cell's own.
    EXPECT_EQ(tables[1].cellText(1, 1), QStringLiteral("Строка 1\nСтрока 2"));
    const QTextTableCell cell = tables[1].qtTable()->cellAt(1, 1);
    const QTextBlock first = cell.firstCursorPosition().block();
    EXPECT_EQ(first.blockFormat().intProperty(richtext::kParaStyleNo), 0);
    EXPECT_EQ(first.next().blockFormat().intProperty(richtext::kParaStyleNo), 1);
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(WorkspaceTables, AFoundTableIsFilledAndExtendedBelowItsLabel)
{
    loadTemplate();
    Compiled program(
        QStringLiteral("A = FINDTABLE(\"#Вне\")\nT = НАЙТИТАБЛИЦУ(\"#Список\")\n"
                       "SETVALUECELL(T, 0, 1, \"как метка\")\n"
                       "SETVALUECELL(T, 0, 2, \"жирная метка\", 20, .T.)\n"
                       "N = INSERTROWSBELOW(T, 2)\n"
                       "SETVALUECELL(T, 1, 0, \"первая\")\nSETVALUECELL(T, 2, 0, \"вторая\")\n"
                       "INSERTROWSABOVE(T)\nSETVALUECELL(T, COUNTROWS(T) - 2, 0, \"третья\")\n"
                       "M = MERGECELLS(T, 1, 0, 2, 2)\nR = COUNTROWS(T)"));
    ASSERT_EQ(program.run(), QString());
    EXPECT_EQ(program.value(QStringLiteral("A")), QStringLiteral("-1"));
    EXPECT_EQ(program.value(QStringLiteral("T")), QStringLiteral("1"));
    EXPECT_EQ(program.value(QStringLiteral("N")), QStringLiteral("2"));
    EXPECT_EQ(program.value(QStringLiteral("R")), QStringLiteral("5"));
    ASSERT_EQ(lang::reportTableList().size(), 1u);

    const richtext::Table t = workTable();
    EXPECT_EQ(rowTexts(t),
              (std::vector<QString>{"#Список | как метка | жирная метка", "первая |  | ",
                                    "вторая |  | ", "третья |  | ", "Итого |  | "}));
    // New rows look like the row above them; a merge over rows and columns is refused.
    EXPECT_EQ(t.cellFill(3, 2), QColor(Qt::lightGray));
    EXPECT_EQ(t.columnSpan(1, 0), 1);
    EXPECT_EQ(t.rowSpan(1, 0), 1);

    // Four arguments: the label's style; five and more: a bold copy of it, the size left alone.
    const richtext::StyleSheet &sheet = ws.work().styles();
    EXPECT_EQ(cellStyle(t, 0, 1), labelStyle);
    const int copy = cellStyle(t, 0, 2);
    ASSERT_NE(copy, labelStyle);
    richtext::TextStyle expected = sheet.text[size_t(labelStyle)];
    expected.bold = true;
    EXPECT_TRUE(sheet.text[size_t(copy)].sameLook(expected));
}

TEST_F(WorkspaceTables, InsertedRowsBecomeTheSelection)
{
    Compiled program(QStringLiteral("T = CREATETABLE(2, 1)\nA = INSERTROWSBELOW(T)\n"
                                    "R1 = COUNTROWS(T)\nINSERTROWS(T, 1, 1)\n"
                                    "SETVALUECELL(T, 1, 0, \"вставлена\")\nINSERTROWSBELOW(T)\n"
                                    "SETVALUECELL(T, 2, 0, \"под ней\")\nR2 = COUNTROWS(T)"));
    ASSERT_EQ(program.run(), QString());
    // A created table has no selection until rows are inserted into it.
    EXPECT_EQ(program.value(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(program.value(QStringLiteral("R1")), QStringLiteral("2"));
    EXPECT_EQ(program.value(QStringLiteral("R2")), QStringLiteral("4"));
    EXPECT_EQ(rowTexts(tablesIn(ws.table()).at(0)),
              (std::vector<QString>{"", "вставлена", "под ней", ""}));
}

// A found table goes with its document: its number then does nothing, like a bad one. A
// created table goes only when the table buffer is cleared.
TEST_F(WorkspaceTables, ATableWhoseDocumentWasClearedOrReloadedIsNoTable)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("шаблон.rtf"));
    loadTemplate();
    writeBytes(path, richtext::writeRtf(ws.work()));
    const struct
    {
        const char *how;
        std::function<void()> lose;
        const char *createdRows;
    } ways[] = {
        {"work cleared", [&] { ws.Clear(Buffer::Work); }, "1"},
        {"template loaded again", [&] { ASSERT_TRUE(ws.LoadTemplate(Buffer::Work, path)); }, "1"},
        {"all cleared", [&] { ws.Clear(); }, "0"},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.how);
        ASSERT_TRUE(ws.LoadTemplate(Buffer::Work, path));
        Compiled program(QStringLiteral("IF N = 0\n T = FINDTABLE(\"#Список\")\n"
                                        " C = CREATETABLE(1, 1)\nENDIF\nN = N + 1\n"
                                        "R = COUNTROWS(T)\nS = SETVALUECELL(T, 0, 1, \"x\")\n"
                                        "RC = COUNTROWS(C)"),
                         {{QStringLiteral("N"), lang::Value::integer(0)}});
        ASSERT_EQ(program.run(), QString());
        EXPECT_EQ(program.value(QStringLiteral("R")), QStringLiteral("2"));
        w.lose();
        ASSERT_EQ(program.run(), QString());
        EXPECT_EQ(program.value(QStringLiteral("R")), QStringLiteral("0"));
        EXPECT_EQ(program.value(QStringLiteral("S")), QStringLiteral("0"));
        EXPECT_EQ(program.value(QStringLiteral("RC")), QString::fromUtf8(w.createdRows));
    }
    // Nothing was written into the template loaded again.
    ASSERT_TRUE(ws.LoadTemplate(Buffer::Work, path));
    EXPECT_EQ(rowTexts(workTable()).at(0), QStringLiteral("#Список |  | "));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(WorkspaceTables, ARowOrColumnOutsideATableEndsTheRunNamingTheFunction)
{
    loadTemplate();
    const struct
    {
        const char *program;
        const char *error;
    } cases[] = {
        {"T = FINDTABLE(\"#Список\")\nSETVALUECELL(T, 2, 0, \"x\")",
         "УСТАНОВИТЬЗНАЧЕНИЕЯЧЕЙКИ: неверный номер строки или столбца"},
        {"T = CREATETABLE(2, 2)\nINSERTROWS(T, 3, 1)",
         "ДОБАВИТЬСТРОКИ: неверный номер строки или столбца"},
        {"T = CREATETABLE(2, 2)\nSETALIGNCELL(T, 0, 2, 1)",
         "УСТАНОВИТЬВЫРАВНИВАНИЕЯЧЕЙКИ: неверный номер строки или столбца"},
        {"T = CREATETABLE(2, 2)\nSETVALIGNCELL(T, -1, 0, 1)",
         "УСТАНОВИТЬВЕРТИКАЛЬНОЕВЫРАВНИВАНИЕЯЧЕЙКИ: неверный номер строки или столбца"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runOnce(QString::fromUtf8(c.program)), QString::fromUtf8(c.error)) << c.program;
    EXPECT_EQ(rowTexts(workTable()).at(0), QStringLiteral("#Список |  | "));
}

} // namespace
