// What an entry window of a pay row decides about its payment-type and cost-code fields: the
// employee's pay-month entries and the statement-line window both start an entry and check its
// type by these rules.
#pragma once

#include <QString>

#include <optional>

namespace data {
class TDMform;
}

namespace payroll {

// The payment type typed into an entry's type field.
struct VopCheck
{
    bool known = false; // SPRVOP has the type
    QString name;       // its name; empty for an empty field or a type SPRVOP lacks
};

// An empty (or blank) text is no type. Otherwise the type of TextToInt(text): its name and
// whether SPRVOP has it; TableVOP stays on the type.
VopCheck CheckVop(data::TDMform &dm, const QString &vopText);

// ZT of the payment type typed; empty when the text is empty, the type is missing or has none.
QString VopCostCode(data::TDMform &dm, const QString &vopText);

// The cost code a new entry starts with: the type's ZT when it has one, else the employee's.
// None when the employee has no ZT: the field then keeps what it has (a new entry an empty one).
std::optional<QString> DefaultCostCode(data::TDMform &dm, const QString &employeeZt,
                                       const QString &vopText);

// ZT of TableSR's current row, trimmed; empty when SPRRAB is not on a row or lacks the field.
QString EmployeeCostCode(data::TDMform &dm);

// The refusal of a type field left empty or with a type SPRVOP lacks.
QString NoVopMessage();

} // namespace payroll
