#include "payroll/staff/staff_change.h"

#include "payroll/orders/order_print.h"
#include "payroll/orders/row_edit.h"

#include "payroll/staff/staff_change_journal.h"

#include "common/dates.h"
#include "common/text_routines.h"
#include "data/base_files/pending_writes.h"
#include "data/base_files/step_hook.h"
#include "data/order_services.h"
#include "data/table_fields.h"

#include "xbase/key_walk.h"

#include <algorithm>

namespace payroll {

using namespace data::detail;

namespace {

std::string bytes(const QString &text)
{
    return text.toStdString();
}

} // namespace

double FreeAfterChange(double free, double oldUnits, double newUnits)
{
    return std::min(std::max(free + newUnits - oldUnits, 0.0), newUnits);
}

StaffChangeOrder::StaffChangeOrder(data::TDMform &dm) : dm_(dm) {}

StaffChangeOrder::~StaffChangeOrder()
{
    dm_.CloseTable(kadrs_);
    dm_.CloseTable(units_);
}

bool StaffChangeOrder::failed(const std::exception &e, QObject *control)
{
    dm_.messenger().ErrorBox(control, errorText(e));
    return false;
}

bool StaffChangeOrder::openNew(uint32_t unitRecNo, const QDate &today)
{
    mode_ = QLatin1Char('n');
    recNo_ = 0;
    if (!openBase(dm_, kadrs_, "KADRS", "KD6") || !openBase(dm_, units_, "MANTABLE", "MT1"))
        return false;
    try {
        units_->goTo(unitRecNo);
        if (units_->eof() || units_->recno() != unitRecNo)
            return false;
        unit_.recNo = unitRecNo;
        unit_.department = int(intOf(*units_.get(), "NC"));
        unit_.position = int(intOf(*units_.get(), "DOLJ"));
        unit_.salaryKind = int(intOf(*units_.get(), "TTAR"));
        unit_.from = numberOf(*units_.get(), "OKL1");
        unit_.to = numberOf(*units_.get(), "OKL2");
        unit_.units = numberOf(*units_.get(), "KOLS");
        unit_.free = numberOf(*units_.get(), "FREES");
    } catch (const std::exception &e) {
        return failed(e, nullptr);
    }
    date = today;
    number = data::DefNewNumKadr(dm_, kStaffChangeId, today);
    numberedYear_ = today.year();
    units = unit_.units;
    comment.clear();
    return true;
}

bool StaffChangeOrder::openOrder(uint32_t kadrsRecNo)
{
    mode_ = QLatin1Char('k');
    recNo_ = kadrsRecNo;
    if (!openBase(dm_, kadrs_, "KADRS", "KD6") || !openBase(dm_, units_, "MANTABLE", "MT1"))
        return false;
    try {
        xbase::Table &k = *kadrs_.get();
        k.goTo(kadrsRecNo);
        if (k.eof() || k.recno() != kadrsRecNo || trimmedTextOf(k, "ID") != kStaffChangeId)
            return false;
        number = trimmedTextOf(k, "NUMP");
        date = dateOf(k, "DATP");
        units = numberOf(k, "KOLS");
        comment = trimmedTextOf(k, "MSG");
        unit_ = {};
        unit_.department = int(intOf(k, "NC1"));
        unit_.position = int(intOf(k, "DOLJ1"));
        xbase::Table &u = *units_.get();
        if (seekKey(u, str(unit_.department, 5) + str(unit_.position, 5), seekExact(true))) {
            unit_.recNo = u.recno();
            unit_.salaryKind = int(intOf(u, "TTAR"));
            unit_.from = numberOf(u, "OKL1");
            unit_.to = numberOf(u, "OKL2");
            unit_.units = numberOf(u, "KOLS");
            unit_.free = numberOf(u, "FREES");
        }
    } catch (const std::exception &e) {
        return failed(e, nullptr);
    }
    return true;
}

void StaffChangeOrder::setDate(const QDate &d)
{
    date = d;
    if (mode_ != QLatin1Char('n') || !d.isValid() || d.year() == numberedYear_)
        return;
    number = data::DefNewNumKadr(dm_, kStaffChangeId, d);
    numberedYear_ = d.year();
}

// Whether another order dated in the order's year has its number (KD5: the year and the number
// left-padded with '0' to 10).
bool StaffChangeOrder::numberUsedInYear()
{
    ScratchTable byNumber(dm_, "KADRS", "KD5");
    if (!byNumber.isOpen())
        throw xbase::Error(xbase::ErrorCode::Io, "Не открыт файл приказов");
    xbase::KeyWalk walk;
    walk.tag = "KD5";
    walk.low = walk.high = (QString::number(date.year()).rightJustified(4, QLatin1Char('0')) +
                            common::PadLeft(number.trimmed(), 10, QLatin1Char('0')))
                               .toStdString();
    for (const uint32_t recNo : byNumber->walkKeys(walk))
        if (recNo != recNo_ || mode_ != QLatin1Char('k'))
            return true;
    return false;
}

void StaffChangeOrder::writeOrder(xbase::Table &k)
{
    k.setText(fieldOf(k, "ID"), bytes(kStaffChangeId));
    k.setDate(fieldOf(k, "DATP"), int32_t(date.toJulianDay()));
    k.setText(fieldOf(k, "NUMP"), bytes(number.trimmed()));
    k.setNumber(fieldOf(k, "NC1"), unit_.department);
    k.setNumber(fieldOf(k, "DOLJ1"), unit_.position);
    k.setNumber(fieldOf(k, "KOLS"), units);
    k.setText(fieldOf(k, "MSG"), bytes(comment.trimmed()));
    k.setText(fieldOf(k, "AUTHOR"), bytes(dm_.AuthorName));
}

bool StaffChangeOrder::save(QObject *control)
{
    if (number.trimmed().isEmpty()) {
        dm_.messenger().ErrorBox(control, QStringLiteral("Не указан номер приказа!"));
        return false;
    }
    if (!kadrs_.isOpen() || !units_.isOpen())
        return false;
    const bool applies = date >= common::PayMonthBound(QStringLiteral("min"));
    xbase::Table &u = *units_.get();
    bool duplicate = false;
    QString finished;
    try {
        // Every save of a staff change holds MANTABLE's header lock from its journal to its
        // end: a journal found here is one a crash left, finished before this save writes.
        u.withHeaderLock([&] {
            finished = FinishStaffChangeJournal(dm_, u);
            duplicate = !writeUnder(applies);
        });
    } catch (const std::exception &e) {
        DropEdit(kadrs_.get());
        DropEdit(units_.get());
        return failed(e, control);
    }
    if (!finished.isEmpty())
        dm_.messenger().InfoBox(control, finished);
    if (duplicate) {
        dm_.messenger().ErrorBox(
            control, QStringLiteral("Приказ № ") + number.trimmed() + QStringLiteral(" за ") +
                         QString::number(date.year()) + QStringLiteral(" год уже есть!"));
        return false;
    }
    return true;
}

// The order and, when it applies, its unit: the unit taken first (held elsewhere, nothing is
// written), the order's number looked for and the order written under KADRS's header lock (two
// workstations saving the year's next number write it once), the journal before the order and
// removed after the unit. False for a number the year has (nothing written).
bool StaffChangeOrder::writeUnder(bool applies)
{
    xbase::Table &u = *units_.get();
    xbase::Table &k = *kadrs_.get();
    StaffChangeRecord record;
    const bool unitHeld =
        applies && seekKey(u, str(unit_.department, 5) + str(unit_.position, 5), seekExact(true));
    if (unitHeld) {
        u.edit();
        record.unitRecNo = u.recno();
        record.department = unit_.department;
        record.position = unit_.position;
        record.unitsBefore = numberOf(u, "KOLS");
        record.freeBefore = numberOf(u, "FREES");
        record.unitsAfter = units;
        record.freeAfter = FreeAfterChange(record.freeBefore, record.unitsBefore, units);
        record.orderRecNo = mode_ == QLatin1Char('k') ? recNo_ : 0;
        record.number = number.trimmed();
        record.date = date;
    }
    bool duplicate = false;
    k.withHeaderLock([&] {
        duplicate = numberUsedInYear();
        if (duplicate)
            return;
        if (unitHeld) {
            const QString error = data::WritePendingJournal(dm_.GetCurrentFolder(),
                                                            kStaffChangeJournal, record.Line());
            if (!error.isEmpty())
                throw xbase::Error(xbase::ErrorCode::Io, error.toStdString());
            data::PassStep(QStringLiteral("StaffChange: journal written"));
        }
        if (mode_ == QLatin1Char('k')) {
            k.goTo(recNo_);
            k.edit();
        } else {
            k.append();
        }
        writeOrder(k);
        k.post();
        recNo_ = k.recno();
        mode_ = QLatin1Char('k');
        data::PassStep(QStringLiteral("StaffChange: order written"));
    });
    if (duplicate) {
        DropEdit(&u);
        return false;
    }
    if (!unitHeld)
        return true;
    u.setNumber(fieldOf(u, "KOLS"), record.unitsAfter);
    u.setNumber(fieldOf(u, "FREES"), record.freeAfter);
    u.post();
    unit_.units = record.unitsAfter;
    unit_.free = record.freeAfter;
    data::PassStep(QStringLiteral("StaffChange: unit written"));
    if (const QString e = data::RemovePendingJournal(dm_.GetCurrentFolder(), kStaffChangeJournal);
        !e.isEmpty())
        throw xbase::Error(xbase::ErrorCode::Io, e.toStdString());
    data::PassStep(QStringLiteral("StaffChange: finished"));
    return true;
}

bool StaffChangeOrder::print(gui::Services &services, QObject *control)
{
    if (recNo_ == 0)
        return false;
    return PrintOrderDocument(dm_, services, kStaffChangeId, recNo_, control);
}

} // namespace payroll
