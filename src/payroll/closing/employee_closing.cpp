#include "payroll/closing/employee_closing.h"

#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "lang/payroll/pay_functions.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace payroll {

namespace {

// The engine's seeks and scopes here never depend on the process-wide switches.
xbase::SeekOptions exactKey()
{
    xbase::SeekOptions o;
    o.soft = false;
    o.exact = false; // the whole key is given: a prefix match is the row itself
    o.showDeleted = false;
    return o;
}

// Clears a scope however the walk ends.
class Scope
{
public:
    Scope(xbase::Table &t, const std::string &key) : t_(t) { t_.setScope(key, key); }
    ~Scope() { t_.clearScope(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    xbase::Table &t_;
};

// Cancels an edit or append left open by an exception.
void cancelOpenEdit(xbase::Table &t)
{
    if (t.state() != xbase::Table::State::Browse)
        t.cancel();
}

template <typename Fn> void writeRow(xbase::Table &t, Fn &&fill)
{
    try {
        fill();
        t.post();
    } catch (...) {
        cancelOpenEdit(t);
        throw;
    }
}

xbase::Table &sprrab(data::TDMform &dm)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        throw xbase::Error(xbase::ErrorCode::NotPositioned, "Нет текущего сотрудника");
    return *dm.TableSR.get();
}

std::vector<std::string> namesOf(const std::vector<DictionaryField> &fields)
{
    std::vector<std::string> out;
    for (const DictionaryField &f : fields)
        out.push_back(f.name.toStdString());
    return out;
}

} // namespace

std::string TnKey(qint64 tn)
{
    return QStringLiteral("%1").arg(tn, 6).right(6).toStdString();
}

EmployeeClosing::EmployeeClosing(data::TDMform &dm, const QString &month, const QString &nextMonth,
                                 const FlaggedFields &fields)
    : dm_(dm), month_(month.toStdString()), nextMonth_(nextMonth.toStdString()),
      arc_(dm, QStringLiteral("ClosingArchiv")), nak_(dm, QStringLiteral("ClosingZarArc")),
      zar_(dm, QStringLiteral("ClosingZarVx")), ved_(dm, QStringLiteral("ClosingZarVed"))
{
    xbase::Table &sr = sprrab(dm);
    xbase::Table &arc = arc_.open(QStringLiteral("ARCHIV"), QStringLiteral("ARC_1"));
    xbase::Table &nak = nak_.open(QStringLiteral("ZARARC"), QStringLiteral("NK_1"));
    xbase::Table &zar = zar_.open(QStringLiteral("ZARVX"), QStringLiteral("ZAR_1"));
    xbase::Table &ved = ved_.open(QStringLiteral("ZARVED"), QStringLiteral("ved3"));
    if (!dm.TableWork.isOpen())
        throw xbase::Error(xbase::ErrorCode::NotPositioned, "Таблица нового месяца не открыта");
    xbase::Table &work = *dm.TableWork.get();

    srTn_ = RequiredField(sr, "TN");
    srNc_ = RequiredField(sr, "NC");
    arcTn_ = RequiredField(arc, "TN");
    arcMes_ = RequiredField(arc, "MES");
    nakMes_ = RequiredField(nak, "MES");
    workNc_ = RequiredField(work, "NC");
    workFio_ = RequiredField(work, "FIO");
    archived_.emplace(sr, arc, namesOf(fields.archived));
    payRows_.emplace(FieldCopy::Shared(zar, nak, {"MES", "LABEL"}));
    lines_.emplace(FieldCopy::Shared(ved, work, {"MES", "NC", "FIO", "LABEL"}));
    for (const DictionaryField &f : fields.cleared)
        if (const int i = sr.fieldIndex(f.name.toStdString()); i >= 0)
            cleared_.push_back(i);
}

void EmployeeClosing::HoldTables(xbase::Table &staff)
{
    ReleaseTables();
    // A table opened read-only is only read here: it is read as before, row by row.
    for (xbase::Table *t : {&staff, &*arc_, &*nak_, &*zar_, &*ved_})
        if (!t->readOnly()) {
            held_.push_back(std::make_unique<xbase::Table::WriteBatch>(
                *t, xbase::Table::WriteBatch::Rows::Together));
            heldTables_.push_back(t);
        }
}

void EmployeeClosing::WriteHeldRows()
{
    for (xbase::Table *t : heldTables_)
        t->writeBatchRows();
}

void EmployeeClosing::ReleaseTables()
{
    // Every batch ends, in the order taken; the first failure is told after the others ended.
    std::exception_ptr failure;
    for (auto &batch : held_) {
        try {
            batch->finish();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    held_.clear();
    heldTables_.clear();
    if (failure)
        std::rethrow_exception(failure);
}

void EmployeeClosing::Close()
{
    ReleaseTables();
    bool ok = true;
    for (OwnCursor *c : {&arc_, &nak_, &zar_, &ved_})
        ok = c->close() && ok;
    if (!ok)
        throw xbase::Error(xbase::ErrorCode::Io, dm_.LastError().toStdString());
}

qint64 EmployeeClosing::Tn() const
{
    const xbase::Table &sr = sprrab(dm_);
    return qint64(sr.number(srTn_));
}

void EmployeeClosing::ArchiveEmployee()
{
    WriteArchivRow();
    ArchivePayRows();
}

void EmployeeClosing::WriteArchivRow()
{
    const xbase::Table &sr = sprrab(dm_);
    xbase::Table &arc = *arc_;
    if (arc.seek(TnKey(Tn()) + month_, exactKey()))
        arc.edit();
    else
        arc.append();
    writeRow(arc, [&] {
        arc.setNumber(arcTn_, sr.number(srTn_));
        arc.setText(arcMes_, month_);
        archived_->apply(sr, arc);
    });
}

void EmployeeClosing::ArchivePayRows()
{
    const std::string employee = TnKey(Tn());
    xbase::Table &nak = *nak_;
    {
        Scope scope(nak, employee + month_);
        for (nak.goTop(); !nak.eof(); nak.skip())
            nak.remove();
    }
    xbase::Table &zar = *zar_;
    Scope scope(zar, employee);
    for (zar.goTop(); !zar.eof(); zar.skip()) {
        nak.append();
        writeRow(nak, [&] {
            nak.setText(nakMes_, month_);
            payRows_->apply(zar, nak);
        });
    }
}

void EmployeeClosing::ClearFields()
{
    if (cleared_.empty())
        return;
    xbase::Table &sr = sprrab(dm_);
    sr.edit();
    writeRow(sr, [&] {
        for (int field : cleared_)
            ClearField(sr, field);
    });
}

void EmployeeClosing::CarryDeferredDocs()
{
    const xbase::Table &sr = sprrab(dm_);
    const double nc = sr.number(srNc_);
    const std::string fio = data::pFio(dm_, 0).toStdString();
    xbase::Table &ved = *ved_;
    xbase::Table &work = *dm_.TableWork.get();
    Scope scope(ved, nextMonth_ + TnKey(Tn()));
    for (ved.goTop(); !ved.eof(); ved.skip()) {
        work.append();
        writeRow(work, [&] {
            lines_->apply(ved, work);
            work.setNumber(workNc_, nc);
            work.setText(workFio_, fio);
        });
    }
}

void EmployeeClosing::CarryBalance(double accrued, double deducted)
{
    // As the algorithm's ROUND(СУММАНАЧ() - СУММАУДЕР(), 2).
    const double balance = common::RoundValue(2, accrued - deducted);
    if (balance == 0)
        return;
    lang::PayRowRequest row;
    row.sm = balance > 0 ? balance : -balance;
    // The balance types the base's algorithm writes and the totals panel reads as "Сальдо".
    row.vop = balance > 0 ? dm_.SaldoAccrualVop : dm_.SaldoDeductionVop;
    // Written as the algorithm's ФОРМИРОВАТЬ writes: into the new month's table while the
    // closing's loop runs, with its NP, moment and cost code.
    lang::WritePayRecord(dm_, row);
}

} // namespace payroll
