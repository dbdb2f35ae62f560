// The workbook filler on workbooks made by libxlsxwriter: what it changes, what it keeps byte
// for byte, the addresses it reads, the number-or-text rule and the templates it refuses.
#include "platform/xlsx_filler.h"

#include "../common/qstring_printer.h"
#include "xlsx_fixtures.h"
#include "zip_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::FillWorkbook;
using platform::WorkbookCell;
using platform::WorkbookFiller;
using xlsxtest::cellAt;

// Part names as libxlsxwriter numbers them: by worksheet, not by place in the workbook. The two
// agree for the three-sheet template, but not once a chart sheet stands between worksheets, as
// XlsxChartSheet shows.
const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kSheet2 = QStringLiteral("xl/worksheets/sheet2.xml");
const QString kSheet3 = QStringLiteral("xl/worksheets/sheet3.xml");
const QString kWorkbook = QStringLiteral("xl/workbook.xml");
const QString kRels = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString kTypes = QStringLiteral("[Content_Types].xml");
const QString kCalcChain = QStringLiteral("xl/calcChain.xml");

// Three sheets; on the second a styled number in B5, a formula in B6 over it, a styled row 10;
// names "Итог" (Лист2!C7) and "Таблица" (Лист3!A1:B2); a calculation chain as a spreadsheet
// program leaves one.
void makeTemplate(const QString &path)
{
    // libxlsxwriter counts rows and columns from zero, so (4, 1) is B5, (5, 1) is B6 and row 9 is
    // row 10 of the sheet.
    xlsxtest::makeWorkbook(path, [](lxw_workbook *wb) {
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        format_set_num_format(bold, "0.00");
        lxw_format *fill = workbook_add_format(wb);
        format_set_bg_color(fill, 0xFFFF00);
        workbook_add_worksheet(wb, "Лист1");
        lxw_worksheet *s2 = workbook_add_worksheet(wb, "Лист2");
        workbook_add_worksheet(wb, "Лист3");
        worksheet_write_string(s2, 0, 0, "Свод", nullptr);
        worksheet_write_number(s2, 4, 1, 10, bold);
        // The library stores a result of 0 beside the formula, since it calculates nothing;
        // AFormulaOverFilledCells relies on some stored result being there.
        worksheet_write_formula(s2, 5, 1, "=B5*2", bold);
        // The row gets a style but no cells, so a cell later set in it has to be made new and can
        // take its style from the row alone.
        worksheet_set_row(s2, 9, 15, fill);
        workbook_define_name(wb, "Итог", "=Лист2!$C$7");
        workbook_define_name(wb, "Таблица", "=Лист3!$A$1:$B$2");
    });
    // The chain becomes a full member of the package through three edits: the part itself, its
    // content type and its relationship. The first fill test checks that each of the three is gone
    // afterwards.
    xlsxtest::rewrite(path, [](std::vector<platform::ZipMemoryEntry> &list) {
        // entry() appends a missing name and returns a reference into the vector, so a later
        // append may invalidate earlier references. Here each reference is used up before the next
        // call.
        xlsxtest::entry(list, kCalcChain) =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<calcChain "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"B6\" "
            "i=\"2\"/></calcChain>";
        QByteArray &types = xlsxtest::entry(list, kTypes);
        types.replace("</Types>",
                      "<Override PartName=\"/xl/calcChain.xml\" "
                      "ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
        QByteArray &rels = xlsxtest::entry(list, kRels);
        // rId99 is far above the ids a workbook of three sheets uses; a repeated id would get the
        // template refused, as the damaged cases show.
        rels.replace("</Relationships>",
                     "<Relationship Id=\"rId99\" "
                     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                     "calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    });
}

// GoogleTest builds a new fixture object for each test, so every test starts from its own
// directory and a newly made template, and none sees another's target.
class XlsxFill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // missing directory.
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("Sablon/Svod.xlsx"));
        target = dir.filePath(QStringLiteral("doc/Svod_202501_202503.xlsx"));
        makeTemplate(source);
        // The template's directory is made by makeWorkbook, but nothing above makes the target's.
        QDir().mkpath(dir.filePath(QStringLiteral("doc")));
    }
    // Starts from the template on each call, so two calls do not add up: the second target holds
    // the second set of cells alone. A test that needs to build on an earlier result calls
    // FillWorkbook with the target as source.
    platform::WorkbookFillResult fill(const std::vector<WorkbookCell> &cells)
    {
        return FillWorkbook(source, target, cells);
    }

    // Its destructor removes the directory with everything in it, so the tests delete nothing at
    // their end.
    QTemporaryDir dir;
    QString source, target;
};

TEST_F(XlsxFill, SetsTheCellKeepsItsStyleAndEveryOtherEntryByteForByte)
{
    // The entries are held in a map by name, so the comparison covers names and unpacked data, not
    // the order or packing of the archive.
    const auto before = xlsxtest::entries(source);
    const auto r = fill({{2, QStringLiteral("B5"), QStringLiteral("1234.50")}});
    ASSERT_TRUE(r.ok()) << r.damage.toStdString() << r.writeError.toStdString();
    EXPECT_TRUE(r.cellErrors.isEmpty());

    const xlsxtest::Cell b5 = cellAt(target, kSheet2, "B5");
    // The digits are stored as given: 1234.50 does not become 1234.5.
    EXPECT_EQ(b5.value, "1234.50");
    // A cell without a type attribute is a number in the spreadsheet format.
    EXPECT_EQ(b5.type, "");
    EXPECT_EQ(b5.style, cellAt(source, kSheet2, "B5").style);
    // Without this the comparison above would also pass if both cells had no style at all.
    EXPECT_FALSE(b5.style.empty());

    const auto after = xlsxtest::entries(target);
    for (const auto &[name, data] : before) {
        if (name == kCalcChain) {
            EXPECT_EQ(after.count(name), 0u) << "the calculation chain goes";
            continue;
        }
        ASSERT_EQ(after.count(name), 1u) << name.toStdString();
        // The filled sheet changes by request; the workbook part gets the recalculation flag, and
        // the relationships and content types lose their mention of the chain. Any other
        // difference is a failure.
        if (name != kSheet2 && name != kWorkbook && name != kRels && name != kTypes) {
            EXPECT_EQ(after.at(name), data) << name.toStdString();
        }
    }
    // Each name but the chain was found above, so a size smaller by exactly one proves that no
    // entry was added.
    EXPECT_EQ(after.size(), before.size() - 1);
    EXPECT_FALSE(after.at(kTypes).contains("calcChain"));
    EXPECT_FALSE(after.at(kRels).contains("calcChain"));
    EXPECT_TRUE(after.at(kRels).contains("worksheets/sheet2.xml")) << "other relationships stay";
    // This flag asks the spreadsheet program to recalculate on opening, which formulas need once
    // the cells under them have changed.
    EXPECT_TRUE(after.at(kWorkbook).contains("fullCalcOnLoad=\"1\""));
    EXPECT_TRUE(after.at(kWorkbook).contains("definedNames")) << "the workbook keeps its names";
    // The template itself is not touched.
    EXPECT_EQ(xlsxtest::entries(source), before);
}

// The first run leaves an inline text in C3, so the second has to turn a text cell into a number
// cell, not just replace a value.
TEST_F(XlsxFill, ASecondRunRefillsTheTargetAndALaterRecordOnACellWins)
{
    ASSERT_TRUE(fill({{2, QStringLiteral("C3"), QStringLiteral("первый")}}).ok());
    // Source and target are one path: the run reads the file it then replaces. The two records on
    // C3 are taken in order, 100 and then 250.75, and the last one stays.
    const auto r = FillWorkbook(target, target,
                                {{2, QStringLiteral("C3"), QStringLiteral("100")},
                                 {2, QStringLiteral("C3"), QStringLiteral("250.75")}});
    ASSERT_TRUE(r.ok()) << r.writeError.toStdString();
    const xlsxtest::Cell c3 = cellAt(target, kSheet2, "C3");
    EXPECT_EQ(c3.value, "250.75");
    EXPECT_EQ(c3.type, "");
    // A leftover inline string beside the number would show up here.
    EXPECT_EQ(c3.text, "");
    // The refilled file keeps what the first run wrote elsewhere and reads as a workbook.
    WorkbookFiller again;
    EXPECT_TRUE(again.open(target)) << again.damage().toStdString();
    EXPECT_EQ(again.sheetCount(), 3);
}

TEST_F(XlsxFill, AFormulaCellTakesTheValueAndLosesItsFormula)
{
    // Guards the test's premise: if the template had no formula in B6, the check for its loss
    // would prove nothing.
    ASSERT_TRUE(cellAt(source, kSheet2, "B6").formula);
    ASSERT_TRUE(fill({{2, QStringLiteral("B6"), QStringLiteral("итого")}}).ok());
    const xlsxtest::Cell b6 = cellAt(target, kSheet2, "B6");
    EXPECT_FALSE(b6.formula);
    EXPECT_EQ(b6.type, "inlineStr");
    EXPECT_EQ(b6.text, "итого");
    // The text sits in the inline string element, so the formula's old result must not remain in
    // the value element.
    EXPECT_EQ(b6.value, "");
    EXPECT_EQ(b6.style, cellAt(source, kSheet2, "B6").style);
}

TEST_F(XlsxFill, AFormulaOverFilledCellsKeepsItsFormulaButNotItsStoredResult)
{
    // The template's result of B6 = B5*2 was worked out from its B5; a reader that keeps stored
    // results would show it beside the new B5.
    ASSERT_FALSE(cellAt(source, kSheet2, "B6").value.empty());
    // B6 is not among the records; it changes solely because the sheet it belongs to was filled.
    ASSERT_TRUE(fill({{2, QStringLiteral("B5"), QStringLiteral("21")}}).ok());
    const xlsxtest::Cell b6 = cellAt(target, kSheet2, "B6");
    EXPECT_TRUE(b6.formula);
    EXPECT_EQ(b6.value, "");
    EXPECT_EQ(b6.style, cellAt(source, kSheet2, "B6").style);
}

TEST_F(XlsxFill, AnEmptyTextClearsTheValueAndKeepsTheStyle)
{
    // B5 holds a number, B6 a formula, and H40 has neither a cell nor a row in the template:
    // clearing has to handle a value, a formula and nothing at all.
    ASSERT_TRUE(fill({{2, QStringLiteral("B5"), QString()},
                      {2, QStringLiteral("B6"), QString()},
                      {2, QStringLiteral("H40"), QString()}})
                    .ok());
    for (const char *ref : {"B5", "B6"}) {
        const xlsxtest::Cell c = cellAt(target, kSheet2, ref);
        EXPECT_TRUE(c.exists) << ref;
        EXPECT_EQ(c.value, "") << ref;
        EXPECT_FALSE(c.formula) << ref;
        EXPECT_EQ(c.style, cellAt(source, kSheet2, ref).style) << ref;
    }
    EXPECT_FALSE(cellAt(target, kSheet2, "H40").exists) << "nothing is made to be cleared";
}

TEST_F(XlsxFill, NewCellsAndRowsGoInOrderAndTakeTheRowsStyle)
{
    // The records come in a mixed order on purpose. They need a cell before and after the existing
    // B5, a new row between rows 1 and 5, a cell in the empty row 10 and a row past the last one.
    ASSERT_TRUE(fill({{2, QStringLiteral("D5"), QStringLiteral("1")},
                      {2, QStringLiteral("A5"), QStringLiteral("2")},
                      {2, QStringLiteral("C3"), QStringLiteral("3")},
                      {2, QStringLiteral("E10"), QStringLiteral("4")},
                      {2, QStringLiteral("A100"), QStringLiteral("5")}})
                    .ok());
    pugi::xml_document doc;
    const QByteArray xml = xlsxtest::entries(target).at(kSheet2);
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    std::vector<std::string> order;
    // Walks the XML in document order without sorting, so a row or cell put in the wrong place
    // changes the list. Spreadsheet programs expect both in ascending order.
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c"))
            order.push_back(c.attribute("r").value());
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "C3", "A5", "B5", "D5", "B6", "E10", "A100"}));
    const xlsxtest::Cell e10 = cellAt(target, kSheet2, "E10");
    EXPECT_FALSE(e10.style.empty()) << "a new cell of a styled row takes the row's style";
    // Row 100 is new and has no style to hand on, unlike row 10.
    EXPECT_EQ(cellAt(target, kSheet2, "A100").style, "");
}

