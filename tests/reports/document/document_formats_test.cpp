// What Save as writes in each of its formats, and what printing gives: the pages of one layout
// with their captions, the chosen range, the selection.
#include "document_fixtures.h"
#include "structure_dump.h"

#include "common/messenger.h"
#include "platform/zip_archive.h"
#include "richtext/document_io.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextFrame>
#include <gtest/gtest.h>

using namespace reports;
using namespace doctest;
using common::MessageKind;

namespace {

class DocumentFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    int filterOf(SaveFormat f) const
    {
        for (size_t i = 0; i < SaveFilters().size(); ++i)
            if (SaveFilters()[i].format == f)
                return int(i);
        return -1;
    }
    // Save as with the dialog answering `name` and the filter of `format`.
    bool saveAs(const QString &name, SaveFormat format)
    {
        dialogs.saveAnswers = {{path(name), filterOf(format)}};
        return logic.saveAs();
    }
    QByteArray zipEntry(const QString &zip, const QString &entry)
    {
        platform::ZipReader reader;
        QByteArray out;
        if (!reader.open(zip))
            return "<не архив: " + reader.error().toUtf8() + ">";
        const int i = reader.find(entry);
        if (i < 0 || !reader.read(i, out))
            return "<нет " + entry.toUtf8() + ">";
        return out;
    }

    QTemporaryDir dir;
    PlainEditor editor;
    ScriptedDialogs dialogs;
    common::RecordingMessenger messenger;
    PrintFormLogic logic{editor, messenger, dialogs, dir.path()};
};

} // namespace

TEST_F(DocumentFormatsTest, TheFilterListIsInItsOrderAndABareNameTakesItsExtension)
{
    QStringList filters;
    for (const SaveFilter &f : SaveFilters())
        filters << f.filter;
    ASSERT_EQ(filters.size(), 8);
    EXPECT_EQ(filters[0], QStringLiteral("RTF (*.rtf)"));
    // The type names a user reads are Russian.
    EXPECT_EQ(filters[1], QStringLiteral("Книга Excel (*.xlsx)"));
    EXPECT_EQ(filters[2], QStringLiteral("RVF (*.rvf)"));
    EXPECT_EQ(filters[3], QStringLiteral("Текст (*.txt)"));
    EXPECT_EQ(filters[4], QStringLiteral("Текст в Юникоде (*.txt)"));
    EXPECT_EQ(filters[5], QStringLiteral("Документ OpenDocument (*.odt)"));
    editor.document().addParagraph(QStringLiteral("строка"));
    dialogs.saveAnswers = {{path(QStringLiteral("book")), -1}};
    EXPECT_TRUE(logic.saveToExcel());
    EXPECT_EQ(dialogs.preselected, 1) << "Сохранить в EXCEL preselects the workbook";
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("book.xlsx"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.xlsx")})
        << "nothing is left beside the workbook";
    EXPECT_TRUE(saveAs(QStringLiteral("plain"), SaveFormat::UnicodeText));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("plain.txt"))));
    EXPECT_TRUE(saveAs(QStringLiteral("named.dat"), SaveFormat::Rtf));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("named.dat"))))
        << "a name with an extension stays";
    dialogs.saveAnswers = {{QString(), 0}};
    EXPECT_FALSE(logic.saveAs()) << "a cancelled dialog writes nothing";
    EXPECT_TRUE(logic.CurFileName.isEmpty()) << "Save as changes no current file";
}

TEST_F(DocumentFormatsTest, RtfAndRvfOpenAgainAsTheyWere)
{
    editor.setDocument(reportOfSheets(2));
    richtext::Table t = editor.document().addTable(2, 3);
    t.setCellText(0, 0, QStringLiteral("Итого"), 8);
    t.merge(0, 0, 3, 1);
    editor.document().addParagraph(QStringLiteral("Подпись ____"), 0, 2);
    const QString original = dumpStructure(editor.document());
    for (SaveFormat format : {SaveFormat::Rvf, SaveFormat::Rtf}) {
        const QString name = format == SaveFormat::Rvf ? "again.rvf" : "again.rtf";
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(saveAs(name, format));
        richtext::Document back;
        QString error;
        ASSERT_TRUE(richtext::loadDocumentFile(path(name), back, &error)) << error.toStdString();
        if (format == SaveFormat::Rvf) {
            EXPECT_EQ(dumpDifference(original, dumpStructure(back)), "");
        } else {
            EXPECT_EQ(back.textDocument()->toPlainText(),
                      editor.document().textDocument()->toPlainText());
            int tables = 0;
            for (auto it = back.textDocument()->rootFrame()->begin(); !it.atEnd(); ++it)
                tables += it.currentFrame() != nullptr;
            EXPECT_EQ(tables, 3);
        }
    }
}

