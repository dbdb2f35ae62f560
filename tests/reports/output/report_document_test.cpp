// The sheets of a run's document fed by scripted sink calls: sheet breaks by STRLIST and
// STRFIRST, the heading lines and rows, body and total rows with their styles, colours and
// merges, "Выдавать только итоги", the plain sum sheet and an algorithm's statistics.
#include "output_fixture.h"

#include "richtext/styles.h"

using namespace outputtest;

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

// Two text columns and a summed amount.
std::vector<TInfoColumn> threeColumns(const QString &extra = {})
{
    return {entry(QStringLiteral("Name=\"Таб\", Type=\"N\", Len=5") + extra),
            entry(QStringLiteral("Name=\"ФИО\", Type=\"C\", Len=30")),
            entry(QStringLiteral("Name=\"Сумма\", Type=\"N\", Len=12, Dec=2, Sum=1, SumPage=1, "
                                 "SumReport=1"))};
}

class SheetsTest : public DocumentTest
{
protected:
    // The sorted output's calls for `rows` body rows, as the engine makes them.
    void output(int rows)
    {
        doc.AddTitle();
        doc.StartSheet();
        int onSheet = 0;
        for (int n = 1; n <= rows; ++n) {
            ++onSheet;
            if (doc.NeedsNewSheet(onSheet)) {
                doc.AddSheetTotalRow(total(QStringLiteral("Итого на листе"), {"", "", "1.00"}));
                doc.EndSheet();
                onSheet = 1;
                doc.StartSheet();
            }
            doc.AddBodyRow(
                body({QString::number(n), QStringLiteral("Сотрудник %1").arg(n), "1.00"}));
        }
        doc.AddSheetTotalRow(total(QStringLiteral("Итого на листе"), {"", "", "1.00"}));
        doc.AddReportTotalRow(total(QStringLiteral("Итого по ведомости"), {"", "", "40.00"}));
        doc.EndSheet();
    }
};

TEST_F(SheetsTest, TheFirstSheetTakesStrFirstRowsAndEveryOtherStrList)
{
    load("SR", threeColumns(), {}, [](ReportDefinition &d) {
        d.STRLIST = 20;
        d.STRFIRST = 15;
        d.NUM_LIST = true;
    });
    struct Case
    {
        int sheet, rows;
        bool newSheet;
    } cases[] = {{1, 15, false}, {1, 16, true}, {2, 15, false}, {2, 20, false}, {2, 21, true}};
    for (const Case &c : cases) {
        ReportDocument probe(engine, workspace);
        probe.StartRun();
        for (int s = 0; s < c.sheet; ++s)
            probe.AddSheetHeader(false);
        EXPECT_EQ(probe.NeedsNewSheet(c.rows), c.newSheet) << c.sheet << " " << c.rows;
    }

    doc.StartRun();
    output(40);
    const std::vector<richtext::Table> t = tables();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].rows(), 1 + 15 + 1);
    EXPECT_EQ(t[1].rows(), 1 + 20 + 1);
    EXPECT_EQ(t[2].rows(), 1 + 5 + 2);
    EXPECT_EQ(t[1].cellText(1, 0), "16") << "the 16th row starts sheet 2";
    EXPECT_EQ(t[0].cellText(16, 0), "Итого на листе") << "the sheet total closes sheet 1";
    EXPECT_EQ(t[2].cellText(7, 0), "Итого по ведомости");

    // Each sheet: its page break (from the second on), the sheet line and the heading lines.
    std::vector<Para> ps = paragraphs(main());
    int breaks = 0;
    QStringList sheetLines;
    for (const Para &p : ps) {
        breaks += p.pageBreak;
        if (p.text.startsWith(QStringLiteral(" Лист"))) {
            sheetLines << p.text;
            EXPECT_EQ(p.style, 10);
        }
    }
    EXPECT_EQ(breaks, 2);
    EXPECT_EQ(sheetLines, QStringList({" Лист 1", " Лист 2", " Лист 3"}));
    EXPECT_TRUE(texts(ps).contains(QStringLiteral("Ведомость (ООО Ромашка )")));
    EXPECT_TRUE(texts(ps).contains(QStringLiteral("за декабрь 2025 г.")));
    EXPECT_TRUE(messenger.messages.empty());
}

