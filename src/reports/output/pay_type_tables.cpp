/*
 * Builds the small tables a pay-type breakdown column puts into a cell, and the stand-alone table
 * of the sum sheet. The column's Type decides which payment types appear, its Format whether they
 * form a list or one row under fixed codes. PayTypeHeaderTable and the one-row form both take
 * their columns from PayTypeCodes and split the width alike, so amounts stand under their codes.
 * Nothing is kept between calls: colours, text styles and the character width come in with
 * PayTypeTables, and an empty selection inserts no table.
 */
#include "reports/output/pay_type_tables.h"

#include "reports/engine/report_columns.h"

#include "common/numbers.h"
#include "richtext/table.h"

namespace reports {

namespace {

constexpr int kLeft = 0, kCentre = 1, kRight = 2;
constexpr quint32 kWhite = 0xFFFFFF;

// Trimmed and in upper case, so " sv" in a definition matches "SV" in the comparisons below. An
// unknown type matches none of them, and shows() is then false for both sides.
QString columnType(const RunColumn &c)
{
    return c.Type.trimmed().toUpper();
}

// Whether the column shows a payment type of this side: "SV" both, "SN" accruals, "SU"
// deductions.
bool shows(const QString &type, bool accrual)
{
    return type == QLatin1String("SV") || (type == QLatin1String("SN") && accrual) ||
           (type == QLatin1String("SU") && !accrual);
}

QString amountText(double amount)
{
    return common::FormatNumber(10, 2, QLatin1Char('.'), amount, false);
}

// A width in characters turned into layout units. A count below 1 means not given: with xWidth 7,
// LenVop 0 and fallback 4 give 28, LenVop 6 gives 42.
double widthOf(int chars, int fallback, double xWidth)
{
    return (chars < 1 ? fallback : chars) * xWidth;
}

void styleCell(richtext::Table &t, int row, int col, const PayTypeTables &look)
{
    // The lines are set even when their colour is 0 (black), while a fill of 0 means no fill, so a
    // black fill cannot be asked for.
    t.setCellLineColor(row, col, richtext::fromWinColor(look.lines));
    if (look.fill != 0)
        t.setCellFill(row, col, richtext::fromWinColor(look.fill));
}

// The classic look of tables without a definition: line width 1, white frame.
void classic(richtext::Table &t, const PayTypeTables &look)
{
    t.initClassic(1, kWhite, 0, look.lines);
}

struct TotalLine
{
    QString words;
    double amount;
};

// Total lines appear only with Result 1 and a non-zero amount. The tests exclude the opposite
// side, so "SV" can get both: accrued 1500 and deducted 200 give two lines, accrued 1500 and
// deducted 0 give one.
std::vector<TotalLine> totalLines(const RunColumn &c, const PayTypeCell &cell)
{
    std::vector<TotalLine> lines;
    if (c.Result != 1)
        return lines;
    const QString type = columnType(c);
    if (type != QLatin1String("SU") && cell.accrued != 0)
        lines.push_back({QStringLiteral("Итого начисленно"), cell.accrued});
    if (type != QLatin1String("SN") && cell.deducted != 0)
        lines.push_back({QStringLiteral("Итого удержанно"), cell.deducted});
    return lines;
}

std::vector<PayTypeAmount> shownOf(const RunColumn &c, const PayTypeCell &cell)
{
    std::vector<PayTypeAmount> out;
    const QString type = columnType(c);
    for (const PayTypeAmount &a : cell.shown)
        if (shows(type, a.accrual))
            out.push_back(a);
    return out;
}

// The table is created at its full size, so the rows are counted first: 3 payment types and 2
// total lines make 5 rows. With none the outer cell is left untouched. The name column gets no
// fixed width here.
void listTable(richtext::Table &outer, int row, int col, const RunColumn &c,
               const PayTypeCell &cell, const PayTypeTables &look)
{
    const std::vector<PayTypeAmount> shown = shownOf(c, cell);
    const std::vector<TotalLine> totals = totalLines(c, cell);
    const int rows = int(shown.size() + totals.size());
    if (rows == 0)
        return;
    richtext::Table t = outer.insertNestedTable(row, col, rows, 3);
    classic(t, look);
    t.setColumnWidth(0, richtext::ColumnWidth::fixed(widthOf(c.LenVop, 4, look.xWidth)));
    t.setColumnWidth(2, richtext::ColumnWidth::fixed(widthOf(c.LenSum, 15, look.xWidth)));
    int r = 0;
    for (const PayTypeAmount &a : shown) {
        t.setCellText(r, 0, QString::number(a.code), look.textStyle, kCentre);
        t.setCellText(r, 1, a.name, look.textStyle, kLeft);
        t.setCellText(r, 2, amountText(a.amount), look.textStyle, kRight);
        for (int k = 0; k < 3; ++k)
            styleCell(t, r, k, look);
        ++r;
    }
    for (const TotalLine &line : totals) {
        // merge takes the column count before the row count: the words span code and name, and the
        // amount keeps column 2. That is why only cells 0 and 2 are styled.
        t.merge(r, 0, 2, 1);
        t.setCellText(r, 0, line.words, look.totalsStyle, kLeft);
        t.setCellText(r, 2, amountText(line.amount), look.totalsStyle, kRight);
        styleCell(t, r, 0, look);
        styleCell(t, r, 2, look);
        ++r;
    }
}

// One cell per listed code, in the order of the list, whether or not the employee has an amount
// for it. An amount whose code is not listed is left out, and a code listed twice gets its amount
// at the first place.
void oneRowTable(richtext::Table &outer, int row, int col, const RunColumn &c,
                 const PayTypeCell &cell, const PayTypeTables &look)
{
    const std::vector<int> codes = PayTypeCodes(c.PayTypeList);
    if (codes.empty())
        return;
    const int n = int(codes.size());
    richtext::Table t = outer.insertNestedTable(row, col, 1, n);
    classic(t, look);
    for (int k = 0; k < n; ++k) {
        // The column's width in equal parts: Len 12, xWidth 7 and 3 codes give 28 units a cell.
        // PayTypeHeaderTable uses the same formula; change both together or the amounts drift away
        // from their codes.
        t.setColumnWidth(k, richtext::ColumnWidth::fixed(c.Len * look.xWidth / n));
        t.setCellText(0, k, QString(), look.textStyle, kRight);
        styleCell(t, 0, k, look);
    }
    for (const PayTypeAmount &a : shownOf(c, cell)) {
        const auto at = std::find(codes.begin(), codes.end(), a.code);
        if (at != codes.end())
            t.setCellText(0, int(at - codes.begin()), common::FormatGeneral15(a.amount),
                          look.textStyle, kRight);
    }
}

} // namespace

// Keeps order and duplicates and drops parts that are not whole numbers: "7, x,,12" gives 7, 12.
std::vector<int> PayTypeCodes(const QString &payTypeList)
{
    std::vector<int> codes;
    for (const QString &part : payTypeList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (ok)
            codes.push_back(code);
    }
    return codes;
}

bool PayTypeHeaderTable(richtext::Table &outer, int row, int col, const RunColumn &column,
                        const PayTypeTables &look)
{
    const std::vector<int> codes = PayTypeCodes(column.PayTypeList);
    // Decided before anything is inserted, so on false the outer cell is unchanged and the caller
    // can write the Name there.
    if (codes.empty())
        return false;
    const int n = int(codes.size());
    richtext::Table t = outer.insertNestedTable(row, col, 2, n);
    classic(t, look);
    // With 3 codes the table has 2 rows of 3 cells, and the Name takes the merged top row.
    if (n > 1)
        t.merge(0, 0, n, 1);
    t.setCellText(0, 0, column.Name, look.headingStyle, kCentre);
    styleCell(t, 0, 0, look);
    for (int k = 0; k < n; ++k) {
        t.setColumnWidth(k, richtext::ColumnWidth::fixed(column.Len * look.xWidth / n));
        t.setCellText(1, k, QString::number(codes[size_t(k)]), look.headingStyle, kCentre);
        styleCell(t, 1, k, look);
    }
    return true;
}

void PayTypeCellTable(richtext::Table &outer, int row, int col, const RunColumn &column,
                      const PayTypeCell &cell, const PayTypeTables &look)
{
    // Any Format other than 1 gives the list.
    if (column.Format == 1)
        oneRowTable(outer, row, col, column, cell, look);
    else
        listTable(outer, row, col, column, cell, look);
}

// Unlike the list in a cell, this table has no total lines, gives the name column a width too and
// leaves the cells without colours of their own. When the entry shows nothing, the document stays
// without a table.
void PayTypeSumTable(richtext::Document &doc, const RunColumn &column, const PayTypeCell &all,
                     const PayTypeTables &look)
{
    doc.clear();
    richtext::TextStyle style = doc.styles().textStyle(look.textStyle);
    if (column.Size > 0)
        style.size = column.Size;
    if (!column.FontName.trimmed().isEmpty())
        style.fontName = column.FontName.trimmed();
    // Size and FontName replace only what the entry gives; the rest comes from look.textStyle. The
    // index returned belongs to this document's own styles, so it must not be used with another
    // document.
    const int textStyle = doc.findOrAddTextStyle(style);
    const std::vector<PayTypeAmount> shown = shownOf(column, all);
    if (shown.empty())
        return;
    richtext::Table t = doc.addTable(int(shown.size()), 3);
    classic(t, look);
    t.setColumnWidth(0, richtext::ColumnWidth::fixed(widthOf(column.LenVop, 5, look.xWidth)));
    t.setColumnWidth(1, richtext::ColumnWidth::fixed(widthOf(column.LenName, 40, look.xWidth)));
    t.setColumnWidth(2, richtext::ColumnWidth::fixed(widthOf(column.LenSum, 15, look.xWidth)));
    for (int r = 0; r < int(shown.size()); ++r) {
        const PayTypeAmount &a = shown[size_t(r)];
        t.setCellText(r, 0, QString::number(a.code), textStyle, kCentre);
        t.setCellText(r, 1, a.name, textStyle, kLeft);
        t.setCellText(r, 2, amountText(a.amount), textStyle, kRight);
    }
}

} // namespace reports
