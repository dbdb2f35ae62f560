/*
 * Reads and writes single amounts and fields of an employee's archive month, finding the rows by
 * keys joined from TnKey, MonthKey and VopKey. A write goes in a fixed order: standOnEmployee,
 * then the ARCHIV row where one is needed, then the value. The order matters because
 * ensureArchiveRow copies the name from the SPRRAB row that the first step left current. Reads
 * skip the employee check and give 0 or an invalid QVariant when there is nothing to read. A
 * failed write drops its edit before the exception goes on.
 */
#include "payroll/history/month_amount.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/history/archive_keys.h"
#include "payroll/orders/row_edit.h"

#include <QStringLiteral>

namespace payroll {

namespace {

data::OpenRequest request(const char *table, const char *tag)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(table);
    r.tag = QString::fromLatin1(tag);
    return r;
}

} // namespace

int SettingsVop(data::TDMform &dm, const char *field, int fallback)
{
    try {
        if (xbase::Table *t = dm.TableSet.get()) {
            const int i = t->fieldIndex(field);
            // The shared settings cursor may have been left past the end, so it is brought back to
            // a row. An empty table is still at eof afterwards, which is why eof is tested again
            // below.
            if (t->eof())
                t->goTop();
            if (i >= 0 && !t->eof() && t->number(i) != 0)
                return int(t->number(i));
        }
    } catch (const std::exception &) {
        // the fallback below
    }
    return fallback;
}

MonthAmounts::MonthAmounts(data::TDMform &dm)
    : dm_(dm), zarArc_(QStringLiteral("MonthAmountsZarArc")),
      archiv_(QStringLiteral("MonthAmountsArchiv"))
{
    // ARCHIV is tried only after ZARARC has opened, so one failure is not followed by a second
    // message; isOpen() is false either way.
    if (dm_.OpenApDBF(zarArc_, request("ZARARC", "NK_1")).ok())
        dm_.OpenApDBF(archiv_, request("ARCHIV", "ARC_1"));
}

MonthAmounts::~MonthAmounts()
{
    dm_.CloseTable(zarArc_);
    dm_.CloseTable(archiv_);
}

double MonthAmounts::MonthAmount(qint64 tn, int vop, const QDate &month)
{
    if (!isOpen())
        return 0;
    xbase::Table &t = *zarArc_.get();
    double sum = 0;
    for (uint32_t recNo : RowsUnderKey(t, "NK_1", TnKey(tn) + MonthKey(month) + VopKey(vop))) {
        t.goTo(recNo);
        // A month can hold several rows of one type, and they count together: rows of 1000 and
        // 250.50 give 1250.50.
        sum += t.number(RequiredField(t, "SM"));
    }
    return sum;
}

void MonthAmounts::ensureArchiveRow(qint64 tn, const std::string &month)
{
    xbase::Table &arc = *archiv_.get();
    const std::string key = TnKey(tn) + month;
    // The usual case, a month that already has its row, ends here without taking the header lock.
    if (!RowsUnderKey(arc, "ARC_1", key).empty())
        return;
    // The names are taken from whatever row TableSR stands on, so standOnEmployee(tn) must have
    // run before this method.
    xbase::Table &sr = *dm_.TableSR.get();
    const auto text = [&](const char *field) { return sr.text(RequiredField(sr, field)); };
    // Sought again under the header lock together with the append: two workstations saving
    // the same month at once add one row between them.
    arc.withHeaderLock([&] {
        if (!RowsUnderKey(arc, "ARC_1", key).empty())
            return;
        try {
            arc.append();
            arc.setNumber(RequiredField(arc, "TN"), double(tn));
            arc.setText(RequiredField(arc, "MES"), month);
            for (const char *f : {"FAM", "IMIA", "OTCH"})
                arc.setText(RequiredField(arc, f), text(f));
            arc.post();
        } catch (...) {
            DropEdit(&arc);
            throw;
        }
    });
}