TEST_F(DocumentFormatsTest, TextInTheWindowsCodePageWarnsOnceForWhatItCannotHold)
{
    const QString word = QStringLiteral("Начислено ");
    editor.document().addParagraph(word.repeated(10).trimmed() + QStringLiteral(" ✓ ✗"));
    editor.document().addParagraph(QStringLiteral("Итого"));
    ASSERT_TRUE(saveAs(QStringLiteral("cp"), SaveFormat::Text));
    const auto warnings = messenger.texts(MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings.front().contains(QStringLiteral(": 2.")))
        << warnings.front().toStdString();
    const QByteArray bytes = fileBytes(path(QStringLiteral("cp.txt")));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GE(lines.size(), 3);
    for (const QByteArray &line : lines.mid(0, lines.size() - 1)) {
        EXPECT_TRUE(line.endsWith('\r'));
        EXPECT_LE(line.size() - 1, 80);
    }
    EXPECT_TRUE(bytes.startsWith("\xCD\xE0\xF7\xE8\xF1\xEB\xE5\xED\xEE ")) << "Начислено in CP1251";
    EXPECT_TRUE(bytes.contains(" ? ?\r\n"));
    EXPECT_TRUE(bytes.endsWith("\xC8\xF2\xEE\xE3\xEE\r\n"));

    messenger.messages.clear();
    ASSERT_TRUE(saveAs(QStringLiteral("wide"), SaveFormat::UnicodeText));
    EXPECT_TRUE(messenger.messages.empty());
    const QByteArray wide = fileBytes(path(QStringLiteral("wide.txt")));
    EXPECT_TRUE(wide.startsWith("\xFF\xFE\x1D\x04\x30\x04")) << "BOM, then Н а little-endian";
    EXPECT_TRUE(wide.contains(QByteArray("\x13\x27", 2))) << "✓ kept";
}

TEST_F(DocumentFormatsTest, TheWorkbookHasTheTablesCellsAndMerges)
{
    richtext::Document &doc = editor.document();
    doc.addParagraph(QStringLiteral("Ведомость"));
    richtext::Table t = doc.addTable(3, 3);
    t.setCellText(0, 0, QStringLiteral("Сотрудник"));
    t.merge(0, 0, 2, 1);
    t.setCellText(0, 2, QStringLiteral("Сумма"));
    t.setCellText(1, 0, QStringLiteral("Иванов"));
    t.setCellText(1, 1, QStringLiteral("000123"));
    t.setCellText(1, 2, QStringLiteral("1234.50"));
    t.setCellFill(2, 2, Qt::yellow);
    ASSERT_TRUE(saveAs(QStringLiteral("book.xlsx"), SaveFormat::Xlsx));
    const QString book = path(QStringLiteral("book.xlsx"));
    const QByteArray sheet = zipEntry(book, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray strings = zipEntry(book, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A2:B2\"/>")) << sheet.toStdString();
    for (const char *text : {"Ведомость", "Сотрудник", "Сумма", "Иванов", "000123"})
        EXPECT_TRUE(strings.contains(text)) << text;
    EXPECT_TRUE(sheet.contains("<c r=\"C3\" s=\"")) << "the sum is a cell of row 3";
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>")) << "and a number";
    EXPECT_TRUE(sheet.contains("<cols>")) << "columns have widths";
}