// One address and where its value must land. The sheet given in the record and the sheet written
// are kept apart because a defined name can lead from one to the other.
struct AddressCase
{
    const char *address;
    int sheet;
    std::vector<std::pair<const char *, int>> written; // cell, sheet number (part)
};

TEST_F(XlsxFill, AddressesRangesAndDefinedNames)
{
    // Dollar signs, lower case, outer spaces and swapped corners are accepted, and names match
    // regardless of case. A range puts the value into each of its cells; the lists sample corners
    // and, for A1:C3, the middle.
    const std::vector<AddressCase> cases = {
        {"$B$5", 2, {{"B5", 2}}},
        {"c7", 1, {{"C7", 1}}},
        {" A1:C3 ", 1, {{"A1", 1}, {"B2", 1}, {"C3", 1}, {"A3", 1}, {"C1", 1}}},
        {"C3:A1", 3, {{"A1", 3}, {"C3", 3}}},
        {"Итог", 1, {{"C7", 2}}}, // a name brings its own sheet
        {"таблица", 2, {{"A1", 3}, {"B2", 3}}},
    };
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.address);
        // A bad address leaves ok() true and shows up in cellErrors alone, so both are checked.
        const auto r = fill({{c.sheet, QString::fromUtf8(c.address), QStringLiteral("77")}});
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.cellErrors.isEmpty()) << r.cellErrors.join('\n').toStdString();
        for (const auto &[ref, sheet] : c.written)
            EXPECT_EQ(
                cellAt(target, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet), ref).value,
                "77")
                << ref;
        // Some cases check the same cells, such as A1 and B2 of sheet 3. Were the old target left,
        // a fill that wrote nothing could still pass on the previous 77.
        QFile::remove(target);
    }
}

