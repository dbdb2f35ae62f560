// The columns of a run: the output columns (memo REC) followed by the sum lines (memo SUM), each
// with its compiled formula and condition and its four totals, and the two compiled selection
// conditions. Entries 0 .. RecColumnCount-1 are the REC columns; the first VisibleColumnCount
// entries become table columns (the REC columns for the kinds "SR" and "SPI", every entry for
// the others); the rest are the hidden sum lines that templates and the sum sheet show.
//
// A column's value comes out as text by ColumnValueText: the formula run now (modes 0 and 5),
// one of its totals (1 GroupSum, 2 SheetSum, 3 ReportSum, 15 RunningSum) or the stored field of
// the current work row (7). Modes 0 and 5, and any mode asked to accumulate, add a number to
// the totals the entry's flags name:
//   Sum       -> RunningSum and GroupSum (the group total rows and the sum sheet)
//   SumPage   -> SheetSum  (the sheet total row)
//   SumReport -> ReportSum (the report total row)
// Totals are doubles; their texts go through the common rounding, so 0.1 + 0.2 shows 0.30.
//
// The number of entries is not limited. Formulas and conditions are run against the run's
// variables on the run's analyzer (RunContext); run-time errors leave as lang::ERunError or
// lang::ESyntaxError for the run to show.
#pragma once

#include "reports/definitions/text_entries.h"
#include "reports/engine/run_context.h"

#include "lang/program.h"
#include "lang/value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace reports {

struct DefinitionTexts;

inline const QString kRowNumberName = QStringLiteral("ПОРНОМ");

// How a compile error names the text it is in, as the definition editor captions them: a
// column's formula and condition by Поле "<Name>" (ColumnTextName), the others by these.
inline const QString kBeforeLoopText = QStringLiteral("Алгоритм \"До цикла\"");
inline const QString kInLoopText = QStringLiteral("Алгоритм \"В цикле\"");
inline const QString kEmployeeConditionText = QStringLiteral("Условия выборки для работников");
inline const QString kAccrualConditionText =
    QStringLiteral("Условия выборки для начисления-удержания");
inline QString ColumnTextName(const QString &name)
{
    return QStringLiteral("Поле \"") + name + QLatin1Char('"');
}

// One entry: the definition's keys and what a run works out for it.
struct RunColumn : TInfoColumn
{
    lang::Program FormulaCode;
    int FormulaCount = 0;
    lang::Program CondCode; // the entry's own condition (sum lines)
    int CondCount = 0;

    double GroupSum = 0;   // over the run (sum lines) or the output (columns with Sum)
    double RunningSum = 0; // since the last group total row (Sum)
    double SheetSum = 0;   // on the current sheet (SumPage)
    double ReportSum = 0;  // over the output (SumReport)

    int16_t NoGroupCaption = 0; // no heading group caption: the caption spans the heading rows
    int16_t GroupSpan = 0;      // first column of a heading group: how many more share it
    QString PayTypeList;        // breakdown columns: the codes shown, each "nnn," (3 wide)

    bool formulaBlank() const { return Formula.trimmed().isEmpty(); }
    // "ПОРНОМ" or "NPP": the column shows the output row's number.
    bool isRowNumber() const;
    // "ПОРНОМ": no program; the formula's value is the run's RowNumber ("NPP" is the run's
    // variable Npp, which the run keeps at the same number).
    bool isRowNumberName() const;
    // "SN", "SU" or "SV": the pay-type breakdown of accruals, deductions or both.
    bool isPayTypeBreakdown() const;
    // Types with one letter ("C", "N", "D", "L", "M", "G").
    bool hasOneLetterType() const { return Type.trimmed().size() == 1; }
};

// How a value becomes text: the definition's text-line output (VAROT 1) keeps texts as they
// are and fills a blank one with Len blanks.
enum class ValueMode
{
    Formula = 0,    // run the formula now
    GroupSum = 1,   // a non-numeric entry runs its formula instead
    SheetSum = 2,   //
    ReportSum = 3,  //
    Raw = 5,        // run the formula; numbers and dates in their plain form
    WorkRow = 7,    // the entry's field of the current work row
    RunningSum = 15 //
};

class ReportColumns
{
public:
    explicit ReportColumns(RunContext &ctx) : ctx_(ctx) {}

    // Fills the entries from the definition's texts. Without compile only the REC columns are
    // taken (the order list of the runner window needs no more). With compile also the sum
    // lines, the two conditions of USLOT and every entry's formula and condition, each with an
    // analyzer of its own whose message prefix names the entry: Поле "<Name>". A compile error
    // leaves as lang::ESyntaxError; the entries read so far stay.
    void LoadColumnDefinitions(const DefinitionTexts &texts, bool compile);

    std::vector<RunColumn> entries;
    int RecColumnCount = 0;
    int VisibleColumnCount = 0;
    bool HeadingGroups = false; // some REC column has a Group key
    int PayTypeColumnCount = 0; // entries of type "SN", "SU" or "SV", visible or not

    lang::Program EmployeeCondCode;
    int EmployeeCondCount = 0;
    lang::Program AccrualCondCode;
    int AccrualCondCount = 0;

    int ColumnCount() const { return int(entries.size()); }
    bool isVisible(int i) const { return i < VisibleColumnCount; }

    // ---- values ----

    // The entry's value in a mode, with the totals side effects of ColumnValueText.
    lang::Value ColumnValue(int i, ValueMode mode, bool accumulate);
    // The same as text by the entry's type and Format.
    QString ColumnValueText(int i, ValueMode mode, bool accumulate);
    QString ColumnValueText(int i, int mode, bool accumulate)
    {
        return ColumnValueText(i, ValueMode(mode), accumulate);
    }
    // The text of a value of entry i (mode Raw: numbers and dates in their plain form).
    QString ValueText(int i, const lang::Value &value, ValueMode mode) const;
    // Runs the entry's formula now; the empty value for a blank formula or a "G" entry.
    lang::Value FormulaValue(int i);
    // Adds a number to the totals the entry's flags name.
    void Accumulate(int i, double value);
    // Sum lines: when the entry is numeric and its condition holds, its formula's value is
    // added to GroupSum and returned; otherwise the empty value.
    lang::Value AccumulateSumLine(int i);
    // A sum line whose GroupSum the employee loop sums (AccumulateSumLine): those of the kinds
    // that store a row per employee ("SR", "SPI", "SUM"). Its GroupSum is kept through the
    // sorted output, and the rows read back, which carry the same amounts, do not add to it.
    bool loopSummed(int i) const;
    // The two selection conditions; an empty one holds.
    bool EmployeeCondition();
    bool AccrualCondition();

    // ---- totals ----

    void ClearRunTotals(); // GroupSum and RunningSum of every entry (start of a run)
    // All four of the visible entries (start of the output), except the GroupSum of a sum line
    // the loop summed.
    void ClearVisibleTotals();
    void ClearRunningSums(); // after a group total row
    void ClearSheetSums();   // after a sheet total row

private:
    lang::Value runProgram(lang::Program &program, int count);
    lang::Value workRowValue(int i) const;

    RunContext &ctx_;
};

// Paragraph alignment of a column's cells: 0 left, 1 centred, 2 right. Align 0..2 as given,
// above 2 right; without Align by type: "N" right, "L" centred, the rest left.
int ColumnParagraph(const TInfoColumn &column);
// VAlign 0 top, 1 middle, 2 bottom (anything else top).
int CellVerticalAlign(int vAlign);

} // namespace reports
