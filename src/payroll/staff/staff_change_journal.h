// A staff-change order and the staff unit it changes are two rows of two tables. While a save
// writes them, the base's pending journal "StaffChange" (data/base_files/pending_writes.h) says
// what the unit had and is to have and which order sets it: written before the order, removed
// after the unit. A crash in between is finished by the next start, or by the next save of a
// staff-change order on any workstation, whichever comes first: an order that was written gets
// its unit changed, an order that was not leaves the unit as it was. Both happen under
// MANTABLE's header lock, which every save holds from its journal to its end, so a journal is
// only ever finished once its writer is gone.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace payroll {

inline const QString kStaffChangeJournal = QStringLiteral("StaffChange");

struct StaffChangeRecord
{
    uint32_t unitRecNo = 0;
    int department = 0;
    int position = 0;
    double unitsBefore = 0;
    double freeBefore = 0;
    double unitsAfter = 0;
    double freeAfter = 0;
    uint32_t orderRecNo = 0; // the corrected order; 0 for a new one
    QString number;          // NUMP, trimmed
    QDate date;              // DATP

    QString Line() const;
    // Nothing when the line is no such record.
    static std::optional<StaffChangeRecord> FromLine(const QString &line);
};

// Makes the unit agree with the order of an interrupted save and removes its journal; the caller
// holds MANTABLE's header lock on `units`. The text for the user, empty when there was no
// journal. Throws what the engine throws.
QString FinishStaffChangeJournal(data::TDMform &dm, xbase::Table &units);

// Registers the start's finisher of the journal (pending_writes.h); the program does it at
// start, before any base is entered.
void RegisterStaffChangeFinisher();

} // namespace payroll
