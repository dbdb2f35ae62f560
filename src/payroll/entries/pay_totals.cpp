/*
 * Adds up one employee's pay rows in whole kopecks and writes the resulting figures as a small
 * table into a rich-text document. SumStoredRows reads types and amounts by record number and
 * passes them, with a lookup for the side of a type, to SumPayTotals, which does the arithmetic
 * and touches no storage. RenderPayTotals formats the figures through TotalsFigure. It names
 * styles by number, so the document it fills needs the sheet from TotalsStyleSheet.
 */
#include "payroll/entries/pay_totals.h"

#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "richtext/document.h"
#include "richtext/styles.h"
#include "richtext/table.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <map>

namespace payroll {

namespace {

int64_t kopecks(double amount)
{
    // Rounding matters here: 0.29 * 100.0 comes out slightly under 29, and plain truncation would
    // lose a kopeck.
    return std::llround(amount * 100.0);
}

} // namespace

PayTotals SumPayTotals(const std::vector<PayAmount> &rows, const IsAccrual &isAccrual,
                       int saldoAccrualVop, int saldoDeductionVop)
{
    int64_t accruals = 0, deductions = 0, saldoIn = 0, saldoOut = 0;
    for (const PayAmount &r : rows) {
        const int64_t s = kopecks(r.sm);
        // The side is settled before the type is compared with the balance types, so a balance
        // type counts towards the balance only when the lookup puts it on the matching side.
        if (isAccrual(r.vop)) {
            accruals += s;
            if (r.vop == saldoAccrualVop)
                saldoIn += s;
        } else {
            deductions += s;
            if (r.vop == saldoDeductionVop)
                saldoOut += s;
        }
    }
    // Take a carried-in balance of 1000.00, a salary of 5000.00 and a deduction of 700.00.
    // Accruals are 600000 and saldoIn 100000, so saldo is 100000, accrued 500000, deducted 70000,
    // toPay 530000 and debt 0. When both sides are equal, toPay and debt are both 0.
    PayTotals t;
    t.saldo = saldoIn - saldoOut;
    t.accrued = accruals - saldoIn;
    t.deducted = deductions;
    t.toPay = accruals > deductions ? accruals - deductions : 0;
    t.debt = accruals <= deductions ? deductions - accruals : 0;
    return t;
}

PayTotals SumStoredRows(data::TDMform &dm, xbase::Table &table, const std::vector<uint32_t> &recNos)
{
    std::vector<PayAmount> amounts;
    amounts.reserve(recNos.size());
    const int vop = table.fieldIndex("VOP");
    const int sm = table.fieldIndex("SM");
    for (uint32_t recNo : recNos) {
        // The try sits inside the loop so that a failing record costs only its own amount. The
        // loop moves `table` and does not put it back, so a caller that needs its earlier record
        // must return to it.
        try {
            table.goTo(recNo);
            if (vop < 0 || sm < 0 || table.eof() || table.isDeleted())
                continue;
            amounts.push_back({int(table.number(vop)), table.number(sm)});
        } catch (const std::exception &) {
            // a row that cannot be read is left out of the sums
        }
    }
    // Remembers the side of each type met, so many rows of one type cost a single directory
    // lookup.
    std::map<int, bool> sides;
    const auto isAccrual = [&](int type) {
        const auto it = sides.find(type);
        if (it != sides.end())
            return it->second;
        return sides[type] = data::GetProp(dm, type, QStringLiteral("PVP"));
    };
    return SumPayTotals(amounts, isAccrual, dm.SaldoAccrualVop, dm.SaldoDeductionVop);
}

QString TotalsFigure(int64_t kopecks)
{
    // Kopecks become a double only here, after all the adding is done: 123456 is passed on as
    // 1234.56.
    return common::FormatNumber(10, 2, QLatin1Char('.'), double(kopecks) / 100.0, true);
}

richtext::StyleSheet TotalsStyleSheet()
{
    richtext::StyleSheet sheet = richtext::StyleSheet::documentDefault();
    sheet.text[TotalsHeadingStyle].bold = true;
    return sheet;
}

namespace {

// The heading is read at a glance: a long name with its department stays on its line (the
// window widens for it, see KeepTotalsWhole) rather than breaking under the figures.
void keepLinesWhole(const QTextTableCell &cell)
{
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        QTextCursor c(block);
        // Starts from the block's present format because setBlockFormat replaces all of it, and
        // alignment or margins would otherwise be lost.
        QTextBlockFormat f = block.blockFormat();
        f.setNonBreakableLines(true);
        c.setBlockFormat(f);
    }
}

} // namespace

void RenderPayTotals(richtext::Document &doc, const PayTotals &totals, const TotalsHeading &heading,
                     const QColor &fill)
{
    doc.clear();
    QTextFrameFormat root = doc.textDocument()->rootFrame()->frameFormat();
    root.setLeftMargin(3);
    root.setRightMargin(3);
    doc.textDocument()->rootFrame()->setFrameFormat(root);

    richtext::Table t = doc.addTable(2, 7);
    t.initClassic(0, 0, 0, 0);
    t.setFill(fill);
    t.merge(0, 0, 1, 2);
    if (!heading.monthText.isEmpty()) {
        t.setCellText(0, 0, QStringLiteral("Итоги за ") + heading.monthText, TotalsCaptionStyle);
        t.appendCellText(0, 0, QStringLiteral("\r") + heading.name, TotalsHeadingStyle);
    } else {
        t.setCellText(0, 0, heading.name, TotalsHeadingStyle);
    }
    t.appendCellText(0, 0, QStringLiteral(" ( ") + heading.department + QStringLiteral(" )"),
                     TotalsSubHeadingStyle);
    // Runs once the heading is complete, so that every block of the cell is covered.
    keepLinesWhole(t.qtTable()->cellAt(0, 0));

    // Each entry places a caption in an odd column and its figure in the next one: "Удержано"
    // stands in (1,3) and its amount in (1,4). Cells (1,1) and (1,2) stay empty.
    const struct
    {
        int row, col;
        const char *caption;
        int64_t figure;
        int figureStyle;
    } cells[] = {
        {0, 1, "Сальдо", totals.saldo, TotalsHeadingStyle},
        {0, 3, "Начислено", totals.accrued, TotalsHeadingStyle},
        {1, 3, "Удержано", totals.deducted, TotalsRedStyle},
        {0, 5, "На руки", totals.toPay, TotalsHeadingStyle},
        {1, 5, "Долг", totals.debt, TotalsHeadingStyle},
    };
    for (const auto &c : cells) {
        t.setCellText(c.row, c.col, QString::fromUtf8(c.caption), TotalsCaptionStyle,
                      TotalsRightPara);
        t.setCellText(c.row, c.col + 1, TotalsFigure(c.figure), c.figureStyle, TotalsRightPara);
    }
    // Odd columns hold captions and even ones figures, 3 * (80 + 100) = 540 in all. Column 0 is
    // left out, so the heading gets no fixed width.
    for (int col = 1; col < 7; ++col)
        t.setColumnWidth(col, richtext::ColumnWidth::fixed(col % 2 == 1 ? 80 : 100));
}

} // namespace payroll
