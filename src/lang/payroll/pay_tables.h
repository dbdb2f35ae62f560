// Internal to the payroll functions: the data module they work on and the small table routines
// they share (opening a table on one of the module's objects, the current employee's key, a
// payment type's properties, scopes that are always cleared).
#pragma once

#include "data/data_module.h"
#include "lang/lang_error.h"
#include "lang/tables/base_table_tools.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace lang::pay {

using base::dataModule;
using base::employeeKey;
using base::fieldOf;
using base::ScopeGuard;
using base::strN;

// Opens the DBF\ table on the object (or selects the tag when it is open) and returns it. A
// table that cannot be opened ends the run with the opener's message.
inline xbase::Table &openTable(data::TDMform &dm, data::TableObject &object, const char *name,
                               const char *tag)
{
    if (xbase::Table *t = base::openInOrder(object, tag))
        return *t;
    return base::openDbf(dm, object, QString::fromLatin1(name), tag);
}

// A payment type's SPRVOP row as it was read, for conditions and properties without a seek per
// pay row. Its memo fields are read from the table when an expression asks for them.
class PaymentTypeRow : public xbase::RecordSource
{
public:
    // Seeks the type on the table's current order (SVOP_1).
    PaymentTypeRow(xbase::Table &table, int vop);
    // The row as a walk of the table read it; a blank record and no number when not found.
    PaymentTypeRow(xbase::Table &table, int vop, std::string_view record, uint32_t recno,
                   bool found);
    bool found() const { return found_; }
    const std::vector<xbase::FieldInfo> &fields() const override { return table_.fields(); }
    std::string_view record() const override { return record_; }
    std::string memo(int fieldIndex) const override;
    uint32_t recno() const override { return recno_; }
    xbase::CodePage codePage() const override { return table_.codePage(); }
    // The logical field of that name; false when missing or not logical.
    bool logical(std::string_view field) const;
    // The field's bytes as stored ("" when the type or the field is missing).
    std::string_view rawField(std::string_view field) const;

private:
    xbase::Table &table_;
    int vop_;
    bool found_ = false;
    std::string record_;
    uint32_t recno_ = 0;
};

// Whether a calculation run is going on, under one CalcStamp: a program's run with its NP
// (CalcNp), or month closing's loop over the employees (PayRowsToWork; its rows take NP 0). What
// a run reads of the payment types and the work calendars serves the whole run.
bool inCalculationRun(const data::TDMform &dm);

// The row of a payment type, read once per calculation run: everything under one CalcStamp
// while CalcNp marks a run (the runner sets both once per run, the main calculation for every
// employee). The first look-up of a run reads every type in one walk of the table; a later run
// keeps them while the table's change stamp says nobody wrote it, so a payment type changed
// meanwhile is seen by the next employee (in a month run, by the next batch of employees).
// Outside a run every call reads the table.
const PaymentTypeRow &paymentType(data::TDMform &dm, int vop);
// Changes whenever the rows read so far are forgotten: what was worked out from them holds
// while it stays.
uint64_t paymentTypesRead();
// Checks the rows read as paymentType() does, and tells whether they are a run's, every type
// read: what is worked out from them then holds until paymentTypesRead() changes.
bool paymentTypesHeldForRun(data::TDMform &dm);
// The next look-up checks whether the table changed since its rows were read (a new employee's
// run starts, or a month run's next batch of employees).
void revalidatePaymentTypes();
// The same for the PARM rows the archive sums keep (pay_archive_snapshot.h).
void revalidateParameters();

// The logical field of the payment type's SPRVOP row; false when the type or field is missing.
bool vopProperty(data::TDMform &dm, int vop, const char *field);
bool isAccrual(data::TDMform &dm, int vop);

// NO_RAS of the current employee := flag, posted at once.
void markCalculated(data::TDMform &dm, bool flag);

// The current pay month (yyyymm).
QString payMonth();

// Shows deleted rows while it lives, then puts the engine switch back as it was.
class DeletedShown
{
public:
    explicit DeletedShown(data::TDMform &dm)
        : dm_(dm), saved_(dm.environment().settings().hideDeleted)
    {
        dm_.Deleted(false);
    }
    ~DeletedShown() { dm_.Deleted(saved_); }
    DeletedShown(const DeletedShown &) = delete;
    DeletedShown &operator=(const DeletedShown &) = delete;

private:
    data::TDMform &dm_;
    bool saved_;
};

} // namespace lang::pay