// A text output's columns are counted in characters: its lines show in a fixed-pitch font of
// the body's size, and the body keeps the definition's font.
TEST_F(SheetsTest, TextLinesShowInAFixedPitchFontOfTheBodysSize)
{
    load("SR", threeColumns(), {}, [](ReportDefinition &d) {
        d.VAROT = 1;
        d.SRIFT = QStringLiteral("Times New Roman");
        d.SIZE = 9;
    });
    doc.StartRun();
    doc.AddTitle();
    doc.AddTextLine(QStringLiteral("    1Иванов И.И.        12345.67"));
    const std::vector<Para> ps = paragraphs(main());
    ASSERT_FALSE(ps.empty());
    const richtext::TextStyle &line = main().styles().textStyle(ps.back().style);
    EXPECT_EQ(ps.back().text, QStringLiteral("    1Иванов И.И.        12345.67"));
    EXPECT_EQ(line.fontName, QStringLiteral("Courier New"));
    EXPECT_EQ(line.size, 9);
    EXPECT_EQ(main().styles().textStyle(0).fontName, QStringLiteral("Times New Roman"));
}

TEST_F(SheetsTest, HeadingLinesTakeTheDateTheSubtitleAndThePeriod)
{
    load("SR", threeColumns(), {}, [](ReportDefinition &d) { d.DAT_TIME = true; });
    dm.ReportSubtitle = QStringLiteral("по основному месту работы");
    doc.StartSheet();
    const std::vector<Para> ps = paragraphs(main());
    const QStringList lines = texts(ps);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4), QStringList({"31.12.2025 17:05:09", "Ведомость (ООО Ромашка )",
                                            "по основному месту работы", "за декабрь 2025 г."}));
    for (const Para &p : ps) {
        EXPECT_TRUE(!p.text.startsWith(QStringLiteral("за ")) || p.style == 11);
    }
}

TEST_F(SheetsTest, GroupCaptionsNumbersAndCaptionsOverTwoRowsMakeThreeHeadingRows)
{
    load("SR",
         {entry(QStringLiteral("Name=\"Таб\", Type=\"N\", Len=5")),
          entry(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=10, Group=\"Начислено\"")),
          entry(QStringLiteral("Name=\"Премия\", Type=\"N\", Len=10, Group=\"Начислено\"")),
          entry(QStringLiteral("Name=\"Отпуск\", Type=\"N\", Width=77, Group=\" Начислено\"")),
          entry(QStringLiteral("Name=\"НДФЛ\", Type=\"N\", Len=10, Group=\"Удержано\""))},
         {}, [](ReportDefinition &d) { d.NUM_COLS = true; });
    EXPECT_EQ(doc.HeadingRowCount(), 3);
    doc.StartSheet();
    doc.AddBodyRow(body({"1", "100", "", "", "13"}));
    doc.EndSheet();
    const std::vector<richtext::Table> t = tables();
    ASSERT_EQ(t.size(), 1u);
    const richtext::Table &table = t[0];
    EXPECT_EQ(rowTexts(table)[0].toStdString(),
              "Таб | Начислено | Начислено | Начислено | Удержано");
    EXPECT_EQ(rowTexts(table)[1].toStdString(), "Таб | Оклад | Премия | Отпуск | НДФЛ");
    EXPECT_EQ(rowTexts(table)[2].toStdString(), "1 | 2 | 3 | 4 | 5");
    EXPECT_EQ(table.rowSpan(0, 0), 2) << "no group caption: over two rows";
    EXPECT_EQ(table.columnSpan(0, 1), 3) << "one caption over the group's three columns";
    EXPECT_EQ(table.columnSpan(0, 4), 1);
    EXPECT_EQ(table.rowSpan(0, 4), 1);
    EXPECT_EQ(table.cellVAlign(1, 2), richtext::VAlign::Middle);
    EXPECT_EQ(workspacetest::cellStyle(table, 1, 1), 1);
    EXPECT_EQ(table.cellFill(1, 1), QColor(Qt::white));
    EXPECT_EQ(table.columnWidth(3).px, 77) << "Width when given";
    EXPECT_NEAR(table.columnWidth(1).px, 10 * doc.XWidth(), 0.01) << "else Len × X";
    EXPECT_EQ(table.cellVAlign(3, 1), richtext::VAlign::Top) << "body cells are not middle";
}

