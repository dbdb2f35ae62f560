#include "payroll/history/month_amount.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/orders/row_edit.h"
#include "xbase/key_walk.h"

#include <QStringLiteral>

namespace payroll {

namespace {

std::string tnKey(qint64 tn)
{
    return QStringLiteral("%1").arg(tn, 6).right(6).toStdString();
}

std::string vopKey(int vop)
{
    return QStringLiteral("%1").arg(vop, 3).right(3).toStdString();
}

std::string monthKey(const QDate &month)
{
    return common::DateToKey(true, month).toStdString();
}

data::OpenRequest request(const char *table, const char *tag)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(table);
    r.tag = QString::fromLatin1(tag);
    return r;
}

std::vector<uint32_t> rowsOf(xbase::Table &t, const char *tag, const std::string &key)
{
    xbase::KeyWalk walk;
    walk.tag = tag;
    walk.low = walk.high = key;
    return t.walkKeys(walk);
}

} // namespace

MonthAmounts::MonthAmounts(data::TDMform &dm)
    : dm_(dm), zarArc_(QStringLiteral("MonthAmountsZarArc")),
      archiv_(QStringLiteral("MonthAmountsArchiv"))
{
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
    for (uint32_t recNo : rowsOf(t, "NK_1", tnKey(tn) + monthKey(month) + vopKey(vop))) {
        t.goTo(recNo);
        sum += t.number(RequiredField(t, "SM"));
    }
    return sum;
}

void MonthAmounts::ensureArchiveRow(qint64 tn, const std::string &month)
{
    xbase::Table &arc = *archiv_.get();
    if (!rowsOf(arc, "ARC_1", tnKey(tn) + month).empty())
        return;
    xbase::Table &sr = *dm_.TableSR.get();
    const auto text = [&](const char *field) { return sr.text(RequiredField(sr, field)); };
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
}

void MonthAmounts::SaveMonthAmount(qint64 tn, int vop, double amount, const QDate &month)
{
    if (!isOpen())
        throw xbase::Error(xbase::ErrorCode::Io, "Архив не открыт");
    if (tn == 0 || !data::FindSR(dm_, tn))
        throw xbase::Error(xbase::ErrorCode::NotPositioned,
                           ("Не найден табельный номер " + QString::number(tn)).toStdString());
    const std::string mes = monthKey(month);
    if (amount != 0)
        ensureArchiveRow(tn, mes);
    xbase::Table &t = *zarArc_.get();
    const std::vector<uint32_t> rows = rowsOf(t, "NK_1", tnKey(tn) + mes + vopKey(vop));
    try {
        if (rows.empty()) {
            if (amount == 0)
                return;
            t.append();
            t.setNumber(RequiredField(t, "TN"), double(tn));
            t.setText(RequiredField(t, "MES"), mes);
            t.setNumber(RequiredField(t, "VOP"), vop);
            t.setNumber(RequiredField(t, "SM"), amount);
            t.setText(RequiredField(t, "AUTHOR"), dm_.AuthorName.toStdString());
            t.post();
            return;
        }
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
