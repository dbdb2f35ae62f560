// HR order numbers and the staff-schedule checks of HR orders.
//
// An order number (KADRS.NUMP) is a decimal number, a hyphen and a letter: "О" for leave
// orders (ОТПУСК), "Ш" for staff-schedule orders (ШТАТ), "К" for every other kind, counted per
// year and letter. Tag KD5 keeps the year and the number left-padded with zeros to ten
// characters, so one year's orders are together and in number order.
#pragma once

#include <QDate>
#include <QString>

namespace data {

class TDMform;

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

// Staff schedule (MANTABLE on TableManTable, tag MT1, key str(department,5)+str(position,5)).
// 0 a free position or the check is off (ZSETUP.IGNOREST), 1 no such staff unit, 2 no free
// position. Leaves MANTABLE on the unit's row.
int CheckManTable(TDMform &dm, int department, int position);
// FREES := max(FREES + delta, 0) of the unit; nothing when it is missing. False after a
// failure (shown).
bool FreeManTable(TDMform &dm, int department, int position, double delta);
// Record number of the unit, 0 when missing; MANTABLE on it. Leaves soft seek off.
int FindManTable(TDMform &dm, int department, int position);

} // namespace data
