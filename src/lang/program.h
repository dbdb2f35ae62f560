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

struct Instr
{
    uint8_t op = 0;
    uint8_t argc = 0;
    uint16_t row = 0;
    int32_t target = 0;
    int32_t aux = -1; // FOR: loop variable; FOR head: its FOR instruction; := : 1 or 0
    int32_t line = 0;
    Value *loopVar = nullptr; // FOR: the loop variable in the bound store
    Slot a, b;
    uint32_t firstArg = 0; // into CompactProgram::args
    FunctionBody body = nullptr;
};

struct CompactProgram
{
    int count = 0;
    std::vector<Instr> code;
    std::vector<Value> consts;
    std::vector<Slot> args;
    std::vector<std::pair<std::string, std::string>> fields; // alias, field
    int minVars = 0; // the store must hold at least this many variables

    std::vector<Value> results;
    std::vector<int32_t> passCounts;
    uint64_t boundStore = 0; // serial of the store the variables are bound to
};

} // namespace lang
