// Text form of compiled instructions, one line each, "<index>: <text>":
//   R3 = A + R2          operator; the result is the temporary R<index+1>
//   R4 = SQRT(R3)        call of a standard function; payroll calls are marked "payroll "
//   R1 = 5               copy (a program that is one value)
//   X := R4              assignment; ":= 5" for a bare "=" that does nothing
//   REPLACE SR.OKL WITH 5
//   RETURN R2
//   IF R2 ELSE 7         conditional jump (IF, CASE, DOWHILE): to 7 unless true
//   ENDDO -> 1           jump (ELSE, ENDDO, ENDFOR, LOOP, EXIT, GOTO)
//   FOR I TO N STEP 1 EXIT 9
//   ENDIF, DOCASE 1, ENDCASE 1, LABEL, WHILEHEAD, FORHEAD
// Constants: numbers in the general format, "texts", {dates}, .T./.F.; fields ALIAS.FIELD.
#include "lang/oper_info.h"

#include "lang/function_table.h"
#include "lang/lexeme.h"
#include "lang/text_format.h"
#include "lang/vars.h"

namespace lang {

namespace {

QString operandText(const TOperand &o, const TVars *vars)
{
    switch (o.kind) {
    case Tok::Variable:
        if (vars && o.index < vars->Count())
            return vars->GetName(o.index);
        return QStringLiteral("V%1").arg(o.index);
    case Tok::Field:
        return fromCp1251(o.alias) + '.' + fromCp1251(o.field);
    case Tok::Temporary:
        return QStringLiteral("R%1").arg(o.temporary);
    case Tok::Number:
        return QString::fromStdString(formatGeneral15(o.value.toNumber()));
    case Tok::String:
        return '"' + o.value.toQString() + '"';
    case Tok::Date:
        return '{' + o.value.toQString() + '}';
    case Tok::Logical:
        return o.value.rawLogical() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    default:
        return QStringLiteral("?");
    }
}

const char *operatorText(uint8_t op)
{
    static const char *const kText[] = {"=", "<", ">", "<=", ">=",  "<>", "+",  "-",
                                        "*", "/", "^", "%",  "and", "or", "xor"};
    return op <= Tok::Xor ? kText[op] : "?";
}

QString callText(const TOperInfo &op, const TVars *vars)
{
    const bool payroll = op.opcode == Tok::PayrollCall;
    const auto &table = payroll ? UserFunctions() : StdFunctions();
    QString name = op.index < table.size() ? fromCp1251(table[op.index].name)
                                           : QStringLiteral("#%1").arg(op.index);
    QString args;
    for (int k = 0; k < op.argCount && k < int(op.args.size()); ++k) {
        if (k)
            args += QStringLiteral(", ");
        args += operandText(op.args[size_t(k)], vars);
    }
    return (payroll ? QStringLiteral("payroll ") : QString()) + name + '(' + args + ')';
}

} // namespace

QString DisassembleOne(const TOperInfo &op, const TVars *vars)
{
    const QString a = operandText(op.op1, vars), b = operandText(op.op2, vars);
    const QString result = QStringLiteral("R%1 = ").arg(op.result.temporary);
    const QString to = QString::number(op.target);
    switch (op.opcode) {
    case Tok::StdCall:
    case Tok::PayrollCall:
        return result + callText(op, vars);
    case Tok::Copy:
        return QStringLiteral("R1 = ") + a;
    case Tok::Assign:
        return op.index == 1 ? a + QStringLiteral(" := ") + b : QStringLiteral(":= ") + b;
    case Tok::Replace:
        return QStringLiteral("REPLACE ") + a + QStringLiteral(" WITH ") + b;
    case Tok::Return:
        return QStringLiteral("RETURN ") + b;
    case Tok::If:
        return QStringLiteral("IF ") + b + QStringLiteral(" ELSE ") + to;
    case Tok::Case:
        return QStringLiteral("CASE ") + b + QStringLiteral(" ELSE ") + to;
    case Tok::DoWhile:
        return QStringLiteral("DOWHILE ") + b + QStringLiteral(" ELSE ") + to;
    case Tok::Else:
        return QStringLiteral("ELSE -> ") + to;
    case Tok::EndDo:
        return QStringLiteral("ENDDO -> ") + to;
    case Tok::EndFor:
        return QStringLiteral("ENDFOR -> ") + to;
    case Tok::Loop:
        return QStringLiteral("LOOP -> ") + to;
    case Tok::Exit:
        return QStringLiteral("EXIT -> ") + to;
    case Tok::CaseJump:
    case Tok::Reserved51:
        return QStringLiteral("GOTO -> ") + to;
    case Tok::For: {
        TOperand var;
        var.kind = Tok::Variable;
        var.index = op.index;
        return QStringLiteral("FOR ") + operandText(var, vars) + QStringLiteral(" TO ") + a +
               QStringLiteral(" STEP ") + b + QStringLiteral(" EXIT ") + to;
    }
    case Tok::EndIf:
        return QStringLiteral("ENDIF");
    case Tok::DoCase:
        return QStringLiteral("DOCASE %1").arg(op.index);
    case Tok::EndCase:
        return QStringLiteral("ENDCASE %1").arg(op.index);
    case Tok::CaseLabel:
        return QStringLiteral("LABEL");
    case Tok::WhileHead:
        return QStringLiteral("WHILEHEAD");
    case Tok::ForHead:
        return QStringLiteral("FORHEAD");
    default:
        break;
    }
    if (op.opcode <= Tok::Xor)
        return result + a + ' ' + QString::fromLatin1(operatorText(op.opcode)) + ' ' + b;
    return QStringLiteral("? %1").arg(op.opcode);
}

QString Disassemble(const std::vector<TOperInfo> &program, const TVars *vars)
{
    QString out;
    for (size_t i = 0; i < program.size(); ++i)
        out += QStringLiteral("%1: ").arg(i) + DisassembleOne(program[i], vars) + '\n';
    return out;
}

} // namespace lang
