// The other two ends of a run: the sum sheet as a filled workbook in the doc folder (the queued
// EXCELCELL records and the sum lines, the copy's name, refilling, every refusal) and the text
// output (the two code pages, the dialog's proposal, a cancel, long rows).
#include "../../platform/xlsx_fixtures.h"
#include "../base_fixture.h"
#include "output_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/output/excel_output.h"
#include "reports/output/text_output.h"

#include "lang/payroll/pay_run_state.h"
#include "lang/text_format.h"

using namespace outputtest;

namespace {

using common::MessageKind;

// Part names inside the workbook's zip package. Sheet number 1 of a record is checked in the first
// part, number 2 in the second.
const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kSheet2 = QStringLiteral("xl/worksheets/sheet2.xml");

// Two sheets; B5 of the second a styled number the run overwrites.
void makeSvod(const QString &path)
{
    xlsxtest::makeWorkbook(path, [](lxw_workbook *wb) {
        lxw_format *money = workbook_add_format(wb);
        format_set_num_format(money, "# ##0.00");
        lxw_worksheet *s1 = workbook_add_worksheet(wb, "Титул");
        lxw_worksheet *s2 = workbook_add_worksheet(wb, "Свод");
        worksheet_write_string(s1, 0, 0, "Свод начислений", nullptr);
        // The library counts rows and columns from zero, so 4 and 1 are cell B5. The number format
        // gives the cell a style that must still be there after filling.
        worksheet_write_number(s2, 4, 1, 0, money);
    });
}

// Each test gets a fresh base folder with the template in Sablon, and the helpers set up one
// period and its sums. The queue of cells lives in the shared pay run state, not in the fixture,
// so it is emptied both before and after a test; otherwise records would pass from one test to the
// next.
class ExcelOutputTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        lang::payRunState().ExcelCells.clear();
        makeSvod(dir.filePath(QStringLiteral("Sablon/Svod.xlsx")));
    }
    void TearDown() override { lang::payRunState().ExcelCells.clear(); }

    // The sum lines: accrued on sheet 2 B5, deducted on sheet 1 C2, one without a sheet.
    void loadSums()
    {
        // The only body column takes index 0 of the engine's entries, so the three sum lines that
        // follow are entries 1 to 3.
        load("SUM", {entry(QStringLiteral("Name=\"ФИО\", Type=\"C\", Len=30"))},
             {entry(QStringLiteral("Name=\"Начислено\", Type=\"N\", Len=12, Dec=2, ExcelList=2, "
                                   "ExcelCell=\"B5\"")),
              entry(QStringLiteral("Name=\"Удержано\", Type=\"N\", Len=12, Dec=2, ExcelList=1, "
                                   "ExcelCell=\"$C$2\"")),
              entry(QStringLiteral("Name=\"Прочее\", Type=\"N\", Len=12, Dec=2, ExcelList=0, "
                                   "ExcelCell=\"D9\""))});
        // No rows are run here, so the sums a calculation would have gathered are put in directly.
        // The third is nonzero so that a wrongly written D9 would show.
        engine.columns.entries[1].GroupSum = 15300.5;
        engine.columns.entries[2].GroupSum = 1989;
        engine.columns.entries[3].GroupSum = 7;
        // The two keys become part of the copy's name, so target() holds only while they stay as
        // set here.
        engine.ctx.PeriodFromKey = QStringLiteral("202501");
        engine.ctx.PeriodToKey = QStringLiteral("202503");
    }
    // Queued records hold CP1251 bytes, while the literals in this file are UTF-8, so both the
    // address and the value are converted first.
    void queue(int sheet, const char *cell, const char *value)
    {
        lang::payRunState().ExcelCells.push_back({lang::toCp1251(QString::fromUtf8(cell)),
                                                  lang::toCp1251(QString::fromUtf8(value)), sheet});
    }
    // Runs the filling with a stand-alone opener: it notes the path it was asked to open and
    // answers with the opens flag, so no real program is started.
    QString fill(const QString &templateName = QStringLiteral("Sablon\\Svod.xlsx"))
    {
        return FillExcelTemplate(engine, templateName, &progress, [this](const QString &path) {
            opened << path;
            return opens;
        });
    }
    // The copy expected for the keys set by loadSums(); a test that changes the keys has to spell
    // out its own path.
    QString target() const { return dir.filePath(QStringLiteral("doc/Svod_202501_202503.xlsx")); }

    common::RecordingProgress progress;
    QStringList opened;
    // The opener's answer; false plays a system where no program opens the file.
    bool opens = true;
};

