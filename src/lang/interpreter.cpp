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
void Program::reset()
{
    compact_.reset();
}

namespace {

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

class Lowering
{
public:
    explicit Lowering(CompactProgram &p) : p_(p) {}

    Slot slot(const TOperand &o)
    {
        switch (o.kind) {
        case Tok::Variable:
            if (int(o.index) + 1 > p_.minVars)
                p_.minVars = int(o.index) + 1;
            return {SlotKind::Var, o.index};
        case Tok::Temporary:
            if (o.temporary < 1 || int(o.temporary) > p_.count)
                brokenProgram(QStringLiteral("R%1").arg(o.temporary));
            return {SlotKind::Temp, uint32_t(o.temporary - 1)};
        case Tok::Field:
            p_.fields.emplace_back(o.alias, o.field);
            return {SlotKind::Field, uint32_t(p_.fields.size() - 1)};
        default:
            p_.consts.push_back(o.value);
            return {SlotKind::Const, uint32_t(p_.consts.size() - 1)};
        }
    }

    void lower(const std::vector<TOperInfo> &ops, int count)
    {
        p_.count = count;
        p_.code.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            lowerOne(ops[size_t(i)], i);
        linkForHeads();
        p_.results.assign(size_t(count), Value());
        p_.passCounts.assign(size_t(count), 0);
        pointConstants();
    }

    // Variables are bound to the store of a run (bindStore); constants and results for good.
    static void bindStore(CompactProgram &p, TVars &vars)
    {
        if (p.boundStore == vars.serial())
            return;
        auto bind = [&](Slot &s) {
            if (s.kind == SlotKind::Var)
                s.ptr = &vars.slot(int(s.index));
        };
        for (Instr &in : p.code) {
            bind(in.a);
            bind(in.b);
            if (in.op == Tok::For)
                in.loopVar = &vars.slot(in.aux);
        }
        for (Slot &s : p.args)
            bind(s);
        p.boundStore = vars.serial();
    }

private:
    void pointConstants()
    {
        auto point = [&](Slot &s) {
            if (s.kind == SlotKind::Const)
                s.ptr = &p_.consts[s.index];
            else if (s.kind == SlotKind::Temp)
                s.ptr = &p_.results[s.index];
        };
        for (Instr &in : p_.code) {
            point(in.a);
            point(in.b);
        }
        for (Slot &s : p_.args)
            point(s);
    }

    void lowerOne(const TOperInfo &op, int i)
    {
        Instr &in = p_.code[size_t(i)];
        in.op = op.opcode;
        in.target = op.target;
        if (isJump(op.opcode) && (op.target < 0 || op.target > p_.count))
            brokenProgram(QStringLiteral("переход %1 в команде %2").arg(op.target).arg(i));
        in.a = slot(op.op1);
        in.b = slot(op.op2);
        if (op.opcode == Tok::StdCall || op.opcode == Tok::PayrollCall)
            lowerCall(op, in);
        else if (op.opcode == Tok::For) {
            in.aux = op.index;
            if (int(op.index) + 1 > p_.minVars)
                p_.minVars = int(op.index) + 1;
        } else if (op.opcode == Tok::Assign) {
            in.aux = op.index;
            if (op.index == 1 && op.op1.kind != Tok::Variable)
                brokenProgram(QStringLiteral("присваивание в команде %1").arg(i));
        } else if (op.opcode == Tok::Replace && op.op1.kind != Tok::Field) {
            brokenProgram(QStringLiteral("REPLACE в команде %1").arg(i));
        }
    }

    void lowerCall(const TOperInfo &op, Instr &in)
    {
        const bool payroll = op.opcode == Tok::PayrollCall;
        const auto &table = payroll ? UserFunctions() : StdFunctions();
        if (op.index >= table.size() || op.argCount > kMaxCallArgs)
            brokenProgram(QStringLiteral("вызов функции %1").arg(op.index));
        in.row = op.index;
        in.argc = uint8_t(op.argCount);
        in.body = table[op.index].body;
        in.firstArg = uint32_t(p_.args.size());
        for (int k = 0; k < op.argCount; ++k)
            p_.args.push_back(slot(op.args[size_t(k)]));
    }

    // A FOR entered through its initialisation starts afresh: its loop head clears the pass
    // count, and the backward jumps of the loop go past the head.
    void linkForHeads()
    {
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
        for (int j = 0; j < p_.count; ++j) {
            Instr &in = p_.code[size_t(j)];
            if (isJump(in.op) && in.target <= j && in.target < p_.count &&
                p_.code[size_t(in.target)].op == Tok::ForHead)
                ++in.target;
        }
    }

