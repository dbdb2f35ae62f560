// The two function tables of the language: the standard functions (133 rows) and the payroll
// functions (83 rows). The row number matters: compiled programs carry it, run-time messages show
// it, and a name abbreviation finds the first matching row. Each row dispatches to a body; a row
// whose body is not built yet runs a stub that fails with a clear message naming the function.
//
// Adding a body: write it in the file of its group and add one line to that file's
// registration function, e.g. `t.standard("SQRT", sqrtBody);` (see function_bodies.h).
#pragma once

#include "lang/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

class TLexicalAnalyzer;

// What a function body receives: the arguments of the call (a slot the call did not pass reads
// as the integer 0), their count and the analyzer that runs the program (its work areas and
// message prefix).
struct CallContext
{
    const Value *args = nullptr; // argc values
    int argc = 0;
    TLexicalAnalyzer *analyzer = nullptr;
    int row = 0;
    bool payroll = false;

    // Argument i counted from 0; the integer 0 for a slot the call did not pass (up to 30).
    const Value &arg(int i) const;
};

using FunctionBody = Value (*)(CallContext &ctx);

enum class FunctionTableKind : uint8_t
{
    Standard,
    Payroll
};

struct TFunction
{
    std::string name;  // upper case, CP1251
    std::string alias; // CP1251, empty for most standard rows
    uint16_t category = 0;
    uint16_t minArgs = 0;
    uint16_t maxArgs = 0;
    std::string description; // UTF-8, shown to users
    bool builder = false;    // standard rows offered by the expression builder
    FunctionBody body = nullptr;
    bool implemented = false;
};

// At most this many arguments reach a function at run time; MAX and MIN admit 50 in their row
// but a call with more than 30 does not compile.
constexpr int kMaxCallArgs = 30;
// Row of NOT in the standard table: the lexer makes NOT and '!' a call of it.
constexpr int kNotRow = 69;

const std::vector<TFunction> &StdFunctions();
const std::vector<TFunction> &UserFunctions();

// Standard table: W (upper-cased) matches a name T when both have at most 4 characters and are
// equal, or W has at least 4 characters and T begins with W; name or alias, first row wins.
int FindStdFunction(std::string_view upperName);
// Payroll table: exact match of name or alias; first row wins.
int FindUserFunction(std::string_view upperName);

} // namespace lang