TEST_F(ExcelOutputTest, QueuedCellsThenSumLinesFillTheCopyOfThePeriodWhichOpens)
{
    loadSums();
    // Aimed at the same cell as the first sum line, to show which of the two writes is the last.
    queue(2, "B5", "перекрыто суммой");
    queue(1, "A2", "ООО Ромашка");
    queue(1, "A3", "Январь - март 2025 г.");
    ASSERT_EQ(fill(), target());
    EXPECT_EQ(opened, QStringList{target()});
    EXPECT_TRUE(messenger.messages.empty()) << messenger.messages[0].text.toStdString();

    EXPECT_EQ(xlsxtest::cellAt(target(), kSheet2, "B5").value, "15300.50")
        << "the sum line comes after the program's record on the same cell";
    EXPECT_FALSE(xlsxtest::cellAt(target(), kSheet2, "B5").style.empty());
    // The sum line gives its address as $C$2, and the value lands in C2: the dollar signs do not
    // matter. Dec=2 turns 1989 into 1989.00.
    EXPECT_EQ(xlsxtest::cellAt(target(), kSheet1, "C2").value, "1989.00");
    EXPECT_EQ(xlsxtest::cellAt(target(), kSheet1, "A2").text, "ООО Ромашка");
    EXPECT_EQ(xlsxtest::cellAt(target(), kSheet1, "A3").text, "Январь - март 2025 г.");
    EXPECT_FALSE(xlsxtest::cellAt(target(), kSheet1, "D9").exists) << "ExcelList 0: no cell";
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].texts.caption, QStringLiteral("Формируем документ EXCEL"));
    // The steps are the three queued records and the two sum lines that have a sheet, 3 + 2 = 5;
    // the line with ExcelList 0 is not counted.
    EXPECT_EQ(progress.runs[0].maxima, std::vector<int>{5});
    EXPECT_TRUE(progress.runs[0].ended);
}

TEST_F(ExcelOutputTest, ASecondRunOfThePeriodRefillsItsCopyAndNotTheTemplate)
{
    loadSums();
    queue(1, "A2", "первый запуск");
    ASSERT_FALSE(fill().isEmpty());
    // The template changes after the copy was made: the copy is what the next run fills.
    makeSvod(dir.filePath(QStringLiteral("Sablon/Svod.xlsx")));
    // With the queue empty and the template made anew, the text in A2 can only come from the copy
    // of the first run. Had the second run started from the template, A2 would be blank.
    lang::payRunState().ExcelCells.clear();
    engine.columns.entries[1].GroupSum = 20000;
    ASSERT_FALSE(fill().isEmpty());
    EXPECT_EQ(xlsxtest::cellAt(target(), kSheet1, "A2").text, "первый запуск");
    EXPECT_EQ(xlsxtest::cellAt(target(), kSheet2, "B5").value, "20000.00");
}

TEST_F(ExcelOutputTest, TheCopysNameCarriesTheTemplatesNameAndThePeriodKeys)
{
    // The folder of the template is replaced by doc, and the keys go in before the last dot only:
    // Свод.2025.xlsm keeps 2025 in its name and .xlsm as its extension. The letter case of the
    // extension is kept, and keys of six or eight digits are taken as they are.
    const std::vector<std::tuple<const char *, const char *, const char *, const char *>> cases = {
        {"Sablon\\Svod.xlsx", "202501", "202503", "doc\\Svod_202501_202503.xlsx"},
        {"Sablon\\Svod.xlsx", "20250105", "20250320", "doc\\Svod_20250105_20250320.xlsx"},
        {"Шаблоны\\Свод.2025.xlsm", "202512", "202512", "doc\\Свод.2025_202512_202512.xlsm"},
        {"svod.XLSX", "202501", "202501", "doc\\svod_202501_202501.XLSX"},
    };
    for (const auto &[name, from, to, expected] : cases)
        EXPECT_EQ(ExcelTargetName(QString::fromUtf8(name), QString::fromUtf8(from),
                                  QString::fromUtf8(to)),
                  QString::fromUtf8(expected));

    // The same naming through a whole run, with keys that carry a day as well.
    loadSums();
    engine.ctx.PeriodFromKey = QStringLiteral("20250105");
    engine.ctx.PeriodToKey = QStringLiteral("20250320");
    EXPECT_EQ(fill(), dir.filePath(QStringLiteral("doc/Svod_20250105_20250320.xlsx")));
}