    CompactProgram &p_;
};

int gRunDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++gRunDepth; }
    ~DepthGuard() { --gRunDepth; }
};

} // namespace

class Interpreter
{
public:
    Interpreter(TLexicalAnalyzer &a, CompactProgram &p, TVars &vars)
        : a_(a), p_(p), vars_(vars), cancel_(a.cancel_ ? a.cancel_ : &cancelFlag())
    {
    }

    void run(Value &result);

private:
    const Value &fetch(const Slot &s, Value &scratch)
    {
        if (s.ptr)
            return *s.ptr;
        scratch = readField(s.index);
        return scratch;
    }

    // The most frequent operators with their number-number case inline; everything else goes
    // through the general operator.
    template <class F> void arithmetic(const Instr &in, Value &out, F f)
    {
        Value s1, s2;
        const Value &x = fetch(in.a, s1);
        const Value &y = fetch(in.b, s2);
        if (x.kind() == ValueKind::Number && y.kind() == ValueKind::Number) {
            const double r = f(x.rawNumber(), y.rawNumber());
            if (std::isfinite(r)) {
                out.setNumber(r);
                return;
            }
        }
        out = applyBinary(BinaryOp(in.op), x, y);
    }
    template <class F> void comparison(const Instr &in, Value &out, F f)
    {
        Value s1, s2;
        const Value &x = fetch(in.a, s1);
        const Value &y = fetch(in.b, s2);
        if (x.kind() == ValueKind::Number && y.kind() == ValueKind::Number)
            out.setLogical(f(x.rawNumber(), y.rawNumber()));
        else
            out = applyBinary(BinaryOp(in.op), x, y);
    }

    Value readField(uint32_t index);
    void writeField(const Slot &s, const Value &v);
    Value call(const Instr &in);
    bool forStep(int i, const Instr &in);
    void checkCancel()
    {
        if (cancel_->load(std::memory_order_relaxed))
            throw ERunError(QStringLiteral("Выполнение программы прервано"), "EAbort");
    }
    [[noreturn]] void fieldNotFound(uint32_t index);

    TLexicalAnalyzer &a_;
    CompactProgram &p_;
    TVars &vars_;
    std::atomic<bool> *cancel_;
    Value argBuf_[kMaxCallArgs];
};

void Interpreter::fieldNotFound(uint32_t index)
{
    const auto &f = p_.fields[index];
    a_.RaiseSyntaxError(QStringLiteral("Не нахожу поле БД ") + fromCp1251(f.first) + "." +
                            fromCp1251(f.second),
                        0, QString());
}

