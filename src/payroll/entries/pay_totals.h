// The five pay figures of one employee under a list of his pay rows: the balance carried into
// the month ("Сальдо"), what was accrued ("Начислено") and deducted ("Удержано"), and what is
// to be paid out ("На руки") or what he owes ("Долг"), and the small panel that shows them.
// The pay-month entries window sums his rows of ZARVX; the archive windows sum his rows of one
// closed month of ZARARC.
//
// Amounts are summed in whole kopecks: summing the stored two-decimal amounts as doubles lets
// 0.10 + 0.20 differ from 0.30, and a debt of "0.00" would then show where the sides are equal.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace data {
class TDMform;
}
namespace richtext {
class Document;
class StyleSheet;
} // namespace richtext
namespace xbase {
class Table;
}

namespace payroll {

// One row summed: its payment type and amount.
struct PayAmount
{
    int vop = 0;
    double sm = 0;
};

// Figures in kopecks; at most one of toPay and debt is non-zero.
struct PayTotals
{
    int64_t saldo = 0;
    int64_t accrued = 0;
    int64_t deducted = 0;
    int64_t toPay = 0;
    int64_t debt = 0;

    bool operator==(const PayTotals &) const = default;
};

// The side of a payment type: true for an accrual. A type the directory lacks is a deduction.
using IsAccrual = std::function<bool(int vop)>;

// `saldoAccrualVop` and `saldoDeductionVop` carry a balance into the month: their rows leave
// "Начислено" (they make "Сальдо") but a deduction of the balance stays in "Удержано", and
// "На руки" and "Долг" compare all accruals with all deductions.
PayTotals SumPayTotals(const std::vector<PayAmount> &rows, const IsAccrual &isAccrual,
                       int saldoAccrualVop, int saldoDeductionVop);

// The figures of stored pay rows (ZARVX or ZARARC) given by record number on `table`, each
// type's side looked up once in SPRVOP (PVP). Deleted rows and rows that cannot be read are
// left out.
PayTotals SumStoredRows(data::TDMform &dm, xbase::Table &table,
                        const std::vector<uint32_t> &recNos);

// A figure as the panel shows it: grouped in threes by a blank, two decimals, '.', empty for 0.
QString TotalsFigure(int64_t kopecks);

// What cell (0,0) of the panel says. The pay-month window gives the name and department; the
// archive windows also the month ("Итоги за " + monthText comes first, on its own line).
struct TotalsHeading
{
    QString monthText;
    QString name;
    QString department;
};

// Text styles of the panel: 1 "Heading" (Arial 10, bold, blue), 2 "SubHeading" (navy),
// 3 "KeyWord" (maroon), 6 "Red"; paragraph style 2 right-aligned.
enum TotalsStyle
{
    TotalsHeadingStyle = 1,
    TotalsSubHeadingStyle = 2,
    TotalsCaptionStyle = 3,
    TotalsRedStyle = 6,
    TotalsRightPara = 2,
};
richtext::StyleSheet TotalsStyleSheet();

// Empties the document and writes the panel: one table of 2 rows and 7 columns in `fill`,
// without lines, cell (0,0) merged over both rows with the heading, the captions and figures
// right-aligned in the other cells.
void RenderPayTotals(richtext::Document &doc, const PayTotals &totals, const TotalsHeading &heading,
                     const QColor &fill);

} // namespace payroll
