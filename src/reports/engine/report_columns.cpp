#include "reports/engine/report_columns.h"

#include "reports/definitions/definition_texts.h"
#include "reports/definitions/text_formats.h"
#include "reports/engine/work_fields.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "lang/analyzer.h"
#include "lang/vars.h"
#include "xbase/table.h"

#include <algorithm>
#include <cassert>

namespace reports {

namespace {

// Compiles one program with an analyzer of its own, against the run's variables.
int compileProgram(RunContext &ctx, const QString &text, const QString &prefix,
                   lang::Program &program)
{
    lang::CurrentVarsScope scope(ctx.vars ? ctx.vars : lang::CurrentVars);
    lang::TLexicalAnalyzer analyzer;
    analyzer.setMessagePrefix(prefix);
    analyzer.CompileText(text);
    return analyzer.CopyProgram(program);
}

RunColumn runColumnOf(const TInfoColumn &column)
{
    RunColumn c;
    static_cast<TInfoColumn &>(c) = column;
    c.Type = column.Type.trimmed().toUpper();
    return c;
}

} // namespace

bool RunColumn::isRowNumber() const
{
    const QString f = Formula.trimmed().toUpper();
    return f == kRowNumberName || f == QLatin1String("NPP");
}

bool RunColumn::isRowNumberName() const
{
    return Formula.trimmed().toUpper() == kRowNumberName;
}

bool RunColumn::isPayTypeBreakdown() const
{
    return Type == QLatin1String("SN") || Type == QLatin1String("SU") ||
           Type == QLatin1String("SV");
}

void ReportColumns::LoadColumnDefinitions(const DefinitionTexts &texts, bool compile)
{
    entries.clear();
    RecColumnCount = 0;
    EmployeeCondCode = {};
    AccrualCondCode = {};
    EmployeeCondCount = AccrualCondCount = 0;
    const Conditions conditions = LoadConditions(ctx_.def.USLOT, ConditionMode::Run);

    for (const TInfoColumn &column : texts.columns)
        entries.push_back(runColumnOf(column));
    HeadingGroups = texts.headingGroups;
    RecColumnCount = int(entries.size());
    const auto countVisible = [this] {
        VisibleColumnCount = ctx_.kind == ReportKind::SR || ctx_.kind == ReportKind::SPI
                                 ? RecColumnCount
                                 : ColumnCount();
        PayTypeColumnCount = int(std::count_if(entries.begin(), entries.end(),
                                               [](auto &c) { return c.isPayTypeBreakdown(); }));
    };
    countVisible();
    if (!compile)
        return;

    AccrualCondCount =
        compileProgram(ctx_, conditions.accrual, kAccrualConditionText, AccrualCondCode);
    EmployeeCondCount =
        compileProgram(ctx_, conditions.employee, kEmployeeConditionText, EmployeeCondCode);
    for (const TInfoColumn &column : texts.sums)
        entries.push_back(runColumnOf(column));
    countVisible();
    for (RunColumn &c : entries) {
        const QString prefix = ColumnTextName(c.Name);
        // "ПОРНОМ" names no variable: the column shows the row number, never a program's value.
        if (!c.isRowNumberName())
            c.FormulaCount = compileProgram(ctx_, c.Formula, prefix, c.FormulaCode);
        c.CondCount = compileProgram(ctx_, c.Condition, prefix, c.CondCode);
    }
}

lang::Value ReportColumns::runProgram(lang::Program &program, int count)
{
    assert(ctx_.analyzer && ctx_.vars);
    lang::Value result;
    ctx_.analyzer->RunProgram(count, program, *ctx_.vars, result);
    return result;
}

lang::Value ReportColumns::FormulaValue(int i)
{
    RunColumn &c = entries[size_t(i)];
    if (c.formulaBlank() || c.Type == QLatin1String("G"))
        return {};
    if (c.isRowNumberName())
        return lang::Value::number(ctx_.RowNumber);
    return runProgram(c.FormulaCode, c.FormulaCount);
}

bool ReportColumns::EmployeeCondition()
{
    return EmployeeCondCount == 0 || runProgram(EmployeeCondCode, EmployeeCondCount).toCondition();
}

bool ReportColumns::AccrualCondition()
{
    return AccrualCondCount == 0 || runProgram(AccrualCondCode, AccrualCondCount).toCondition();
}

// The field of the entry in the current row of the work table (field i is entry i).
lang::Value ReportColumns::workRowValue(int i) const
{
    const xbase::Table *t = ctx_.dm.TableWork.get();
    if (!t || i >= int(t->fields().size()))
        return {};
    return StoredValue(*t, i);
}

lang::Value ReportColumns::ColumnValue(int i, ValueMode mode, bool accumulate)
{
    RunColumn &c = entries[size_t(i)];
    if (c.formulaBlank() || c.Type == QLatin1String("G"))
        return {};
    if (mode == ValueMode::GroupSum && c.Type != QLatin1String("N"))
        mode = ValueMode::Formula;
    lang::Value v;
    switch (mode) {
    case ValueMode::Formula:
    case ValueMode::Raw:
        v = FormulaValue(i);
        break;
    case ValueMode::GroupSum:
        v = lang::Value::number(c.GroupSum);
        break;
    case ValueMode::SheetSum:
        v = lang::Value::number(c.SheetSum);
        break;
    case ValueMode::ReportSum:
        v = lang::Value::number(c.ReportSum);
        break;
    case ValueMode::RunningSum:
        v = lang::Value::number(c.RunningSum);
        break;
    case ValueMode::WorkRow:
        v = workRowValue(i);
        break;
    }
    const bool formulaRun = mode == ValueMode::Formula || mode == ValueMode::Raw;
    if (v.isNumeric() && (formulaRun || accumulate))
        Accumulate(i, v.toNumber());
    return v;
}

QString ReportColumns::ValueText(int i, const lang::Value &value, ValueMode mode) const
{
    const RunColumn &c = entries[size_t(i)];
    switch (value.kind()) {
    case lang::ValueKind::Number:
    case lang::ValueKind::Integer: {
        const double v = value.toNumber();
        if (mode == ValueMode::Raw)
            return common::FormatGeneral15(v);
        // Rounded first, so that a total that is zero but for the binary error prints empty.
        return common::AmountToText(c.Len, c.Dec, c.Format, common::RoundValue(c.Dec, v), true);
    }
    case lang::ValueKind::Logical:
        return value.rawLogical() ? QStringLiteral("X") : QString();
    case lang::ValueKind::Text: {
        const QString text = value.toQString();
        if (ctx_.def.VAROT == 1)
            return text.trimmed().isEmpty() ? QString(std::max(c.Len, 0), QLatin1Char(' ')) : text;
        return common::ConvertCase(text, c.Format);
    }
    case lang::ValueKind::Date: {
        // Day 1 (31.12.1899) is the language's empty date.
        const qint64 day = qint64(value.rawNumber());
        if (day <= 1)
            return {};
        const QDate date = common::DateFromDayNumber(day);
        return mode == ValueMode::Raw ? common::ShortDateText(date)
                                      : common::DateToText(c.Format, date);
    }
    case lang::ValueKind::Empty:
        break;
    }
    return {};
}

QString ReportColumns::ColumnValueText(int i, ValueMode mode, bool accumulate)
{
    const lang::Value v = ColumnValue(i, mode, accumulate);
    return ValueText(i, v, mode);
}

void ReportColumns::Accumulate(int i, double value)
{
    RunColumn &c = entries[size_t(i)];
    if (c.Sum == 1) {
        c.RunningSum += value;
        if (!loopSummed(i))
            c.GroupSum += value;
    }
    if (c.SumPage == 1)
        c.SheetSum += value;
    if (c.SumReport == 1)
        c.ReportSum += value;
}

lang::Value ReportColumns::AccumulateSumLine(int i)
{
    RunColumn &c = entries[size_t(i)];
    if (c.Type != QLatin1String("N"))
        return {};
    if (c.CondCount > 0 && !runProgram(c.CondCode, c.CondCount).toCondition())
        return {};
    const lang::Value v = FormulaValue(i);
    if (!v.isEmpty())
        c.GroupSum += v.toNumber();
    return v;
}

bool ReportColumns::loopSummed(int i) const
{
    const ReportKind k = ctx_.kind;
    return i >= RecColumnCount &&
           (k == ReportKind::SR || k == ReportKind::SPI || k == ReportKind::SUM);
}

void ReportColumns::ClearRunTotals()
{
    for (RunColumn &c : entries)
        c.GroupSum = c.RunningSum = 0;
}

void ReportColumns::ClearVisibleTotals()
{
    for (int i = 0; i < VisibleColumnCount && i < ColumnCount(); ++i) {
        RunColumn &c = entries[size_t(i)];
        if (!loopSummed(i))
            c.GroupSum = 0;
        c.RunningSum = c.SheetSum = c.ReportSum = 0;
    }
}

void ReportColumns::ClearRunningSums()
{
    for (RunColumn &c : entries)
        c.RunningSum = 0;
}

void ReportColumns::ClearSheetSums()
{
    for (RunColumn &c : entries)
        c.SheetSum = 0;
}

int ColumnParagraph(const TInfoColumn &column)
{
    if (column.Align >= 0)
        return std::min(column.Align, 2);
    const QString type = column.Type.trimmed().toUpper();
    if (type == QLatin1String("N"))
        return 2;
    if (type == QLatin1String("L"))
        return 1;
    return 0;
}

int CellVerticalAlign(int vAlign)
{
    return vAlign == 1 || vAlign == 2 ? vAlign : 0;
}

} // namespace reports