Value Interpreter::readField(uint32_t index)
{
    const auto &f = p_.fields[index];
    WorkAreas *areas = a_.workAreas_;
    FieldTable *table = areas ? areas->tableForRead(f.first) : nullptr;
    if (table && a_.archiveMode_ && table->isPayMonthTable())
        table = areas->payMonthArchive();
    if (!table)
        fieldNotFound(index);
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
bool Interpreter::forStep(int i, const Instr &in)
{
    // The usual loop: numbers everywhere.
    if (in.a.kind != SlotKind::Field && in.b.kind != SlotKind::Field) {
        Value unused;
        const Value &limitValue = fetch(in.a, unused);
        const Value &stepValue = fetch(in.b, unused);
        Value &var = *in.loopVar;
        if (limitValue.kind() == ValueKind::Number && stepValue.kind() == ValueKind::Number &&
            var.kind() == ValueKind::Number) {
            const double step = stepValue.rawNumber();
            int32_t &passes = p_.passCounts[size_t(i)];
            double v = var.rawNumber();
            if (passes > 0) {
                v += step;
                var.setNumber(v);
            }
            ++passes;
            if (step > 0 ? v > limitValue.rawNumber() : v < limitValue.rawNumber()) {
                passes = 0;
                return false;
            }
            return true;
        }
    }
    Value s1, s2;
    const double limit = fetch(in.a, s1).toNumber();
    const Value &stepValue = fetch(in.b, s2);
    const double step = stepValue.toNumber();
    Value &var = *in.loopVar;
    int32_t &passes = p_.passCounts[size_t(i)];
    if (passes > 0) {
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

void Interpreter::run(Value &result)
{
    result = Value::logical(true);
    if (p_.count == 0)
        return;
    if (vars_.Count() < p_.minVars)
        throw ERunError(QStringLiteral("Программа откомпилирована для другого набора переменных"),
                        "EInvalidProgram");
    Lowering::bindStore(p_, vars_);
    int last = -1; // instruction whose result is the last value; -2: lastAssigned
    Value lastAssigned;
    Value s1, s2;
    int i = 0;
    const int count = p_.count;
    const Instr *code = p_.code.data();
    Value *results = p_.results.data();
    while (i < count) {
        const Instr &in = code[i];
        const uint8_t op = in.op;
        switch (op) {
        case Tok::Plus:
            arithmetic(in, results[i], [](double a, double b) { return a + b; });
            last = i++;
            continue;
        case Tok::Minus:
            arithmetic(in, results[i], [](double a, double b) { return a - b; });
            last = i++;
            continue;
        case Tok::Times:
            arithmetic(in, results[i], [](double a, double b) { return a * b; });
            last = i++;
            continue;
        case Tok::Less:
            comparison(in, results[i], [](double a, double b) { return a < b; });
            last = i++;
            continue;
        case Tok::Greater:
            comparison(in, results[i], [](double a, double b) { return a > b; });
            last = i++;
            continue;
        case Tok::Equal:
            comparison(in, results[i], [](double a, double b) { return a == b; });
            last = i++;
            continue;
        default:
            break;
        }
        if (op <= Tok::Xor) {
            const Value &x = fetch(in.a, s1);
            const Value &y = fetch(in.b, s2);
            Value &out = results[i];
            bool done = false;
            if (x.kind() == ValueKind::Number && y.kind() == ValueKind::Number)
                done = fastNumeric(op, x.rawNumber(), y.rawNumber(), out);
            else if (x.kind() == ValueKind::Logical && y.kind() == ValueKind::Logical)
                done = fastLogical(op, x.rawLogical(), y.rawLogical(), out);
            if (!done)
                out = applyBinary(BinaryOp(op), x, y);
            last = i++;
            continue;
        }
        switch (op) {
        case Tok::StdCall:
        case Tok::PayrollCall:
            results[i] = call(in);
            last = i++;
            break;
        case Tok::Copy:
            results[i] = fetch(in.a, s1);
            last = i++;
            break;
        case Tok::Assign:
            if (in.aux == 1) {
                const Value &v = fetch(in.b, s1);
                if (v.kind() == ValueKind::Number) {
                    lastAssigned.setNumber(v.rawNumber());
                    in.a.ptr->setNumber(v.rawNumber());
                } else {
                    lastAssigned = v;
                    *in.a.ptr = lastAssigned;
                }
                last = -2;
            }
            ++i;
            break;
        case Tok::Replace:
            writeField(in.a, fetch(in.b, s1));
            ++i;
            break;
        case Tok::Return:
            result = fetch(in.b, s1);
            return;
        case Tok::If:
        case Tok::Case:
        case Tok::DoWhile:
            if (isTrue(fetch(in.b, s1))) {
                ++i;
                break;
            }
            [[fallthrough]];
        case Tok::Else:
        case Tok::EndDo:
        case Tok::EndFor:
        case Tok::Loop:
        case Tok::Exit:
        case Tok::Reserved51:
        case Tok::CaseJump:
            if (in.target <= i)
                checkCancel();
            i = in.target;
            break;
        case Tok::For:
            i = forStep(i, in) ? i + 1 : in.target;
            break;
        case Tok::ForHead:
            if (in.aux >= 0)
                p_.passCounts[size_t(in.aux)] = 0;
            ++i;
            break;
        default:
            ++i;
            break;
        }
    }
    if (last >= 0)
        result = p_.results[size_t(last)];
    else if (last == -2)
        result = lastAssigned;
    else
        result = Value();
}

void TLexicalAnalyzer::RunProgram(int count, Program &program, Value &result)
{
    if (!CurrentVars)
        throw ERunError(QStringLiteral("Не задан набор переменных программы"), "EInvalidProgram");
    RunProgram(count, program, *CurrentVars, result);
}

void TLexicalAnalyzer::RunProgram(int count, Program &program, TVars &vars, Value &result)
{
    if (count < 0 || count > program.count())
        throw ERunError(QStringLiteral("Программа повреждена: число команд %1").arg(count),
                        "EInvalidProgram");
    if (!program.compact_ || program.compact_->count != count) {
        auto compact = std::make_unique<CompactProgram>();
        Lowering(*compact).lower(program.ops, count);
        program.compact_ = std::move(compact);
    }
    if (gRunDepth == 0 && !cancel_)
        cancelFlag().store(false, std::memory_order_relaxed);
    DepthGuard depth;
    // The store this run works on stays current for the whole run, whatever a called function
    // makes current meanwhile.
    CurrentVarsScope scope(&vars);
    Interpreter(*this, *program.compact_, vars).run(result);
}

} // namespace lang
