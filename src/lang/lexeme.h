// Tokens of the algorithm language. The token kinds double as the opcodes of the compiled code
// (oper_info.h), so their numbers are fixed.
#pragma once

#include <cstdint>
#include <string>

namespace lang {

namespace Tok {
enum : uint8_t
{
    Equal = 0,        // =
    Less = 1,         // <
    Greater = 2,      // >
    LessEqual = 3,    // <=
    GreaterEqual = 4, // >=
    NotEqual = 5,     // <> !=
    Plus = 6,
    Minus = 7,
    Times = 8,
    Divide = 9,
    Power = 10,   // ^ **
    Percent = 11, // a % b = a * b / 100
    And = 12,
    Or = 13,
    Xor = 14,
    Not = 15, // never made: NOT is a call of the standard function row 69
    LParen = 16,
    RParen = 17,
    StdCall = 18,     // standard function; index = row
    PayrollCall = 19, // payroll function; index = row
    Variable = 20,    // index = position in the variable store
    Field = 21,       // ALIAS.FIELD
    Comma = 22,
    Number = 23,
    String = 24,
    Date = 25,
    Logical = 26,   // text "t" or "f"
    Temporary = 27, // operand kind only: result of an earlier instruction
    Copy = 28,      // program that is one value
    Assign = 29,    // ":="; index 1 assigns a variable, 0 is a bare "=" that does nothing
    Replace = 30,
    With = 31,
    Return = 32,
    If = 33,
    Else = 34,
    EndIf = 35,
    DoCase = 36, // index = nesting level
    Case = 37,   // index = running number
    Reserved38 = 38,
    EndCase = 39, // index = level it closes
    DoWhile = 40,
    EndDo = 41,
    For = 42,
    EndFor = 43,
    To = 44,
    Step = 45,
    CaseLabel = 46, // start of a CASE branch after the first, and OTHERWISE
    WhileHead = 47, // loop head of DO WHILE
    ForHead = 48,   // loop head of FOR
    Loop = 49,
    Exit = 50,
    Reserved51 = 51, // jump; never made
    CaseJump = 52,   // end of a CASE branch: jump past ENDCASE
    Set = 53,        // SET option; no effect
    EndOfLine = 54,
};
}

struct TLexeme
{
    uint8_t kind = 0;
    std::string loopVariable; // FOR: name of its loop variable
    std::string alias;        // field: part before the '.', upper-cased
    std::string field;        // field: part after the '.', upper-cased
    int position = 0;         // first character, from 1; inserted tokens: where inserted, or 0
    int line = 0;
    int index = 0;
    int temporary = 0;
    int commas = 0;           // function: commas of its argument list (set by the parser)
    uint8_t hasArguments = 1; // function: 0 when its parentheses are empty
    std::string text;         // CP1251
};

} // namespace lang