TEST_F(XlsxFill, ARecordThatCannotBeSetIsReportedAndTheOthersAreWritten)
{
    // Sheets count from 1, so 0 and 4 both fall outside the three. XFE is one past XFD, the last
    // column of the format, and rows start at 1. A sheet prefix is refused in a record, and an
    // unknown name is reported as a bad address.
    const std::vector<std::pair<WorkbookCell, const char *>> bad = {
        {{4, QStringLiteral("B5"), QStringLiteral("1")}, "нет листа 4"},
        {{0, QStringLiteral("B5"), QStringLiteral("1")}, "нет листа 0"},
        {{1, QStringLiteral("B"), QStringLiteral("1")}, "адрес"},
        {{1, QStringLiteral("XFE1"), QStringLiteral("1")}, "адрес"},
        {{1, QStringLiteral("A0"), QStringLiteral("1")}, "адрес"},
        {{1, QStringLiteral("Лист2!B5"), QStringLiteral("1")}, "адрес"},
        {{1, QStringLiteral("Нет_такого"), QStringLiteral("1")}, "адрес"},
    };
    // Good records stand before and after the bad ones, so stopping at the first error would lose
    // the text in A2.
    std::vector<WorkbookCell> cells{{1, QStringLiteral("A1"), QStringLiteral("до")}};
    for (const auto &b : bad)
        cells.push_back(b.first);
    cells.push_back({1, QStringLiteral("A2"), QStringLiteral("после")});
    const auto r = fill(cells);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.cellErrors.size(), qsizetype(bad.size()));
    // Errors come in the order of the records, one for each bad one, which lets them be matched by
    // index.
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_TRUE(r.cellErrors[qsizetype(i)].contains(bad[i].first.address))
            << r.cellErrors[qsizetype(i)].toStdString();
        EXPECT_TRUE(r.cellErrors[qsizetype(i)].contains(QString::fromUtf8(bad[i].second)))
            << r.cellErrors[qsizetype(i)].toStdString();
    }
    EXPECT_EQ(cellAt(target, kSheet1, "A1").text, "до");
    EXPECT_EQ(cellAt(target, kSheet1, "A2").text, "после");
}

