// The look of one report run: what SetReport takes from a definition (with its defaults), and
// how it is put onto the documents the run makes: the three text styles, the output table's
// frame, lines, colours and spacing, and the page margins and size.
//
// Units as the definition stores them: font sizes in points, margins and page sizes in
// millimetres, line widths, spacings and padding in layout units (pixels at 96 dpi).
#pragma once

#include <QString>

namespace richtext {
class StyleSheet;
class Table;
struct PageSetup;
} // namespace richtext

namespace reports {

struct ReportDefinition;

// Four style flags of a font, stored as four characters '1' or '0' (`StyleFlags`): bold,
// italic, underline, strike-out. Any other character, or a missing one, is off.
struct StyleFlags
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const StyleFlags &) const = default;
};

StyleFlags ReadStyleFlags(const QString &text);
QString RetStyle(bool bold, bool italic, bool underline, bool strikeOut);
QString RetStyle(const StyleFlags &flags);

// The look of a run, named after the MASSOT fields it comes from. Colours are Windows colour
// numbers (0x00BBGGRR).
struct ReportDefine
{
    QString NAMEOT;
    bool NUM_COLS = false, DAT_TIME = false, MONTH = false, ITOG_LIST = false, ITOG_FORM = false;
    QString SRIFT, SRIFT_TIT, SRIFT_ITOG, DOPSORT;
    QString ITOG_PAGE; // "Итого на листе" when the definition has none
    QString ITOG_REP;  // "Итого по ведомости" when the definition has none
    QString NAMETXT;
    int ORIENT = 0, SORT = 0;
    int STRLIST = 1; // at least 1
    int STRFIRST = 0;
    int SIZE = 8, SIZE_TIT = 8, SIZE_ITOG = 8; // 0 in the definition reads as 8
    int BORDERVS = 0, BORDERHS = 0, CELLVS = 0, CELLHS = 0, CELLPAD = 0, BORDERW = 0;
    int BORDERT = 0;
    quint32 COLOR_ML = 0, COLOR_MT = 0, COLOR_MF = 0; // body lines, text, fill
    quint32 COLOR_TL = 0, COLOR_TT = 0, COLOR_TF = 0; // heading
    quint32 COLOR_BORD = 0;                           // frame
    quint32 COLOR_IL = 0, COLOR_IT = 0, COLOR_IF = 0; // totals
    StyleFlags STYLE, STYLE_TIT, STYLE_ITOG;          // body, heading, totals fonts
    bool ITOG_CELLS = false, AUTOLIST = false, LOOKTXT = false, DOSCODIR = false;
    bool HEADFIRST = false, FOOTLAST = false, ITOGSEP = false;
    int TOP = 0, BOTTOM = 0, LEFT = 0, RIGHT = 0; // mm
    int PAGEHEIGHT = 0, PAGEWIDTH = 0;            // mm
    int VAROT = 0;

    bool operator==(const ReportDefine &) const = default;
};

// The look of a run of the definition. A definition whose seven table colours are all 0 gets
// silver lines, black text and white cells; so do its totals rows when their three are 0.
ReportDefine SetReport(const ReportDefinition &def);

// Text styles 0 (body), 1 (heading) and 2 (totals): font, size, colour and the four flags; the
// rest of each style stays. A definition without a font name keeps the style's font.
void DefineSrift(richtext::StyleSheet &styles, const ReportDefine &look);

// The output table's look: padding, frame style by BORDERT (another value keeps the table's),
// lowered coloured cell lines, frame and light colours, fill, widths and both spacing pairs.
void InitTable(richtext::Table &table, const ReportDefine &look);

// Page margins; the page size only when both PAGEHEIGHT and PAGEWIDTH are above 0.
void DefMargin(richtext::PageSetup &page, const ReportDefine &look);

} // namespace reports