// Both writers call this first, so closed tables or an unknown number stop them before anything is
// written.
void MonthAmounts::standOnEmployee(qint64 tn)
{
    if (!isOpen())
        throw xbase::Error(xbase::ErrorCode::Io, "Архив не открыт");
    if (tn == 0 || !data::FindSR(dm_, tn))
        throw xbase::Error(xbase::ErrorCode::NotPositioned,
                           ("Не найден табельный номер " + QString::number(tn)).toStdString());
}

QVariant MonthAmounts::ReadArchiveField(qint64 tn, const char *field, const QDate &month)
{
    if (!isOpen())
        return {};
    xbase::Table &arc = *archiv_.get();
    const int i = arc.fieldIndex(field);
    const std::vector<uint32_t> rows = RowsUnderKey(arc, "ARC_1", TnKey(tn) + MonthKey(month));
    if (i < 0 || rows.empty())
        return {};
    arc.goTo(rows.front());
    // Only type L is read as a logical; a field of another type goes through number(), so callers
    // should name number or logical fields.
    if (arc.fields()[size_t(i)].type == 'L')
        return arc.logical(i);
    return arc.number(i);
}

void MonthAmounts::WriteArchiveField(qint64 tn, const char *field, const QVariant &value,
                                     const QDate &month)
{
    standOnEmployee(tn);
    const std::string mes = MonthKey(month);
    ensureArchiveRow(tn, mes);
    xbase::Table &arc = *archiv_.get();
    const int i = RequiredField(arc, field);
    // front() relies on ensureArchiveRow having just made sure that the month has a row.
    arc.goTo(RowsUnderKey(arc, "ARC_1", TnKey(tn) + mes).front());
    const bool logical = arc.fields()[size_t(i)].type == 'L';
    // An equal value ends here, so saving a whole form again writes only the fields that changed.
    if (logical ? arc.logical(i) == value.toBool() : arc.number(i) == value.toDouble())
        return;
    try {
        arc.edit();
        if (logical)
            arc.setLogical(i, value.toBool());
        else
            arc.setNumber(i, value.toDouble());
        arc.post();
    } catch (...) {
        DropEdit(&arc);
        throw;
    }
}

void MonthAmounts::SaveMonthAmount(qint64 tn, int vop, double amount, const QDate &month)
{
    standOnEmployee(tn);
    const std::string mes = MonthKey(month);
    // A zero needs no month row: it either writes nothing or sets a type row that is already there
    // to 0.
    if (amount != 0)
        ensureArchiveRow(tn, mes);
    xbase::Table &t = *zarArc_.get();
    const std::string key = TnKey(tn) + mes + VopKey(vop);
    std::vector<uint32_t> rows = RowsUnderKey(t, "NK_1", key);
    try {
        if (rows.empty()) {
            if (amount == 0)
                return;
            // The type's row is sought again with the append under one lock, as the month's:
            // two workstations never leave two rows that would sum to twice the amount.
            bool appended = false;
            t.withHeaderLock([&] {
                // Fills the outer rows again, so if another workstation appended first, appended
                // stays false and the code below carries on with that row.
                rows = RowsUnderKey(t, "NK_1", key);
                if (!rows.empty())
                    return;
                t.append();
                t.setNumber(RequiredField(t, "TN"), double(tn));
                t.setText(RequiredField(t, "MES"), mes);
                t.setNumber(RequiredField(t, "VOP"), vop);
                t.setNumber(RequiredField(t, "SM"), amount);
                t.setText(RequiredField(t, "AUTHOR"), dm_.AuthorName.toStdString());
                t.post();
                appended = true;
            });
            if (appended)
                return;
        }
        // rows has at least one entry here. With rows of 300 and 200 and a new amount of 450, the
        // first becomes 450 and the second is removed, so the month sums to 450. If the first
        // already holds 450 it is not rewritten, but the loop still runs and removes leftovers of
        // a save that stopped half way.
        t.goTo(rows.front());
        if (t.number(RequiredField(t, "SM")) != amount) {
            t.edit();
            t.setNumber(RequiredField(t, "SM"), amount);
            t.post();
        }
        for (size_t i = 1; i < rows.size(); ++i) {
            t.goTo(rows[i]);
            t.remove();
        }
    } catch (...) {
        DropEdit(&t);
        throw;
    }
}

} // namespace payroll
