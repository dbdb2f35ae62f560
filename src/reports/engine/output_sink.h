// Where the sorted output of a run goes (OutputSortedRows): the document's table, sheet by
// sheet, with its body rows and total rows, or text lines. The engine decides what goes out and
// works out every value; a sink only lays it out. The document of a run implements it on the
// rich-text layer; tests record the calls; the benchmark counts them.
//
// The order of calls for a report with a table:
//   AddTitle
//   StartSheet                                  (the first sheet)
//   { AddBodyRow | AddGroupTotalRow }           each row; before a row, when NeedsNewSheet:
//                                               AddSheetTotalRow?, EndSheet, StartSheet
//   AddGroupTotalRow?                           the last group
//   AddSheetTotalRow? AddReportTotalRow? EndSheet
// With "Выдавать только итоги" only AddTitle comes. Text-line output (VAROT 1) gives AddTitle,
// then one AddTextLine per row (and StartSheet first when the report has pay-type breakdown
// columns).
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace reports {

// One payment type of a breakdown cell: its code, name (NameVOP) and amount in the cell's
// scope, and whether it is an accrual (PVP).
struct PayTypeAmount
{
    int code = 0;
    QString name;
    double amount = 0;
    bool accrual = false;

    bool operator==(const PayTypeAmount &) const = default;
};

// The nested table of a pay-type breakdown column ("SN", "SU", "SV") in one cell: the rows of
// the pay-type table in the cell's scope (the work row's group, or every group in the report
// total) that the column's type shows, in order of code, and the scope's accrued and deducted
// sums (of every type, whatever the column shows). Its form (Format 0 list, 1 one row under the
// PayTypeList codes), widths and totals line (Result) are the column's.
struct PayTypeCell
{
    std::vector<PayTypeAmount> shown;
    double accrued = 0;
    double deducted = 0;

    bool operator==(const PayTypeCell &) const = default;
};

struct OutputCell
{
    int column = 0; // entry index of the run's columns (the table's column)
    QString text;   // "\r" separates the cell's paragraphs
    int align = 0;  // paragraph alignment: 0 left, 1 centred, 2 right
    // Total rows: the column carries this total (summed columns and the caption cell are
    // styled as totals, and so is every cell right of the first summed column).
    bool summed = false;
    // A breakdown column: the nested table replaces the text; vAlign is the column's
    // CellVerticalAlign.
    std::optional<PayTypeCell> payTypes;
    int vAlign = 0;

    bool operator==(const OutputCell &) const = default;
};

struct BodyRow
{
    std::vector<OutputCell> cells; // one per visible column
    int color = 0;                 // background of the cells (0x00BBGGRR), 0 none

    bool operator==(const BodyRow &) const = default;
};

struct TotalRow
{
    QString caption;
    // The caption goes into cell 0, merged over the columns before this one when it is above
    // 0: the first visible column that carries the total (0 when none does).
    int firstSummedColumn = 0;
    std::vector<OutputCell> cells; // one per visible column; empty text where nothing is summed

    bool operator==(const TotalRow &) const = default;
};

class OutputSink
{
public:
    virtual ~OutputSink() = default;

    // Before the table: the title template with its sum lines filled, when one is named.
    virtual void AddTitle() = 0;
    // A sheet starts: a page break from the second sheet on, the heading lines (or the heading
    // template) and the table's heading rows.
    virtual void StartSheet() = 0;
    // Asked before a body row, once the rows on the sheet (group total rows included, this row
    // too) are counted: whether the row must start a new sheet.
    virtual bool NeedsNewSheet(int rowsOnSheet) = 0;
    virtual void AddBodyRow(const BodyRow &row) = 0;
    // GroupTotalCaption: the running sums of the columns with SumReport.
    virtual void AddGroupTotalRow(const TotalRow &row) = 0;
    // The ITOG_PAGE caption: the sheet sums of the columns with SumPage.
    virtual void AddSheetTotalRow(const TotalRow &row) = 0;
    // The ITOG_REP caption: the report sums of the columns with SumReport, and the all-groups
    // table of every breakdown column.
    virtual void AddReportTotalRow(const TotalRow &row) = 0;
    // The sheet's table is complete: it goes into the document with its frame colour.
    virtual void EndSheet() = 0;
    // Text-line output: one paragraph.
    virtual void AddTextLine(const QString &line) = 0;
};

} // namespace reports