TEST(XlsxChartSheet, IsCountedAndRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.xlsx"));
    // The workbook's order is worksheet, chart sheet, worksheet. A record's sheet number counts
    // all three, while the worksheet parts are numbered 1 and 2.
    xlsxtest::makeWorkbook(path, [](lxw_workbook *wb) {
        lxw_worksheet *data = workbook_add_worksheet(wb, "Данные");
        for (int i = 0; i < 3; ++i)
            worksheet_write_number(data, lxw_row_t(i), 0, i + 1, nullptr);
        lxw_chart *chart = workbook_add_chart(wb, LXW_CHART_COLUMN);
        chart_add_series(chart, nullptr, "=Данные!$A$1:$A$3");
        lxw_chartsheet *cs = workbook_add_chartsheet(wb, "График");
        chartsheet_set_chart(cs, chart);
        workbook_add_worksheet(wb, "Итоги");
    });
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    const auto r = FillWorkbook(path, out,
                                {{2, QStringLiteral("A1"), QStringLiteral("1")},
                                 {3, QStringLiteral("A1"), QStringLiteral("2")}});
    ASSERT_TRUE(r.ok());
    // The record for the chart sheet is refused as a record error; the file is still written with
    // the other one.
    ASSERT_EQ(r.cellErrors.size(), 1);
    EXPECT_TRUE(r.cellErrors[0].contains(QStringLiteral("диаграмм")))
        << r.cellErrors[0].toStdString();
    // Sheet 3 is the workbook's third sheet, the second worksheet part.
    EXPECT_EQ(cellAt(out, kSheet2, "A1").value, "2");
    // The chart sheet passes through unchanged although a record named it.
    EXPECT_EQ(xlsxtest::entries(out).at(QStringLiteral("xl/chartsheets/sheet1.xml")),
              xlsxtest::entries(path).at(QStringLiteral("xl/chartsheets/sheet1.xml")));
}

