/*
 * Decides what becomes of a staff-change save that was cut short. The save's record travels as one
 * line of keys and values, which is read back with strict checks and then compared with the
 * tables. The order is looked for in KADRS first; only when it is there is the unit in MANTABLE
 * opened, and its amounts are set only if they still are what the record holds from before the
 * save. The journal goes last, after the unit is posted, so a run that stops earlier can be
 * repeated.
 */
#include "payroll/staff/staff_change_journal.h"

#include "payroll/staff/staff_change.h"

#include "common/dates.h"
#include "common/key_value.h"
#include "common/text_routines.h"
#include "data/base_files/pending_writes.h"
#include "data/data_module.h"
#include "data/table_fields.h"
#include "xbase/key_walk.h"

#include <cmath>

namespace payroll {

using namespace data::detail;

namespace {

QString argument(const QString &line, const char *key)
{
    return common::GetKeyValue(line, QString::fromLatin1(key));
}

// The order the record names, as the save was to write it: its number, date, unit and units.
bool isTheOrder(xbase::Table &k, const StaffChangeRecord &r)
{
    // The units are compared too because a corrected order exists before its save. If order 5-Ш
    // was to go from 2 units to 3 and its row still has 2, the new values never reached it and it
    // counts as not written.
    return !k.eof() && !k.isDeleted() && trimmedTextOf(k, "ID") == kStaffChangeId &&
           trimmedTextOf(k, "NUMP") == r.number && dateOf(k, "DATP") == r.date &&
           intOf(k, "NC1") == r.department && intOf(k, "DOLJ1") == r.position &&
           numberOf(k, "KOLS") == r.unitsAfter;
}

bool orderWritten(data::TDMform &dm, const StaffChangeRecord &r)
{
    ScratchTable k(dm, "KADRS", "KD5");
    if (!k.isOpen())
        throw xbase::Error(xbase::ErrorCode::Io, "Не открыт файл приказов");
    // A corrected order is judged by its own row alone. A new one had no row number when the
    // journal was written, so it is searched for by year and number.
    if (r.orderRecNo != 0) {
        k->goTo(r.orderRecNo);
        return isTheOrder(*k, r);
    }
    xbase::KeyWalk walk;
    walk.tag = "KD5";
    // The key is the year in four digits and the number padded to ten: 7-Ш of 2024 gives
    // 202400000007-Ш. Equal bounds keep the walk to that key.
    walk.low = walk.high = (QString::number(r.date.year()).rightJustified(4, QLatin1Char('0')) +
                            common::PadLeft(r.number, 10, QLatin1Char('0')))
                               .toStdString();
    for (const uint32_t recNo : k->walkKeys(walk)) {
        k->goTo(recNo);
        if (isTheOrder(*k, r))
            return true;
    }
    return false;
}

// The unit the record names, in Edit; false (and Browse) when it is gone.
bool editUnit(xbase::Table &u, const StaffChangeRecord &r)
{
    // The row number alone does not prove the unit: the row must be live and still have the same
    // department and position.
    u.goTo(r.unitRecNo);
    if (u.eof() || u.isDeleted() || intOf(u, "NC") != r.department ||
        intOf(u, "DOLJ") != r.position)
        return false;
    u.edit();
    return true;
}

} // namespace

QString StaffChangeRecord::Line() const
{
    // The keys here and in FromLine must stay the same, since a number that is not found makes the
    // whole line unreadable.
    common::KeyValueWriter w;
    w.addNumber(QStringLiteral("Unit"), unitRecNo)
        .addNumber(QStringLiteral("Nc"), department)
        .addNumber(QStringLiteral("Dolj"), position)
        .addNumber(QStringLiteral("UnitsBefore"), unitsBefore)
        .addNumber(QStringLiteral("FreeBefore"), freeBefore)
        .addNumber(QStringLiteral("UnitsAfter"), unitsAfter)
        .addNumber(QStringLiteral("FreeAfter"), freeAfter)
        .addNumber(QStringLiteral("Order"), orderRecNo)
        .addQuoted(QStringLiteral("Number"), number)
        .add(QStringLiteral("Date"), date.toString(QStringLiteral("yyyyMMdd")));
    return w.line();
}

std::optional<StaffChangeRecord> StaffChangeRecord::FromLine(const QString &line)
{
    StaffChangeRecord r;
    bool ok = true;
    const auto number = [&](const char *key) {
        bool one = false;
        const double v = argument(line, key).toDouble(&one);
        ok = ok && one && std::isfinite(v);
        return ok ? v : 0.0;
    };
    // A record number or code is a whole number its field can hold.
    const auto whole = [&](const char *key, double most) {
        // Values such as -1 or 12.5 are refused, and 0 is returned for them, so the casts below
        // never meet a number outside their type.
        const double v = number(key);
        ok = ok && v >= 0 && v <= most && v == std::floor(v);
        return ok ? v : 0.0;
    };
    r.unitRecNo = uint32_t(whole("Unit", 4294967295.0));
    r.department = int(whole("Nc", 99999));
    r.position = int(whole("Dolj", 99999));
    r.unitsBefore = number("UnitsBefore");
    r.freeBefore = number("FreeBefore");
    r.unitsAfter = number("UnitsAfter");
    r.freeAfter = number("FreeAfter");
    r.orderRecNo = uint32_t(whole("Order", 4294967295.0));
    r.number = argument(line, "Number").trimmed();
    r.date = QDate::fromString(argument(line, "Date"), QStringLiteral("yyyyMMdd"));
    // Order may be 0, which means a new order, but a record without a unit row cannot be finished.
    if (!ok || r.unitRecNo == 0 || r.number.isEmpty() || !r.date.isValid())
        return std::nullopt;
    return r;
}

QString FinishStaffChangeJournal(data::TDMform &dm, xbase::Table &units)
{
    const QString base = dm.GetCurrentFolder();
    QString line, error;
    if (!data::ReadPendingJournal(base, kStaffChangeJournal, line, error)) {
        // No journal and an unreadable one both answer false; only the error text tells them
        // apart.
        if (!error.isEmpty())
            throw xbase::Error(xbase::ErrorCode::Io, error.toStdString());
        return {};
    }
    const std::optional<StaffChangeRecord> r = StaffChangeRecord::FromLine(line);
    QString text;
    if (!r) {
        text = QStringLiteral("Журнал прерванного приказа об изменении штатного расписания "
                              "поврежден и удален; проверьте штатное расписание.");
    } else if (orderWritten(dm, *r) && editUnit(units, *r)) {
        // The order is there: its unit gets what the save was to give it, unless another
        // change came since (then it stays, and the user is told).
        const double kols = numberOf(units, "KOLS");
        const double free = numberOf(units, "FREES");
        // With 5 units and 2 free before, 7 and 4 after: a row at 5 and 2 is set to 7 and 4, a row
        // already at 7 and 4 needs nothing, and one at 6 and 3 is left alone with a message.
        if (kols == r->unitsBefore && free == r->freeBefore) {
            units.setNumber(fieldOf(units, "KOLS"), r->unitsAfter);
            units.setNumber(fieldOf(units, "FREES"), r->freeAfter);
            units.post();
            text = QStringLiteral("Прерванная запись приказа № %1 от %2 завершена: штатная "
                                  "единица изменена.")
                       .arg(r->number, r->date.toString(QStringLiteral("dd.MM.yyyy")));
        } else {
            units.cancel();
            if (kols != r->unitsAfter || free != r->freeAfter)
                text = QStringLiteral("Штатная единица приказа № %1 от %2 изменилась после его "
                                      "прерванной записи; проверьте ее число ставок.")
                           .arg(r->number, r->date.toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    // Without its order the unit was never written: nothing to undo.
    if (const QString e = data::RemovePendingJournal(base, kStaffChangeJournal); !e.isEmpty())
        throw xbase::Error(xbase::ErrorCode::Io, e.toStdString());
    return text;
}

void RegisterStaffChangeFinisher()
{
    data::RegisterPendingFinisher(
        kStaffChangeJournal, [](data::TDMform &dm, const data::PendingWrite &) {
            // Failures go back as a result with their text, not as exceptions. The header lock
            // that FinishStaffChangeJournal expects is taken here, on a cursor opened for this
            // run.
            data::FinishResult out;
            try {
                ScratchTable units(dm, "MANTABLE", "MT1");
                if (!units.isOpen())
                    return data::FinishResult{false, QStringLiteral("Не открыт файл MANTABLE")};
                units->withHeaderLock([&] { out.text = FinishStaffChangeJournal(dm, *units); });
            } catch (const std::exception &e) {
                out.ok = false;
                out.text = errorText(e);
            }
            return out;
        });
}

} // namespace payroll
