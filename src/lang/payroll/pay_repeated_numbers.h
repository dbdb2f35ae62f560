// Personnel numbers that more than one live employee row has. The pay month is kept per
// personnel number (ZARVX, ZARARC and ARCHIV key their rows by TN), so two employees sharing one
// would have each other's pay rows deleted by the main calculation and mixed at month closing.
// The record windows refuse a repeated number; a base written by another program or an older
// version may still hold one, and the main calculation and month closing look for it first.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace lang {

// One personnel number and the record numbers of its live rows in SPRRAB, in record order.
struct RepeatedNumber
{
    qint64 tn = 0;
    std::vector<uint32_t> recNos;
    bool operator==(const RepeatedNumber &) const = default;
};

// Every personnel number that two or more live employee rows (groups left out) share, in
// number order. Read on a cursor of its own: TableSR stays where it is.
std::vector<RepeatedNumber> RepeatedPersonnelNumbers(data::TDMform &dm);
// The live rows of one personnel number in the employee table, in record order; the cursor
// stays where it is.
std::vector<uint32_t> RowsOfPersonnelNumber(xbase::Table &sr, qint64 tn);

// "Табельный номер 1001 повторяется в справочнике сотрудников (записи 1 и 26)", one line per
// number.
QString RepeatedNumbersText(const std::vector<RepeatedNumber> &repeated);

// The main calculation's refusal: "Основной расчет зарплаты не выполнен!!!" and the numbers.
QString MainCalculationRefusal(const std::vector<RepeatedNumber> &repeated);

} // namespace lang
