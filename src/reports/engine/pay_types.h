// The gathering half of the pay-type breakdown columns ("SN" accruals, "SU" deductions, "SV"
// both): the amounts of each payment type per group of the output, kept in the pay-type table
// work\SpR<k>, and the payment types met in the run.
//
// The table has one row per group and payment type, keyed by the group's key and the code
// padded to 3, and one per payment type for every group together, keyed by '#' repeated to the
// width of the group key. With group columns (KeyGroup) the group key is the columns' key
// texts (work_fields.h), kept in one text field per column; without them each work row is its
// own group, keyed by its record number (ROWNO, 10 wide), so each row's breakdown shows that
// employee's payment types.
#pragma once

#include "reports/engine/output_sink.h"

#include <QString>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace reports {

struct RunContext;
struct RunLayout;
class ReportColumns;

class PayTypeBreakdown
{
public:
    PayTypeBreakdown(RunContext &ctx, ReportColumns &columns) : ctx_(ctx), columns_(columns) {}

    // Empties the payment types met (start of a run).
    void Clear();
    // Creates and opens work\SpR<k> for the layout's group columns (or the row numbers when
    // there are none). False after "Не могу создать файл ...".
    bool CreateTable(const RunLayout &layout);
    bool isOpen() const;

    // The group key of a work row of a report without group columns.
    static QString RowKey(int recno);
    // '#' repeated to the width of the group key.
    QString AllGroupsKey() const;

    // The current employee's pay records of the run's period that pass the accrual condition,
    // added to the group's rows and to the all-groups rows.
    void CollectEmployeePayTypes(const QString &groupKey);
    void AddPayTypeSum(const QString &groupKey, int vop, double amount);
    void AddPayTypeGrandTotal(int vop, double amount);
    void AddPayTypeCode(int vop);

    // Every payment type met, ascending, each padded to 3 and followed by ",".
    QString PayTypesAll() const;
    QString PayTypesAccrued; // by SplitPayTypeCodes: the accruals (PVP) of PayTypesAll
    QString PayTypesDeducted;
    // At the start of the output: the two lists, and each visible breakdown column's
    // PayTypeList ("SN" accrued, "SU" deducted, "SV" all).
    void SplitPayTypeCodes();

    // The nested table of breakdown column `column` for a scope: a work row's group key
    // (WorkRowPayGroupKey) or AllGroupsKey() for the report total and the sum sheet.
    PayTypeCell CellData(int column, const QString &scopeKey);

private:
    bool isAccrual(int vop);
    QString nameOf(int vop);
    void addToRow(const QString &groupKey, const std::vector<QString> &groupValues, int vop,
                  double amount);

    RunContext &ctx_;
    ReportColumns &columns_;
    std::vector<std::pair<QString, int>> groupFields_; // name, width
    int keyWidth_ = 0;
    std::set<int> codes_;
    std::map<int, bool> accrual_;
    std::map<int, QString> names_;
};

} // namespace reports
