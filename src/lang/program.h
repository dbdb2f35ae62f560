// A compiled program as its caller keeps it: the public instructions (`ops`, filled by
// CopyProgram) and, made from them at the first run, the compact form the interpreter runs — a
// flat instruction vector with operands resolved to indexes — together with the run state that
// outlives a run (the result slot of each instruction and the pass counts of FOR loops).
//
// Treat `ops` as read-only once the program has run; CopyProgram starts afresh.
#pragma once

#include "lang/function_table.h"
#include "lang/oper_info.h"
#include "lang/value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lang {

struct CompactProgram;

class Program
{
public:
    Program();
    ~Program();
    Program(Program &&) noexcept;
    Program &operator=(Program &&) noexcept;

    std::vector<TOperInfo> ops;

    int count() const { return int(ops.size()); }
    // Forgets the compact form and the run state (after `ops` changed).
    void reset();

private:
    friend class Interpreter;
    friend class TLexicalAnalyzer;
    std::unique_ptr<CompactProgram> compact_;
};

// The compact form. Operands are slots: a constant, a variable, the result of an earlier
// instruction or a table field, each by index.
enum class SlotKind : uint8_t
{
    Const,
    Var,
    Temp,
    Field
};
struct Slot
{
    SlotKind kind = SlotKind::Const;
    uint32_t index = 0;
    Value *ptr = nullptr; // the value itself; variables are bound to the store of the run
};

// What the run loop does for an instruction, chosen once when the program is lowered: the
// arithmetic and comparisons of two values that are no table fields have handlers of their own
// (numbers inline); the instructions that do nothing are skipped.
enum class Exec : uint8_t
{
    Add,
    Subtract,
    Multiply,
    Divide,
    Equal,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    NotEqual,
    And,
    Or,
    Binary, // the other operators, and any operator of a table field
    Call,
    Copy,
    Assign,
    Replace,
    Return,
    Condition, // IF, CASE, DO WHILE
    Jump,
    For,
    EndFor, // steps and tests its FOR itself instead of jumping to it
    ForHead,
    Nothing,
    End // after the last instruction
};

struct Instr
{
    uint8_t op = 0;
    Exec exec = Exec::Nothing;
    uint8_t argc = 0;
    // The result goes straight into the variable of the := that followed, which is skipped.
    bool assigns = false;
    // A comparison that also does the IF, CASE or DO WHILE that followed, which is skipped.
    bool branches = false;
    bool backward = false; // its jump goes back: the run polls the cancel flag there
    uint16_t row = 0;
    int32_t target = 0;
    int32_t aux = -1;            // FOR: loop variable; FOR head: its FOR instruction; := : 1 or 0
    const Instr *next = nullptr; // the next instruction that does something
    const Instr *jump = nullptr; // where a jump, condition or FOR goes; ENDFOR: its FOR
    Value *loopVar = nullptr;    // FOR: the loop variable in the bound store
    int32_t *passes = nullptr;   // FOR, its head: the FOR's pass count
    Slot a, b;
    Slot out;              // where the result goes: its temporary, or the variable it assigns
    uint32_t firstArg = 0; // into CompactProgram::args
    FunctionBody body = nullptr;
};

struct CompactProgram
{
    int count = 0;
    std::vector<Instr> code;      // count instructions, then one that ends the run
    const Instr *start = nullptr; // the first instruction that does something
    std::vector<Value> consts;
    std::vector<Slot> args;
    std::vector<std::pair<std::string, std::string>> fields; // alias, field
    int minVars = 0; // the store must hold at least this many variables

    std::vector<Value> results;
    std::vector<int32_t> passCounts;
    uint64_t boundStore = 0; // serial of the store the variables are bound to
};

} // namespace lang
