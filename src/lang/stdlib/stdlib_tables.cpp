// The table functions: SELECT chooses the current work area (process-wide, kept between
// programs), the others move or ask the cursor of the current work area or of the alias given.
// An unknown name is a run-time error: a program that mistypes an alias must not go on moving
// through the employees instead.
#include "lang/stdlib/stdlib_tables.h"

#include "lang/analyzer.h"
#include "lang/run_state.h"
#include "lang/stdlib/stdlib_groups.h"
#include "lang/tables/work_areas.h"

namespace lang {

TableCursors *tableCursorsOf(const TLexicalAnalyzer *analyzer)
{
    return analyzer ? dynamic_cast<TableCursors *>(analyzer->workAreas()) : nullptr;
}

namespace {

// Latin letters only; Cyrillic names of program tables keep their case.
std::string latinUpper(std::string s)
{
    for (char &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

TableCursors &cursorsOf(const CallContext &c)
{
    TableCursors *cursors = tableCursorsOf(c.analyzer);
    if (!cursors)
        throw ERunError(QStringLiteral("Таблицы базы данных не открыты"));
    return *cursors;
}

[[noreturn]] void unknownTable(std::string_view name)
{
    throw ERunError(
        QStringLiteral("Неизвестная таблица или псевдоним \"%1\"").arg(fromCp1251(name)));
}

// The work-area name of a table name or alias; "SVP" is an old alias of the payment types.
std::string resolveWorkArea(TableCursors &cursors, std::string_view name)
{
    std::string upper = latinUpper(std::string(name));
    size_t b = upper.find_first_not_of(' '), e = upper.find_last_not_of(' ');
    upper = b == std::string::npos ? std::string() : upper.substr(b, e - b + 1);
    if (upper == "SVP")
        upper = "VOP";
    std::string area = upper.empty() ? std::string() : cursors.workAreaName(upper);
    if (area.empty())
        unknownTable(name);
    return area;
}

TableCursor &cursorOf(TableCursors &cursors, const std::string &area)
{
    TableCursor *cursor = cursors.cursor(area);
    if (!cursor)
        unknownTable(area);
    return *cursor;
}

// The cursor of the current work area.
TableCursor &currentCursor(const CallContext &c)
{
    return cursorOf(cursorsOf(c), languageState().currentWorkArea);
}

// The cursor of the alias in argument i when the call passed it, else of the current work area.
TableCursor &cursorFor(const CallContext &c, int i, std::string *area = nullptr)
{
    TableCursors &cursors = cursorsOf(c);
    std::string name =
        c.argc > i ? resolveWorkArea(cursors, c.arg(i).toText()) : languageState().currentWorkArea;
    if (area)
        *area = name;
    return cursorOf(cursors, name);
}

Value selectBody(CallContext &c)
{
    std::string area = resolveWorkArea(cursorsOf(c), c.arg(0).toText());
    languageState().currentWorkArea = area;
    return Value::text(std::move(area));
}

Value eofBody(CallContext &c)
{
    return Value::logical(currentCursor(c).eof());
}
Value bofBody(CallContext &c)
{
    return Value::logical(currentCursor(c).bof());
}

Value skipBody(CallContext &c)
{
    currentCursor(c).skip(c.argc > 0 ? c.arg(0).toInteger() : 1);
    return Value::logical(true);
}

constexpr int32_t kLastRecord = 999999999;

Value goBody(CallContext &c)
{
    const int32_t n = c.arg(0).toInteger();
    TableCursor &cursor = currentCursor(c);
    if (n == 0)
        cursor.goTop();
    else if (n == kLastRecord)
        cursor.goBottom();
    else
        cursor.goTo(n);
    return Value::integer(n);
}

Value recnoBody(CallContext &c)
{
    return Value::integer(cursorFor(c, 0).recNo());
}
Value reccountBody(CallContext &c)
{
    return Value::integer(cursorFor(c, 0).recCount());
}
Value appendBody(CallContext &c)
{
    return Value::integer(cursorFor(c, 0).appendBlank());
}

// The employees are sought by personnel number and the archive by its own key, whatever order
// their cursors had; every other table keeps its order.
std::string_view seekTag(const std::string &area)
{
    if (area == "SR")
        return "SR_1";
    if (area == "NAK")
        return "NK_1";
    return {};
}

Value seekBody(CallContext &c)
{
    std::string area;
    TableCursor &cursor = cursorFor(c, 1, &area);
    return Value::logical(cursor.seek(c.arg(0).toText(), seekTag(area)));
}

} // namespace

void registerStdTableFunctions(BodyTable &t)
{
    t.standard("SELECT", selectBody);
    t.standard("EOF", eofBody);
    t.standard("BOF", bofBody);
    t.standard("SKIP", skipBody);
    t.standard("GO", goBody);
    t.standard("RECNO", recnoBody);
    t.standard("RECCOUNT", reccountBody);
    t.standard("APPEND", appendBody);
    t.standard("SEEK", seekBody);
}

} // namespace lang
