// Helpers for the standard function tests: run one expression as a program, call a body
// directly, and show a result exactly (numbers with 15 significant digits, texts as UTF-8,
// logicals .T./.F., dates dd.mm.yyyy, errors with their text).
#pragma once

#include "../lang_test_util.h"
#include "lang/function_table.h"
#include "lang/text_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stdlibtest {

inline std::string shownValue(const lang::Value &v)
{
    switch (v.kind()) {
    case lang::ValueKind::Number:
        return lang::formatGeneral15(v.rawNumber());
    case lang::ValueKind::Integer:
        return std::to_string(v.rawInteger());
    case lang::ValueKind::Text:
        return lang::fromCp1251(v.rawText()).toStdString();
    case lang::ValueKind::Date:
        return lang::formatDate(v.rawNumber());
    case lang::ValueKind::Logical:
        return v.rawLogical() ? ".T." : ".F.";
    case lang::ValueKind::Empty:
        break;
    }
    return "<empty>";
}

// The value of a program text (UTF-8 source), or "ERR: " and the error text.
inline std::string eval(const std::string &source, lang::WorkAreas *areas = nullptr)
{
    lang::TVars vars;
    langtest::Outcome o = langtest::compileAndRun(QString::fromStdString(source), vars, areas);
    if (!o.ran)
        return "ERR: " + o.error.toStdString();
    return shownValue(o.value);
}

// Calls the body of a standard function directly with the given arguments.
inline lang::Value call(const char *name, std::vector<lang::Value> args)
{
    const int row = lang::FindStdFunction(lang::toCp1251(QString::fromUtf8(name)));
    if (row < 0)
        throw std::runtime_error(std::string("no function ") + name);
    lang::CallContext ctx;
    ctx.args = args.data();
    ctx.argc = int(args.size());
    ctx.row = row;
    return lang::StdFunctions()[size_t(row)].body(ctx);
}

inline lang::Value text(const char *utf8)
{
    return lang::Value::fromQString(QString::fromUtf8(utf8));
}

// One expression and what it shows.
struct Case
{
    const char *source;
    const char *shown;
};

inline void expectCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.source), c.shown) << c.source;
}

} // namespace stdlibtest
