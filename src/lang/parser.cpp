/*
 * Turns the token list into the flat three-address program in two steps. toPostfix reorders the
 * tokens with an operator stack, and generate walks the result with a stack of pending items,
 * where a finished operator or call leaves the number of the instruction that holds its value.
 * Both stacks refer to tokens by index, so the analyzer's list must not be reordered or shortened
 * meanwhile. Jumps start with target -1 and are filled in by a backward scan when the end of their
 * block is emitted. toPostfix must run before generate, and checkOpenJumps last, since it reports
 * the jumps still at -1.
 */
#include "lang/parser.h"

#include "lang/analyzer.h"
#include "lang/function_table.h"
#include "lang/text_format.h"
#include "lang/vars.h"

namespace lang {

namespace {

// Also decides what may not follow a closing parenthesis and whether a one-token program becomes a
// Copy.
bool isValueToken(uint8_t k)
{
    return k == Tok::Variable || k == Tok::Field || k == Tok::Number || k == Tok::String ||
           k == Tok::Date || k == Tok::Logical;
}
// Relies on the operators holding the lowest kinds, 0 to 14; a new kind placed among them would be
// treated as a binary operator.
bool isOperator(uint8_t k)
{
    return k <= Tok::Xor;
}
bool isCall(uint8_t k)
{
    return k == Tok::StdCall || k == Tok::PayrollCall;
}
// These kinds wait on the stack below their expression and leave after it, so that their operands
// are ready when the instruction is made. Exit, Loop and the loop heads are absent because they go
// straight to the list.
bool isStatement(uint8_t k)
{
    switch (k) {
    case Tok::Assign:
    case Tok::For:
    case Tok::Replace:
    case Tok::Return:
    case Tok::If:
    case Tok::Else:
    case Tok::EndIf:
    case Tok::DoCase:
    case Tok::Case:
    case Tok::EndCase:
    case Tok::DoWhile:
    case Tok::EndDo:
    case Tok::EndFor:
    case Tok::Set:
        return true;
    default:
        return false;
    }
}

const char *kErr = "Ошибка в выражении";

} // namespace

void Parser::fail(int token, const char *utf8Message, const char *tag)
{
    int line = token >= 0 && token < int(a_.lexemes_.size()) ? a_.lexemes_[size_t(token)].line : 0;
    a_.RaiseSyntaxError(QString::fromUtf8(utf8Message), line, QString::fromLatin1(tag));
}

// A higher number binds tighter. Comparisons come first, so a + b > c gives the list a b c > +,
// that is a + (b > c). AND shares a level with * and /, OR and XOR with + and -. The 0 of
// statements and the 1 of an open parenthesis lie below the limit of 2 in toPostfix, so no
// operator pops them.
int Parser::priority(int token) const
{
    uint8_t k = a_.lexemes_[size_t(token)].kind;
    if (k <= Tok::NotEqual)
        return 7;
    if (k == Tok::Power || k == Tok::Percent || isCall(k) || k == Tok::Set)
        return 6;
    if (k == Tok::Times || k == Tok::Divide || k == Tok::And)
        return 5;
    if (k == Tok::Plus || k == Tok::Minus || k == Tok::Or || k == Tok::Xor)
        return 4;
    if (k == Tok::RParen)
        return 2;
    if (k == Tok::LParen)
        return 1;
    return 0;
}

void Parser::moveTop()
{
    int t = stack_.back();
    stack_.pop_back();
    // Parentheses only steer the order and never enter the list.
    if (a_.lexemes_[size_t(t)].kind != Tok::LParen)
        postfix_.push_back(t);
}

// Moves tokens to the list until one of `kind` is on top (kept, or dropped when asked) or the
// stack is empty.
void Parser::moveUntil(uint8_t kind, bool dropIt)
{
    while (!stack_.empty() && a_.lexemes_[size_t(stack_.back())].kind != kind)
        moveTop();
    if (dropIt && !stack_.empty())
        stack_.pop_back();
}

// Searches from the top down, so a comma inside nested calls counts for the innermost call still
// open.
int Parser::nearestFunction() const
{
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (isCall(a_.lexemes_[size_t(*it)].kind))
            return *it;
    return -1;
}

// Values go straight to the list while operators and statements wait on the stack. For example x
// := a + b * 2 gives x a b 2 * + :=, with the statement leaving last, at the end of the line.
void Parser::toPostfix()
{
    auto &tokens = a_.lexemes_;
    const int count = int(tokens.size());
    // 255 stands for a position past the last token, so looking one or two ahead needs no range
    // check.
    auto kindAt = [&](int i) { return i < count ? tokens[size_t(i)].kind : uint8_t(255); };
    for (int i = 0; i < count; ++i) {
        TLexeme &t = tokens[size_t(i)];
        const uint8_t k = t.kind;
        if (isStatement(k)) {
            if (k == Tok::For) {
                // An unknown loop variable is refused here, so the lookup in emitStatement does
                // not turn a -1 into an index.
                if (i + 1 >= count || vars_.IndexOfBytes(tokens[size_t(i + 1)].text) < 0)
                    fail(i, "Оператор For не нахожу переменную цикла");
                t.loopVariable = tokens[size_t(i + 1)].text;
            }
            stack_.push_back(i);
        } else if (isValueToken(k) || k == Tok::CaseJump || k == Tok::CaseLabel ||
                   k == Tok::WhileHead) {
            postfix_.push_back(i);
        } else if (isCall(k)) {
            // Commas alone cannot tell f() from f(a), as both have none; with this flag the
            // argument count is 0 for the first and 1 for the second.
            t.hasArguments = !(kindAt(i + 1) == Tok::LParen && kindAt(i + 2) == Tok::RParen);
            stack_.push_back(i);
        } else if (k == Tok::LParen) {
            stack_.push_back(i);
        } else if (k == Tok::Comma) {
            int f = nearestFunction();
            if (f < 0)
                fail(i, kErr, "Point");
            ++tokens[size_t(f)].commas;
            // Finishes the argument before the comma; the open parenthesis stays for the next one.
            while (!stack_.empty() && tokens[size_t(stack_.back())].kind != Tok::LParen)
                moveTop();
        } else if (k == Tok::RParen) {
            if (i + 1 < count && isValueToken(kindAt(i + 1)))
                fail(i, kErr, "Rb");
            moveUntil(Tok::LParen, true);
            // A call directly under the parenthesis is complete and must leave now. In f(a) > b it
            // would otherwise stay below the comparison, which has the higher priority, and come
            // out after it.
            if (!stack_.empty() && isCall(tokens[size_t(stack_.back())].kind))
                moveTop();
        } else if (isOperator(k)) {
            const int p = priority(i);
            // Equal priority pops too, which makes operators left-associative: a - b - c gives a b
            // - c -, and a ^ b ^ c is (a ^ b) ^ c.
            while (!stack_.empty() && priority(stack_.back()) >= 2 && priority(stack_.back()) >= p)
                moveTop();
            stack_.push_back(i);
        } else if (k == Tok::EndOfLine) {
            while (!stack_.empty())
                moveTop();
        } else if (k == Tok::Exit || k == Tok::Loop) {
            while (!stack_.empty())
                moveTop();
            postfix_.push_back(i);
        } else if (k == Tok::ForHead) {
            // Sends out the start assignment but keeps FOR waiting. The tokens FOR i := 1 head TO
            // 10 STEP 2 become i 1 := head 10 2 FOR, so a jump back to the head repeats the limit
            // and the step but not the assignment.
            moveUntil(Tok::For, false);
            postfix_.push_back(i);
        } else if (k == Tok::To || k == Tok::Step) {
            moveUntil(Tok::For, false);
        }
        // WITH is dropped.
    }
    // Covers a text whose last line has no end-of-line token.
    while (!stack_.empty())
        moveTop();
}

// A temporary carries just its number; a token's text is turned into a value here, and a malformed
// number or date raises a syntax error with its line. Kinds without a case, such as Set, keep
// their kind and a default value.
TOperand Parser::operand(const Item &item)
{
    TOperand o;
    if (item.temporary > 0) {
        o.kind = Tok::Temporary;
        o.temporary = uint32_t(item.temporary);
        return o;
    }
    const TLexeme &t = a_.lexemes_[size_t(item.token)];
    o.kind = t.kind;
    o.commas = uint32_t(t.commas);
    switch (t.kind) {
    case Tok::Variable:
        o.index = uint32_t(t.index);
        break;
    case Tok::Field:
        o.alias = t.alias;
        o.field = t.field;
        break;
    case Tok::Number: {
        double v = 0;
        if (!parseNumber(t.text, v))
            a_.RaiseSyntaxError(QStringLiteral("'%1' не является числом").arg(fromCp1251(t.text)),
                                t.line, QString());
        o.value = Value::number(v);
        break;
    }
    case Tok::String:
        o.value = Value::text(t.text);
        break;
    case Tok::Date: {
        double d = 0;
        if (!parseDate(t.text, d))
            a_.RaiseSyntaxError(QStringLiteral("'%1' не является датой").arg(fromCp1251(t.text)),
                                t.line, QString());
        o.value = Value::date(d);
        break;
    }
    case Tok::Logical:
        o.value = Value::logical(t.text == "t");
        break;
    default:
        break;
    }
    return o;
}

// Appends the instruction and its source line together, so code_ and codeLines_ share indices. The
// returned reference holds only until the next append, because the vector may move; callers build
// the operands first and fill the instruction at once.
TOperInfo &Parser::newInstruction(int token, uint8_t opcode)
{
    if (int(a_.code_.size()) >= kMaxInstructions)
        a_.RaiseSyntaxError(
            QStringLiteral("Программа слишком длинная: больше %1 команд").arg(kMaxInstructions),
            a_.lexemes_[size_t(token)].line, QString());
    // True at sizes 0, 4096, 8192 and so on, so a long compile can be stopped without a check per
    // instruction.
    if ((a_.code_.size() & 4095) == 0)
        a_.CheckCompileStop(a_.lexemes_[size_t(token)].line);
    a_.code_.emplace_back();
    a_.codeLines_.push_back(a_.lexemes_[size_t(token)].line);
    TOperInfo &op = a_.code_.back();
    op.opcode = opcode;
    op.spare = a_.lexemes_[size_t(token)].loopVariable;
    return op;
}

// Takes the last `count` items into taken_ (in order); false when there are fewer.
bool Parser::take(int count)
{
    // On failure taken_ still holds the items of an earlier call, so callers must test the result
    // before reading it.
    if (int(items_.size()) < count)
        return false;
    taken_.assign(items_.end() - count, items_.end());
    items_.resize(items_.size() - size_t(count));
    return true;
}

void Parser::generate()
{
    // A lone value would otherwise produce no instruction at all, so it becomes a Copy.
    if (postfix_.size() == 1 && isValueToken(a_.lexemes_[size_t(postfix_[0])].kind)) {
        TOperInfo &op = newInstruction(postfix_[0], Tok::Copy);
        op.op1 = operand({postfix_[0], 0});
        op.op2 = op.op1;
        return;
    }
    for (int token : postfix_) {
        const uint8_t k = a_.lexemes_[size_t(token)].kind;
        if (isValueToken(k) || k == Tok::Set)
            items_.push_back({token, 0});
        else if (isOperator(k))
            emitOperator(token);
        else if (isCall(k))
            emitCall(token);
        else
            emitStatement(token);
    }
}

void Parser::emitOperator(int token)
{
    if (!take(2))
        fail(token, kErr);
    // The instruction about to be made has index n. Temporaries count from 1 because 0 in an Item
    // means a token: for the second instruction n is 1 and the result is R2.
    const int n = int(a_.code_.size());
    TOperand op1 = operand(taken_[0]), op2 = operand(taken_[1]);
    TOperInfo &op = newInstruction(token, a_.lexemes_[size_t(token)].kind);
    op.op1 = std::move(op1);
    op.op2 = std::move(op2);
    op.result.kind = Tok::Temporary;
    op.result.temporary = uint32_t(n + 1);
    items_.push_back({-1, n + 1});
}

// The argument count is the commas plus one. In f(a, b + 1) as a whole program the sum is
// instruction 0, so the call takes a and R1 and leaves R2.
void Parser::emitCall(int token)
{
    const TLexeme &t = a_.lexemes_[size_t(token)];
    const int argc = t.hasArguments ? t.commas + 1 : 0;
    if (!take(argc))
        fail(token, kErr);
    const TFunction &f =
        (t.kind == Tok::StdCall ? StdFunctions() : UserFunctions())[size_t(t.index)];
    const QString name = fromCp1251(t.text);
    if (argc < f.minArgs)
        a_.RaiseSyntaxError(QStringLiteral("Функция \"%1\" количество параметров меньше %2")
                                .arg(name)
                                .arg(f.minArgs),
                            t.line, QString());
    // A table entry above kMaxCallArgs does not lift the limit for a call.
    const int maxArgs = f.maxArgs < kMaxCallArgs ? f.maxArgs : kMaxCallArgs;
    if (argc > maxArgs)
        a_.RaiseSyntaxError(
            QStringLiteral("Функция \"%1\" количество параметров больше %2").arg(name).arg(maxArgs),
            t.line, QString());
    const int n = int(a_.code_.size());
    std::vector<TOperand> args;
    for (const Item &item : taken_)
        args.push_back(operand(item));
    TOperInfo &op = newInstruction(token, t.kind);
    op.index = uint32_t(t.index);
    op.argCount = uint16_t(argc);
    op.args = std::move(args);
    op.result.kind = Tok::Temporary;
    op.result.temporary = uint32_t(n + 1);
    items_.push_back({-1, n + 1});
}

// Opening jumps such as IF and EXIT leave here with target -1, and a later block end fills it in.
void Parser::emitStatement(int token)
{
    const TLexeme &t = a_.lexemes_[size_t(token)];
    switch (t.kind) {
    case Tok::Assign: {
        // Index 1 is variable := value, and the left side must be a variable token. Any other
        // index is an expression standing alone, which needs one item and gets it as both
        // operands.
        if (t.index == 1) {
            if (!take(2) || operand(taken_[0]).kind != Tok::Variable)
                fail(token, kErr, "Init");
            TOperand op1 = operand(taken_[0]), op2 = operand(taken_[1]);
            TOperInfo &op = newInstruction(token, Tok::Assign);
            op.index = 1;
            op.op1 = std::move(op1);
            op.op2 = std::move(op2);
        } else {
            if (!take(1))
                fail(token, kErr, "Init");
            TOperand op1 = operand(taken_[0]);
            TOperInfo &op = newInstruction(token, Tok::Assign);
            op.op2 = op1;
            op.op1 = std::move(op1);
        }
        return;
    }
    case Tok::Replace: {
        if (!take(2) || operand(taken_[0]).kind != Tok::Field)
            fail(token, "Ошибка в операторе Replace");
        TOperand op1 = operand(taken_[0]), op2 = operand(taken_[1]);
        TOperInfo &op = newInstruction(token, Tok::Replace);
        op.op1 = std::move(op1);
        op.op2 = std::move(op2);
        return;
    }
    case Tok::Return:
    case Tok::If:
    case Tok::Case:
    case Tok::DoWhile: {
        const char *tag = t.kind == Tok::Return ? "Ret"
                          : t.kind == Tok::If   ? "If"
                          : t.kind == Tok::Case ? "Case"
                                                : "Do";
        if (!take(1))
            fail(token, kErr, tag);
        TOperand op2 = operand(taken_[0]);
        TOperInfo &op = newInstruction(token, t.kind);
        op.op2 = std::move(op2);
        op.index = t.kind == Tok::Case ? uint32_t(t.index) : 0;
        return;
    }
    case Tok::For: {
        if (!take(2))
            fail(token, kErr, "For");
        TOperand limit = operand(taken_[0]), step = operand(taken_[1]);
        // A plain string, date, logical or field is refused; a computed limit or step passes as a
        // temporary, whose type is not looked at.
        for (const TOperand *o : {&limit, &step})
            if (o->kind != Tok::Number && o->kind != Tok::Temporary && o->kind != Tok::Variable)
                fail(token, "Ошибка в операторе For..to..[step]");
        TOperInfo &op = newInstruction(token, Tok::For);
        op.op1 = std::move(limit);
        op.op2 = std::move(step);
        op.index = uint32_t(vars_.IndexOfBytes(t.loopVariable));
        return;
    }
    case Tok::DoCase:
        newInstruction(token, Tok::DoCase).index = uint32_t(t.index);
        return;
    case Tok::WhileHead:
    case Tok::ForHead:
    case Tok::Exit:
    case Tok::Loop:
    case Tok::CaseJump:
        newInstruction(token, t.kind);
        return;
    case Tok::Else:
    case Tok::EndIf:
    case Tok::EndDo:
    case Tok::EndFor:
    case Tok::EndCase:
    case Tok::CaseLabel:
        emitBlockEnd(token);
        return;
    default:
        return;
    }
}

// The end instruction is appended before the scan, so n is its own index and n + 1 the place just
// after it. When the block ends the program, that target equals the instruction count.
void Parser::emitBlockEnd(int token)
{
    const TLexeme &t = a_.lexemes_[size_t(token)];
    const int n = int(a_.code_.size());
    TOperInfo &op = newInstruction(token, t.kind);
    // closeEndCase reads the level back from this field, so it is set before the scan.
    if (t.kind == Tok::EndCase)
        op.index = uint32_t(t.index);
    switch (t.kind) {
    case Tok::Else:
        closeElse(n, token);
        break;
    case Tok::EndIf:
        closeEndIf(n, token);
        break;
    case Tok::EndDo:
        closeLoop(n, token, Tok::DoWhile, Tok::WhileHead, "Оператор EndDo вне цикла");
        break;
    case Tok::EndFor:
        closeLoop(n, token, Tok::For, Tok::ForHead, "Оператор EndFor вне цикла");
        break;
    case Tok::CaseLabel:
        closeLabel(n, token);
        break;
    case Tok::EndCase:
        closeEndCase(n, token);
        break;
    default:
        break;
    }
}

// The latest IF still open is the one that belongs here, since finished inner ones have a target.
// Its false jump passes over the ELSE: with IF at 2, ELSE at 5 and ENDIF at 8, IF goes to 6 and
// ELSE later to 9.
void Parser::closeElse(int n, int token)
{
    auto &code = a_.code_;
    for (int j = n - 1; j >= 0; --j) {
        if (code[size_t(j)].opcode == Tok::If && code[size_t(j)].target == -1) {
            code[size_t(j)].target = n + 1;
            return;
        }
    }
    fail(token, "Несоответствие If..Else..EndIf");
}

// Closes a single jump. After an ELSE that is the ELSE, as its IF already has a target; without
// one it is the IF itself.
void Parser::closeEndIf(int n, int token)
{
    auto &code = a_.code_;
    for (int j = n - 1; j >= 0; --j) {
        TOperInfo &op = code[size_t(j)];
        if ((op.opcode == Tok::If || op.opcode == Tok::Else) && op.target == -1) {
            op.target = n + 1;
            return;
        }
    }
    fail(token, "Несоответствие If..Else..EndIf");
}

// Walks back to the nearest open head, passing over what inner blocks have closed. With the head
// at 0, DO WHILE at 2 and ENDDO at 4, DO WHILE and an EXIT go to 5, ENDDO and a LOOP to 0. Other
// open kinds, such as an IF around an EXIT, are left alone.
void Parser::closeLoop(int n, int token, uint8_t loopOp, uint8_t headOp, const char *message)
{
    auto &code = a_.code_;
    std::vector<int> loops;
    int head = -1;
    for (int j = n - 1; j >= 0; --j) {
        TOperInfo &op = code[size_t(j)];
        if (op.target != -1)
            continue;
        if (op.opcode == loopOp || op.opcode == Tok::Exit) {
            op.target = n + 1;
        } else if (op.opcode == Tok::Loop) {
            // The head's index is known only after the scan, so these jumps wait.
            loops.push_back(j);
        } else if (op.opcode == headOp) {
            // A head does not jump; the target marks it closed, so that an outer loop's scan
            // passes it and checkOpenJumps does not report it.
            op.target = n + 1;
            head = j;
            break;
        }
    }
    if (head < 0)
        fail(token, message);
    for (int j : loops)
        code[size_t(j)].target = head;
    code[size_t(n)].target = head;
}

// A CASE whose condition fails goes on just after the label. The CaseJump of a taken branch stays
// open for closeEndCase.
void Parser::closeLabel(int n, int token)
{
    auto &code = a_.code_;
    for (int j = n - 1; j >= 0; --j) {
        if (code[size_t(j)].opcode == Tok::Case && code[size_t(j)].target == -1) {
            code[size_t(j)].target = n + 1;
            return;
        }
    }
    fail(token, "Несоответствие Do Case....EndCase", "Label");
}

// Scans back to the DO CASE of the same level. Open CaseJumps on the way go past ENDCASE, and so
// does the nearest CASE still open, one that no label has closed. A further open CASE is left for
// checkOpenJumps.
void Parser::closeEndCase(int n, int token)
{
    auto &code = a_.code_;
    const int level = code[size_t(n)].index;
    bool closedCase = false;
    int j = n - 1;
    for (; j >= 0; --j) {
        TOperInfo &op = code[size_t(j)];
        if (op.opcode == Tok::DoCase && op.index == level)
            break;
        if (op.target != -1)
            continue;
        if (op.opcode == Tok::Case && !closedCase) {
            op.target = n + 1;
            closedCase = true;
        } else if (op.opcode == Tok::CaseJump) {
            op.target = n + 1;
        }
    }
    if (j < 0 && !closedCase)
        fail(token, "Несоответствие Do Case....EndCase");
}

// Reports the first open jump in code order. Instructions that do not jump also keep -1, so only
// the opcodes listed here get a message.
void Parser::checkOpenJumps()
{
    const auto &code = a_.code_;
    for (size_t j = 0; j < code.size(); ++j) {
        if (code[j].target != -1)
            continue;
        const char *message = nullptr;
        switch (code[j].opcode) {
        case Tok::If:
        case Tok::Else:
            message = "Несоответствие If..Else..EndIf";
            break;
        case Tok::Case:
        case Tok::CaseJump:
            message = "Несоответствие Do Case....EndCase";
            break;
        case Tok::DoWhile:
        case Tok::EndDo:
        case Tok::WhileHead:
            message = "Оператор EndDo вне цикла";
            break;
        case Tok::For:
        case Tok::EndFor:
        case Tok::ForHead:
            message = "Оператор EndFor вне цикла";
            break;
        case Tok::Loop:
            message = "Оператор Loop вне цикла";
            break;
        case Tok::Exit:
            message = "Оператор Exit вне цикла";
            break;
        default:
            break;
        }
        if (message)
            a_.RaiseSyntaxError(QString::fromUtf8(message), a_.codeLines_[j], QString());
    }
}

} // namespace lang
