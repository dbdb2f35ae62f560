// One archive month's accruals and deductions of an employee ("Архив начислений"): his ZARARC
// rows of the month (tag NK_1, str(TN,6)+MES) by record number on a cursor of its own, the
// list's columns, their totals and the delete of a row. Rows of every NP may be corrected and
// deleted here; they are entered in the statement-line window in archive mode. The window
// TFormArchivTnRas is a thin view over it. Deleting a row of a month of the pay month's year
// marks the employee for recalculation first: his tax reads that year's months.
#pragma once

#include "data/table_object.h"
#include "payroll/entries/entries_model.h"
#include "payroll/entries/grid_rows.h"
#include "payroll/entries/pay_entries.h"
#include "payroll/history/employee_archive.h"

#include <QString>

#include <vector>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

class ArchiveMonthRows : public RecordRows
{
public:
    ArchiveMonthRows(data::TDMform &dm, common::Messenger &messenger);
    ~ArchiveMonthRows() override;
    ArchiveMonthRows(const ArchiveMonthRows &) = delete;
    ArchiveMonthRows &operator=(const ArchiveMonthRows &) = delete;

    // The month (yyyymm) of employee tn. False when ZARARC cannot be read (shown).
    bool open(const QString &month, qint64 tn);

    const QString &month() const { return month_; }
    qint64 employee() const { return tn_; }
    // "Архив начислений: " + his name + " " + "Март 2025 года".
    QString caption() const { return caption_; }
    // "Воп", "Наименование", the document columns ZARARC has, "ШПЗ", "Дни", "Часы", "Сумма".
    const std::vector<EntryColumn> &columns() const { return columns_; }

    xbase::Table *table() const override { return zarArc_.get(); }
    // Reads the rows again and stays on the current record (or where it was).
    void reload();

    ArchiveTotals totals();
    // Asked, then deleted. True when the row was deleted.
    bool deleteRow(const MessageAt &at);

private:
    void readColumns();

    data::TDMform &dm_;
    common::Messenger &messenger_;
    data::TableObject zarArc_;
    std::vector<EntryColumn> columns_;
    QString month_;
    qint64 tn_ = 0;
    QString caption_;
};

} // namespace payroll
