// The interpreter: lowering of the public instructions to the compact form, and the run loop.
#include "lang/analyzer.h"
#include "lang/function_table.h"
#include "lang/lang_error.h"
#include "lang/run_state.h"
#include "lang/tables/work_areas.h"
#include "lang/text_format.h"
#include "lang/vars.h"

#include <cmath>

namespace lang {

Program::Program() = default;
Program::~Program() = default;
Program::Program(Program &&) noexcept = default;
Program &Program::operator=(Program &&) noexcept = default;
// Drops the compact form, so that the next RunProgram lowers the instructions again. RunProgram
// compares only the instruction count with the form it has kept, so a change that keeps the count
// goes unnoticed without this call.
void Program::reset()
{
    compact_.reset();
}

namespace {

// The opcodes whose target lowerOne checks for range. This works on the public opcode; jumps()
// below works on the handler chosen later, when merged instructions have already dropped out.
bool isJump(uint8_t op)
{
    switch (op) {
    case Tok::If:
    case Tok::Case:
    case Tok::DoWhile:
    case Tok::Else:
    case Tok::EndDo:
    case Tok::EndFor:
    case Tok::Loop:
    case Tok::Exit:
    case Tok::Reserved51:
    case Tok::CaseJump:
    case Tok::For:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void brokenProgram(const QString &what)
{
    throw ERunError(QStringLiteral("Программа повреждена: ") + what, "EInvalidProgram");
}

// Translates the public instructions into records the run loop can follow by pointer: operands
// become slots, targets become addresses, and some neighbouring instructions are merged. Numbering
// is kept throughout: instruction i has place i in code, and its result has place i in results.
class Lowering
{
public:
    explicit Lowering(CompactProgram &p) : p_(p) {}

    Slot slot(const TOperand &o)
    {
        switch (o.kind) {
        case Tok::Variable:
            // Variable 7 raises minVars to 8. The run refuses a store with fewer variables,
            // because bindStore takes the address of each one used.
            if (int(o.index) + 1 > p_.minVars)
                p_.minVars = int(o.index) + 1;
            return {SlotKind::Var, o.index};
        case Tok::Temporary:
            // Temporaries count from 1, and Rn is the result of instruction n-1. In a program of
            // 10 instructions R1 to R10 are valid, and R10 is results[9].
            if (o.temporary < 1 || int(o.temporary) > p_.count)
                brokenProgram(QStringLiteral("R%1").arg(o.temporary));
            return {SlotKind::Temp, uint32_t(o.temporary - 1)};
        case Tok::Field:
            p_.fields.emplace_back(o.alias, o.field);
            return {SlotKind::Field, uint32_t(p_.fields.size() - 1)};
        default:
            // Any other kind of operand ends up as a constant, each mention with an entry of its
            // own.
            p_.consts.push_back(o.value);
            return {SlotKind::Const, uint32_t(p_.consts.size() - 1)};
        }
    }

    // The order matters. Slots check temporaries against count, so it is set first. Loop heads are
    // linked before handlers are chosen, because the choice looks at the adjusted targets. Merging
    // turns instructions into Nothing, which linkNext then skips. Pointers to constants come last,
    // when the vectors have stopped growing.
    void lower(const std::vector<TOperInfo> &ops, int count)
    {
        p_.count = count;
        // The extra entry at the end becomes End, where a jump to count or the last instruction's
        // next one arrives.
        p_.code.resize(size_t(count) + 1);
        for (int i = 0; i < count; ++i)
            lowerOne(ops[size_t(i)], i);
        linkForHeads();
        p_.results.assign(size_t(count), Value());
        p_.passCounts.assign(size_t(count), 0);
        chooseExec();
        absorbFollowers();
        p_.code[size_t(count)].exec = Exec::End;
        linkNext();
        pointConstants();
    }

    // Variables are bound to the store of a run (bindStore); constants and results for good.
    static void bindStore(CompactProgram &p, TVars &vars)
    {
        // The pointers of the previous run still hold when the store is the same, so repeated runs
        // skip the walk.
        if (p.boundStore == vars.serial())
            return;
        auto bind = [&](Slot &s) {
            if (s.kind == SlotKind::Var)
                s.ptr = &vars.slot(int(s.index));
        };
        for (Instr &in : p.code) {
            bind(in.a);
            bind(in.b);
            bind(in.out);
            // The loop variable is not an operand of the FOR; its number is in aux.
            if (in.op == Tok::For)
                in.loopVar = &vars.slot(in.aux);
        }
        for (Slot &s : p.args)
            bind(s);
        p.boundStore = vars.serial();
    }

private:
    // A vector that grew after this would move its elements and leave the pointers dangling. Field
    // slots get no pointer, and fetch recognises them by that.
    void pointConstants()
    {
        auto point = [&](Slot &s) {
            if (s.kind == SlotKind::Const)
                s.ptr = &p_.consts[s.index];
            else if (s.kind == SlotKind::Temp)
                s.ptr = &p_.results[s.index];
        };
        for (int i = 0; i < p_.count; ++i) {
            Instr &in = p_.code[size_t(i)];
            point(in.a);
            point(in.b);
            if (in.out.kind == SlotKind::Temp)
                point(in.out);
        }
        for (Slot &s : p_.args)
            point(s);
    }

    // Looks at the instruction alone; chooseExec corrects the choice where operands or the jump
    // target matter.
    static Exec execOf(const Instr &in)
    {
        switch (in.op) {
        case Tok::Plus:
            return Exec::Add;
        case Tok::Minus:
            return Exec::Subtract;
        case Tok::Times:
            return Exec::Multiply;
        case Tok::Divide:
            return Exec::Divide;
        case Tok::Equal:
            return Exec::Equal;
        case Tok::Less:
            return Exec::Less;
        case Tok::Greater:
            return Exec::Greater;
        case Tok::LessEqual:
            return Exec::LessEqual;
        case Tok::GreaterEqual:
            return Exec::GreaterEqual;
        case Tok::NotEqual:
            return Exec::NotEqual;
        case Tok::And:
            return Exec::And;
        case Tok::Or:
            return Exec::Or;
        case Tok::Power:
        case Tok::Percent:
        case Tok::Xor:
            return Exec::Binary;
        case Tok::StdCall:
        case Tok::PayrollCall:
            return Exec::Call;
        case Tok::Copy:
            return Exec::Copy;
        case Tok::Assign:
            // Only an assignment with index 1 stores a value; with another index the instruction
            // does nothing.
            return in.aux == 1 ? Exec::Assign : Exec::Nothing;
        case Tok::Replace:
            return Exec::Replace;
        case Tok::Return:
            return Exec::Return;
        case Tok::If:
        case Tok::Case:
        case Tok::DoWhile:
            return Exec::Condition;
        case Tok::Else:
        case Tok::EndDo:
        case Tok::EndFor: // EndFor when it closes its FOR (chooseExec)
        case Tok::Loop:
        case Tok::Exit:
        case Tok::Reserved51:
        case Tok::CaseJump:
            return Exec::Jump;
        case Tok::For:
            return Exec::For;
        case Tok::ForHead:
            // linkForHeads puts the number of the loop's FOR into aux; a negative one means the
            // head has nothing to clear.
            return in.aux >= 0 ? Exec::ForHead : Exec::Nothing;
        default:
            return Exec::Nothing;
        }
    }

    // These range tests rest on the order of Exec: operators first, then Call and Copy, then
    // whatever yields no value. A new value has to go into the right range, and its label into the
    // same place of the table in run().
    static bool producesValue(Exec e) { return e <= Exec::Copy; }
    static bool isOperator(Exec e) { return e <= Exec::Binary; }
    // Operators whose result a condition right after them can take without reading it back.
    static bool isComparison(Exec e) { return e >= Exec::Equal && e <= Exec::Or; }
    static bool jumps(Exec e)
    {
        return e == Exec::Condition || e == Exec::Jump || e == Exec::For || e == Exec::EndFor;
    }

    // Besides the handler, this sets the destination: a value made by instruction i goes to
    // temporary i, unless absorbFollowers redirects it afterwards.
    void chooseExec()
    {
        for (int i = 0; i < p_.count; ++i) {
            Instr &in = p_.code[size_t(i)];
            in.exec = execOf(in);
            // The operator handlers read their operands directly; a field is read by the
            // general one.
            if (isOperator(in.exec) &&
                (in.a.kind == SlotKind::Field || in.b.kind == SlotKind::Field))
                in.exec = Exec::Binary;
            if (producesValue(in.exec))
                in.out = {SlotKind::Temp, uint32_t(i), nullptr};
            // A FOR and its loop head share the counter at the FOR's index. An ENDFOR gets the
            // short handler only when its target is the FOR itself; if instructions computing the
            // limit or step come before the FOR, it stays a plain jump back to them.
            if (in.op == Tok::For)
                in.passes = &p_.passCounts[size_t(i)];
            else if (in.exec == Exec::ForHead)
                in.passes = &p_.passCounts[size_t(in.aux)];
            else if (in.op == Tok::EndFor && in.target < p_.count &&
                     p_.code[size_t(in.target)].op == Tok::For)
                in.exec = Exec::EndFor;
        }
    }

    // The instruction after one that computes a temporary R, when it is the only reader of R
    // and no jump lands on it: "V := R" becomes the first writing V itself, "IF R" (CASE, DO
    // WHILE) after a comparison becomes the comparison jumping itself.
    void absorbFollowers()
    {
        // Reads by call arguments count too. With a second reader the value could not go straight
        // to a variable, as results[i] would then never be filled.
        std::vector<int> readers(size_t(p_.count), 0);
        std::vector<bool> landedOn(size_t(p_.count) + 1, false);
        auto count = [&](const Slot &s) {
            if (s.kind == SlotKind::Temp)
                ++readers[s.index];
        };
        for (const Instr &in : p_.code) {
            count(in.a);
            count(in.b);
            // A jump landing on the follower bypasses the instruction before it, so that follower
            // must remain an instruction of its own.
            if (jumps(in.exec))
                landedOn[size_t(in.target)] = true;
        }
        for (const Slot &s : p_.args)
            count(s);
        for (int i = 0; i + 1 < p_.count; ++i) {
            Instr &in = p_.code[size_t(i)];
            Instr &follower = p_.code[size_t(i) + 1];
            if (!producesValue(in.exec) || landedOn[size_t(i) + 1] || readers[size_t(i)] != 1 ||
                follower.b.kind != SlotKind::Temp || follower.b.index != uint32_t(i))
                continue;
            // If 4 is R5 = A + B and 5 is V = R5, instruction 4 now writes V and 5 turns into
            // Nothing.
            if (follower.exec == Exec::Assign) {
                in.assigns = true;
                in.out = follower.a;
                follower.exec = Exec::Nothing;
            } else if (follower.exec == Exec::Condition && isComparison(in.exec)) {
                // The destination stays the temporary here: the comparison's result can still be
                // the value of the run.
                in.branches = true;
                in.target = follower.target;
                follower.exec = Exec::Nothing;
            }
        }
    }

    // Every instruction's next one, and every jump's target, skip the instructions that do
    // nothing.
    void linkNext()
    {
        // doing[i] is the first instruction from i on that does something, filled from the end
        // backwards. If only 5 is Nothing, doing[5] is 6, so instruction 4 goes on with 6. The
        // entry at count stands for End.
        std::vector<int32_t> doing(size_t(p_.count) + 1, p_.count);
        for (int i = p_.count - 1; i >= 0; --i)
            doing[size_t(i)] = p_.code[size_t(i)].exec == Exec::Nothing ? doing[size_t(i) + 1] : i;
        const Instr *code = p_.code.data();
        for (int i = 0; i < p_.count; ++i) {
            Instr &in = p_.code[size_t(i)];
            in.next = code + doing[size_t(i) + 1];
            // The ENDFOR handler needs the FOR's own record, with its limit, step and counter, so
            // the address of the FOR is kept.
            if (in.exec == Exec::EndFor) {
                in.jump = code + in.target; // its FOR
                in.backward = true;
            } else if (jumps(in.exec) || in.branches) {
                // A target equal to i counts as backward as well, so an instruction jumping to
                // itself can be cancelled.
                in.target = doing[size_t(in.target)];
                in.jump = code + in.target;
                in.backward = in.target <= i;
            }
        }
        p_.start = code + doing[0];
    }

    void lowerOne(const TOperInfo &op, int i)
    {
        Instr &in = p_.code[size_t(i)];
        in.op = op.opcode;
        in.target = op.target;
        // A target equal to count is allowed: it is the End entry and finishes the run.
        if (isJump(op.opcode) && (op.target < 0 || op.target > p_.count))
            brokenProgram(QStringLiteral("переход %1 в команде %2").arg(op.target).arg(i));
        in.a = slot(op.op1);
        in.b = slot(op.op2);
        if (op.opcode == Tok::StdCall || op.opcode == Tok::PayrollCall)
            lowerCall(op, in);
        else if (op.opcode == Tok::For) {
            // For a FOR, index is the number of the loop variable, op1 the limit and op2 the step.
            // The variable counts towards minVars like one named in an operand.
            in.aux = op.index;
            if (int(op.index) + 1 > p_.minVars)
                p_.minVars = int(op.index) + 1;
        } else if (op.opcode == Tok::Assign) {
            in.aux = op.index;
            // The assignment writes through the pointer of op1. A field has none, and a constant
            // or temporary would be overwritten in the compact program itself.
            if (op.index == 1 && op.op1.kind != Tok::Variable)
                brokenProgram(QStringLiteral("присваивание в команде %1").arg(i));
        } else if (op.opcode == Tok::Replace && op.op1.kind != Tok::Field) {
            // writeField uses the slot's index as a place in fields, so another kind of slot would
            // pick a wrong entry.
            brokenProgram(QStringLiteral("REPLACE в команде %1").arg(i));
        }
    }

    void lowerCall(const TOperInfo &op, Instr &in)
    {
        const bool payroll = op.opcode == Tok::PayrollCall;
        const auto &table = payroll ? UserFunctions() : StdFunctions();
        // The arguments must fit the interpreter's argBuf_ and really be present in the
        // instruction. The checks also come before the values are narrowed below.
        if (op.index >= table.size() || op.argCount > kMaxCallArgs || op.argCount > op.args.size())
            brokenProgram(QStringLiteral("вызов функции %1").arg(op.index));
        in.row = uint16_t(op.index);
        in.argc = uint8_t(op.argCount);
        in.body = table[op.index].body;
        // The arguments of one call lie side by side in p_.args: with firstArg 12 and argc 3 it
        // reads places 12, 13 and 14.
        in.firstArg = uint32_t(p_.args.size());
        for (int k = 0; k < op.argCount; ++k)
            p_.args.push_back(slot(op.args[size_t(k)]));
    }

    // A FOR entered through its initialisation starts afresh: its loop head clears the pass
    // count, and the backward jumps of the loop go past the head.
    void linkForHeads()
    {
        // Take a head at 3, its FOR at 4 and the ENDFOR at 9 with target 3. The FOR is recognised
        // by its own target, 10, the place after this ENDFOR; the FOR of a nested loop leaves to
        // another place. The head then keeps 4 in aux.
        for (int e = 0; e < p_.count; ++e) {
            Instr &end = p_.code[size_t(e)];
            if (end.op != Tok::EndFor || end.target >= p_.count ||
                p_.code[size_t(end.target)].op != Tok::ForHead)
                continue;
            const int head = end.target;
            for (int f = head + 1; f < e; ++f) {
                if (p_.code[size_t(f)].op == Tok::For && p_.code[size_t(f)].target == e + 1) {
                    p_.code[size_t(head)].aux = f;
                    break;
                }
            }
        }
        // In the same example the jumps back to 3 now go to 4. Otherwise each pass would clear the
        // count, and the FOR would take it for the first one and never step. This follows the
        // search above, which finds the heads by the unchanged targets.
        for (int j = 0; j < p_.count; ++j) {
            Instr &in = p_.code[size_t(j)];
            if (isJump(in.op) && in.target <= j && in.target < p_.count &&
                p_.code[size_t(in.target)].op == Tok::ForHead)
                ++in.target;
        }
    }

    CompactProgram &p_;
};

// Above 0 while a program runs, above 1 when one run has started another.
int gRunDepth = 0;

// Counts down after an exception too. Otherwise RunInProgress would stay true and later runs would
// no longer clear the common cancel flag.
struct DepthGuard
{
    DepthGuard() { ++gRunDepth; }
    ~DepthGuard() { --gRunDepth; }
};

} // namespace

bool RunInProgress()
{
    return gRunDepth > 0;
}

// The state of one run. RunProgram makes a new object each time, so a nested run has its own
// argument buffer and field values. Temporaries and pass counts live in the CompactProgram instead
// and stay there between runs.
class Interpreter
{
public:
    // An analyzer with a cancel flag of its own is stopped by that one, the others by the common
    // flag.
    Interpreter(TLexicalAnalyzer &a, CompactProgram &p, TVars &vars)
        : a_(a), p_(p), vars_(vars), cancel_(a.cancel_ ? a.cancel_ : &cancelFlag())
    {
    }

    void run(Value &result);

private:
    // Yields the value behind the slot's pointer, or reads a field into scratch. A reference to
    // scratch holds only until the next fetch into it, which is why two operands need s1_ and s2_.
    const Value &fetch(const Slot &s, Value &scratch)
    {
        if (s.ptr)
            return *s.ptr;
        scratch = readField(s.index);
        return scratch;
    }

    Value readField(uint32_t index);
    void writeField(const Slot &s, const Value &v);
    Value call(const Instr &in);
    bool forStep(const Instr &in);
    void binary(const Instr &in);
    bool logic(const Instr &in, bool &truth);
    void assign(const Instr &in, Value &lastAssigned);
    const Instr *endFor(const Instr &loop);
    // Called at ENDFOR and on backward jumps, so a loop can be stopped while straight code pays
    // nothing. Relaxed order is enough, as only the flag's own value matters here.
    void checkCancel()
    {
        pollTick();
        if (cancel_->load(std::memory_order_relaxed))
            throw ERunError(QStringLiteral("Выполнение программы прервано"), "EAbort");
    }
    [[noreturn]] void fieldNotFound(uint32_t index);

    TLexicalAnalyzer &a_;
    CompactProgram &p_;
    TVars &vars_;
    std::atomic<bool> *cancel_;
    Value argBuf_[kMaxCallArgs];
    Value s1_, s2_; // fields read for an instruction
};

void Interpreter::fieldNotFound(uint32_t index)
{
    const auto &f = p_.fields[index];
    a_.RaiseSyntaxError(QStringLiteral("Не нахожу поле БД ") + fromCp1251(f.first) + "." +
                            fromCp1251(f.second),
                        0, QString());
}

// In archive mode a read of the pay month table goes to its archive. Without work areas, or when
// no table is found, the run ends with the message naming alias and field.
Value Interpreter::readField(uint32_t index)
{
    const auto &f = p_.fields[index];
    WorkAreas *areas = a_.workAreas_;
    FieldTable *table = areas ? areas->tableForRead(f.first) : nullptr;
    if (table && a_.archiveMode_ && table->isPayMonthTable())
        table = areas->payMonthArchive();
    if (!table)
        fieldNotFound(index);
    // The language's own errors pass unchanged with their text and code; only other exceptions are
    // turned into a run error, with the message prefix in front.
    try {
        return table->readField(f.second);
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw ERunError(a_.prefix_ + QStringLiteral("\nВозникло исключение ") +
                            QString::fromUtf8(e.what()),
                        "EEngineError");
    }
}

// Asks for the table through tableForWrite; archiveMode_ is consulted for reads only.
void Interpreter::writeField(const Slot &s, const Value &v)
{
    const auto &f = p_.fields[s.index];
    WorkAreas *areas = a_.workAreas_;
    FieldTable *table = areas ? areas->tableForWrite(f.first) : nullptr;
    if (!table)
        fieldNotFound(s.index);
    try {
        table->writeField(f.second, v);
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw ERunError(QString::fromUtf8(e.what()), "EEngineError");
    }
}

// Copies the arguments into argBuf_ in order, then calls the body. Values of earlier calls may
// remain beyond argc, so a body has to respect the count, as CallContext::arg does.
Value Interpreter::call(const Instr &in)
{
    Value scratch;
    for (int k = 0; k < in.argc; ++k) {
        const Slot &s = p_.args[in.firstArg + uint32_t(k)];
        if (s.kind != SlotKind::Field) {
            argBuf_[k] = fetch(s, scratch);
            continue;
        }
        // A failing argument ends the run; the call is not made.
        try {
            argBuf_[k] = readField(s.index);
        } catch (const Error &e) {
            // The message counts parameters from 1: k = 1 in a call with three arguments is
            // reported as parameter 2 of 3.
            throw ERunError(a_.prefix_ + QStringLiteral("Функция %1, Параметр %2 из %3\n"
                                                        "Возникло исключение %4")
                                             .arg(in.row)
                                             .arg(k + 1)
                                             .arg(in.argc)
                                             .arg(e.message()),
                            "EArgumentError");
        }
    }
    CallContext ctx;
    ctx.args = argBuf_;
    ctx.argc = in.argc;
    ctx.analyzer = &a_;
    ctx.row = in.row;
    ctx.payroll = in.op == Tok::PayrollCall;
    try {
        return in.body(ctx);
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw ERunError(QString::fromUtf8(e.what()));
    }
}

// One pass of a FOR: step (from the second pass on), store, test. True to stay in the loop.
bool Interpreter::forStep(const Instr &in)
{
    // A count of 0 marks the first pass, when the variable holds its starting value and must not
    // be stepped. From 1 to 3 by 1 the test sees 1, 2, 3 and 4; at 4 the count goes back to 0 and
    // the variable keeps 4.
    int32_t &passes = *in.passes;
    Value &var = *in.loopVar;
    // The usual loop: numbers everywhere.
    if (in.a.kind != SlotKind::Field && in.b.kind != SlotKind::Field) {
        // Limit and step are read afresh on each pass, so a change the body makes to a variable
        // used there takes effect.
        const Value &limitValue = *in.a.ptr;
        const Value &stepValue = *in.b.ptr;
        if (limitValue.kind() == ValueKind::Number && stepValue.kind() == ValueKind::Number &&
            var.kind() == ValueKind::Number) {
            const double step = stepValue.rawNumber();
            double v = var.rawNumber();
            if (passes > 0) {
                v += step;
                var.setNumber(v);
            }
            ++passes;
            // A step of 0 is tested like a negative one: from 1 with limit 3 the body is not
            // entered at all, from 3 with limit 1 the test alone does not end the loop.
            if (step > 0 ? v > limitValue.rawNumber() : v < limitValue.rawNumber()) {
                passes = 0;
                return false;
            }
            return true;
        }
    }
    // The general way, for fields and other kinds of value: limit and step are converted to
    // floating numbers.
    const double limit = fetch(in.a, s1_).toNumber();
    const double step = fetch(in.b, s2_).toNumber();
    if (passes > 0) {
        // A variable of another kind is stepped by the general operator, which also decides the
        // kind of the sum.
        if (var.kind() == ValueKind::Number)
            var = Value::number(var.rawNumber() + step);
        else
            var = applyBinary(BinaryOp::Plus, var, Value::number(step));
    }
    ++passes;
    const double v = var.toNumber();
    if (step > 0 ? v > limit : v < limit) {
        passes = 0;
        return false;
    }
    return true;
}

namespace {

// Arithmetic and comparisons of two floating numbers without the general conversions.
inline bool fastNumeric(uint8_t op, double x, double y, Value &out)
{
    // A false answer leaves out untouched and sends the caller to applyBinary. That happens for
    // opcodes not listed, a zero divisor and a result that is not finite, such as 1e308 * 10.
    switch (op) {
    case Tok::Equal:
        out.setLogical(x == y);
        return true;
    case Tok::Less:
        out.setLogical(x < y);
        return true;
    case Tok::Greater:
        out.setLogical(x > y);
        return true;
    case Tok::LessEqual:
        out.setLogical(x <= y);
        return true;
    case Tok::GreaterEqual:
        out.setLogical(x >= y);
        return true;
    case Tok::NotEqual:
        out.setLogical(x != y);
        return true;
    case Tok::Plus:
        x += y;
        break;
    case Tok::Minus:
        x -= y;
        break;
    case Tok::Times:
        x *= y;
        break;
    case Tok::Divide:
        if (y == 0)
            return false; // the general path reports it
        x /= y;
        break;
    default:
        return false;
    }
    if (!std::isfinite(x))
        return false;
    out.setNumber(x);
    return true;
}

// For two logicals Xor and NotEqual are the same thing. Opcodes not listed, such as Less, are left
// to applyBinary.
inline bool fastLogical(uint8_t op, bool x, bool y, Value &out)
{
    switch (op) {
    case Tok::And:
        out.setLogical(x && y);
        return true;
    case Tok::Or:
        out.setLogical(x || y);
        return true;
    case Tok::Xor:
    case Tok::NotEqual:
        out.setLogical(x != y);
        return true;
    case Tok::Equal:
        out.setLogical(x == y);
        return true;
    default:
        return false;
    }
}

inline bool isTrue(const Value &v)
{
    return v.kind() == ValueKind::Logical ? v.rawLogical() : v.toCondition();
}

} // namespace

void Interpreter::binary(const Instr &in)
{
    const Value &x = fetch(in.a, s1_);
    const Value &y = fetch(in.b, s2_);
    // This may be the same Value as x or y, as in V = V + 1 after merging. The fast functions take
    // their operands by value, and the general result is complete before it is stored.
    Value &out = *in.out.ptr;
    bool done = false;
    if (x.kind() == ValueKind::Number && y.kind() == ValueKind::Number)
        done = fastNumeric(in.op, x.rawNumber(), y.rawNumber(), out);
    else if (x.kind() == ValueKind::Logical && y.kind() == ValueKind::Logical)
        done = fastLogical(in.op, x.rawLogical(), y.rawLogical(), out);
    // The cast relies on BinaryOp having the same numbers as the opcodes.
    if (!done)
        out = applyBinary(BinaryOp(in.op), x, y);
}

// AND, OR: true when the result is a logical, put into `truth` for a condition after it.
inline bool Interpreter::logic(const Instr &in, bool &truth)
{
    // The pointers can be used unchecked because chooseExec sends an operator with a field operand
    // to Binary.
    const Value &x = *in.a.ptr, &y = *in.b.ptr;
    if (x.kind() == ValueKind::Logical && y.kind() == ValueKind::Logical) {
        truth = in.exec == Exec::And ? x.rawLogical() && y.rawLogical()
                                     : x.rawLogical() || y.rawLogical();
        in.out.ptr->setLogical(truth);
        return true;
    }
    binary(in); // whole numbers bit by bit
    // With no condition merged in, nobody asks for the truth of the result, so it is not
    // converted.
    if (!in.branches)
        return false;
    truth = isTrue(*in.out.ptr);
    return true;
}

inline void Interpreter::assign(const Instr &in, Value &lastAssigned)
{
    const Value &v = fetch(in.b, s1_);
    if (v.kind() == ValueKind::Number) {
        lastAssigned.setNumber(v.rawNumber());
        in.a.ptr->setNumber(v.rawNumber());
    } else {
        lastAssigned = v;
        *in.a.ptr = lastAssigned;
    }
}

// ENDFOR: what jumping back to its FOR would do, without the jump; the usual loop of numbers
// inline. Returns the instruction to go on with.
inline const Instr *Interpreter::endFor(const Instr &loop)
{
    checkCancel();
    // The argument is the FOR, not the ENDFOR: its next is the start of the body and its jump the
    // way out. A pass count of 0 is left to forStep, which then tests without stepping. At 3, with
    // limit 3 and step 1, the variable becomes 4 and the loop ends.
    Value &var = *loop.loopVar;
    if (loop.a.kind != SlotKind::Field && loop.b.kind != SlotKind::Field &&
        var.kind() == ValueKind::Number && loop.a.ptr->kind() == ValueKind::Number &&
        loop.b.ptr->kind() == ValueKind::Number && *loop.passes > 0) {
        const double step = loop.b.ptr->rawNumber(), limit = loop.a.ptr->rawNumber();
        const double v = var.rawNumber() + step;
        var.setNumber(v);
        if (step > 0 ? v > limit : v < limit) {
            *loop.passes = 0;
            return loop.jump;
        }
        ++*loop.passes;
        return loop.next;
    }
    return forStep(loop) ? loop.next : loop.jump;
}

// The run loop dispatches with a table of label addresses (a GCC and Clang extension): every
// handler ends in its own indirect jump to the next one, which the processor predicts far
// better than one shared switch.
void Interpreter::run(Value &result)
{
    // The value of an empty program. It also stays in result when the run ends with an exception.
    result = Value::logical(true);
    if (p_.count == 0)
        return;
    if (vars_.Count() < p_.minVars)
        throw ERunError(QStringLiteral("Программа откомпилирована для другого набора переменных"),
                        "EInvalidProgram");
    // Has to follow the count check, since it takes addresses of variables up to number minVars -
    // 1.
    Lowering::bindStore(p_, vars_);
    // The value the run gives when it ends without RETURN: the last one made or assigned.
    const Value *last = nullptr;
    // A copy, because the variable may change later, for instance by the step of a FOR, and the
    // value of the run must not change with it. Temporaries need no copy; last points into
    // results.
    Value lastAssigned;

    // Indexed by Exec, so the labels must stand in exactly the order of its values.
    static const void *const handlers[] = {
        &&Add,       &&Subtract,     &&Multiply, &&Divide, &&Equal,     &&Less,   &&Greater,
        &&LessEqual, &&GreaterEqual, &&NotEqual, &&And,    &&Or,        &&Binary, &&Call,
        &&Copy,      &&Assign,       &&Replace,  &&Return, &&Condition, &&Jump,   &&For,
        &&EndFor,    &&ForHead,      &&Nothing,  &&End};
    // Notices a missing or extra label, but not two in the wrong order.
    static_assert(sizeof handlers / sizeof *handlers == size_t(Exec::End) + 1);
// The do-while form makes it one statement after an if. A computed goto runs no destructors, so
// handlers keep their Values in s1_, s2_ and lastAssigned, not in locals of a block.
#define GO(to)                                                                                     \
    do {                                                                                           \
        ip = (to);                                                                                 \
        goto *handlers[size_t(ip->exec)];                                                          \
    } while (0)
// An operator of two numbers inline; anything else through the general operator. The result
// is stored after both operands were read (it may be one of them).
#define ARITHMETIC(expr, op)                                                                       \
    {                                                                                              \
        const Value &x = *ip->a.ptr, &y = *ip->b.ptr;                                              \
        if (x.kind() == ValueKind::Number && y.kind() == ValueKind::Number) {                      \
            const double a = x.rawNumber(), b = y.rawNumber();                                     \
            const double r = (expr);                                                               \
            if (std::isfinite(r)) {                                                                \
                ip->out.ptr->setNumber(r);                                                         \
                goto made;                                                                         \
            }                                                                                      \
        }                                                                                          \
        *ip->out.ptr = applyBinary(op, x, y);                                                      \
        goto made;                                                                                 \
    }
// Leaves the outcome both in the destination and in truth, where a merged condition takes it. The
// general comparison has to give a logical, as its raw value is read without a check.
#define COMPARISON(expr, op)                                                                       \
    {                                                                                              \
        const Value &x = *ip->a.ptr, &y = *ip->b.ptr;                                              \
        if (x.kind() == ValueKind::Number && y.kind() == ValueKind::Number) {                      \
            const double a = x.rawNumber(), b = y.rawNumber();                                     \
            truth = (expr);                                                                        \
            ip->out.ptr->setLogical(truth);                                                        \
        } else {                                                                                   \
            *ip->out.ptr = applyBinary(op, x, y);                                                  \
            truth = ip->out.ptr->rawLogical();                                                     \
        }                                                                                          \
        goto compared;                                                                             \
    }

    const Instr *ip = p_.start;
    bool truth = false;
    goto *handlers[size_t(ip->exec)];

Add:
    ARITHMETIC(a + b, BinaryOp::Plus)
Subtract:
    ARITHMETIC(a - b, BinaryOp::Minus)
Multiply:
    ARITHMETIC(a * b, BinaryOp::Times)
Divide:
    // NAN fails the isfinite test in ARITHMETIC, which leads to applyBinary.
    ARITHMETIC(b != 0 ? a / b : NAN, BinaryOp::Divide) // 0: the general path reports it
Equal:
    COMPARISON(a == b, BinaryOp::Equal)
Less:
    COMPARISON(a < b, BinaryOp::Less)
Greater:
    COMPARISON(a > b, BinaryOp::Greater)
LessEqual:
    COMPARISON(a <= b, BinaryOp::LessEqual)
GreaterEqual:
    COMPARISON(a >= b, BinaryOp::GreaterEqual)
NotEqual:
    COMPARISON(a != b, BinaryOp::NotEqual)
And:
// Both share one handler; logic tells them apart by exec.
Or:
    if (logic(*ip, truth))
        goto compared;
    goto made;
Binary:
    // Goes on to made without a branch: conditions are merged only with handlers from Equal to Or,
    // so after a comparison with a field the condition is still a separate instruction.
    binary(*ip);
    goto made;
Call:
    *ip->out.ptr = call(*ip);
    // The destination is written only when the body returns; if it throws, the old value stays.
    goto made;
Copy:
    *ip->out.ptr = fetch(ip->a, s1_);
    goto made;
Assign:
    assign(*ip, lastAssigned);
    last = &lastAssigned;
    GO(ip->next);
// Leaves last alone: a REPLACE does not change the value of the run.
Replace:
    writeField(ip->a, fetch(ip->b, s1_));
    GO(ip->next);
Return:
    result = fetch(ip->b, s1_);
    return;
// Only tests a value made elsewhere, so last keeps what it had.
Condition:
    truth = isTrue(fetch(ip->b, s1_));
    goto branch;
Jump:
    if (ip->backward)
        checkCancel();
    GO(ip->jump);
// Here jump is the FOR to be stepped, not the place to go on; endFor picks that.
EndFor:
    GO(endFor(*ip->jump));
// Reached on entry to the loop, and on each pass when its ENDFOR is a plain jump.
For:
    GO(forStep(*ip) ? ip->next : ip->jump);
// A loop left by EXIT or RETURN keeps its count, even into the next run. With 2 left over, a new
// start of the FOR would step the starting value before its first test.
ForHead:
    *ip->passes = 0;
    GO(ip->next);
// linkNext leads every path past these instructions; the label keeps the table complete.
Nothing:
    GO(ip->next);

compared:
    if (!ip->branches)
        goto made;
    last = ip->out.ptr; // a comparison that branches never assigns
branch:
    // True goes on to the next instruction, false takes the jump. For a merged comparison next
    // already lies beyond the absorbed condition.
    if (truth)
        GO(ip->next);
    if (ip->backward)
        checkCancel();
    GO(ip->jump);

made:
    // An absorbed assignment has written the variable already; what remains is to note the value
    // as assign() would.
    if (ip->assigns) {
        const Value &v = *ip->out.ptr;
        if (v.kind() == ValueKind::Number)
            lastAssigned.setNumber(v.rawNumber());
        else
            lastAssigned = v;
        last = &lastAssigned;
    } else {
        last = ip->out.ptr;
    }
    GO(ip->next);

// Reached without RETURN. A program that made no value, such as one with only REPLACE of a
// constant, gives a default Value.
End:
    result = last ? *last : Value();
#undef GO
#undef ARITHMETIC
#undef COMPARISON
}

void TLexicalAnalyzer::RunProgram(int count, Program &program, Value &result)
{
    if (!CurrentVars)
        throw ERunError(QStringLiteral("Не задан набор переменных программы"), "EInvalidProgram");
    RunProgram(count, program, *CurrentVars, result);
}

void TLexicalAnalyzer::RunProgram(int count, Program &program, TVars &vars, Value &result)
{
    // A count below the program's size is allowed: only the first count instructions are lowered
    // and run.
    if (count < 0 || count > program.count())
        throw ERunError(QStringLiteral("Программа повреждена: число команд %1").arg(count),
                        "EInvalidProgram");
    if (!program.compact_ || program.compact_->count != count) {
        // Built aside and stored only when lowering succeeds, so a damaged program leaves no
        // half-made form behind.
        auto compact = std::make_unique<CompactProgram>();
        Lowering(*compact).lower(program.ops, count);
        program.compact_ = std::move(compact);
    }
    // Only the outermost run clears the common flag; a nested one would wipe out a request to stop
    // the run around it. An analyzer's own flag is not cleared here.
    if (gRunDepth == 0 && !cancel_)
        cancelFlag().store(false, std::memory_order_relaxed);
    DepthGuard depth;
    // The store this run works on stays current for the whole run, whatever a called function
    // makes current meanwhile.
    CurrentVarsScope scope(&vars);
    Interpreter(*this, *program.compact_, vars).run(result);
}

} // namespace lang
