// The look of a run: what SetReport takes from a definition with its defaults, and how the
// look lands on the documents: text styles, the output table's structure and the page.
#include "printers.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_look.h"

#include "richtext/document.h"
#include "richtext/table.h"

#include <gtest/gtest.h>

#include <functional>

using namespace reports;
using namespace Qt::StringLiterals;

namespace {

struct LookCase
{
    const char *what;
    std::function<void(ReportDefinition &)> definition;
    std::function<void(ReportDefine &)> expected; // from the look of an empty definition
};

} // namespace

TEST(ReportLook, SetReportTakesTheDefinitionWithItsDefaults)
{
    // The look of a definition with every field empty, written out once.
    ReportDefine empty;
    empty.ITOG_PAGE = u"Итого на листе"_s;
    empty.ITOG_REP = u"Итого по ведомости"_s;
    empty.STRLIST = 1;
    empty.SIZE = empty.SIZE_TIT = empty.SIZE_ITOG = 8;
    empty.COLOR_ML = empty.COLOR_TL = empty.COLOR_BORD = empty.COLOR_IL = 0xC0C0C0;
    empty.COLOR_MF = empty.COLOR_TF = empty.COLOR_IF = 0xFFFFFF;
    EXPECT_EQ(SetReport(ReportDefinition()), empty)
        << "every colour 0: silver lines, black text, white cells";

    const std::vector<LookCase> cases = {
        {"only the frame colour set: the other colours stay, the zero ones black",
         [](ReportDefinition &d) { d.COLOR_BORD = 0x00FF00; },
         [](ReportDefine &r) {
             r.COLOR_ML = r.COLOR_TL = 0;
             r.COLOR_MF = r.COLOR_TF = 0;
             r.COLOR_BORD = 0x00FF00;
         }},
        {"totals colours apart from the table's",
         [](ReportDefinition &d) {
             d.COLOR_IT = 0x0000FF;
             d.COLOR_MT = 0x123456;
         },
         [](ReportDefine &r) {
             r.COLOR_IL = r.COLOR_IF = 0;
             r.COLOR_IT = 0x0000FF;
             r.COLOR_ML = r.COLOR_TL = r.COLOR_BORD = r.COLOR_MF = r.COLOR_TF = 0;
             r.COLOR_MT = 0x123456;
         }},
        {"STRLIST 0 or below gives one row per sheet", [](ReportDefinition &d) { d.STRLIST = -4; },
         [](ReportDefine &) {}},
        {"STRLIST and the first sheet's rows",
         [](ReportDefinition &d) {
             d.STRLIST = 40;
             d.STRFIRST = 30;
         },
         [](ReportDefine &r) {
             r.STRLIST = 40;
             r.STRFIRST = 30;
         }},
        {"STYLE \"1\" is bold only; \"0101\" italic and strike-out; other characters are off",
         [](ReportDefinition &d) {
             d.STYLE = u"1"_s;
             d.STYLE_TIT = u"0101"_s;
             d.STYLE_ITOG = u"1x1"_s;
         },
         [](ReportDefine &r) {
             r.STYLE.bold = true;
             r.STYLE_TIT.italic = r.STYLE_TIT.strikeOut = true;
             r.STYLE_ITOG.bold = r.STYLE_ITOG.underline = true;
         }},
        {"font sizes and captions of the definition's own",
         [](ReportDefinition &d) {
             d.SIZE = 10;
             d.SIZE_ITOG = 12;
             d.ITOG_PAGE = u"По листу"_s;
             d.SRIFT = u"Arial"_s;
             d.MONTH = true;
         },
         [](ReportDefine &r) {
             r.SIZE = 10;
             r.SIZE_ITOG = 12;
             r.ITOG_PAGE = u"По листу"_s;
             r.SRIFT = u"Arial"_s;
             r.MONTH = true;
         }},
    };
    for (const LookCase &c : cases) {
        SCOPED_TRACE(c.what);
        ReportDefinition def;
        c.definition(def);
        ReportDefine expected = empty;
        c.expected(expected);
        EXPECT_EQ(SetReport(def), expected);
    }
}

TEST(ReportLook, StyleFlagsReadAndWriteFourCharacters)
{
    EXPECT_EQ(RetStyle(true, false, true, false), u"1010"_s);
    EXPECT_EQ(RetStyle(ReadStyleFlags(u"0101"_s)), u"0101"_s);
    EXPECT_EQ(ReadStyleFlags({}), StyleFlags());
}

