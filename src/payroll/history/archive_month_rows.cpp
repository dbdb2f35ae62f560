/*
 * Lists the ZARARC rows of one employee and month, sums them and deletes single rows. open() comes
 * first: it stores the month and number that reload() builds its key from, and the columns are
 * chosen by looking at the opened table. The list is a set of record numbers held by the base
 * class, and totals() and deleteRow() work from that set, so it has to be reread after a change in
 * the table.
 */
#include "payroll/history/archive_month_rows.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/history/archive_keys.h"
#include "payroll/orders/row_edit.h"
#include "payroll/shared/shown_row.h"

#include <algorithm>

namespace payroll {

ArchiveMonthRows::ArchiveMonthRows(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), zarArc_(QStringLiteral("FormArchivTnRasZarArc"))
{
}

ArchiveMonthRows::~ArchiveMonthRows()
{
    dm_.CloseTable(zarArc_);
}

bool ArchiveMonthRows::open(const QString &month, qint64 tn)
{
    try {
        OpenBaseTable(dm_, zarArc_, QStringLiteral("ZARARC"), QStringLiteral("NK_1"));
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    month_ = month;
    tn_ = tn;
    caption_ = QStringLiteral("Архив начислений: ") + data::NameFio(dm_, tn) + QLatin1Char(' ') +
               common::DateToText(7, common::KeyToDate(month, QStringLiteral("min")));
    // Both calls need the state set above: readColumns() examines the opened table, and reload()
    // uses month_ and tn_.
    readColumns();
    reload();
    setCurrentRow(0);
    return true;
}

void ArchiveMonthRows::readColumns()
{
    using D = EntryColumn::Display;
    const xbase::Table *t = zarArc_.get();
    // CheckField() gives 0 for a field that passes the check. The document columns are tested for
    // name and type, so a ZARARC without them gives a shorter grid instead of an error.
    const auto has = [t](const char *field, const char *type) {
        return data::CheckField(t, QString::fromLatin1(field), QString::fromLatin1(type), 0, 0) ==
               0;
    };
    const auto column = [](const char *field, const char *title, D display, int width, bool pixels,
                           bool right) {
        EntryColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.display = display;
        // The width counts pixels when the pixels flag is set and letters otherwise: 90 for
        // "Документ" is pixels, 35 for "Наименование" is letters.
        c.titleSpi = width;
        c.pixels = pixels;
        c.alignRight = right;
        c.readOnly = true;
        return c;
    };
    columns_.clear();
    columns_.push_back(column("VOP", "Воп", D::Vop, 0, false, true));
    columns_.push_back(column("TN", "Наименование", D::KnownVopName, 35, false, false));
    if (has("IDDOC", "C"))
        columns_.push_back(column("IDDOC", "Документ", D::Plain, 90, true, false));
    if (has("NUMDOC", "C"))
        columns_.push_back(column("NUMDOC", "НомДок", D::Plain, 70, true, false));
    if (has("DATDOC", "D"))
        columns_.push_back(column("DATDOC", "ДатДок", D::Plain, 0, false, false));
    columns_.push_back(column("ZT", "ШПЗ", D::Plain, 0, false, false));
    columns_.push_back(column("DEN", "Дни", D::Plain, 0, false, true));
    columns_.push_back(column("CHAS", "Часы", D::Plain, 0, false, true));
    columns_.push_back(column("SM", "Сумма", D::Plain, 0, false, true));
}

// A failed read is shown and leaves the list empty, so rows of an earlier read do not stay on
// screen as if they were current.
void ArchiveMonthRows::reload()
{
    std::vector<uint32_t> rows;
    if (xbase::Table *t = zarArc_.get()) {
        try {
            rows = ArchiveMonthRecNos(*t, tn_, month_);
        } catch (const std::exception &e) {
            messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        }
    }
    replaceRows(std::move(rows), currentRecNo());
}

ArchiveTotals ArchiveMonthRows::totals()
{
    ArchiveTotals out;
    if (!zarArc_.get())
        return out;
    // The sums cover the record numbers already in the list, so the figures agree with the grid
    // and not with rows added since the last reload().
    out.shown = true;
    out.heading = ArchiveHeading(dm_, tn_, month_);
    out.figures = SumStoredRows(dm_, *zarArc_.get(), rows());
    return out;
}

bool ArchiveMonthRows::deleteRow(const MessageAt &at)
{
    const uint32_t recNo = currentRecNo();
    if (recNo == 0)
        return false;
    xbase::Table &t = *zarArc_.get();
    ShownRow shown; // the row the question names is the row deleted, or none is
    try {
        // Taken before the question, as the copy to compare with afterwards. VOP and SM for the
        // question are then read from the same record.
        shown.take(t, recNo);
        const int vop = int(t.number(RequiredField(t, "VOP")));
        const QString sm = QString::fromStdString(t.text(RequiredField(t, "SM"))).trimmed();
        const QString question = QStringLiteral("Вид оплаты %1 (").arg(vop) +
                                 data::NameVOP(dm_, vop, true) + QStringLiteral(" )\nна сумму ") +
                                 sm + QStringLiteral(" руб. будет удален. Подтвердите удаление !");
        // Refusing here leaves everything untouched. The mark comes after consent but before the
        // delete: if the delete then fails, the cost is a needless recalculation, while the
        // opposite order could leave his tax counted with a row that is gone.
        if (!messenger_.ConfirmBox(at.control, question, at.dx, at.dy))
            return false;
        // His tax reads the rows of the pay year's months: marked before the row goes.
        if (InPayYear(month_) && !data::MarkForRecalculation(dm_, {tn_}))
            return false;
        // The question can stay open while another workstation changes or deletes the row.
        // Anything but Same cancels the delete, shows why and rereads the list, so the user
        // decides again on current data.
        const ShownRow::Now now = shown.editShown(t);
        if (now != ShownRow::Now::Same) {
            messenger_.ErrorBox(at.control, ShownRow::TextOf(now), at.dx, at.dy);
            reload();
            return false;
        }
        t.remove();
        t.post();
    } catch (const std::exception &e) {
        // The exception may come from before or during the edit; the pending edit is dropped
        // before the message box opens, so it is not held while the user reads.
        DropEdit(&t);
        messenger_.ErrorBox(at.control, QString::fromStdString(e.what()));
        return false;
    }
    reload();
    return true;
}

} // namespace payroll
