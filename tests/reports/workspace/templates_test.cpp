// Filling templates in the work buffers: column names replaced by values, tables and records'
// fields, templates loaded from files, documents moved between buffers.
#include "workspace_fixture.h"

#include "common/messenger.h"
#include "lang/payroll/report_tables.h"
#include "richtext/rvf_format.h"

using namespace workspacetest;
using reports::Buffer;

namespace {

// Each test gets its own folder, messenger and workspace, as the framework builds a new fixture
// object for every test. Styles, tables and messages left by one test cannot reach the next.
class Templates : public ::testing::Test
{
protected:
    QString firstParagraph(richtext::Document &doc)
    {
        return doc.textDocument()->firstBlock().text();
    }
    // Gives the latest message, or an empty string when there is none, so a comparison fails
    // instead of reading past an empty list.
    QString loadedMessage()
    {
        return messenger.messages.empty() ? QString() : messenger.messages.back().text;
    }

    QTemporaryDir folder;
    common::RecordingMessenger messenger;
    // The order of these members matters: the workspace is built on the messenger, and the scope
    // below on the workspace's tables. Members are destroyed in reverse, so the scope ends before
    // the tables it points to.
    reports::ReportWorkspace ws{messenger};
    lang::ReportTablesScope scope{&ws.scriptTables()};
};

TEST_F(Templates, ANameIsReplacedInRunningTextInCellsAndInNestedTables)
{
    richtext::Document tpl;
    tpl.addParagraph(QStringLiteral("Сотрудник ИМЯ, отдел"));
    richtext::Table t = tpl.addTable(1, 2);
    t.setCellText(0, 0, QStringLiteral("ИМЯ"), 8);
    richtext::Table nested = t.insertNestedTable(0, 1, 1, 1);
    nested.setCellText(0, 0, QStringLiteral("ИМЯ и ИМЯ"));
    const QString path = folder.filePath(QStringLiteral("шаблон.rtf"));
    writeBytes(path, richtext::writeRtf(tpl));

    ASSERT_TRUE(ws.LoadTemplate(Buffer::Work, path));
    // The count covers all places at once: one in the paragraph, one in the first cell and two in
    // the nested table make 4.
    EXPECT_EQ(
        ws.SubstituteField(Buffer::Work, column(QStringLiteral("ИМЯ")), QStringLiteral("Иванов")),
        4);
    EXPECT_EQ(firstParagraph(ws.work()), QStringLiteral("Сотрудник Иванов, отдел"));
    const richtext::Table cellTable = tablesIn(ws.work()).at(0);
    EXPECT_EQ(cellTable.cellText(0, 0), QStringLiteral("Иванов"));
    // The value takes the look of the name it replaced.
    EXPECT_TRUE(ws.work().styles().text[size_t(cellStyle(cellTable, 0, 0))].bold);
    // A nested table is a child of the outer table's frame and not of the document's root, so the
    // search has to start from the frame of a cursor inside the outer cell.
    const richtext::Table inner =
        tablesIn(ws.work(), cellTable.qtTable()->cellAt(0, 1).firstCursorPosition().currentFrame())
            .at(0);
    EXPECT_EQ(inner.cellText(0, 0), QStringLiteral("Иванов и Иванов"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(Templates, OnlyWholeWordsWithTheirCaseAreReplacedAsOftenAsTheColumnSays)
{
    const struct
    {
        const char *text;
        // The most replacements to make, where 0 sets no limit: with 2, the third ИМЯ stays.
        int countIn;
        const char *value;
        const char *result;
        int replaced;
    } cases[] = {
        {"ИМЯ ИМЯ ИМЯ", 2, "Пётр", "Пётр Пётр ИМЯ", 2},
        {"ИМЯ ИМЯ ИМЯ", 0, "Пётр", "Пётр Пётр Пётр", 3},
        // A word ends at a blank or a comma only.
        {"Сумма. Сумма, Сумма", 0, "100", "Сумма. 100, 100", 2},
        {"имя ИМЯх ИМЯ", 0, "X", "имя ИМЯх X", 1},
        // A value holding the name is not searched again.
        {"ИМЯ и ИМЯ", 0, "ИМЯ ИМЯ", "ИМЯ ИМЯ и ИМЯ ИМЯ", 2},
        {"нет имени", 0, "X", "нет имени", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ws.Clear(Buffer::Work);
        ws.work().addParagraph(QString::fromUtf8(c.text));
        // The column's name is derived from the text: Сумма when the text holds it, otherwise ИМЯ.
        // The last case thus looks for ИМЯ in a text that has only имени and expects 0.
        const QString name = QString::fromUtf8(c.text).contains(QStringLiteral("Сумма"))
                                 ? QStringLiteral("Сумма")
                                 : QStringLiteral("ИМЯ");
        EXPECT_EQ(
            ws.SubstituteField(Buffer::Work, column(name, c.countIn), QString::fromUtf8(c.value)),
            c.replaced);
        EXPECT_EQ(firstParagraph(ws.work()), QString::fromUtf8(c.result));
    }
}

// NumberTable n puts a copy of the program's table n in place of the name, spans and all; with
// no such table the value is typed.
TEST_F(Templates, AColumnWithATableNumberPutsTheProgramsTableInPlace)
{
    // MERGECELLS takes the row, the column, then the number of columns before the number of rows.
    // So 0, 0, 3, 1 joins the whole first row, and 1, 2, 1, 2 joins two rows of the last column,
    // the spans checked below.
    ASSERT_EQ(runOnce(QStringLiteral("T = CREATETABLE(3, 3)\nMERGECELLS(T, 0, 0, 3, 1)\n"
                                     "MERGECELLS(T, 1, 2, 1, 2)\n"
                                     "SETVALUECELL(T, 0, 0, \"Шапка\", 0, .T.)\n"
                                     "SETVALUECELL(T, 2, 1, \"x\")")),
              QString());
    const auto placed = [&](const richtext::Table &t) {
        EXPECT_EQ(t.rows(), 3);
        EXPECT_EQ(t.columnSpan(0, 0), 3);
        EXPECT_EQ(t.rowSpan(1, 2), 2);
        EXPECT_EQ(t.cellText(0, 0), QStringLiteral("Шапка"));
        EXPECT_EQ(t.cellText(2, 1), QStringLiteral("x"));
        // The style number is looked up in the work document's sheet, so the bold style must have
        // come over from the table sheet along with the copy.
        EXPECT_TRUE(ws.work().styles().text[size_t(cellStyle(t, 0, 0))].bold);
    };

    ws.work().addParagraph(QStringLiteral("До ТАБЛИЦА после"));
    richtext::Table holder = ws.work().addTable(1, 1);
    holder.setCellText(0, 0, QStringLiteral("ТАБЛИЦА"));
    // The last argument of column is the table number. Table 1 exists, so both places get a copy
    // of it and the value passed along must appear nowhere.
    EXPECT_EQ(ws.SubstituteField(Buffer::Work, column(QStringLiteral("ТАБЛИЦА"), 0, 1),
                                 QStringLiteral("не то")),
              2);
    const std::vector<richtext::Table> top = tablesIn(ws.work());
    // The first of the two is the copy placed at the paragraph, the second is the holder, whose
    // own copy is nested and not listed at this level.
    ASSERT_EQ(top.size(), 2u);
    placed(top[0]);
    EXPECT_EQ(firstParagraph(ws.work()), QStringLiteral("До "));
    const std::vector<richtext::Table> inCell =
        tablesIn(ws.work(), top[1].qtTable()->cellAt(0, 0).firstCursorPosition().currentFrame());
    ASSERT_EQ(inCell.size(), 1u);
    placed(inCell[0]);
    EXPECT_FALSE(ws.work().textDocument()->toPlainText().contains(QStringLiteral("не то")));
    // The program's table stays where it was made.
    EXPECT_EQ(tablesIn(ws.table()).size(), 1u);

    // Only the work buffer is cleared, so the program's table 1 is still there; the value is typed
    // because number 2 has no table.
    ws.Clear(Buffer::Work);
    ws.work().addParagraph(QStringLiteral("До ТАБЛИЦА после"));
    EXPECT_EQ(ws.SubstituteField(Buffer::Work, column(QStringLiteral("ТАБЛИЦА"), 0, 2),
                                 QStringLiteral("текст")),
              1);
    EXPECT_EQ(firstParagraph(ws.work()), QStringLiteral("До текст после"));
}

TEST_F(Templates, ATemplateThatCannotBeReadIsToldByNameAndChangesNothing)
{
    richtext::Document own;
    own.addParagraph(QStringLiteral("Свой документ"));
    const QByteArray rvf = richtext::writeRvf(own);
    const struct
    {
        const char *file;
        // A null array and an empty one differ here: null writes no file, while an empty one that
        // is not null still makes a file of zero bytes.
        QByteArray bytes;    // none: no file
        // Compared as the beginning of the message only, so the row for испорчен.rtf leaves open
        // which reason the reader gives after the colon.
        const char *message; // %1: the path, as the system would name it
        bool folder = false; // a folder of that name instead of a file
    } cases[] = {
        {"шаблон.doc", "{\\rtf1 }", "Шаблон \"%1\" д.б. формата *.rtf или *.rvf"},
        {"чужой.rvf", QByteArray("-8 1 3\r\n0 0 0\r\n\x01\x02", 14),
         "Документ %1 записан в формате, который программа не читает"},
        {"пустой.rvf", "", "Документ %1 записан в формате, который программа не читает"},
        {"обрезан.rvf", rvf.left(rvf.size() - 5),
         "Документ %1 не прочитан: документ повреждён: файл обрезан"},
        {"испорчен.rtf", "просто текст", "Документ %1 не прочитан: "},
        {"нет.rtf", QByteArray(), "Не удаётся открыть файл \"%1\": файл не найден"},
        {"папка.rvf", QByteArray(), "Не удаётся открыть файл \"%1\": это папка, а не файл", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        messenger.messages.clear();
        ws.Clear(Buffer::Work);
        ws.work().addParagraph(QStringLiteral("прежний текст"));
        const QString path = folder.filePath(QString::fromUtf8(c.file));
        if (!c.bytes.isNull())
            writeBytes(path, c.bytes);
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(path));
        EXPECT_FALSE(ws.LoadTemplate(Buffer::Work, path));
        ASSERT_EQ(messenger.messages.size(), 1u);
        EXPECT_EQ(messenger.messages[0].kind, common::MessageKind::Error);
        EXPECT_TRUE(loadedMessage().startsWith(
            QString::fromUtf8(c.message).arg(QDir::toNativeSeparators(path))))
            << loadedMessage().toStdString();
        // A failed load must leave the document that was in the buffer, not an empty or half-read
        // one.
        EXPECT_EQ(firstParagraph(ws.work()), QStringLiteral("прежний текст"));
        EXPECT_EQ(readBytes(path), c.bytes);
    }

    // Any case of the extension.
    const QString upper = folder.filePath(QStringLiteral("ВЕРХНИЙ.RVF"));
    writeBytes(upper, rvf);
    EXPECT_TRUE(ws.LoadTemplate(Buffer::Work, upper));
    EXPECT_EQ(firstParagraph(ws.work()), QStringLiteral("Свой документ"));
}

// A record's field comes from the workspace's reader; one written by another program is told
// by the record's name and the column's name stays.
TEST_F(Templates, ARecordsFieldReplacesItsColumnWhenItCanBeRead)
{
    richtext::Document field;
    field.addParagraph(QStringLiteral("Отличник"), 8);
    int reads = 0;
    // A workspace of its own, because the reader of fields is passed in when it is built. It
    // shares the fixture's messenger, so its messages are checked in the same place.
    reports::ReportWorkspace blobs(messenger, [&](int number) {
        ++reads;
        reports::StoredBlob b;
        b.name = QStringLiteral("сотрудника 5 (номер %1)").arg(number);
        // Number 3 is given readable bytes too but is not marked as found, and that alone keeps
        // its text out. This case expects no message, unlike number 1, which is found but cannot
        // be read.
        b.found = number == 1 || number == 2;
        // The length is given because the bytes hold a zero; without it the array would end after
        // the first byte.
        b.bytes = number == 1 ? QByteArray("\x05\x00RVF", 5) : richtext::writeRvf(field);
        return b;
    });
    const struct
    {
        int number;
        const char *result;
        const char *message;
    } cases[] = {
        {2, "Характеристика: Отличник", nullptr},
        {3, "Характеристика: ИНФО", nullptr},
        {1, "Характеристика: ИНФО",
         "Документ сотрудника 5 (номер 1) записан в формате, который программа не читает"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        messenger.messages.clear();
        blobs.Clear(Buffer::Work);
        blobs.work().addParagraph(QStringLiteral("Характеристика: ИНФО"));
        blobs.SubstituteField(Buffer::Work, hypertextColumn(QStringLiteral("ИНФО"), c.number),
                              QString());
        EXPECT_EQ(firstParagraph(blobs.work()), QString::fromUtf8(c.result));
        if (c.message) {
            ASSERT_EQ(messenger.messages.size(), 1u);
            EXPECT_EQ(messenger.messages[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(messenger.messages.empty());
        }
    }
    // A template without the column never reads the field.
    reads = 0;
    blobs.Clear(Buffer::Work);
    blobs.work().addParagraph(QStringLiteral("Без полей"));
    EXPECT_EQ(
        blobs.SubstituteField(Buffer::Work, hypertextColumn(QStringLiteral("ИНФО"), 2), QString()),
        0);
    EXPECT_EQ(reads, 0);
}

TEST_F(Templates, DocumentsMoveBetweenBuffersWithTheirLook)
{
    ws.hyper().addParagraph(QStringLiteral("вставка"), 8);
    ws.work().addParagraph(QStringLiteral("начало "));
    // Has to be a reference: the insertion happens at the document's own caret, and moving a copy
    // would leave that caret where it was.
    QTextCursor &caret = ws.work().caret();
    caret.movePosition(QTextCursor::End);
    ws.InsertFromEditor(Buffer::Hyper, Buffer::Work);
    EXPECT_EQ(firstParagraph(ws.work()), QStringLiteral("начало вставка"));

    ws.AppendFromEditor(Buffer::Work, Buffer::Main);
    ws.AppendFromEditor(Buffer::Work, Buffer::Main, true);
    // Both appends add the same text, so the page break is what tells the second copy from the
    // first; it comes from the true passed in the second call.
    const QTextBlock second = ws.main().textDocument()->firstBlock().next();
    EXPECT_EQ(second.text(), QStringLiteral("начало вставка"));
    EXPECT_TRUE(second.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// A run starts from the workspace's own sheets, whatever an earlier one changed.
TEST_F(Templates, ClearingTheWorkspaceGivesItsBuffersTheirSheetsAgain)
{
    // Sets the sheet that the document buffers must return to. The steps after it change the table
    // sheet through a program and the work sheet directly, so Clear has both kinds to restore.
    ws.SetDocumentStyles(reports::ReportWorkspace::RunnerDocumentStyles());
    ASSERT_EQ(runOnce(QStringLiteral("T = CREATETABLE(1, 1)\nSETVALUECELL(T, 0, 0, 1, 14)")),
              QString());
    richtext::TextStyle extra;
    extra.size = 30;
    ws.work().findOrAddTextStyle(extra);
    // Makes sure the program did change the table sheet; otherwise the comparison after Clear
    // would pass without anything having been restored.
    ASSERT_EQ(ws.table().styles().text[11].size, 14);

    ws.Clear();
    EXPECT_EQ(ws.table().styles(), richtext::StyleSheet::tableDefault());
    for (Buffer b : {Buffer::Work, Buffer::Hyper, Buffer::Main}) {
        EXPECT_EQ(ws.buffer(b).styles(), reports::ReportWorkspace::RunnerDocumentStyles());
        EXPECT_TRUE(ws.buffer(b).isEmpty());
    }
    // Fixed values from the runner's sheet, since comparing the buffers with RunnerDocumentStyles
    // alone would not notice a change in that sheet itself.
    EXPECT_EQ(ws.work().styles().text[10].size, 8);
    EXPECT_EQ(ws.work().styles().text[11].name, QStringLiteral("Titul"));
}

} // namespace