TEST(WorkbookNumber, NumbersAndTexts)
{
    // A number is an optional minus right before the digits, then at most one dot with digits on
    // both sides; spaces around and between digits are dropped. A double keeps 15 significant
    // decimal digits, so 123456789012345 passes and the 16 digits of 1234567890123456 stay text.
    // Leading zeros are kept as written.
    const std::vector<std::tuple<const char *, bool, const char *>> cases = {
        {"1234.50", true, "1234.50"},
        {"  1 234 567.50 ", true, "1234567.50"},
        {"-5", true, "-5"},
        {"0", true, "0"},
        {"007", true, "007"},
        {"123456789012345", true, "123456789012345"},
        {"1234567890123.40", true, "1234567890123.40"}, // trailing zeros are not significant
        {"1234567890123456", false, ""},                // more digits than a number keeps
        {"40702810900000012345", false, ""},            // a bank account stays text
        {"12.03.2025", false, ""},
        {"1,5", false, ""},
        {"1e5", false, ""},
        {".5", false, ""},
        {"5.", false, ""},
        {"+5", false, ""},
        {"- 5", false, ""},
        {"1 234 руб.", false, ""},
        {"сто рублей", false, ""},
        {"", false, ""},
        {" ", false, ""},
    };
    for (const auto &[text, number, stored] : cases) {
        QString out;
        EXPECT_EQ(platform::WorkbookNumber(QString::fromUtf8(text), &out), number) << text;
        // For a text the output string is not checked, so callers should go by the returned flag.
        if (number) {
            EXPECT_EQ(out, QString::fromUtf8(stored)) << text;
        }
    }
}

