/*
 * Holds the two function tables and joins bodies to their rows. The first access builds both: the
 * rows are made, each gets the stub notBuiltYet, and registerAllBodies then replaces stubs through
 * BodyTable and bind, which aborts on an unknown or repeated name. After that callers get the
 * tables as const references. The lookups scan from row 0, the standard one by abbreviation, the
 * payroll one by exact name.
 */
#include "lang/function_bodies.h"
#include "lang/lang_error.h"
#include "lang/text_format.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace lang {

const Value &CallContext::arg(int i) const
{
    // Returned by reference, so the zero has to outlive the call.
    static const Value zero = Value::integer(0);
    return i >= 0 && i < argc ? args[i] : zero;
}

TFunction makeRow(const char *utf8Name, const char *utf8Alias, uint16_t category, uint16_t minArgs,
                  uint16_t maxArgs, const char *description, bool builder)
{
    TFunction f;
    f.name = toCp1251(QString::fromUtf8(utf8Name));
    f.alias = toCp1251(QString::fromUtf8(utf8Alias));
    f.category = category;
    f.minArgs = minArgs;
    f.maxArgs = maxArgs;
    f.description = description;
    f.builder = builder;
    return f;
}

namespace {

// Calls of functions whose bodies are not built yet end the run with a message naming them.
Value notBuiltYet(CallContext &ctx)
{
    // The row number alone is ambiguous, as both tables count from 0.
    const auto &table = ctx.payroll ? UserFunctions() : StdFunctions();
    QString name = fromCp1251(table[size_t(ctx.row)].name);
    throw ERunError(QStringLiteral("Функция \"%1\" пока не реализована").arg(name),
                    "ENotImplemented");
}

void bind(std::vector<TFunction> &rows, const char *utf8Name, FunctionBody body)
{
    std::string name = toCp1251(QString::fromUtf8(utf8Name));
    bool found = false;
    for (TFunction &f : rows) {
        if (f.name != name)
            continue;
        // The flag belongs to the row, so one call may fill several rows of the same name, while a
        // second call for that name stops here.
        if (f.implemented) {
            std::fprintf(stderr, "lang: function %s registered twice\n", utf8Name);
            std::abort();
        }
        f.body = body;
        f.implemented = true;
        found = true;
    }
    if (!found) {
        std::fprintf(stderr, "lang: no function %s in the table\n", utf8Name);
        std::abort();
    }
}

struct Tables
{
    std::vector<TFunction> standard = makeStdFunctionRows();
    std::vector<TFunction> payroll = makeUserFunctionRows();
    Tables()
    {
        // The stubs go in first because registration overwrites them.
        for (auto *rows : {&standard, &payroll})
            for (TFunction &f : *rows)
                f.body = notBuiltYet;
        BodyTable t(standard, payroll);
        registerAllBodies(t);
    }
};

const Tables &tables()
{
    // Built once, on first use. Registration must not call StdFunctions or UserFunctions, which
    // would enter this initialisation again.
    static const Tables t;
    return t;
}

bool abbreviationMatches(std::string_view written, std::string_view name)
{
    if (name.empty())
        return false;
    if (written.size() <= 4 && name.size() <= 4)
        return written == name;
    // "SUBS" matches "SUBSTR", "SUB" does not; a written name longer than the table name fails,
    // since substr then yields the shorter name.
    return written.size() >= 4 && name.substr(0, written.size()) == written;
}

} // namespace

void BodyTable::standard(const char *utf8Name, FunctionBody body)
{
    bind(standard_, utf8Name, body);
}

void BodyTable::payroll(const char *utf8Name, FunctionBody body)
{
    bind(payroll_, utf8Name, body);
}

const std::vector<TFunction> &StdFunctions()
{
    return tables().standard;
}
const std::vector<TFunction> &UserFunctions()
{
    return tables().payroll;
}

int FindStdFunction(std::string_view upperName)
{
    const auto &rows = StdFunctions();
    for (size_t i = 0; i < rows.size(); ++i)
        if (abbreviationMatches(upperName, rows[i].name) ||
            abbreviationMatches(upperName, rows[i].alias))
            return int(i);
    return -1;
}

int FindUserFunction(std::string_view upperName)
{
    const auto &rows = UserFunctions();
    for (size_t i = 0; i < rows.size(); ++i)
        if (upperName == rows[i].name || (!rows[i].alias.empty() && upperName == rows[i].alias))
            return int(i);
    return -1;
}

} // namespace lang
