// The tables that key an employee's rows by his personnel number, whether a number is used in
// any of them, and the renumbering of one employee under an operation journal.
//
// Rows are found through a tag whose key begins with the number's key (str(TN,6), or for INFO
// the kind "SR" and the number as the record window keys its rich-text rows); a table without
// such a tag is walked by record number. The directory's row is renumbered last, so that until
// the very end the employee stays where the interrupted run can find him, and running the
// renumbering again only carries what was left: a crash at any row is finished by doing it again.
//
// The journal (WORK\ChangeTn.operation) holds the old and the new number and the last table
// done; it is written before the first row and removed after the directory's row. The finisher
// registered under "ChangeTn" completes an interrupted run at the next start.
#pragma once

#include "data/base_files/operation_journal.h"

#include <QString>

#include <memory>
#include <vector>

namespace data {
class TDMform;
class TableObject;
} // namespace data
namespace xbase {
class Table;
}

namespace payroll {

inline const QString kTnChangeOperation = QStringLiteral("ChangeTn");

// Personnel numbers have at most six digits.
constexpr qint64 kMaxTn = 999999;

// One table with rows of employees.
struct TnTable
{
    enum class Key
    {
        Number, // TN, found by a tag keyed by str(TN,6) first
        Walked, // TN, every record looked at
        Info,   // INFO: ID "SR" and NUMBER, tag Inf1
    };
    QString name; // "ZARVX", "JUR2"
    QString tag;  // empty for a walked table
    Key key = Key::Number;
};

// The tables in the order of renumbering: ZARVX, ZARARC, ARCHIV, KADRS, every user journal of
// the base whose file exists, ZARVED, PS, JUROP, INFO, and SPRRAB last. The journals are the
// data module's journal objects (read from SYSFILE first when the module has none yet).
std::vector<TnTable> TnTables(data::TDMform &dm);

// The key a table's tag is sought with for the rows of an employee.
QString TnKey(const TnTable &table, qint64 tn);

// Whether numbers are in use, on cursors of its own (the module's objects keep their rows):
// the tables are opened once and each question is a seek, or for the walked tables a look into
// the numbers their rows carry, read once. Throws xbase::Error when a table cannot be read.
class TnUsage
{
public:
    explicit TnUsage(data::TDMform &dm);
    ~TnUsage();
    TnUsage(const TnUsage &) = delete;
    TnUsage &operator=(const TnUsage &) = delete;

    // SPRRAB has a row (a group's row aside) with the number.
    bool inDirectory(qint64 tn);
    // Some table has rows of the number (its archive, orders, journals ...), deleted rows and
    // a deleted directory row included.
    bool hasRows(qint64 tn);

private:
    struct Open;
    data::TDMform &dm_;
    std::vector<std::unique_ptr<Open>> tables_;
    std::vector<qint64> walkedNumbers_; // sorted
};

// The arguments of a renumbering's journal.
struct TnChangeArgs
{
    qint64 oldTn = 0;
    qint64 newTn = 0;

    static TnChangeArgs From(const data::OperationRecord &record);
    bool valid() const;
};

data::OperationJournal TnChangeJournal(const QString &baseFolder, const TnChangeArgs &args);

// The journal's step before the first table and the step a table's end records.
inline const QString kTnChangeBegun = QStringLiteral("begun");

// The journal of an unfinished renumbering of the base, if any.
bool ReadTnChangeJournal(const QString &baseFolder, data::OperationRecord &out);

// Renumbers every row of the old number in every table after `doneStep` (the journal's step:
// "begun" or the last table done), passing the journal's step after each table and removing
// the journal at the end. Runs under exclusive use of the base, with the journal written.
// Empty on success, else the reason, naming the table (the journal stays: running it again
// completes the rest).
QString RenumberEmployee(data::TDMform &dm, const TnChangeArgs &args, const QString &doneStep);

// The finisher of an interrupted renumbering, and its registration (at start, before a base
// is entered).
data::FinishResult FinishInterruptedTnChange(data::TDMform &dm,
                                             const data::OperationRecord &record);
void RegisterTnChangeFinisher();

// The named step "ChangeTn: <what>".
void PassTnChangeStep(const QString &what);

} // namespace payroll