TEST_F(XlsxFill, TextsAreWrittenAsTheyStand)
{
    // Both CRLF and a lone CR become LF. The literal with the control character is split because
    // "\x01b" would be read as one hex escape. A spreadsheet reads _x0041_ as the letter A, so its
    // first underscore is written as _x005F_; cellAt does not decode this and sees the stored
    // form.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"Январь - март 2025", "Январь - март 2025"},
        {"  с отступом ", "  с отступом "},
        {"строка\r\nвторая\rтретья", "строка\nвторая\nтретья"},
        {"a\x01"
         "b",
         "ab"},                       // a character XML cannot carry goes
        {"_x0041_", "_x005F_x0041_"}, // the spreadsheet's escape is escaped
        {"<&>\"", "<&>\""},
    };
    std::vector<WorkbookCell> cells;
    // Each text gets its own row in column A, so case i is read back from cell A(i+1).
    for (size_t i = 0; i < cases.size(); ++i)
        cells.push_back({1, QStringLiteral("A%1").arg(i + 1), QString::fromUtf8(cases[i].first)});
    ASSERT_TRUE(fill(cells).ok());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string ref = "A" + std::to_string(i + 1);
        const xlsxtest::Cell c = cellAt(target, kSheet1, ref.c_str());
        EXPECT_EQ(c.type, "inlineStr") << ref;
        EXPECT_EQ(c.text, cases[i].second) << ref;
    }
}

// ---- damaged templates: refused whole, nothing written
struct DamageCase
{
    // The change is applied to the list of entries of a good template, and the reason is a part of
    // the expected message, not the whole of it.
    const char *name;
    std::function<void(std::vector<platform::ZipMemoryEntry> &)> change;
    const char *reason;
};

