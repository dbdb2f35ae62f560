// What the fields of a record window do beyond showing their value, without widgets: which
// check runs when the user leaves a field, what reacts to its changes and what its button
// opens (by control, kind and element name), and the checks themselves: dates, a unique
// personnel number or payment-type code, the employee of an order or journal with what he fills
// in, the vacation-days arithmetic of orders and the days of a journal's sick-leave sheet.
// RecordWindow binds them to its controls; the tests drive them headless.
//
// Every check answers the message to show (empty: the value passes). None writes to the base.
// Every seek passes its own options, so no engine-wide switch is left changed.
#pragma once

#include "lists/record/record_form.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace data {
class TDMform;
}

namespace lists {

// What runs when the user leaves a field.
enum class ExitCheck
{
    None,
    Date,            // a blank or a real date
    OrderArithmetic, // the vacation-days arithmetic of orders
    DateThenArithmetic,
    SickLeaveDays, // the days of a journal's sick-leave sheet follow its two dates
    Employee,      // the employee of an order or journal
    UniqueNumber,  // a personnel number or payment-type code no other row has
};

// What reacts to the changes of a field.
enum class ChangeAction
{
    None,
    EmployeeName, // FIO shows the employee the typed number names
    TakeAddress,  // the address window's hand-over becomes the element's nine values
};

// What the button of a button edit opens.
enum class ButtonAction
{
    None,
    Picker,  // a list window of `pickKind` as a picker
    Address, // the structured-address window
};

struct FieldHandlers
{
    ExitCheck exit = ExitCheck::None;
    ChangeAction change = ChangeAction::None;
    ButtonAction button = ButtonAction::None;
    QString pickKind;
    bool prepareBook = false; // a look-up box lists its book in name order on entering
};

// The handlers of an element's control in a window of that kind; a later row of the table
// overrides an earlier one for the same control.
FieldHandlers HandlersOf(RecordControl control, const QString &kind, const TObjInfo &element);

// A blank or a real date passes; else "Дата задана неверно !!!".
QString CheckDate(const QString &text);

// The unique personnel number (kind SR, element TN) or payment-type code (kind VOP, element
// VOP), sought on the form's own cursor, whose tag and record are put back afterwards. The
// edited row's own number passes.
QString CheckUniqueNumber(RecordForm &form, const QString &elementName, const QString &text);
// " Табельный Номер=1026 уже существует !!!" (TN), " Вид Оплаты=110 уже существует !!!" (VOP).
QString NumberTakenText(const QString &elementName, qint64 number);

// What a known employee fills into an order or journal: FIO's text and, in a new record whose
// personnel number changed since the defaults were last taken, the elements with an Init
// worked out on his row (index, value), but for those the user typed into.
struct EmployeeFill
{
    int fioElement = -1;
    QString fio;
    std::vector<std::pair<int, ElementValue>> values;
};

// The employee check of orders and journals. Found: TableSR stays on the employee (the current
// employee of the report actions), and `fill` says what the window shows; the form remembers
// whose defaults it took.
QString CheckEmployee(RecordForm &form, data::TDMform &dm, const QString &text, EmployeeFill &fill);
// The name FIO shows while a personnel number is typed; empty when no employee has it.
QString EmployeeName(data::TDMform &dm, const QString &text);

// The order fields the arithmetic reads (texts of the controls; none when the form has no
// such control) and what it changes.
struct OrderDates
{
    std::optional<QString> dat1, dat2, dayotp;
};
struct ArithmeticResult
{
    std::optional<QString> dat2, dayotp; // new texts
    QString error;                       // the exiting field is refused
};
// By the exiting element's name: DAYOTP sets DAT2, DAT2 sets DAYOTP; a last day before the
// first and fewer than one day are refused. A blank DAT1 or DAYOTP does nothing; DAYOTP counts
// whole days. Pure: the save runs it again to check what every field holds.
ArithmeticResult OrderArithmetic(const QString &exitingName, const OrderDates &dates);

// The sick-leave sheet of a journal: its days DNI run from its first day DATN to its last day
// DATK, both counted, and follow them whenever either date is left with both set; a last day
// before the first is refused. Pure, like OrderArithmetic.
inline const char *const kSickLeaveFirst = "DATN";
inline const char *const kSickLeaveLast = "DATK";
inline const char *const kSickLeaveDays = "DNI";
struct SickLeaveResult
{
    std::optional<QString> days; // the new text of DNI
    QString error;               // the date left is refused
};
SickLeaveResult SickLeaveArithmetic(const QString &firstDay, const QString &lastDay);

} // namespace lists
