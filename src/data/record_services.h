// Record services of the data module: recalculation marks, the calculation period, the rows of
// the main calculation, guarded field writes, the report look-up by system identifier, the
// field-name check of the structure editor, the parameters row of a month, the folders, the
// archived head count and the keyboard routines.
//
// Writes report engine failures through the module's messenger and return false (or -1) so a
// failure is never taken for success. HR orders and the staff schedule are in
// order_services.h, numbering and the workstation register in numbering.h, operator marks in
// operator_marks.h and list filters in list_filters.h.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace data {

class TDMform;
class TableObject;

// ---- recalculation marks (SPRRAB.NO_RAS: true = calculated, false = needs calculation) ----

// NO_RAS := flag on the object's current row. When the caller is already editing that row the
// field is only set and the caller posts it.
bool CheckPer(TDMform &dm, TableObject &table, bool flag);
// NO_RAS := false on every employee. Walks SPRRAB on a cursor of its own, so no filter or scope
// of a list narrows it and TableSR stays on its row (re-read, so it shows the new mark).
bool CheckPerAll(TDMform &dm);
// NO_RAS := false on every live SPRRAB row of each personnel number: a pay row that changes
// (or leaves) an employee marks every employee it touches. 0 and numbers SPRRAB lacks are
// passed over. On a cursor of its own, so TableSR keeps its row (re-read, it shows the new
// marks). False after a failure (shown, a row held by another workstation among them); the
// marks written before it stay.
bool MarkForRecalculation(TDMform &dm, std::initializer_list<qint64> tns);

// ---- calculation period ----

// PeriodFrom = PeriodTo = the pay month; both dates its first day.
void SetNowDate(TDMform &dm);
// PeriodFrom/PeriodTo := the months (yyyymm), the dates := their first days.
void SetDate(TDMform &dm, const QString &from, const QString &to);
// Whether a value is one of the number kinds the pay functions take as a number: a double, a
// 32-bit integer or a byte.
bool YesNumber(const QVariant &value);
// The DATTIME text of a calculation stamp: "dd.mm.yyyy hh:mm:ss", always 19 characters.
QString StampText(const QDateTime &stamp);

// ---- rows of the main calculation in ZARVX (NP 99999) ----

// Deletes the current employee's main-calculation rows, read on tag ZAR_1 of a cursor of its
// own (TableZar keeps its order, scope, filter and row). Nothing when there is no current
// employee. The number of rows deleted, -1 after a failure (shown).
int DeletePriorRas(TDMform &dm);
// The same for the rows whose DATTIME is not the stamp's text: the rows an earlier run left.
int DeleteRas(TDMform &dm, const QDateTime &stamp);

// ---- guarded write ----

// Sets one field of the object's current row from the value and posts it. A failure shows
// "Не могу записать в <label>!!!" with the likely reason and gives false.
bool ReplaceFi(TDMform &dm, TableObject &table, const QString &field, const QString &label,
               const QVariant &value);

// ---- reports ----

// Record number of the first MASSOT row (tag Ot1 order) whose trimmed ID_SYSTEM equals the id
// without regard to case; TableOt stays on it. 0 when none.
int FindOt(TDMform &dm, const QString &id);

// ---- structure editor ----

// 0 the name may be used for a field of the file, 1 it is no Latin name, 2 another STRUC row of
// the file already has it (recno 0: any row). Field names are compared upper-cased. Leaves
// TableSRC on SRC_2; the engine-wide seek switches stay as they were.
int OkStruc(TDMform &dm, const QString &fileCode, const QString &name, int recno);

// ---- parameters of a month (PARM on TableParm) ----

// Makes sure PARM has a row for the month: a missing month gets a copy of the latest row
// (memo texts copied, never shared) dated the 1st of the month; an empty PARM gets a blank row
// for it. Done under the table's header lock, so two workstations add one row between them.
// Leaves PARM on the month's row. False after a failure (shown).
bool CheckParm(TDMform &dm, const QString &month);
// Makes sure the pay month has its row, then puts PARM on the month's row, or on the pay
// month's when the month has none.
bool SetDateOt(TDMform &dm, const QString &month);

// ---- folders ----

// Makes the base folder (the program folder while none is chosen) the current directory.
bool SetCurrentFolder(TDMform &dm);
// The process's current directory with a trailing '/'.
QString GetFullPath();
// The program folder with a trailing '/'.
QString GetFullPathPgm(const TDMform &dm);

// ---- archive ----

// KOL of the employee's ARCHIV row of the date's month (TableARC, tag ARC_1, key
// str(tn,6)+yyyymm); KOL of TableSR's current row when there is none; 0 when neither table has
// the field.
qint64 kPeopleDate(TDMform &dm, qint64 tn, const QDate &date);

// ---- keyboard ----

// The keyboard layout and Caps Lock belong to the desktop session on Linux: both do nothing.
inline void SetRussian() {}
inline void SetCapsOn(bool) {}

} // namespace data
