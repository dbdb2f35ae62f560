// The archive of one employee ("Архив данных"): his months in ARCHIV (tag ARC_1, his
// str(TN,6)) read by record number on a cursor of its own, the columns STRUC gives the month
// list, the totals of the current month over his ZARARC rows of that month, and the delete of a
// month that has no rows (one of the pay month's year marks him for recalculation first: his tax
// reads its counts of children). The window TFormArchivTn is a thin view over it.
//
// The archive keeps its own employee: it seeks SPRRAB by its own number before it totals or
// deletes (other windows move that row), and refuses with "Не найден табельный номер " when he
// is not there.
#pragma once

#include "data/table_object.h"
#include "payroll/entries/entries_model.h"
#include "payroll/entries/grid_rows.h"
#include "payroll/entries/pay_entries.h"
#include "payroll/entries/pay_totals.h"

#include <QString>

#include <vector>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

// The totals panel of an archive month: shown is false while there is no month to total.
struct ArchiveTotals
{
    bool shown = false;
    PayTotals figures;
    TotalsHeading heading;
};

// The ZARARC rows of an employee's month (NK_1 str(TN,6)+MES) on the cursor.
std::vector<uint32_t> ArchiveMonthRecNos(xbase::Table &zarArc, qint64 tn, const QString &month);

// The panel's heading of an archive month: "Итоги за " + the month ("Март 2025 года"), his
// name and department. SPRRAB stands on him after it (when he is there).
TotalsHeading ArchiveHeading(data::TDMform &dm, qint64 tn, const QString &month);

class EmployeeArchive : public RecordRows
{
public:
    EmployeeArchive(data::TDMform &dm, common::Messenger &messenger);
    ~EmployeeArchive() override;
    EmployeeArchive(const EmployeeArchive &) = delete;
    EmployeeArchive &operator=(const EmployeeArchive &) = delete;

    // Opens on the employee of `tnText` (the data module's CurrentKey): the columns, his months
    // and the last one current. False when ARCHIV, ZARARC or STRUC cannot be read (shown).
    bool open(const QString &tnText);

    qint64 employee() const { return tn_; }
    // "Архив данных: " + the name he was opened with; another employee keeps it.
    QString caption() const { return caption_; }
    // "Дата" (the month as "yyyy.mm") and the STRUC rows of kind "SR" with ARCHIV and SHOW_ARC
    // whose field ARCHIV has.
    const std::vector<EntryColumn> &columns() const { return columns_; }

    xbase::Table *table() const override { return archiv_.get(); }
    // MES of the current month; empty without one.
    QString currentMonth() const;
    // Reads his months again and stays on the current record, or goes to `recNo` when it is
    // one of his (the month just added); else the last month.
    void reload(uint32_t recNo = 0);

    // Leaving the personnel-number field: found, the list is his months, the last current.
    PayEntries::Selected selectEmployee(const QString &tnText, QObject *control = nullptr);

    // The totals of the current month; not shown without months.
    ArchiveTotals totals();

    // "Удалить архив": refused while the month has ZARARC rows, else asked and deleted. True
    // when a month was deleted.
    bool deleteMonth(const MessageAt &at);

private:
    void readColumns();
    // His months read again, the current one on `stay` or at its place; `last` makes the
    // latest month current.
    void loadRows(uint32_t stay, bool last);
    bool standOnEmployee(QObject *control);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    data::TableObject archiv_;
    data::TableObject zarArc_;
    std::vector<EntryColumn> columns_;
    qint64 tn_ = 0;
    QString caption_;
};

} // namespace payroll
