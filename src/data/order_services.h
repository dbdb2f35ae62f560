// HR order numbers and the staff-schedule checks of HR orders.
//
// An order number (KADRS.NUMP) is a decimal number, a hyphen and a letter: "О" for leave
// orders (ОТПУСК), "Ш" for staff-schedule orders (ШТАТ), "К" for every other kind, counted per
// year and letter. Tag KD5 keeps the year and the number left-padded with zeros to ten
// characters, so one year's orders are together and in number order.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace xbase {
class Table;
}

namespace data {

class TDMform;

// KADRS.ID of a company-wide order, whose individual orders carry its NUMP in their PARENT.
inline const QString kCompanyOrderKind = QStringLiteral("ПО ПРЕДПРИЯТИЮ");

// The letter of an order kind.
QString OrderLetter(const QString &kind);
// The next number of the kind's letter within the year of the order's own date: the highest
// number of that letter in that year + 1, or "1-<letter>" when the year has none. Reads KADRS
// on a cursor of its own. Empty after a failure (shown).
QString DefNewNumKadr(TDMform &dm, const QString &kind, const QDate &date);
// Record number of the order with that number in the year of the date text ("dd.mm.yyyy"),
// 0 when none. Reads KADRS on a cursor of its own (TableKadrs stays where it was); leaves soft
// seek off.
int FindKK(TDMform &dm, const QString &number, const QString &dateText);

// KADRS.ID of the individual orders a company-wide order of kind index 0 ... 4 (its TYPEPR)
// groups: ПРИЕМ, ПЕРЕВОД, ОТПУСК, УВОЛЬНЕНИЕ, КОМАНДИРОВКА; empty for another index.
QString CompanyOrderMemberKind(int index);
// Whether another order of the year of the date text ("dd.mm.yyyy") has the number. The orders
// under one company-wide order count as one: where the year has a company-wide order of that
// number grouping orders of the kind (KADRS.ID of the order checked), it and the orders of that
// kind may all carry its number. `own` is the checked order's record number (0 for a new one).
// Reads KADRS on a cursor of its own; false after a failure (shown).
bool OrderNumberTaken(TDMform &dm, const QString &number, const QString &dateText,
                      const QString &kind, uint32_t own);

// Staff schedule (MANTABLE on TableManTable, tag MT1, key str(department,5)+str(position,5)).
// 0 a free position or the check is off (ZSETUP.IGNOREST), 1 no such staff unit, 2 no free
// position. Leaves MANTABLE on the unit's row.
int CheckManTable(TDMform &dm, int department, int position);
// FREES := max(FREES + delta, 0) of the unit; nothing when it is missing. False after a
// failure (shown).
bool FreeManTable(TDMform &dm, int department, int position, double delta);
// Record number of the unit, 0 when missing; MANTABLE on it. Leaves soft seek off.
int FindManTable(TDMform &dm, int department, int position);
// FREES := max(FREES + delta, 0) on the unit row the table stands on, posted.
void ShiftFreeUnits(xbase::Table &unit, double delta);

// ---- the staff units an order books ----

// One staff unit an order names (the KADRS fields of its department and position) and what the
// save of a new order does to its free units: -1 books a position, +1 frees one.
struct OrderUnitSlot
{
    const char *department;
    const char *position;
    int delta;
};
// The units of an order kind (KADRS.ID, trimmed): a hiring books NC1/DOLJ1, a dismissal frees
// it, a transfer frees NC1/DOLJ1 and books NC2/DOLJ2. Empty for every other kind. The save of
// an order books by this table and the delete of an order gives back by it, each slot with its
// delta turned round, so that the two never disagree.
std::span<const OrderUnitSlot> OrderUnitSlots(const QString &kind);

// Calls `row` with KADRS standing on each individual order linked to the company-wide order of
// the number (its NUMP, "7-К": the orders whose PARENT holds it) and dated in the year, in number
// order. Reads KADRS on a cursor of its own. False when KADRS cannot be opened (told); engine
// errors while walking throw.
bool ForEachLinkedOrder(TDMform &dm, const QString &number, int year,
                        const std::function<void(const xbase::Table &)> &row);

// Deletes the HR orders (KADRS record numbers) and gives back what their saves booked: the unit
// a hiring took is freed, the one a dismissal freed is taken again, a transfer's two go back.
// One write: every order row and every unit row is locked before anything is written, so a
// record another workstation holds deletes nothing and moves no unit; the units are written
// first and the orders then. The number of orders deleted; -1 when nothing was (told).
int DeleteOrders(TDMform &dm, const std::vector<uint32_t> &recNos);

} // namespace data