TEST(ReportLook, DefineSriftSetsTheThreeTextStyles)
{
    ReportDefinition def;
    def.SRIFT = u"Times New Roman"_s;
    def.SIZE = 9;
    def.STYLE = u"0100"_s;
    def.SRIFT_TIT = u"Arial"_s;
    def.STYLE_TIT = u"1000"_s;
    def.COLOR_TT = 0x0000FF; // red
    def.COLOR_ML = 1;        // so the table colours are the definition's
    richtext::StyleSheet styles = richtext::StyleSheet::documentDefault();
    styles.text[0].bold = true; // a flag that is off clears its bit
    styles.text[0].background = Qt::yellow;
    styles.text[2].fontName = u"Courier New"_s;
    DefineSrift(styles, SetReport(def));

    const richtext::TextStyle &body = styles.text[0];
    EXPECT_EQ(body.fontName, u"Times New Roman"_s);
    EXPECT_EQ(body.size, 9);
    EXPECT_FALSE(body.bold);
    EXPECT_TRUE(body.italic);
    EXPECT_EQ(body.color, QColor(Qt::black));
    EXPECT_EQ(body.background, QColor(Qt::yellow)) << "what the look does not name stays";
    const richtext::TextStyle &heading = styles.text[1];
    EXPECT_EQ(heading.fontName, u"Arial"_s);
    EXPECT_EQ(heading.size, 8);
    EXPECT_TRUE(heading.bold);
    EXPECT_EQ(heading.color, QColor(255, 0, 0));
    EXPECT_EQ(styles.text[2].fontName, u"Courier New"_s) << "no totals font: the style's stays";
}

namespace {

// What a table's structure says of its look.
struct TableLook
{
    double frameWidth = 0;
    int frameStyle = -1;
    QColor frame, frameLight, fill;
    double lineWidth = 0;
    int lineStyle = -1;
    QColor lines;
    double padding = 0, borderH = 0, borderV = 0, cellH = 0, cellV = 0;
    bool fixedWidth = false;

    bool operator==(const TableLook &) const = default;
};

TableLook lookOf(const richtext::Table &t)
{
    const QTextTableFormat f = t.qtTable()->format();
    TableLook l;
    l.frameWidth = f.border();
    l.frameStyle = f.intProperty(richtext::kFrameStyle);
    l.frame = f.borderBrush().color();
    l.frameLight = f.colorProperty(richtext::kFrameLightColor);
    l.fill = f.background().color();
    l.lineWidth = f.doubleProperty(richtext::kCellLineWidth);
    l.lineStyle = f.intProperty(richtext::kCellLineStyle);
    l.lines = f.colorProperty(richtext::kCellLineColor);
    l.padding = f.cellPadding();
    l.borderH = f.doubleProperty(richtext::kBorderHSpacing);
    l.borderV = f.doubleProperty(richtext::kBorderVSpacing);
    l.cellH = f.doubleProperty(richtext::kCellHSpacing);
    l.cellV = f.doubleProperty(richtext::kCellVSpacing);
    l.fixedWidth = f.hasProperty(QTextFormat::FrameWidth);
    return l;
}

void PrintTo(const TableLook &l, std::ostream *os)
{
    *os << "frame " << l.frameWidth << " style " << l.frameStyle << " "
        << l.frame.name().toStdString() << " light " << l.frameLight.name().toStdString()
        << " fill " << l.fill.name().toStdString() << " lines " << l.lineWidth << " style "
        << l.lineStyle << " " << l.lines.name().toStdString() << " padding " << l.padding
        << " border " << l.borderH << "/" << l.borderV << " cells " << l.cellH << "/" << l.cellV
        << " fixed " << l.fixedWidth;
}

} // namespace

