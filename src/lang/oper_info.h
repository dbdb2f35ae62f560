// The compiled program in its public, testable form: a flat array of three-address
// instructions, `TOperInfo`, with operands that are constants, variables (by index in the
// variable store), table fields and temporaries (the results of earlier instructions), and
// jumps to instruction indices. The interpreter runs a compact form made from it
// (program.h); `Disassemble` lists it as text for tests and the developer's tool.
//
// Opcodes are the token kinds (lexeme.h). What each instruction does:
//   0..5   = < > <= >= <>   value := op1 REL op2 (logical)
//   6..11  + - * / ^ %      value := op1 OP op2; % is op1 * op2 / 100
//   12..14 and or xor       logical for two logicals, bitwise for whole numbers
//   18, 19 call             value := function `index` of the standard (18) or payroll (19)
//                           table with `argCount` arguments
//   28     copy             value := op1 (a program that is one value)
//   29     :=               index 1: variable op1 := op2; index 0: nothing
//   30     REPLACE          field op1 := op2
//   32     RETURN           the run's result := op2; the run ends
//   33 IF, 37 CASE, 40 DO WHILE   jump to `target` unless op2 is true
//   34 ELSE, 41 ENDDO, 43 ENDFOR, 49 LOOP, 50 EXIT, 52 jump of a CASE branch: jump to `target`
//   35 ENDIF, 36 DO CASE, 39 ENDCASE, 46 label, 47 and 48 loop heads: nothing
//   42     FOR              op1 = limit, op2 = step, index = loop variable: step (from the
//                           second pass on) and test; leaves the loop to `target`
// A temporary n is the result of the instruction at index n - 1 (shown "R<n>").
#pragma once

#include "lang/value.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lang {

class TVars;

struct TOperand
{
    uint8_t kind = 0;       // 20 variable, 21 field, 23 number, 24 string, 25 date, 26 logical,
                            // 27 temporary; anything else is not a value
    std::string alias;      // field
    std::string field;      // field, as written
    uint32_t index = 0;     // variable
    uint32_t temporary = 0; // temporary number (instruction index + 1)
    uint32_t commas = 0;
    Value value; // constant
};

struct TOperInfo
{
    uint8_t opcode = 0;
    std::string spare;
    int32_t target = -1;
    int32_t passCount = 0;
    uint32_t index = 0;
    uint16_t argCount = 0;
    TOperand op1;
    TOperand op2;
    TOperand result;
    std::vector<TOperand> args; // a call's arguments, argCount of them
};

// The most instructions a program may compile to, and the most tokens and the deepest nesting
// of parentheses one statement may have. A report's code is a memo of the shared base: past
// these a text is refused with a compile error instead of taking the workstation's memory.
constexpr int kMaxInstructions = 1000000;
constexpr int kMaxStatementTokens = 20000;
constexpr int kMaxExpressionDepth = 200;

// One line per instruction: "<index>: <text>". Variable names come from `vars` when given (else
// "V<index>"). See the .cpp for the forms.
QString Disassemble(const std::vector<TOperInfo> &program, const TVars *vars = nullptr);
QString DisassembleOne(const TOperInfo &op, const TVars *vars = nullptr);

} // namespace lang
