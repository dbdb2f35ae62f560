// What stage 3 of month closing writes for one employee, the one the data module's TableSR stands
// on: his ARCHIV row of the closed month, his ZARARC rows (the month's ZARVX rows), his fields
// flagged CLEAR emptied for the new month, the balance of an employee the closing algorithm does
// not run for, and the statement lines already entered for the next month carried into the new
// month's table (the module's TableWork).
//
// Each employee's rows are reached through key scopes (ARC_1, NK_1, ZAR_1, ved3) on cursors of
// its own, so a closing algorithm that moves the module's tables changes nothing here. Engine
// failures throw xbase::Error; the stage then puts the base back from its archive.
#pragma once

#include "payroll/closing/closing_fields.h"
#include "payroll/closing/closing_tables.h"

#include "xbase/table.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace data {
class TDMform;
}

namespace payroll {

class EmployeeClosing
{
public:
    // Opens ARCHIV, ZARARC, ZARVX and ZARVED on cursors of its own; TableSR (SPRRAB) and
    // TableWork (the new month's table) must be open.
    EmployeeClosing(data::TDMform &dm, const QString &month, const QString &nextMonth,
                    const FlaggedFields &fields);

    // ArchiveEmployee is both of these: the ARCHIV row (str(TN,6)+month: updated when there,
    // else appended) with TN, MES and every archived field; then the employee's ZARARC rows of
    // the month replaced by one row per ZARVX row of his (every field ZARARC has but LABEL, NC
    // and FIO included).
    void ArchiveEmployee();
    void WriteArchivRow();
    void ArchivePayRows();
    // The fields flagged CLEAR: empty text, 0, the empty date, false.
    void ClearFields();
    // The ZARVED lines of the next month into the new month's table, with the employee's NC and
    // name; LABEL stays empty.
    void CarryDeferredDocs();
    // The month's balance (accrued less deducted) of an employee the closing algorithm does not
    // run for (not calculated: dismissed, say), carried as the base's algorithm carries a
    // calculated one's: owed by the company as type 299, owed by the employee as type 325, with
    // the closing's NP and moment. Wages owed would otherwise vanish with the month. Nothing
    // for a zero balance.
    void CarryBalance(double accrued, double deducted);

    // Holds the tables an employee's closing reads and writes (ARCHIV, ZARARC, ZARVX, ZARVED and
    // the employees' table given) in write batches for a run of employees: their locks are taken
    // and their indexes checked once for the run instead of at every row, and the rows read are
    // kept in memory. The closing holds the base exclusively, so nobody waits for them.
    void HoldTables(xbase::Table &staff);
    // Writes the rows the held tables keep, consecutive ones together: each step of an
    // employee is passed with what it wrote in the files.
    void WriteHeldRows();
    // Ends the batches: the rows and the index pages written, the locks let go. Throws
    // xbase::Error when a table could not be written.
    void ReleaseTables();

    // Closes the cursors, so that every row is in the files; throws xbase::Error when the
    // engine fails to close one.
    void Close();

    // The current employee's personnel number.
    qint64 Tn() const;

private:
    data::TDMform &dm_;
    std::string month_, nextMonth_;
    OwnCursor arc_, nak_, zar_, ved_;
    std::vector<xbase::Table *> heldTables_;
    std::vector<std::unique_ptr<xbase::Table::WriteBatch>> held_;
    std::optional<FieldCopy> archived_, payRows_, lines_;
    std::vector<int> cleared_;
    int srTn_, srNc_;
    int arcTn_, arcMes_;
    int nakMes_;
    int workNc_, workFio_;
};

// TN as the index keys write it: right-aligned in 6.
std::string TnKey(qint64 tn);

} // namespace payroll