TEST(XlsxDamaged, EachIsRefusedWithItsReasonAndNothingIsWritten)
{
    // Both helpers return a lambda that captures by copy, because it runs later, when rewrite()
    // calls it, and the arguments are gone by then.
    const auto drop = [](const QString &name) {
        return [name](std::vector<platform::ZipMemoryEntry> &l) {
            std::erase_if(l, [&](const auto &e) { return e.name == name; });
        };
    };
    const auto set = [](const QString &name, QByteArray data) {
        return [name, data](std::vector<platform::ZipMemoryEntry> &l) {
            xlsxtest::entry(l, name) = data;
        };
    };
    // Well-formed XML with 300 nested elements inside the root, 301 levels in all, so that the
    // depth limit of 256 is the one thing it breaks.
    QByteArray deep =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    deep += "</worksheet>";
    // The malformed sheet is the second while the record goes to the first: a damaged part refuses
    // the template even when no record touches it.
    const std::vector<DamageCase> cases = {
        {"no workbook part", drop(kWorkbook), "нет книги"},
        {"malformed sheet", set(kSheet2, "<worksheet><sheetData><row></sheetData>"), "ошибка XML"},
        {"malformed workbook", set(kWorkbook, "<workbook"), "ошибка XML"},
        {"too deep", set(kSheet1, deep), "глубже 256"},
        {"not a workbook", set(kWorkbook, "<document/>"), "не книга"},
        {"two relationships with one id",
         [](std::vector<platform::ZipMemoryEntry> &l) {
             // The entry then has two relationships named rId1, which would leave it open which
             // part a sheet refers to.
             xlsxtest::entry(l, kRels).replace("Id=\"rId2\"", "Id=\"rId1\"");
         },
         "два отношения с Id rId1"},
        {"too many entries",
         [](std::vector<platform::ZipMemoryEntry> &l) {
             // The added files alone reach 10000; the workbook's own parts take the count over the
             // limit.
             for (int i = 0; i < 10000; ++i)
                 l.push_back({QStringLiteral("x/%1.bin").arg(i), QByteArray("x")});
         },
         "больше 10000 файлов"},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so a file found at the output path can only come from
        // this fill.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        makeTemplate(path);
        xlsxtest::rewrite(path, c.change);
        const QString out = dir.filePath(QStringLiteral("out.xlsx"));
        const auto r = FillWorkbook(path, out, {{1, QStringLiteral("A1"), QStringLiteral("1")}});
        EXPECT_TRUE(r.damage.contains(QString::fromUtf8(c.reason))) << r.damage.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // Not a zip at all, and an entry above the size a template may have.
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.xlsx"));
    xlsxtest::makeWorkbook(text, [](lxw_workbook *wb) { workbook_add_worksheet(wb, nullptr); });
    // Designated initialisers set one limit and leave the others at their defaults, so each
    // refusal below can be traced to the limit named.
    WorkbookFiller small(platform::WorkbookLimits{.maxEntrySize = 100});
    EXPECT_FALSE(small.open(text));
    EXPECT_TRUE(small.damage().contains(QStringLiteral("слишком велик")))
        << small.damage().toStdString();
    xlsxtest::rewrite(text, [](std::vector<platform::ZipMemoryEntry> &l) {
        // A mebibyte of zeros deflates at roughly a thousand to one, far beyond the ratio of 50.
        xlsxtest::entry(l, QStringLiteral("docProps/zeros.bin")) = QByteArray(1 << 20, '\0');
    });
    WorkbookFiller tight(platform::WorkbookLimits{.maxPackRatio = 50});
    EXPECT_FALSE(tight.open(text));
    EXPECT_TRUE(tight.damage().contains(QStringLiteral("сжат более чем в 50 раз")))
        << tight.damage().toStdString();
    // Entries each within their own limit whose sum is not: refused before any is read.
    xlsxtest::rewrite(text, [](std::vector<platform::ZipMemoryEntry> &l) {
        // Replaces the zeros from the step before, as entry() finds the existing name. Each entry
        // of 90000 bytes is under 100000, but together they make 180000, over the total of 150000.
        xlsxtest::entry(l, QStringLiteral("docProps/zeros.bin")) = ziptest::noise(90000, 1);
        xlsxtest::entry(l, QStringLiteral("docProps/more.bin")) = ziptest::noise(90000, 2);
    });
    // The control: the same file opens with the entry limit alone, so the refusal that follows is
    // due to the sum.
    WorkbookFiller each(platform::WorkbookLimits{.maxEntrySize = 100000});
    EXPECT_TRUE(each.open(text)) << each.damage().toStdString();
    WorkbookFiller summed(platform::WorkbookLimits{.maxEntrySize = 100000, .maxTotalSize = 150000});
    EXPECT_FALSE(summed.open(text));
    EXPECT_TRUE(summed.damage().contains(QStringLiteral("вместе больше 150000 байт")))
        << summed.damage().toStdString();
    // Opening for writing truncates the workbook, so nothing of the archive is left behind the
    // text.
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Это не книга, а текст");
    f.close();
    WorkbookFiller filler;
    EXPECT_FALSE(filler.open(text));
    EXPECT_FALSE(filler.damage().isEmpty());
}

TEST_F(XlsxFill, ATargetThatCannotBeWrittenKeepsThePreviousCopy)
{
    // Makes the previous copy while the directory can still be written.
    ASSERT_TRUE(fill({{1, QStringLiteral("A1"), QStringLiteral("1")}}).ok());
    const QByteArray before = xlsxtest::entries(target).at(kSheet1);
    const QString doc = dir.filePath(QStringLiteral("doc"));
    // Reading and entering without writing. Under AsUnprivileged a root run counts as "other"
    // here, while an ordinary run goes by the owner bits, so both sets are given.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    // QTemporaryDir is private to its owner. Unless the other user may enter it and read the
    // template, the fill would fail on opening and report damage instead of a write error.
    QFile::setPermissions(dir.path(), readable | QFileDevice::WriteOwner);
    QFile::setPermissions(QFileInfo(source).path(), readable | QFileDevice::WriteOwner);
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther);
    // Without write permission on the directory no new file can be made beside the target, nor can
    // one be renamed over it.
    QFile::setPermissions(doc, readable);
    platform::WorkbookFillResult r;
    {
        // The scope covers the fill alone: its end gives root its file access back before the
        // permissions are restored and the files are read.
        xlsxtest::AsUnprivileged user;
        r = fill({{1, QStringLiteral("A1"), QStringLiteral("2")}});
    }
    // Write permission has to return, or an ordinary user's QTemporaryDir could not delete the
    // files in it.
    QFile::setPermissions(doc,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No damage means the template was read in full and the failure belongs to the writing.
    EXPECT_TRUE(r.damage.isEmpty()) << r.damage.toStdString();
    EXPECT_FALSE(r.writeError.isEmpty());
    EXPECT_EQ(xlsxtest::entries(target).at(kSheet1), before);
    // The target is the sole file in the directory, so the failed run left no partial archive
    // beside it.
    EXPECT_EQ(QDir(doc).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
}

} // namespace

namespace {

// A column filled down as a spreadsheet program stores it: the first cell holds the shared
// formula, the others point at it by its number.
TEST(XlsxSharedFormula, CellsOfAFormulaWhoseFirstCellIsOverwrittenKeepTheirValuesOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.xlsx"));
    xlsxtest::makeWorkbook(path, [](lxw_workbook *wb) { workbook_add_worksheet(wb, "Лист1"); });
    // Replaces the sheet's XML by hand with two shared formulas: number 0 over B1:B3 (A*2, results
    // 2, 4, 6) and number 1 over C1:C2 (A+1, results 2, 3). B2, B3 and C2 hold a number but no
    // formula text.
    xlsxtest::rewrite(path, [](std::vector<platform::ZipMemoryEntry> &l) {
        xlsxtest::entry(l, kSheet1) =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" "
            "si=\"0\">A1*2</f><v>2</v></c><c r=\"C1\"><f t=\"shared\" ref=\"C1:C2\" "
            "si=\"1\">A1+1</f><v>2</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v>"
            "</c><c r=\"C2\"><f t=\"shared\" si=\"1\"/><v>3</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v>"
            "</c></row></sheetData></worksheet>";
    });
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    // B1 carries the text of formula 0, so overwriting it leaves B2 and B3 pointing at a number
    // nobody defines.
    ASSERT_TRUE(FillWorkbook(path, out, {{1, QStringLiteral("B1"), QStringLiteral("100")}}).ok());
    EXPECT_EQ(cellAt(out, kSheet1, "B1").value, "100");
    for (const char *ref : {"B1", "B2", "B3"})
        EXPECT_FALSE(cellAt(out, kSheet1, ref).formula) << ref << ": no cell names a lost formula";
    // Unlike a formula that stays, whose stored result is dropped, these cells lose the formula
    // and keep the result, the one thing left to show.
    EXPECT_EQ(cellAt(out, kSheet1, "B2").value, "4");
    EXPECT_EQ(cellAt(out, kSheet1, "B3").value, "6");
    // Another shared formula of the sheet is untouched.
    EXPECT_TRUE(cellAt(out, kSheet1, "C1").formula);
    // C2 still finds its formula in C1, so the clean-up goes by the shared number and not by
    // sheet.
    EXPECT_TRUE(cellAt(out, kSheet1, "C2").formula);
}

} // namespace