TEST(ReportLook, InitTableGivesTheOutputTableItsFrameLinesColoursAndSpacing)
{
    ReportDefinition def;
    def.COLOR_BORD = 0x0000FF;
    def.COLOR_ML = 0x00FF00;
    def.COLOR_MF = 0xFFFF00;
    def.BORDERW = 2;
    def.CELLPAD = 3;
    def.BORDERHS = 4;
    def.BORDERVS = 5;
    def.CELLHS = 6;
    def.CELLVS = 7;
    TableLook expected;
    expected.frameWidth = expected.lineWidth = 2;
    expected.frame = QColor(255, 0, 0);
    expected.frameLight = QColor(0, 255, 0);
    expected.fill = QColor(0, 255, 255);
    expected.lineStyle = int(richtext::BorderStyle::LoweredColor);
    expected.lines = QColor(0x80, 0x80, 0x80); // the table's own: the runner colours rows
    expected.padding = 3;
    expected.borderH = 4;
    expected.borderV = 5;
    expected.cellH = 6;
    expected.cellV = 7;

    const std::pair<int, richtext::BorderStyle> styles[] = {
        {0, richtext::BorderStyle::Raised},       {1, richtext::BorderStyle::Lowered},
        {2, richtext::BorderStyle::Flat},         {3, richtext::BorderStyle::RaisedColor},
        {4, richtext::BorderStyle::LoweredColor}, {9, richtext::BorderStyle::Flat},
    };
    for (const auto &[bordert, style] : styles) {
        SCOPED_TRACE(bordert);
        richtext::Document doc;
        richtext::Table table = doc.addTable(2, 2);
        table.setFrame(1, richtext::BorderStyle::Flat, Qt::black); // what a 9 keeps
        table.setBestWidth(300);
        def.BORDERT = bordert;
        InitTable(table, SetReport(def));
        expected.frameStyle = int(style);
        EXPECT_EQ(lookOf(table), expected);
    }
}

TEST(ReportLook, InitClassicColours)
{
    struct Case
    {
        const char *what;
        double width;
        quint32 frame, fill, cellLines;
        QColor expectFrame, expectFill, expectLines;
    };
    const QColor grey(0x80, 0x80, 0x80), silver(0xC0, 0xC0, 0xC0);
    const std::vector<Case> cases = {
        {"white frame: cell lines take their colour, 0 is black", 1, 0xFFFFFF, 0, 0,
         QColor(Qt::white), QColor(Qt::white), QColor(Qt::black)},
        {"silver frame and lines", 1, 0xC0C0C0, 0, 0xC0C0C0, silver, QColor(Qt::white), silver},
        {"no colours: the table's own frame and lines, white fill", 0, 0, 0, 0, grey,
         QColor(Qt::white), grey},
        {"no frame colour: a cell-line colour alone changes nothing", 1, 0, 0, 0x0000FF, grey,
         QColor(Qt::white), grey},
        {"a fill of its own", 1, 0x808080, 0x00FFFF, 0x808080, grey, QColor(Qt::yellow), grey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        richtext::Document doc;
        richtext::Table table = doc.addTable(1, 1); // grey frame and lines
        table.setCellSpacing(3, 3);
        table.initClassic(c.width, c.frame, c.fill, c.cellLines);
        const TableLook l = lookOf(table);
        EXPECT_EQ(l.frame, c.expectFrame);
        EXPECT_EQ(l.fill, c.expectFill);
        EXPECT_EQ(l.lines, c.expectLines);
        EXPECT_EQ(l.frameWidth, c.width);
        EXPECT_EQ(l.lineWidth, c.width);
        EXPECT_EQ(l.frameStyle, int(richtext::BorderStyle::RaisedColor));
        EXPECT_EQ(l.lineStyle, int(richtext::BorderStyle::LoweredColor));
        EXPECT_EQ(l.cellH + l.cellV + l.borderH + l.borderV, 0);
    }
}

TEST(ReportLook, DefMarginSetsTheMarginsAndThePageSizeOnlyWhenBothAreGiven)
{
    ReportDefinition def;
    def.TOP = 10;
    def.BOTTOM = 12;
    def.LEFT = 25;
    def.RIGHT = 5;
    def.PAGEHEIGHT = 297;
    richtext::PageSetup page;
    page.widthMm = 148;
    page.heightMm = 210;
    DefMargin(page, SetReport(def));
    EXPECT_EQ(page.topMm, 10);
    EXPECT_EQ(page.bottomMm, 12);
    EXPECT_EQ(page.leftMm, 25);
    EXPECT_EQ(page.rightMm, 5);
    EXPECT_EQ(page.paperSizeMm(), QSizeF(148, 210)) << "PAGEWIDTH 0 leaves the page size";
    def.PAGEWIDTH = 420;
    DefMargin(page, SetReport(def));
    EXPECT_EQ(page.paperSizeMm(), QSizeF(420, 297));
}
