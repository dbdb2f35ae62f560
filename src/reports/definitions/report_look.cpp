#include "reports/definitions/report_look.h"

#include "reports/definitions/definition_record.h"

#include "richtext/page_setup.h"
#include "richtext/styles.h"
#include "richtext/table.h"

#include <limits>

namespace reports {

namespace {

constexpr quint32 kSilver = 0xC0C0C0;
constexpr quint32 kWhite = 0xFFFFFF;

// A stored number as the look's 32-bit integer (numbers too large for it are cut to its limits).
int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

int sizeOrDefault(int points)
{
    return points == 0 ? 8 : points;
}

QString orDefault(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

void applyStyle(richtext::TextStyle &style, const QString &font, int size, quint32 color,
                const StyleFlags &flags)
{
    if (!font.trimmed().isEmpty())
        style.fontName = font.trimmed();
    style.size = size;
    style.color = richtext::fromWinColor(color);
    style.bold = flags.bold;
    style.italic = flags.italic;
    style.underline = flags.underline;
    style.strikeOut = flags.strikeOut;
}

} // namespace

StyleFlags ReadStyleFlags(const QString &text)
{
    auto on = [&text](int i) { return i < text.size() && text.at(i) == QLatin1Char('1'); };
    return {on(0), on(1), on(2), on(3)};
}

QString RetStyle(bool bold, bool italic, bool underline, bool strikeOut)
{
    QString text;
    for (bool flag : {bold, italic, underline, strikeOut})
        text += flag ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

QString RetStyle(const StyleFlags &flags)
{
    return RetStyle(flags.bold, flags.italic, flags.underline, flags.strikeOut);
}

ReportDefine SetReport(const ReportDefinition &def)
{
    ReportDefine r;
    r.NAMEOT = def.NAMEOT;
    r.NUM_COLS = def.NUM_COLS;
    r.DAT_TIME = def.DAT_TIME;
    r.MONTH = def.MONTH; // false when the table has no such field
    r.ITOG_LIST = def.ITOG_LIST;
    r.ITOG_FORM = def.ITOG_FORM;
    r.SRIFT = def.SRIFT;
    r.SRIFT_TIT = def.SRIFT_TIT;
    r.SRIFT_ITOG = def.SRIFT_ITOG;
    r.DOPSORT = def.DOPSORT;
    r.ITOG_PAGE = orDefault(def.ITOG_PAGE, QStringLiteral("Итого на листе"));
    r.ITOG_REP = orDefault(def.ITOG_REP, QStringLiteral("Итого по ведомости"));
    r.NAMETXT = def.NAMETXT;
    r.ORIENT = def.ORIENT;
    r.SORT = def.SORT;
    r.STRLIST = std::max(def.STRLIST, 1);
    r.STRFIRST = def.STRFIRST;
    r.SIZE = sizeOrDefault(def.SIZE);
    r.SIZE_TIT = sizeOrDefault(def.SIZE_TIT);
    r.SIZE_ITOG = sizeOrDefault(def.SIZE_ITOG);
    r.BORDERVS = def.BORDERVS;
    r.BORDERHS = def.BORDERHS;
    r.CELLVS = def.CELLVS;
    r.CELLHS = def.CELLHS;
    r.CELLPAD = def.CELLPAD;
    r.BORDERW = def.BORDERW;
    r.BORDERT = def.BORDERT;
    r.STYLE = ReadStyleFlags(def.STYLE);
    r.STYLE_TIT = ReadStyleFlags(def.STYLE_TIT);
    r.STYLE_ITOG = ReadStyleFlags(def.STYLE_ITOG);
    r.ITOG_CELLS = def.ITOG_CELLS;
    r.AUTOLIST = def.AUTOLIST;
    r.LOOKTXT = def.LOOKTXT;
    r.DOSCODIR = def.DOSCODIR;
    r.HEADFIRST = def.HEADFIRST;
    r.FOOTLAST = def.FOOTLAST;
    r.ITOGSEP = def.ITOGSEP;
    r.TOP = def.TOP;
    r.BOTTOM = def.BOTTOM;
    r.LEFT = def.LEFT;
    r.RIGHT = def.RIGHT;
    r.PAGEHEIGHT = toInt(def.PAGEHEIGHT);
    r.PAGEWIDTH = toInt(def.PAGEWIDTH);
    r.VAROT = def.VAROT;

    // Colours are Windows colour numbers; the stored number's low 32 bits are the colour.
    const qint64 table = def.COLOR_ML + def.COLOR_MF + def.COLOR_MT + def.COLOR_TL + def.COLOR_TF +
                         def.COLOR_TT + def.COLOR_BORD;
    if (table == 0) {
        r.COLOR_ML = r.COLOR_TL = r.COLOR_BORD = kSilver;
        r.COLOR_MT = r.COLOR_TT = 0;
        r.COLOR_MF = r.COLOR_TF = kWhite;
    } else {
        r.COLOR_ML = quint32(def.COLOR_ML);
        r.COLOR_MT = quint32(def.COLOR_MT);
        r.COLOR_MF = quint32(def.COLOR_MF);
        r.COLOR_TL = quint32(def.COLOR_TL);
        r.COLOR_TT = quint32(def.COLOR_TT);
        r.COLOR_TF = quint32(def.COLOR_TF);
        r.COLOR_BORD = quint32(def.COLOR_BORD);
    }
    if (def.COLOR_IL + def.COLOR_IT + def.COLOR_IF == 0) {
        r.COLOR_IL = kSilver;
        r.COLOR_IT = 0;
        r.COLOR_IF = kWhite;
    } else {
        r.COLOR_IL = quint32(def.COLOR_IL);
        r.COLOR_IT = quint32(def.COLOR_IT);
        r.COLOR_IF = quint32(def.COLOR_IF);
    }
    return r;
}

void DefineSrift(richtext::StyleSheet &styles, const ReportDefine &look)
{
    if (styles.text.size() < 3)
        styles.text.resize(3);
    applyStyle(styles.text[0], look.SRIFT, look.SIZE, look.COLOR_MT, look.STYLE);
    applyStyle(styles.text[1], look.SRIFT_TIT, look.SIZE_TIT, look.COLOR_TT, look.STYLE_TIT);
    applyStyle(styles.text[2], look.SRIFT_ITOG, look.SIZE_ITOG, look.COLOR_IT, look.STYLE_ITOG);
}

void InitTable(richtext::Table &table, const ReportDefine &look)
{
    using richtext::BorderStyle;
    const QTextTableFormat current = table.qtTable()->format();
    BorderStyle frameStyle = BorderStyle(current.intProperty(richtext::kFrameStyle));
    if (look.BORDERT >= 0 && look.BORDERT <= int(BorderStyle::LoweredColor))
        frameStyle = BorderStyle(look.BORDERT);
    // The cell lines keep their colour: the runner colours them row by row.
    QColor cellLines = current.hasProperty(richtext::kCellLineColor)
                           ? current.colorProperty(richtext::kCellLineColor)
                           : QColor(Qt::black);

    table.setPadding(look.CELLPAD);
    table.setFrame(look.BORDERW, frameStyle, richtext::fromWinColor(look.COLOR_BORD));
    table.setCellLines(look.BORDERW, BorderStyle::LoweredColor, cellLines);
    table.setFrameLightColor(richtext::fromWinColor(look.COLOR_ML));
    table.setFill(richtext::fromWinColor(look.COLOR_MF));
    table.setBestWidth(0);
    table.setBorderSpacing(look.BORDERHS, look.BORDERVS);
    table.setCellSpacing(look.CELLHS, look.CELLVS);
}

void DefMargin(richtext::PageSetup &page, const ReportDefine &look)
{
    page.topMm = look.TOP;
    page.bottomMm = look.BOTTOM;
    page.leftMm = look.LEFT;
    page.rightMm = look.RIGHT;
    if (look.PAGEHEIGHT > 0 && look.PAGEWIDTH > 0) {
        page.heightMm = look.PAGEHEIGHT;
        page.widthMm = look.PAGEWIDTH;
    }
}

} // namespace reports