TEST_F(DocumentFormatsTest, OdtIsAPackageAndHtmlCarriesTheCaption)
{
    editor.setDocument(reportOfSheets(1));
    logic.caption = QStringLiteral("Отчет: Ведомость");
    ASSERT_TRUE(saveAs(QStringLiteral("doc"), SaveFormat::Odt));
    EXPECT_EQ(zipEntry(path(QStringLiteral("doc.odt")), QStringLiteral("mimetype")),
              "application/vnd.oasis.opendocument.text");
    EXPECT_TRUE(zipEntry(path(QStringLiteral("doc.odt")), QStringLiteral("content.xml"))
                    .contains("Сотрудник 40"));
    ASSERT_TRUE(saveAs(QStringLiteral("page"), SaveFormat::Html));
    EXPECT_TRUE(
        fileBytes(path(QStringLiteral("page.html"))).contains("<title>Отчет: Ведомость</title>"));
}

// One layout for every way of printing: Save as PDF and the print routine give the same pages,
// each with its caption when the window asks for them and without when not.
TEST_F(DocumentFormatsTest, ThreeSheetsPrintAsThreePagesWithTheirCaptions)
{
    editor.setDocument(reportOfSheets(3));
    logic.caption = QStringLiteral("Отчет: Ведомость");
    for (bool numbers : {true, false}) {
        SCOPED_TRACE(numbers);
        logic.PageNumbers = numbers;
        logic.PageTitle = QStringLiteral("Ведомость");
        const QString tag = numbers ? "on" : "off";
        ASSERT_TRUE(saveAs(QStringLiteral("export-%1.pdf").arg(tag), SaveFormat::Pdf));
        dialogs.printFiles = {path(QStringLiteral("print-%1.pdf").arg(tag))};
        dialogs.printAnswer = {};
        ASSERT_TRUE(logic.print());
        EXPECT_EQ(dialogs.printAsked.pageCount, 3);
        EXPECT_FALSE(dialogs.printAsked.selectionOffered);
        for (const QString &file :
             {QStringLiteral("export-%1.pdf"), QStringLiteral("print-%1.pdf")}) {
            const QStringList pages = pdfPageTexts(path(file.arg(tag)));
            ASSERT_EQ(pages.size(), 3) << file.toStdString();
            for (int p = 0; p < 3; ++p) {
                const QString caption = QStringLiteral("Ведомость Лист %1 из 3").arg(p + 1);
                EXPECT_EQ(pages[p].contains(caption), numbers) << pages[p].toStdString();
                EXPECT_EQ(pages[p].contains(QStringLiteral("Лист")), numbers);
                EXPECT_TRUE(pages[p].contains(QStringLiteral("Ведомость, лист %1").arg(p + 1)));
            }
        }
    }
}

TEST_F(DocumentFormatsTest, PrintingARangeOrTheSelectionPrintsOnlyThat)
{
    editor.setDocument(reportOfSheets(3));
    dialogs.printFiles = {path(QStringLiteral("range.pdf"))};
    dialogs.printAnswer.range = PrintChoice::PageRange;
    dialogs.printAnswer.fromPage = 2;
    dialogs.printAnswer.toPage = 3;
    ASSERT_TRUE(logic.print());
    QStringList pages = pdfPageTexts(path(QStringLiteral("range.pdf")));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Ведомость, лист 2")));

    // The first paragraph selected.
    QTextCursor c(editor.document().textDocument());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor.selected = c;
    dialogs.printFiles = {path(QStringLiteral("selection.pdf"))};
    dialogs.printAnswer.range = PrintChoice::Selection;
    ASSERT_TRUE(logic.print());
    EXPECT_TRUE(dialogs.printAsked.selectionOffered);
    pages = pdfPageTexts(path(QStringLiteral("selection.pdf")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].trimmed(), QStringLiteral("Ведомость, лист 1"));

    // Landscape when the window's orientation asks for it; copies are painted each.
    logic.Orient = 1;
    editor.selected.reset();
    dialogs.printFiles = {path(QStringLiteral("copies.pdf"))};
    dialogs.printAnswer = {};
    dialogs.printAnswer.copies = 2;
    ASSERT_TRUE(logic.print());
    EXPECT_GT(dialogs.printAsked.pageCount, 3) << "a lower sheet holds fewer rows";
    EXPECT_EQ(pdfPageTexts(path(QStringLiteral("copies.pdf"))).size(),
              2 * dialogs.printAsked.pageCount);

    // An empty document prints nothing and asks nothing.
    editor.setDocument(std::make_unique<richtext::Document>());
    const int asked = dialogs.printDialogs;
    EXPECT_FALSE(logic.print());
    EXPECT_EQ(dialogs.printDialogs, asked);
}
