// The report-table functions: a program makes tables (CREATETABLE) or finds them in its
// template (FINDTABLE), sizes, fills and formats them, and colours the report's next row
// (SETCOLORROW). The argument work is done here; the documents are the workspace's
// (report_tables.h).
//
// A table number outside the list, or one whose table is gone, makes a function do nothing and
// return 0. A row or column outside the table ends the run with a message naming the function.
#include "lang/function_bodies.h"
#include "lang/lang_error.h"
#include "lang/payroll/report_tables.h"
#include "lang/tables/base_table_tools.h"
#include "lang/text_format.h"

#include <algorithm>
#include <cmath>

namespace lang {

namespace {

// The same limits as the document readers take: a program cannot make a table that no file
// could hold.
constexpr qint64 kMaxColumns = 1000;
constexpr qint64 kMaxCells = 4'000'000;

QString functionName(const CallContext &c)
{
    const TFunction &f = UserFunctions()[size_t(c.row)];
    return fromCp1251(f.alias.empty() ? f.name : f.alias);
}

[[noreturn]] void fail(const CallContext &c, const QString &what)
{
    throw ERunError(functionName(c) + QStringLiteral(": ") + what);
}

ReportTables &workspace(const CallContext &c)
{
    ReportTables *tables = CurrentReportTables();
    if (!tables)
        fail(c, QStringLiteral("таблицы отчета доступны только при выполнении отчета"));
    return *tables;
}

void requireInside(const CallContext &c, bool inside)
{
    if (!inside)
        fail(c, QStringLiteral("неверный номер строки или столбца"));
}

void requireSize(const CallContext &c, qint64 rows, qint64 columns)
{
    if (rows < 1 || columns < 1 || columns > kMaxColumns || rows * columns > kMaxCells)
        fail(c, QStringLiteral("неверное число строк или столбцов"));
}

// The table of the first argument.
struct Target
{
    ReportTables *tables = nullptr;
    ReportTableId id = 0;
    int style = -1;
    int number = 0;