TEST_F(ExcelOutputTest, RefusalsAreToldAndWriteNothing)
{
    // Old.xls exists, so its refusal is about the format and not about a lost file. Bad.xlsx has
    // an accepted extension but its content is no zip archive.
    workspacetest::writeBytes(dir.filePath(QStringLiteral("Sablon/Old.xls")), "old workbook");
    workspacetest::writeBytes(dir.filePath(QStringLiteral("Sablon/Bad.xlsx")), "not a zip");
    struct Case
    {
        const char *templateName;
        MessageKind kind;
        const char *text;
    };
    const std::vector<Case> cases = {
        {"Sablon\\Old.xls", MessageKind::Error,
         "Шаблон \"Sablon\\Old.xls\" в формате XLS не поддерживается. Сохраните его в формате "
         "XLSX."},
        {"Sablon\\Нет.xlsx", MessageKind::Attention,
         "Не нахожу шаблон документа \"Sablon\\Нет.xlsx\" !!!"},
        {"Sablon\\Bad.xlsx", MessageKind::Error, "Шаблон Sablon\\Bad.xlsx поврежден: "},
    };
    loadSums();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templateName);
        // Cleared for each case, so that the count of one message belongs to this template alone.
        messenger.messages.clear();
        EXPECT_EQ(fill(QString::fromUtf8(c.templateName)), QString());
        ASSERT_EQ(messenger.messages.size(), 1u);
        EXPECT_EQ(messenger.messages[0].kind, c.kind);
        // Only the beginning is compared, because the text for the damaged template goes on with a
        // detail after the colon.
        EXPECT_TRUE(messenger.messages[0].text.startsWith(QString::fromUtf8(c.text)))
            << messenger.messages[0].text.toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
    // An empty list is also what a folder that does not exist gives, so the check holds whether or
    // not a refused run has made doc.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("doc"))).entryList(QDir::Files).isEmpty());
}

