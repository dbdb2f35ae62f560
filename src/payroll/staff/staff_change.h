// A staff-change order ("Изменения в штатном расписании"): a KADRS row of kind "ШТАТ" that sets
// the number of units of one staff unit (NC1, DOLJ1), numbered "<n>-Ш" per year, with a comment
// and its author. A new order takes the next number of its date's year, again whenever its date
// moves to another year; a number another order of the year has is refused, checked under
// KADRS's header lock together with the write.
//
// An order dated on or after the first day of the pay month applies its number of units to the
// unit when saved, and the unit's free units follow the change: FREES + new − old units, never
// below 0 nor above the new units. An order dated earlier changes no unit, nor does one whose
// unit was deleted meanwhile. The unit's row is locked before the order is written, so a unit
// held by another workstation refuses the save with nothing written, and an order whose row
// could not be written changes no unit. The order and its unit are written under a journal
// (staff_change_journal.h), so a crash between them leaves both written or neither once the
// next start, or the next save of a staff change, has run.
#pragma once

#include "payroll/staff/staff_schedule.h"

#include "data/data_module.h"

#include <QDate>
#include <QString>

#include <cstdint>

class QObject;

namespace gui {
class Services;
}

namespace payroll {

inline const QString kStaffChangeId = QStringLiteral("ШТАТ");

// Free units after the unit's units change from oldUnits to newUnits.
double FreeAfterChange(double free, double oldUnits, double newUnits);

class StaffChangeOrder
{
public:
    explicit StaffChangeOrder(data::TDMform &dm);
    ~StaffChangeOrder();
    StaffChangeOrder(const StaffChangeOrder &) = delete;
    StaffChangeOrder &operator=(const StaffChangeOrder &) = delete;

    // Mode 'n': a new order for the MANTABLE row, dated `today`, with the next "-Ш" number of
    // its year and the unit's units. False when the unit cannot be read (the message was
    // shown).
    bool openNew(uint32_t unitRecNo, const QDate &today = QDate::currentDate());
    // Mode 'k': the KADRS row of an existing order and the unit of its NC1 and DOLJ1 (a unit
    // deleted meanwhile shows the order's codes). False when the row is no staff change.
    bool openOrder(uint32_t kadrsRecNo);

    QChar mode() const { return mode_; }
    uint32_t recNo() const { return recNo_; } // the KADRS row; 0 before a new one is saved
    const StaffUnit &unit() const { return unit_; }

    QString number;
    QDate date;
    double units = 0; // "Кол-во ставок"
    QString comment;

    // The date typed: a new order dated in another year than its number's takes the next
    // number of that year.
    void setDate(const QDate &d);

    // Writes the order and applies it as said above. False when refused or failed (the
    // message was shown at the control); nothing is written then.
    bool save(QObject *control = nullptr);
    // Prints the saved order with the document "ШТАТ".
    bool print(gui::Services &services, QObject *control = nullptr);

private:
    bool failed(const std::exception &e, QObject *control);
    bool numberUsedInYear();
    bool writeUnder(bool applies);
    void writeOrder(xbase::Table &k);

    data::TDMform &dm_;
    data::TableObject kadrs_{QStringLiteral("TableKadrsPr")};
    data::TableObject units_{QStringLiteral("TableManTablePr")};
    QChar mode_ = QLatin1Char('n');
    uint32_t recNo_ = 0;
    int numberedYear_ = 0; // the year a new order's number was counted in
    StaffUnit unit_;
};

} // namespace payroll
