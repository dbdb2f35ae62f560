// The months of the organisation parameters, without widgets. PARM keeps one row per month
// (DTTAR, the month's first day); the record window of kind PRM moves between them with its
// month buttons: one month back, one month forward (up to the pay month), or a month of its
// menu ("Расчетный месяц" and the eleven months before the pay month).
#pragma once

#include <QString>
#include <QStringList>

namespace data {
class TDMform;
class TableObject;
} // namespace data

namespace lists {

// The twelve captions of the month menu for the pay month (yyyymm): "Расчетный месяц", then
// the months one to eleven before it as "<Месяц> yyyy года".
QStringList MonthMenuCaptions(const QString &payMonth);

// The month (yyyymm) item `index` (0 the pay month) of the month menu stands for.
QString MonthOfMenuItem(const QString &payMonth, int index);

// Whether "Месяц вперед" may go on from the month shown: only while it is before the pay month.
bool CanGoForward(const QString &shown, const QString &payMonth);

// The record number of the month's row on the window's PARM cursor (tag Parm1); a month PARM
// lacks is made first as a copy of its latest row (data::CheckParm). 0 after a failure, which
// was told.
int MonthRow(data::TDMform &dm, data::TableObject &parm, const QString &month);

} // namespace lists