    ReportTables *operator->() const { return tables; }
};

std::optional<Target> target(const CallContext &c)
{
    ReportTables &tables = workspace(c);
    const int number = c.arg(0).toInteger();
    const ReportTableEntry *e = ReportTableAt(number);
    if (!e || e->owner != &tables || !tables.isValid(e->table))
        return std::nullopt;
    return Target{&tables, e->table, e->style, number};
}

Value zero()
{
    return Value::integer(0);
}

// Colours may come as Windows system colour numbers above the integer range.
quint32 colorArg(const CallContext &c, int i)
{
    return quint32(qint64(std::llround(c.arg(i).toNumber())) & 0xFFFFFFFF);
}

Value addEntry(ReportTables &tables, ReportTableId id, int style)
{
    reportTableList().push_back({&tables, id, style});
    return Value::integer(int32_t(reportTableList().size()));
}

// CREATETABLE(rows, columns [, border width 1])
Value createBody(CallContext &c)
{
    ReportTables &tables = workspace(c);
    const int rows = c.arg(0).toInteger();
    const int columns = c.arg(1).toInteger();
    requireSize(c, rows, columns);
    const int width = c.argc >= 3 ? c.arg(2).toInteger() : 1;
    return addEntry(tables, tables.createTable(rows, columns, width), -1);
}

// FINDTABLE(label): the new number, -1 when no table holds the label.
Value findBody(CallContext &c)
{
    ReportTables &tables = workspace(c);
    const std::optional<ReportTables::Found> found = tables.findTable(c.arg(0).toQString());
    if (!found)
        return Value::integer(-1);
    return addEntry(tables, found->table, found->labelStyle);
}

Value deleteBody(CallContext &c)
{
    workspace(c);
    ClearReportTables();
    return zero();
}

Value borderWidthBody(CallContext &c)
{
    if (const auto t = target(c))
        (*t)->setBorderWidth(t->id, c.arg(1).toInteger());
    return zero();
}

// SETWIDTHCOLUMNS(T, w1 ...): as many widths as the table has columns; the count set.
Value columnWidthsBody(CallContext &c)
{
    const auto t = target(c);
    if (!t)
        return zero();
    const int n = std::min((*t)->columnCount(t->id), c.argc - 1);
    for (int j = 0; j < n; ++j)
        (*t)->setColumnWidth(t->id, j, c.arg(j + 1).toInteger());
    return Value::integer(std::max(n, 0));
}

// INSERTROWS(T, position, count): T.
Value insertRowsBody(CallContext &c)
{
    const auto t = target(c);
    if (!t)
        return zero();
    const int position = c.arg(1).toInteger();
    const int count = std::max(c.arg(2).toInteger(), 0);
    requireSize(c, qint64((*t)->rowCount(t->id)) + count, (*t)->columnCount(t->id));
    requireInside(c, (*t)->insertRows(t->id, position, count));
    return Value::integer(t->number);
}

// INSERTROWSBELOW(T [, count 1]) and INSERTROWSABOVE, which does the same: the count.
Value insertBelowBody(CallContext &c)
{
    const auto t = target(c);
    if (!t)
        return zero();
    const int count = c.argc >= 2 ? c.arg(1).toInteger() : 1;
    if (count > 0) {
        requireSize(c, qint64((*t)->rowCount(t->id)) + count, (*t)->columnCount(t->id));
        (*t)->insertRowsBelowSelection(t->id, count);
    }
    return Value::integer(count);
}

Value rowCountBody(CallContext &c)
{
    const auto t = target(c);
    return Value::integer(t ? (*t)->rowCount(t->id) : 0);
}

Value columnCountBody(CallContext &c)
{
    const auto t = target(c);
    return Value::integer(t ? (*t)->columnCount(t->id) : 0);
}

// SETVALUECELL(T, row, column, value [, size [, bold [, paragraph style]]])
Value cellValueBody(CallContext &c)
{
    const auto t = target(c);
    if (!t)
        return zero();
    ReportCellText text;
    text.text = c.arg(3).toQString();
    text.size = c.argc >= 5 ? c.arg(4).toNumber() : 0;
    text.bold = c.argc >= 6 && c.arg(5).toLogical();
    text.paraStyle = c.argc >= 7 ? std::max(c.arg(6).toInteger(), 0) : 0;
    text.labelStyle = t->style;
    text.styleCopy = c.argc >= 5;
    requireInside(c, (*t)->addCellText(t->id, c.arg(1).toInteger(), c.arg(2).toInteger(), text));
    return zero();
}

// SETALIGNCELL(T, row, column, a): 0 left, 1 centred, 2 right; anything else left.
Value cellAlignBody(CallContext &c)
{
    if (const auto t = target(c)) {
        const int a = c.arg(3).toInteger();
        requireInside(c, (*t)->setCellAlign(t->id, c.arg(1).toInteger(), c.arg(2).toInteger(),
                                            a >= 0 && a < 3 ? a : 0));
    }
    return zero();
}

// SETVALIGNCELL(T, row, column, v): 0 top, 1 middle, 2 bottom; anything else top.
Value cellVAlignBody(CallContext &c)
{
    if (const auto t = target(c)) {
        const int v = c.arg(3).toInteger();
        requireInside(c, (*t)->setCellVAlign(t->id, c.arg(1).toInteger(), c.arg(2).toInteger(),
                                             v >= 0 && v <= 2 ? v : 0));
    }
    return zero();
}

Value cellFillBody(CallContext &c)
{
    if (const auto t = target(c))
        requireInside(c, (*t)->setCellFill(t->id, c.arg(1).toInteger(), c.arg(2).toInteger(),
                                           colorArg(c, 3)));
    return zero();
}

Value borderColorBody(CallContext &c)
{
    if (const auto t = target(c))
        (*t)->setBorderColor(t->id, colorArg(c, 1));
    return zero();
}

// MERGECELLS(T, top, left, column span, row span): only what the table can merge.
Value mergeBody(CallContext &c)
{
    if (const auto t = target(c)) {
        const int top = c.arg(1).toInteger(), left = c.arg(2).toInteger();
        const int columnSpan = c.arg(3).toInteger(), rowSpan = c.arg(4).toInteger();
        if ((*t)->canMerge(t->id, top, left, columnSpan, rowSpan))
            (*t)->merge(t->id, top, left, columnSpan, rowSpan);
    }
    return zero();
}

// SETCOLORROW([colour]): the background of the next report row the runner stores.
Value rowColorBody(CallContext &c)
{
    const int color = c.argc >= 1 ? int(colorArg(c, 0)) : 0;
    base::dataModule().RowColor = color;
    return Value::integer(color);
}

} // namespace

void registerReportTableFunctions(BodyTable &t)
{
    t.payroll("CREATETABLE", createBody);
    t.payroll("FINDTABLE", findBody);
    t.payroll("DELETETABLES", deleteBody);
    t.payroll("SETBORDERWIDTH", borderWidthBody);
    t.payroll("SETWIDTHCOLUMNS", columnWidthsBody);
    t.payroll("INSERTROWS", insertRowsBody);
    t.payroll("INSERTROWSBELOW", insertBelowBody);
    t.payroll("INSERTROWSABOVE", insertBelowBody);
    t.payroll("COUNTROWS", rowCountBody);
    t.payroll("COUNTCOLS", columnCountBody);
    t.payroll("SETVALUECELL", cellValueBody);
    t.payroll("SETALIGNCELL", cellAlignBody);
    t.payroll("SETVALIGNCELL", cellVAlignBody);
    t.payroll("SETFONTCELL", cellFillBody);
    t.payroll("SETCOLORBORDER", borderColorBody);
    t.payroll("MERGECELLS", mergeBody);
    t.payroll("SETCOLORROW", rowColorBody);
}

} // namespace lang
