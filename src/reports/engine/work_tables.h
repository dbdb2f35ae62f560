// The work table of a run (work\Sp<k>_<n>.dbf on the data module's TableWork): one field per
// entry of the run's columns (work_fields.h) and COLOR, the row's background. Rows are stored
// per employee (StoreWorkRow) or per pay record (the kind "SRS"), then read back in the chosen
// order by OutputSortedRows.
//
//   "SR", "SPI"  a new row per employee; the columns' values as ColumnValue(i, Raw) gives
//                them (with its totals), stored typed
//   "SUM"        one row per group (the group key sought on tag "Work2"); columns with Sum add
//                their numbers, the others take the employee's value
//   "SRS"        one row per pay record, or per group of pay records when there are group
//                columns (summed like "SUM")
//   sum lines    add to their GroupSum (AccumulateSumLine); in "SUM", where they are columns,
//                their fields add the same amounts per group; in "SR" and "SPI" their fields
//                stay empty; in "SRS" every entry of a one-letter type takes its value
//
// Tags: "Work1" the chosen order (descending with "По убыванию"), "Work2" the group key (the
// controlling order while rows are stored).
#pragma once

#include "reports/engine/run_layout.h"

#include <QString>

namespace reports {

struct RunContext;
class ReportColumns;
class PayTypeBreakdown;

class WorkTables
{
public:
    WorkTables(RunContext &ctx, ReportColumns &columns, PayTypeBreakdown &payTypes)
        : ctx_(ctx), columns_(columns), payTypes_(payTypes)
    {
    }

    // Creates and opens the work table (and the pay-type table when the run has breakdown
    // columns) for the layout and the chosen order. Up to eleven names are tried; an entry of
    // a type the work table does not know is reported once. A definition of an algorithm
    // without columns gets none and the result is true. False after "Не могу создать файл "
    // + name + "!!!": the run must stop.
    bool CreateWorkTable(const RunLayout &layout, const SortList &sortList);
    bool isOpen() const;
    // The file of the work table, without folder and extension (Sp<k>_<n>).
    const QString &fileName() const { return fileName_; }
    // The index expressions the table was made with.
    const QString &SortExpression() const { return sortExpression_; }

    // Stores the current employee's row (after the employee condition passed). Always true.
    bool StoreWorkRow();
    // The kind "SRS": the current pay record into its group's row, or into a row of its own.
    void StorePayRecord();

    // The texts of the current work row: the visible KeyItog fields' texts, trimmed and
    // concatenated (group changes and the group total caption); and its pay-type group key.
    QString WorkRowGroupValue() const;
    QString WorkRowPayGroupKey() const;

private:
    bool isGroupColumn(int i) const;
    // Runs the group columns' formulas into `values` (one slot per entry) and gives their key.
    QString groupKeyOfValues(std::vector<lang::Value> &values);
    void storeFieldValue(int i, const lang::Value &value, bool sumNumbers);
    bool seekGroup(const QString &key);
    void storeEmployeeColumns();

    RunContext &ctx_;
    ReportColumns &columns_;
    PayTypeBreakdown &payTypes_;
    const RunLayout *layout_ = nullptr;
    QString fileName_;
    QString sortExpression_;
    int colorField_ = 0;
};

} // namespace reports