TEST_F(ExcelOutputTest, ADocFolderThatCannotBeWrittenKeepsThePreviousCopy)
{
    loadSums();
    ASSERT_FALSE(fill().isEmpty());
    // The content of the sheet part is kept for comparison. The sum is then changed to 1, so a
    // write that got through would alter these bytes.
    const QByteArray before = xlsxtest::entries(target()).at(kSheet2);
    const QString doc = dir.filePath(QStringLiteral("doc"));
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    // Write permission is taken from other users on the base folder, and from everybody on doc and
    // on the copy itself, so that neither changing the file in place nor replacing it in its
    // folder can succeed.
    QFile::setPermissions(dir.path(), readable | QFileDevice::WriteOwner);
    QFile::setPermissions(doc, readable);
    QFile::setPermissions(target(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    engine.columns.entries[1].GroupSum = 1;
    opened.clear();
    QString result;
    {
        // Permission bits do not stop a superuser, so the run is made under an unprivileged user.
        // The inner block ends that state before the permissions are restored, and result is
        // declared outside so that it outlives the block.
        xlsxtest::AsUnprivileged user;
        result = fill();
    }
    // Given back before the checks, so that the temporary folder can be removed even when an
    // assertion leaves the test early.
    QFile::setPermissions(doc, readable | QFileDevice::WriteOwner);
    EXPECT_EQ(result, QString());
    ASSERT_EQ(messenger.texts(MessageKind::Error).size(), 1u);
    EXPECT_TRUE(messenger.texts(MessageKind::Error)[0].startsWith(
        QStringLiteral("Ошибка при заполнении шаблона EXCEL: ")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(xlsxtest::entries(target()).at(kSheet2), before);
}

TEST_F(ExcelOutputTest, RecordsThatCannotBeSetAreToldOnceAndTheRestIsWritten)
{
    loadSums();
    // The template has two sheets, so sheet 5 cannot be found; the next record names a real sheet
    // but an address that cannot be read. Each stands for one way a record can fail.
    queue(5, "A1", "нет такого листа");
    queue(1, "??", "нет такого адреса");
    opens = false; // and no program opens the file
    ASSERT_EQ(fill(), target());
    const std::vector<QString> warnings = messenger.texts(MessageKind::Warning);
    // Both failed records are gathered into a single warning, which names each by sheet and cell.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Лист 5, ячейка A1")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Лист 1, ячейка ??")));
    const std::vector<QString> infos = messenger.texts(MessageKind::Info);
    // A file that could not be opened is not a failed run: the path is still returned, and an
    // information message tells the user where the document lies.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_TRUE(infos[0].contains(QDir::toNativeSeparators(target())));
    EXPECT_EQ(xlsxtest::cellAt(target(), kSheet2, "B5").value, "15300.50");
}

TEST_F(ExcelOutputTest, TheLastWorkbookIsTheCopyOfThePeriodSetNow)
{
    loadSums();
    ASSERT_FALSE(fill().isEmpty());
    opened.clear();
    const auto open = [this](const QString &path) {
        opened << path;
        return true;
    };
    EXPECT_TRUE(OpenLastWorkbook(dir.path(), QStringLiteral("Sablon\\Svod.xlsx"),
                                 QStringLiteral("202501"), QStringLiteral("202503"), messenger,
                                 open));
    EXPECT_EQ(opened, QStringList{target()});
    // No run was made for 202504, so there is no copy. The warning names the file relative to the
    // base folder, and the opener is not called, which the unchanged count of one path shows.
    EXPECT_FALSE(OpenLastWorkbook(dir.path(), QStringLiteral("Sablon\\Svod.xlsx"),
                                  QStringLiteral("202504"), QStringLiteral("202504"), messenger,
                                  open));
    EXPECT_EQ(
        messenger.texts(MessageKind::Warning),
        std::vector<QString>{QStringLiteral("Не нахожу документ doc\\Svod_202504_202504.xlsx")});
    EXPECT_EQ(opened.size(), 1);
}

// ---- text output, on a base with MASSOT (NAMETXT is written back)
class TextOutputTest : public reportstest::ReportsBaseTest
{
protected:
    void SetUp() override
    {
        ReportsBaseTest::SetUp();
        ReportDefinition d;
        d.ID = QStringLiteral("OT");
        d.ID_OT = QStringLiteral("SR");
        d.NO_OT = 6;
        d.NAMEOT = QStringLiteral("Реестр");
        d.VAROT = 1;
        d.NAMETXT = QStringLiteral("TXT\\reestr.txt");
        d.recNo = AppendDefinition(dm, d);
        ASSERT_GT(d.recNo, 0);
        // The definition is read back from the table, so the context holds the stored record with
        // its number; the tests later use that number to see which name was kept.
        engine.ctx.setDefinition(*LoadDefinition(dm, d.recNo));
        // This key ends up in the name of the Windows text, which the tests read as
        // TXT/oto6_1.txt.
        engine.ctx.RunFileKey = QStringLiteral("o6_1");
        QDir().mkpath(qfile("TXT"));
        result.addParagraph(QStringLiteral("000001 Иванов И.И.       12345.67"));
        // The euro sign exists in CP1251 but not in CP866, so this row tells the two code pages
        // apart.
        result.addParagraph(QStringLiteral("000002 Петрова А.Б.      €100.00"));
        // Longer than a usual page line, to show that a row is not wrapped in the text.
        result.addParagraph(QString(120, QLatin1Char('9')));
    }
    // Writes the text with or without the DOS code page and answers the file dialog. The flag is
    // set in both the definition and the look, so the two agree; an empty answer stands for a
    // cancelled dialog.
    QString run(bool dos, const QString &answer)
    {
        engine.ctx.def.DOSCODIR = dos;
        engine.ctx.look.DOSCODIR = dos;
        return WriteTextOutput(engine, result, [&](const QString &proposed) {
            // The parameter hides the member of the same name, hence the explicit this.
            this->proposed << proposed;
            return answer;
        });
    }
    // A file that cannot be read gives an empty array, just as an empty file does, so equal
    // results alone do not prove that files exist; the tests also look for known content.
    QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    reports::ReportEngine engine{dm};
    richtext::Document result;
    QStringList proposed;
};

TEST_F(TextOutputTest, DosCodePageGoesIntoTheChosenFileOnlyAndTheNameIsKept)
{
    const QString chosen = qfile("out/dos.txt");
    QDir().mkpath(qfile("out"));
    ASSERT_EQ(run(true, chosen), chosen);
    EXPECT_EQ(proposed, QStringList{qfile("TXT/reestr.txt")});
    const QByteArray windows = bytes(qfile("TXT/oto6_1.txt"));
    const QByteArray dos = bytes(chosen);
    const QByteArray line1 = "000001 ";
    EXPECT_TRUE(windows.startsWith(line1 + lang::toCp1251(QStringLiteral("Иванов")).c_str()));
    // The same six letters as CP866 bytes. The Windows file beside it stays in CP1251, so the DOS
    // conversion touches the chosen file only.
    EXPECT_TRUE(dos.startsWith(line1 + "\x88\xA2\xA0\xAD\xAE\xA2")) << "Иванов in CP866";
    EXPECT_EQ(windows.count("\r\n"), 3) << "the 120-character row is one line";
    // Both code pages use one byte for a character and the euro sign is replaced by a single
    // question mark, so the sizes must agree.
    EXPECT_EQ(dos.size(), windows.size());
    EXPECT_TRUE(dos.contains("?100.00"));
    EXPECT_EQ(messenger.texts(common::MessageKind::Warning).size(), 1u)
        << "the euro sign is not in the DOS code page";
    // The path is stored relative to the base folder and with a backslash, though the dialog
    // returned a full path.
    EXPECT_EQ(LoadDefinition(dm, engine.ctx.def.recNo)->NAMETXT, QStringLiteral("out\\dos.txt"));
}

TEST_F(TextOutputTest, WithoutDosTheChosenFileIsTheWindowsTextByteForByte)
{
    const QString chosen = qfile("TXT/copy.txt");
    ASSERT_EQ(run(false, chosen), chosen);
    EXPECT_EQ(bytes(chosen), bytes(qfile("TXT/oto6_1.txt")));
    EXPECT_TRUE(bytes(chosen).contains(QByteArray(120, '9') + "\r\n"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(TextOutputTest, ACancelledDialogWritesNothingAndKeepsTheName)
{
    EXPECT_EQ(run(false, QString()), QString());
    // Even the Windows text, which a finished run leaves in TXT under its own key, is absent after
    // a cancel.
    EXPECT_EQ(QDir(qfile("TXT")).entryList(QDir::Files), QStringList());
    EXPECT_EQ(LoadDefinition(dm, engine.ctx.def.recNo)->NAMETXT, QStringLiteral("TXT\\reestr.txt"));
}

TEST_F(TextOutputTest, TheNameAProgramSetIsProposedFirst)
{
    // Takes precedence over the NAMETXT of the definition. The folder is written in lower case
    // here, and the proposal is expected to carry the name of the existing folder, TXT.
    dm.OutputFileName = QStringLiteral("txt\\Реестр_банк.txt");
    run(false, QString());
    dm.OutputFileName.clear();
    EXPECT_EQ(proposed, QStringList{qfile("TXT/Реестр_банк.txt")});
}

TEST_F(TextOutputTest, AChosenFileThatCannotBeWrittenIsToldAndTheNameStays)
{
    // The folder in this path is never made, so the chosen file cannot be created.
    const QString chosen = qfile("нет такой папки/reestr.txt");
    EXPECT_EQ(run(false, chosen), QString());
    ASSERT_EQ(messenger.texts(common::MessageKind::Error).size(), 1u);
    EXPECT_TRUE(
        messenger.texts(common::MessageKind::Error)[0].contains(QStringLiteral("reestr.txt")));
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(LoadDefinition(dm, engine.ctx.def.recNo)->NAMETXT, QStringLiteral("TXT\\reestr.txt"));
}

} // namespace
