// The sheets of a run's document: heading lines, the table with its heading rows, body rows and
// total rows.
#include "reports/output/report_document.h"

#include "reports/definitions/report_look.h"
#include "reports/engine/report_engine.h"
#include "reports/workspace/report_workspace.h"

#include "data/data_module.h"
#include "richtext/styles.h"

namespace reports {

namespace {

// Positions in the style sheet set by StartRun, not free numbers: body, heading and totals agree
// with the defaults of PayTypeTables.
constexpr int kBodyStyle = 0, kHeadingStyle = 1, kTotalsStyle = 2;
constexpr int kDateLineStyle = 10, kTitleStyle = 11;
constexpr int kLeft = 0, kCentre = 1, kRight = 2;

QColor winColor(quint32 c)
{
    return richtext::fromWinColor(c);
}

} // namespace

// An exact fit counts: on a page of 700, copies of 340 with gap 10 bring `used` to 350 and then
// 700, and both fit; the third makes 1050 and does not. `used` has grown even when the result is
// false, so a caller that starts a new page must set it anew.
bool FitsOnSheet(double pageHeight, double &used, double height, double gap)
{
    used += height + gap;
    return pageHeight - used >= 0;
}

richtext::PageSetup DefinitionPage(const ReportDefine &look)
{
    richtext::PageSetup page;
    DefMargin(page, look);
    // Assigned after DefMargin, so ORIENT has the last word on the orientation.
    page.landscape = look.ORIENT != 0;
    return page;
}

// Both are kept as references and must outlive the document.
ReportDocument::ReportDocument(ReportEngine &engine, ReportWorkspace &workspace)
    : e_(engine), ws_(workspace)
{
}

// The order matters: the definition's fonts go into the sheet before the fixed-pitch style is
// copied from the body style, so that it takes over the body's other settings, and the sheet goes
// into the workspace before the width of "X" is measured. Column widths of the whole run rest on
// that measure.
void ReportDocument::StartRun()
{

    richtext::StyleSheet sheet = ReportWorkspace::RunnerDocumentStyles();
    DefineSrift(sheet, e_.ctx.look);
    // A text output's columns are counted in characters: they line up in a fixed pitch only.
    richtext::TextStyle fixed = sheet.text[kBodyStyle];
    fixed.name = QStringLiteral("Fixed text");
    fixed.fontName = QStringLiteral("Courier New");
    textLineStyle_ = sheet.findOrAddTextStyle(fixed);
    ws_.SetDocumentStyles(sheet);
    ws_.Clear();
    const richtext::PageSetup page = DefinitionPage(e_.ctx.look);
    ws_.main().pageSetup() = page;
    ws_.work().pageSetup() = page;
    sheet_ = 0;
    xWidth_ = ws_.main().xWidth(kBodyStyle);
    table_.reset();
    bodyPattern_ = -1;
    copies_ = 0;
    used_ = 0;
    mainTemplateFailed_ = false;
}

// From 1 to 3 rows. addHeadingRows fills exactly this many and newRow takes the last of them as
// its model, so a new kind of heading row has to be counted here as well.
int ReportDocument::HeadingRowCount() const
{
    return 1 + (e_.columns.HeadingGroups ? 1 : 0) + (e_.ctx.look.NUM_COLS ? 1 : 0);
}

// STRFIRST adds a limit for the first sheet and does not replace STRLIST. With STRFIRST 20 and
// STRLIST 30 the first sheet ends when the count reaches 21, later ones at 31; with STRFIRST 40
// the first one ends at 31 too. STRFIRST 0 leaves STRLIST alone in force.
bool ReportDocument::NeedsNewSheet(int rowsOnSheet)
{
    const ReportDefine &look = e_.ctx.look;
    return (sheet_ == 1 && look.STRFIRST > 0 && rowsOnSheet > look.STRFIRST) ||
           rowsOnSheet > look.STRLIST;
}

void ReportDocument::StartSheet()
{
    // The sheet before this one ends here: without "Подвал только на последнем листе" every
    // sheet has the footer under it (the last one gets it with the closing parts).
    if (sheet_ > 0 && !e_.ctx.look.FOOTLAST)
        AddTemplateWithSums(masks.MaskFooter);
    // Comes after the footer because it counts the sheet up and adds the page break; the other way
    // round the footer would land on the new page.
    AddSheetHeader(true);
}

void ReportDocument::AddSheetHeader(bool captions)
{
    // Leaves sheet_ at 0 and table_ empty. StartSheet then adds no footer, and body and total rows
    // are dropped, since both return without a table.
    if (e_.ctx.TotalsOnly)
        return;
    richtext::Document &main = ws_.main();
    ++sheet_;
    // The empty paragraph carries the page break.
    if (sheet_ > 1)
        main.addParagraph(QString(), kBodyStyle, kCentre, true);
    QString line;
    if (e_.ctx.look.DAT_TIME)
        line = heading.started.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (e_.ctx.def.NUM_LIST)
        line += QStringLiteral(" Лист ") + QString::number(sheet_);
    if (!line.isEmpty())
        main.addParagraph(line, kDateLineStyle, kLeft);
    if (!masks.MaskHeading.trimmed().isEmpty()) {
        // With HEADFIRST the sheets after the first get neither the template nor the plain heading
        // lines, because the else below belongs to the test for a template name.
        if (sheet_ == 1 || !e_.ctx.look.HEADFIRST)
            AddHeadingTemplate();
    } else {
        addHeadingLines();
    }
    if (captions)
        addHeadingRows();
}

void ReportDocument::addHeadingLines()
{
    richtext::Document &main = ws_.main();
    main.addParagraph(heading.caption + QStringLiteral(" (") + heading.organisation +
                          QStringLiteral(" )"),
                      kTitleStyle, kCentre);
    // The extra title line as the run's programs left it when the sheet starts: the code before
    // the loop and the employees' code have run by then (TITLEINFO).
    const QString subtitle = e_.ctx.dm.ReportSubtitle;
    if (!subtitle.isEmpty())
        main.addParagraph(subtitle, kTitleStyle, kCentre);
    main.addParagraph(QStringLiteral("за ") + heading.period, kTitleStyle, kCentre);
}

void ReportDocument::addHeadingRows()
{
    const ReportColumns &cols = e_.columns;
    const int rows = HeadingRowCount();
    // At least one column, so that a table exists even when no column is visible. The pattern row
    // is forgotten with it, since its index belonged to the previous sheet's table.
    table_ = ws_.main().addTable(rows, std::max(cols.VisibleColumnCount, 1));
    bodyPattern_ = -1;
    richtext::Table &t = *table_;
    InitTable(t, e_.ctx.look);
    const bool groups = cols.HeadingGroups;
    int groupEnd = 0; // the first column after the current heading group
    for (int i = 0; i < cols.VisibleColumnCount; ++i) {
        const RunColumn &c = cols.entries[size_t(i)];
        // Sum lines shown as columns ("SUM", "SRS") have no group caption.
        const bool noGroup = c.NoGroupCaption != 0 || i >= cols.RecColumnCount;
        int captionRow = 0;
        // With groups the heading has two caption rows. A column without a group caption is merged
        // over both and keeps its caption in row 0; a grouped one has its caption in row 1, under
        // the group's name.
        if (groups && noGroup) {
            t.merge(0, i, 1, 2);
        } else if (groups) {
            captionRow = 1;
            if (i >= groupEnd) {
                // GroupSpan counts the columns after this one: column 2 with GroupSpan 2 covers 2,
                // 3 and 4, and groupEnd becomes 5, so columns 3 and 4 write no group cell. The
                // merge is cut at the last visible column: with 4 columns in all it spans 2.
                groupEnd = i + 1 + c.GroupSpan;
                const int span = std::min(1 + int(c.GroupSpan), cols.VisibleColumnCount - i);
                if (span > 1)
                    t.merge(0, i, span, 1);
                t.setCellText(0, i, c.Group.trimmed(), kHeadingStyle, kCentre);
                t.setCellLineColor(0, i, winColor(e_.ctx.look.COLOR_TL));
                t.setCellFill(0, i, winColor(e_.ctx.look.COLOR_TF));
            }
        }
        addCaption(captionRow, i);
        if (e_.ctx.look.NUM_COLS) {
            t.setCellText(rows - 1, i, QString::number(i + 1), kHeadingStyle, kCentre);
            t.setCellLineColor(rows - 1, i, winColor(e_.ctx.look.COLOR_TL));
            t.setCellFill(rows - 1, i, winColor(e_.ctx.look.COLOR_TF));
        }
    }
}

// The cell is first emptied in the heading style; then a breakdown column of Format 1 tries its
// table of codes. The Name goes in as text for any other column, and also when that table finds no
// code.
void ReportDocument::addCaption(int row, int col)
{
    richtext::Table &t = *table_;
    const RunColumn &c = e_.columns.entries[size_t(col)];
    const ReportDefine &look = e_.ctx.look;
    t.setCellText(row, col, QString(), kHeadingStyle, kCentre);
    if (!(c.isPayTypeBreakdown() && c.Format == 1 &&
          PayTypeHeaderTable(t, row, col, c, payTypeTables(false))))
        t.setCellText(row, col, c.Name, kHeadingStyle, kCentre);
    t.setCellVAlign(row, col, richtext::VAlign::Middle);
    t.setCellLineColor(row, col, winColor(look.COLOR_TL));
    t.setCellFill(row, col, winColor(look.COLOR_TF));
    // A Width given in the definition wins; otherwise Len characters, so Len 12 with an "X" of 7
    // units gives 84. This is the width the nested one-row tables divide among their codes. With
    // neither, the column's width is not fixed.
    const double width = c.Width != 0 ? c.Width : c.Len * xWidth_;
    if (width > 0)
        t.setColumnWidth(col, richtext::ColumnWidth::fixed(width));
}

// The report total has its own colours and text style. Heading cells and body cells pass false and
// share the body's colours.
PayTypeTables ReportDocument::payTypeTables(bool reportTotal) const
{
    const ReportDefine &look = e_.ctx.look;
    PayTypeTables p;
    p.xWidth = xWidth_;
    p.lines = reportTotal ? look.COLOR_IL : look.COLOR_ML;
    p.fill = reportTotal ? look.COLOR_IF : look.COLOR_MF;
    p.textStyle = reportTotal ? kTotalsStyle : kBodyStyle;
    p.totalsStyle = kTotalsStyle;
    p.headingStyle = kHeadingStyle;
    return p;
}

int ReportDocument::newRow(quint32 lineColor, std::optional<quint32> fill, int textStyle)
{
    richtext::Table &t = *table_;
    const int row = t.rows();
    // Once the sheet has a body row, new rows take their look from it and the three arguments are
    // ignored. A total row therefore has to set its own style and colours again afterwards, as
    // addTotalRow does.
    if (bodyPattern_ >= 0) {
        t.insertRows(row, 1, bodyPattern_);
        return row;
    }
    // The sheet's first row after the heading: every cell gets its look.
    t.insertRows(row, 1, HeadingRowCount() - 1);
    const QColor lines = winColor(lineColor);
    for (int col = 0; col < t.columns(); ++col) {
        t.setCellText(row, col, QString(), textStyle, kLeft);
        t.setCellVAlign(row, col, richtext::VAlign::Top);
        t.setCellLineColor(row, col, lines);
        t.setCellFill(row, col, fill ? winColor(*fill) : QColor());
    }
    return row;
}

// The first body row of a sheet becomes the pattern for the rows after it, so later rows set only
// what differs. Without a table the row is dropped.
void ReportDocument::AddBodyRow(const BodyRow &row)
{
    if (!table_)
        return;
    richtext::Table &t = *table_;
    const bool first = bodyPattern_ < 0;
    const int r = newRow(e_.ctx.look.COLOR_ML, std::nullopt, kBodyStyle);
    if (first) {
        bodyPattern_ = r;
        bodyPatternColor_ = 0;
    }
    // bodyPatternColor_ is the fill that new rows inherit. If the first row has colour 255, a
    // second one with 255 needs no call, and a third with 0 has its inherited fill taken away. The
    // first row is compared with 0 because newRow gave it no fill.
    if (row.color != bodyPatternColor_)
        for (int col = 0; col < t.columns(); ++col)
            t.setCellFill(r, col, row.color != 0 ? winColor(quint32(row.color)) : QColor());
    if (first && row.color != 0)
        bodyPatternColor_ = row.color;
    for (const OutputCell &cell : row.cells) {
        if (cell.column >= t.columns())
            continue;
        if (cell.payTypes) {
            t.setCellVAlign(r, cell.column, richtext::VAlign(cell.vAlign));
            // The first row writes empty texts too, so that the pattern holds the alignment of
            // each cell it is given. Later rows skip them.
            PayTypeCellTable(t, r, cell.column, e_.columns.entries[size_t(cell.column)],
                             *cell.payTypes, payTypeTables(false));
        } else if (first || !cell.text.isEmpty()) {
            t.setCellText(r, cell.column, cell.text, kBodyStyle, cell.align);
        }
    }
}

void ReportDocument::addTotalRow(const TotalRow &row, bool reportTotal)
{
    if (!table_)
        return;
    richtext::Table &t = *table_;
    const ReportDefine &look = e_.ctx.look;
    const int r = newRow(look.COLOR_IL, look.COLOR_IF, kTotalsStyle);
    // Kept within the table, so at least the last column stays outside the caption: 8 in a table
    // of 6 columns becomes 5. The columns before it are merged into one cell for the caption.
    const int first = std::clamp(row.firstSummedColumn, 0, t.columns() - 1);
    if (first > 0)
        t.merge(r, 0, first, 1);
    const QColor lines = winColor(look.COLOR_IL), fill = winColor(look.COLOR_IF);
    // Steps over the cells merged into the caption: with first 3 and 6 columns it visits 0, 3, 4
    // and 5. With first 0 the step is still 1, otherwise the loop would never leave column 0.
    for (int col = 0; col < t.columns(); col += col == 0 ? std::max(first, 1) : 1) {
        t.setCellText(r, col, QString(), kTotalsStyle, col == 0 ? kLeft : kRight);
        t.setCellLineColor(r, col, lines);
        t.setCellFill(r, col, fill);
    }
    QString caption = row.caption;
    for (const OutputCell &cell : row.cells) {
        if (cell.column < first || cell.column >= t.columns())
            continue;
        // Only the report total shows a breakdown as a nested table. In group and sheet totals
        // such a cell goes on to the branches below and shows its text, if it has one.
        if (cell.payTypes && reportTotal) {
            t.setCellVAlign(r, cell.column, richtext::VAlign(cell.vAlign));
            PayTypeCellTable(t, r, cell.column, e_.columns.entries[size_t(cell.column)],
                             *cell.payTypes, payTypeTables(true));
        } else if (cell.column == 0 && cell.summed) {
            // The first column carries the total itself: caption, then the value below it.
            caption += QLatin1Char('\r') + cell.text;
        } else if (!cell.text.isEmpty()) {
            t.setCellText(r, cell.column, cell.text, kTotalsStyle, kRight);
        }
    }
    // Written last, because a summed first column may have added its value to the caption in the
    // loop. That happens only with first 0, as cells before `first` are skipped.
    t.setCellText(r, 0, caption, kTotalsStyle, kLeft);
}

// After this, body and total rows are dropped until addHeadingRows makes the next sheet's table.
void ReportDocument::EndSheet()
{
    if (table_)
        table_->setFrameColor(winColor(e_.ctx.look.COLOR_BORD));
    table_.reset();
    bodyPattern_ = -1;
}

void ReportDocument::AddTextLine(const QString &line)
{
    // The style index is the one found by StartRun, which must have run before the first line. No
    // table is needed.
    ws_.main().addParagraph(line, textLineStyle_, kLeft);
}

} // namespace reports