TEST_F(SheetsTest, SumLinesShownAsColumnsHaveCaptions)
{
    load("SUM", threeColumns(),
         {entry(QStringLiteral("Name=\"Налог\", Type=\"N\", Len=9, Dec=2, Width=50"))});
    ASSERT_EQ(engine.columns.VisibleColumnCount, 4);
    doc.StartSheet();
    doc.EndSheet();
    const richtext::Table t = tables().at(0);
    EXPECT_EQ(rowTexts(t), std::vector<QString>{"Таб | ФИО | Сумма | Налог"});
    EXPECT_EQ(t.columnWidth(3).px, 50);
}

TEST_F(SheetsTest, BodyAndTotalRowsTakeTheirStylesColoursAndMergedCaptions)
{
    load("SR", threeColumns(), {}, [](ReportDefinition &d) {
        d.COLOR_ML = 0x0000FF; // red lines
        d.COLOR_BORD = 0xC0C0C0;
        d.COLOR_IL = 0x00FF00;
        d.COLOR_IF = 0xFFFF00; // cyan
    });
    doc.StartSheet();
    doc.AddBodyRow(body({"1", "Иванов\rИван", "10.00"}));
    doc.AddBodyRow(body({"2", "Петров", "20.00"}, 0x00FFFF)); // yellow row
    doc.AddGroupTotalRow(total(QStringLiteral("Итого по Отдел=\"1\""), {"", "", "30.00"}));
    doc.AddBodyRow(body({"3", "Сидоров", "5.00"}));
    // The first column carries the total: its caption and value in cell 0.
    doc.AddReportTotalRow(total(QStringLiteral("Итого по ведомости"), {"3", "", "35.00"}));
    doc.EndSheet();
    const richtext::Table t = tables().at(0);
    ASSERT_EQ(t.rows(), 6);
    EXPECT_EQ(t.cellText(1, 1), "Иванов\nИван") << "a value split into paragraphs";
    EXPECT_EQ(t.cellLineColors(1, 1).top, QColor(Qt::red));
    EXPECT_EQ(workspacetest::cellStyle(t, 1, 0), 0);
    EXPECT_EQ(t.qtTable()->cellAt(1, 2).firstCursorPosition().blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_FALSE(t.cellFill(1, 0).isValid());
    EXPECT_EQ(t.cellFill(2, 2), QColor(Qt::yellow));
    EXPECT_FALSE(t.cellFill(4, 2).isValid()) << "a row after a coloured one has no colour";

    EXPECT_EQ(t.columnSpan(3, 0), 2) << "the caption is merged up to the first summed column";
    EXPECT_EQ(t.cellText(3, 0), "Итого по Отдел=\"1\"");
    EXPECT_EQ(t.cellText(3, 2), "30.00");
    EXPECT_EQ(workspacetest::cellStyle(t, 3, 2), 2);
    EXPECT_EQ(t.cellFill(3, 0), QColor(Qt::cyan));
    EXPECT_EQ(t.cellFill(3, 2), QColor(Qt::cyan));
    EXPECT_EQ(t.cellLineColors(3, 2).left, QColor(Qt::green));
    EXPECT_EQ(t.columnSpan(4, 0), 1) << "a body row after a total row is not merged";
    EXPECT_EQ(t.cellLineColors(4, 1).left, QColor(Qt::red));

    EXPECT_EQ(t.columnSpan(5, 0), 1);
    EXPECT_EQ(t.cellText(5, 0), "Итого по ведомости\n3");
    EXPECT_EQ(t.cellText(5, 2), "35.00");
    EXPECT_EQ(t.qtTable()->format().borderBrush().color(), kSilver) << "COLOR_BORD";
}

TEST_F(SheetsTest, TotalsOnlyGiveNoTableOnlyTheTemplatesAndTheSumSheet)
{
    const QString title = writeTemplate(QStringLiteral("title.rtf"), {"Титул СуммаВсего"});
    load("SR", threeColumns(),
         {entry(QStringLiteral("Name=\"СуммаВсего\", Type=\"N\", Len=12, Dec=2, Sum=1"))},
         [](ReportDefinition &d) { d.ITOG_LIST = d.ITOG_CELLS = true; });
    engine.ctx.TotalsOnly = true;
    engine.columns.entries[3].GroupSum = 1234.5;
    engine.columns.entries[2].GroupSum = 99;
    doc.masks.MaskTitle = title;
    ASSERT_TRUE(doc.LoadTemplateMasks());
    doc.AddTitle(); // what the sorted output calls with only totals
    doc.StartSheet();
    doc.AddBodyRow(body({"1", "x", "1"}));
    doc.EndSheet();
    doc.AddClosingParts();
    const std::vector<richtext::Table> t = tables();
    ASSERT_EQ(t.size(), 1u) << "only the sum sheet's table";
    EXPECT_EQ(rowTexts(t[0]), (std::vector<QString>{"Сумма | 99.00", "СуммаВсего | 1 234.50"}));
    const QStringList lines = texts(paragraphs(main()));
    EXPECT_EQ(lines, QStringList({"Титул 1234.50", "ИТОГО"}));
    EXPECT_EQ(doc.SheetNumber(), 0);
}

// On its own sheet with "Итоги на отдельном листе"; the line "ИТОГО" above it with "Выводить
// строку ИТОГО".
TEST_F(SheetsTest, ThePlainSumSheetListsTheSummedEntriesOnItsOwnSheetWithItogSep)
{
    for (const std::pair<bool, bool> c : {std::pair{false, true}, std::pair{true, false},
                                          std::pair{false, false}, std::pair{true, true}}) {
        const bool sep = c.first, itogLine = c.second;
        SCOPED_TRACE(testing::Message() << sep << itogLine);
        load("SR",
             {entry(QStringLiteral("Name=\"ФИО\", Type=\"C\", Len=30")),
              entry(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sum=1, "
                                   "Group=\"Начислено\"")),
              entry(QStringLiteral("Name=\"Дней\", Type=\"N\", Len=3, Sum=1"))},
             {entry(QStringLiteral("Name=\"Налог\", Type=\"N\", Len=12, Dec=2, Sum=1"))},
             [sep, itogLine](ReportDefinition &d) {
                 d.ITOG_LIST = true;
                 d.ITOGSEP = sep;
                 d.ITOG_CELLS = itogLine;
             });
        engine.columns.entries[1].GroupSum = 1500;
        engine.columns.entries[2].GroupSum = 21;
        engine.columns.entries[3].GroupSum = 195.5;
        doc.StartSheet();
        doc.EndSheet();
        doc.AddClosingParts();
        const std::vector<richtext::Table> t = tables();
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(rowTexts(t[1]), (std::vector<QString>{"Начислено.Оклад | 1 500.00", "Дней | 21",
                                                        "Налог | 195.50"}));
        EXPECT_NEAR(t[1].columnWidth(0).px, 40 * doc.XWidth(), 0.01);
        const std::vector<Para> ps = paragraphs(main());
        const QStringList lines = texts(ps);
        EXPECT_EQ(lines.contains(QStringLiteral("ИТОГО")), itogLine);
        EXPECT_EQ(lines.count(QStringLiteral("Ведомость (ООО Ромашка )")), sep ? 2 : 1);
        EXPECT_EQ(std::count_if(ps.begin(), ps.end(), [](const Para &p) { return p.pageBreak; }),
                  sep ? 1 : 0);
        EXPECT_EQ(doc.SheetNumber(), sep ? 2 : 1);
        workspace.Clear();
    }
}

TEST_F(SheetsTest, AnAlgorithmWithoutColumnsShowsItsStatistics)
{
    load("SR", {});
    doc.AddCalcStatistics(12, 3, 45678.9);
    const std::vector<Para> ps = paragraphs(main());
    EXPECT_EQ(texts(ps), QStringList({"Расчет \"Ведомость\" завершен!", "Статистика расчета",
                                      "Новых документов: 12", "Исправленных документов: 3",
                                      "Всего на сумму 45 678.90"}));
    EXPECT_EQ(ps.front().style, 8);
    EXPECT_EQ(ps.back().style, 7);
}

} // namespace
