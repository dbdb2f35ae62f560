// The read-back of the work table into the output (OutputSortedRows).
#include "reports/engine/read_ahead.h"
#include "reports/engine/report_engine.h"

#include "data/data_module.h"
#include "xbase/table.h"

#include <algorithm>

namespace reports {

namespace {

enum class TotalKind
{
    Group,
    Sheet,
    Report
};

class SortedOutput
{
public:
    SortedOutput(ReportEngine &engine, OutputSink &sink, WalkHost &host)
        : e_(engine), cols_(engine.columns), ctx_(engine.ctx), sink_(sink), host_(host)
    {
    }

    void run();

private:
    bool anyVisible(int RunColumn::*flag) const;
    BodyRow bodyRow(const xbase::Table &t, int colorField);
    QString textLine();
    TotalRow totalRow(TotalKind kind, const QString &caption);
    void groupTotal(const QString &value);
    void sheetTotals(bool last);

    ReportEngine &e_;
    ReportColumns &cols_;
    RunContext &ctx_;
    OutputSink &sink_;
    WalkHost &host_;
};

bool SortedOutput::anyVisible(int RunColumn::*flag) const
{
    for (int i = 0; i < cols_.VisibleColumnCount; ++i)
        if (cols_.entries[size_t(i)].*flag == 1)
            return true;
    return false;
}

BodyRow SortedOutput::bodyRow(const xbase::Table &t, int colorField)
{
    BodyRow row;
    row.color = colorField >= 0 ? int(t.number(colorField)) : 0;
    QString payKey;
    for (int i = 0; i < cols_.VisibleColumnCount; ++i) {
        const RunColumn &c = cols_.entries[size_t(i)];
        OutputCell cell;
        cell.column = i;
        cell.align = ColumnParagraph(c);
        if (c.isPayTypeBreakdown()) {
            cell.vAlign = CellVerticalAlign(c.VAlign);
            if (!ctx_.TotalsOnly) {
                if (payKey.isEmpty())
                    payKey = e_.work.WorkRowPayGroupKey();
                cell.payTypes = e_.payTypes.CellData(i, payKey);
            }
        } else if (c.isRowNumber()) {
            cell.text = QString::number(ctx_.RowNumber);
        } else {
            cell.text = cols_.ColumnValueText(i, ValueMode::WorkRow, true);
        }
        row.cells.push_back(std::move(cell));
    }
    return row;
}

QString SortedOutput::textLine()
{
    QString line;
    for (int i = 0; i < cols_.VisibleColumnCount; ++i)
        line += cols_.entries[size_t(i)].isRowNumber()
                    ? QString::number(ctx_.RowNumber)
                    : cols_.ColumnValueText(i, ValueMode::WorkRow, false);
    return line;
}

// The cells of a total row: the columns that carry the total get its value, right-aligned;
// in the report total every breakdown column gets the table of all groups.
TotalRow SortedOutput::totalRow(TotalKind kind, const QString &caption)
{
    TotalRow row;
    row.caption = caption;
    int first = -1;
    for (int i = 0; i < cols_.VisibleColumnCount; ++i) {
        const RunColumn &c = cols_.entries[size_t(i)];
        OutputCell cell;
        cell.column = i;
        cell.align = 2;
        cell.summed = (kind == TotalKind::Sheet ? c.SumPage : c.SumReport) == 1;
        if (cell.summed) {
            const ValueMode mode = kind == TotalKind::Group   ? ValueMode::RunningSum
                                   : kind == TotalKind::Sheet ? ValueMode::SheetSum
                                                              : ValueMode::ReportSum;
            cell.text = cols_.ColumnValueText(i, mode, false);
            if (first < 0)
                first = i;
        }
        if (kind == TotalKind::Report && c.isPayTypeBreakdown()) {
            cell.payTypes = e_.payTypes.CellData(i, e_.payTypes.AllGroupsKey());
            cell.vAlign = CellVerticalAlign(c.VAlign);
        }
        row.cells.push_back(std::move(cell));
    }
    row.firstSummedColumn = std::max(first, 0);
    return row;
}

void SortedOutput::groupTotal(const QString &value)
{
    if (ctx_.TotalsOnly)
        return;
    sink_.AddGroupTotalRow(totalRow(TotalKind::Group, GroupTotalCaption(cols_.entries, value)));
    cols_.ClearRunningSums();
}

void SortedOutput::sheetTotals(bool last)
{
    if (ctx_.TotalsOnly)
        return;
    if (anyVisible(&RunColumn::SumPage)) {
        sink_.AddSheetTotalRow(totalRow(TotalKind::Sheet, ctx_.look.ITOG_PAGE));
        cols_.ClearSheetSums();
    }
    if (last && anyVisible(&RunColumn::SumReport))
        sink_.AddReportTotalRow(totalRow(TotalKind::Report, ctx_.look.ITOG_REP));
    sink_.EndSheet();
}

void SortedOutput::run()
{
    if (cols_.VisibleColumnCount == 0 || !e_.work.isOpen())
        return;
    cols_.ClearVisibleTotals();
    sink_.AddTitle();
    e_.payTypes.SplitPayTypeCodes();
    const bool textLines = ctx_.def.VAROT == 1;
    if (!ctx_.TotalsOnly && (cols_.PayTypeColumnCount > 0 || !textLines))
        sink_.StartSheet();
    const bool subtotals = anyVisible(&RunColumn::KeyItog);

    xbase::Table &t = *ctx_.dm.TableWork.get();
    t.setOrder("Work1"); // without the tag: the order the rows were stored in
    const int colorField = t.fieldIndex("COLOR");
    ReadAhead readAhead(t);
    t.goTop();
    QString current = subtotals ? e_.work.WorkRowGroupValue() : QString();
    host_.StartGauge(int(t.recCount()));
    host_.ShowStatus(QStringLiteral("Выполняется сортировка..."));
    ctx_.RowNumber = 0;
    int rowsOnSheet = 0;
    for (; !t.eof(); t.skip()) {
        host_.NextOutputRow(ctx_.RowNumber + 1);
        ++ctx_.RowNumber;
        ++rowsOnSheet;
        if (textLines) {
            sink_.AddTextLine(textLine());
            continue;
        }
        if (subtotals) {
            const QString value = e_.work.WorkRowGroupValue();
            if (value != current) {
                groupTotal(current);
                current = value;
                ++rowsOnSheet;
            }
        }
        if (!ctx_.TotalsOnly && sink_.NeedsNewSheet(rowsOnSheet)) {
            sheetTotals(false);
            rowsOnSheet = 1;
            sink_.StartSheet();
        }
        BodyRow row = bodyRow(t, colorField);
        if (!ctx_.TotalsOnly)
            sink_.AddBodyRow(row);
    }
    if (textLines)
        return;
    // An output without rows has no last group to close.
    if (subtotals && ctx_.RowNumber > 0)
        groupTotal(current);
    sheetTotals(true);
}

} // namespace

QString GroupTotalCaption(const std::vector<RunColumn> &entries, const QString &value)
{
    QStringList names;
    bool worded = false;
    for (const RunColumn &c : entries)
        if (c.KeyItog == 1) {
            worded = worded || !c.ItogName.trimmed().isEmpty();
            names << (c.ItogName.trimmed().isEmpty() ? c.Name : c.ItogName.trimmed());
        }
    const QString words = QStringLiteral("Итого по ") + names.join(QLatin1Char('+'));
    return worded ? words + QStringLiteral(" «") + value + QStringLiteral("»")
                  : words + QStringLiteral("=\"") + value + QLatin1Char('"');
}

void OutputSortedRows(ReportEngine &engine, OutputSink &sink, WalkHost &host)
{
    SortedOutput(engine, sink, host).run();
}

} // namespace reports
