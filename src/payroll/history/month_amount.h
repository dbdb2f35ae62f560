// One employee's archive amount of a month and payment type, and the data fields of his archive
// month, as the opening-data windows read and write them: the ZARARC rows of his personnel number,
// the month and the type (tag NK_1), and his ARCHIV row of the month (tag ARC_1), which a month
// with an amount must have. Opening data are stored like closed months, so the pay calculation and
// the reports read them as any archive month.
//
// Both tables are read and written on cursors of their own. A save replaces every row of the
// type by one row of the amount, so the stored sum is always what the box showed, and saving
// the same amount again changes nothing: a save stopped half way (a row locked by another
// workstation) is completed by saving again. The month's ARCHIV row and the type's first ZARARC
// row are sought again under their table's header lock together with their append, so two
// workstations saving one month at once add each row once.
#pragma once

#include "data/table_object.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace data {
class TDMform;
}

namespace payroll {

// A payment type the settings name (ZSETUP.VOP3 for income from a previous employer, VOP4 for
// taxable income from the start of the year); `fallback` when it is 0 or cannot be read.
int SettingsVop(data::TDMform &dm, const char *field, int fallback);

class MonthAmounts
{
public:
    // Opens ZARARC and ARCHIV; isOpen() is false when either cannot be opened (the data
    // module showed why).
    explicit MonthAmounts(data::TDMform &dm);
    ~MonthAmounts();
    MonthAmounts(const MonthAmounts &) = delete;
    MonthAmounts &operator=(const MonthAmounts &) = delete;

    bool isOpen() const { return zarArc_.isOpen() && archiv_.isOpen(); }
    // ARCHIV as opened, for checks of its fields.
    const xbase::Table *archiveTable() const { return archiv_.get(); }

    // MonthAmount: the sum of SM over the employee's rows of the type in the month; 0 when none.
    double MonthAmount(qint64 tn, int vop, const QDate &month);
    // SaveMonthAmount: a non-zero amount first makes sure the employee's ARCHIV row of the month
    // exists (TN, MES and his FAM, IMIA, OTCH from SPRRAB); then the first row of the type gets
    // the amount (0 too) and the others of the type are deleted; with no row, a non-zero amount
    // appends one (TN, MES, VOP, SM, AUTHOR) and 0 writes nothing. Throws xbase::Error when the
    // engine refuses a write, and when SPRRAB lacks the employee ("Не найден табельный номер ").
    void SaveMonthAmount(qint64 tn, int vop, double amount, const QDate &month);

    // ReadArchiveField: a number or logical field of the employee's ARCHIV row of the month (a
    // number as double, a logical as bool); invalid when the row or the field is missing.
    QVariant ReadArchiveField(qint64 tn, const char *field, const QDate &month);
    // WriteArchiveField: sets the field in his ARCHIV row of the month, appending the row (as
    // SaveMonthAmount does) when it is missing; a field that already holds the value is not
    // written. Throws as SaveMonthAmount does, and xbase::Error for a field ARCHIV lacks.
    void WriteArchiveField(qint64 tn, const char *field, const QVariant &value, const QDate &month);

private:
    void ensureArchiveRow(qint64 tn, const std::string &month);
    void standOnEmployee(qint64 tn);

    data::TDMform &dm_;
    data::TableObject zarArc_;
    data::TableObject archiv_;
};

} // namespace payroll
