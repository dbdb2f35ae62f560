// The payroll functions of the language that write pay rows and read sums back: the pay row of
// the current employee ("ФОРМИРОВАТЬ"), payment-type properties, the sums over the archive of
// closed months (ZARARC) and the pay month (ZARVX) within the calculation period, the employee
// archive (ARCHIV), counting and walking an employee's rows, the period itself, the result
// matrix and the Excel cells.
//
// They work on the data module's table objects (data::DMform): the current employee is
// TableSR's current row, the period and the run marks are the module's hand-over fields. A
// function reports nothing: a row that is not found gives 0, false or an empty text. A
// condition or expression the engine rejects, or a table that cannot be opened, ends the run.
#pragma once

#include <QString>

#include <unordered_map>

namespace data {
class TDMform;
}

namespace lang {

// One pay row as "ФОРМИРОВАТЬ" takes it.
struct PayRowRequest
{
    double sm = 0; // rounded to 2 decimals before anything else
    int vop = 0;
    double chas = 0;
    int den = 0;
    QString zt;     // empty: the payment type's, else the employee's cost code
    QString numdoc; // padded to the field's width and compared exactly
};

// Writes the current employee's pay row with the module's CalcNp and CalcStamp: the main
// calculation (99999) reuses a row it deleted before or appends; other runs overwrite the row
// of the same key, and an amount of 0 deletes it. Rows are written under their record lock
// (edit) or the table's header lock (append).
void WritePayRecord(data::TDMform &dm, const PayRowRequest &row);

// The pay month's sums of one employee as СУММАНАЧ(), СУММАУДЕР() and СУММАНАРУКИ() give them
// over the pay month.
struct PayMonthSums
{
    double accrued = 0;
    double deducted = 0;
    double netPay = 0;
};

// The pay month's sums of every employee with rows in ZARVX, by personnel number, from one walk
// of the table (month closing's control totals): a walk per employee would read the table's
// index and the payment types again for each of them.
std::unordered_map<qint64, PayMonthSums> SumPayMonthByEmployee(data::TDMform &dm);

} // namespace lang
