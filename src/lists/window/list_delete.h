// Delete in the list window: the rules under which the current row may go, the refusal or the
// question each kind shows, and the delete itself through the engine. Kept apart from the
// window so tests drive it headless; the window only places the callout at its current row.
#pragma once

#include "lists/window/list_commands.h"

#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
struct OpenRequest;
} // namespace data
namespace xbase {
class Table;
}

namespace lists {

class ListModel;

// What Delete does with a row: nothing, a refusal (an error; the archive's is a warning at no
// control), or a question whose "Да" deletes.
struct DeleteRule
{
    enum class Kind
    {
        Nothing,
        Refuse,
        Warn,
        Ask,
    };
    Kind kind = Kind::Nothing;
    QString text;
};

class RowDelete
{
public:
    RowDelete(data::TDMform &dm, common::Messenger &messenger, ListModel &model)
        : dm_(dm), messenger_(messenger), model_(model)
    {
    }

    // The rule for the row (first match wins).
    DeleteRule rule(const CommandRow &row);
    // Shows the rule's callout at `at` (offsets dx, dy) and, on "Да", deletes the row, refreshes
    // the list and stands on its neighbour. True when the row was deleted.
    bool run(const CommandRow &row, QObject *at, int dx, int dy);

    // The lines a statement (a VED row) holds: of the pay month ZARVX rows with its NP, of
    // another month ZARVED rows with its month and NP. -1 when they cannot be counted (told).
    int StatementLineCount(uint32_t vedRecNo);
    // Whether the employee has rows in ARCHIV. -1 when it cannot be read (told).
    int HasArchiveHistory(qint64 tn);
    // Whether the employee has HR orders or pay-month rows other than the main calculation's.
    // -1 when it cannot be read (told).
    int HasOtherHistory(qint64 tn);
    // The rows of the pay month (ZARVX) and of the archive (ZARARC) with the payment type. -1
    // when they cannot be counted (told).
    int PayRowsOfType(int vop);

private:
    QString field(uint32_t recNo, const char *name) const;
    DeleteRule groupRule(const CommandRow &row);
    DeleteRule employeeRule(uint32_t recNo);
    DeleteRule payRowRule(uint32_t recNo);
    DeleteRule orderRule(uint32_t recNo);
    // The individual orders of a company-wide order's row (none for any other order).
    std::vector<uint32_t> linkedOrders(uint32_t recNo);
    bool deleteRow(const CommandRow &row);
    bool deleteOrder(uint32_t recNo);
    bool confirmTypeInUse(const CommandRow &row, QObject *at, int dx, int dy);
    bool deleteEmployee(uint32_t recNo, qint64 tn);
    std::vector<uint32_t> employeeNotes(xbase::Table &info, qint64 tn);
    bool deletePayRow(xbase::Table &t);
    data::OpenRequest listTable() const;
    // NO_RAS false on the employee; false when the mark could not be written (told).
    bool markForCalculation(qint64 tn);
    bool removeListRow(uint32_t recNo);
    bool deleteOtherMonthLine(uint32_t recNo);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    ListModel &model_;
};

} // namespace lists
