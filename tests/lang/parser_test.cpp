// Postfix conversion and code generation: shapes of the blocks, jumps and the parser's errors.
#include "lang_test_util.h"

#include <gtest/gtest.h>

using namespace langtest;

namespace {

QString compileError(const char *source)
{
    lang::TVars vars;
    vars.Add("A", lang::Value::number(1));
    vars.Add("S", lang::Value::text("x"));
    Outcome o = compileAndRun(QString::fromUtf8(source), vars);
    return o.compiled ? QStringLiteral("<compiled>") : o.error;
}

TEST(Parser, ErrorsWithTheirTags)
{
    struct Case
    {
        const char *source;
        const char *error;
    } cases[] = {
        {"(1) 2", "Rb  .Строка 1, Ошибка в выражении"},
        {"1, 2", "Point  .Строка 1, Ошибка в выражении"},
        {"REPLACE SR.A WITH 1, SR.B WITH 2", "Point  .Строка 1, Ошибка в выражении"},
        {"FOR I = 1 TO SR.N\nENDFOR", "  .Строка 1, Ошибка в операторе For..to..[step]"},
        {"REPLACE A WITH 1", "  .Строка 1, Ошибка в операторе Replace"},
        {"RETURN", "Ret  .Строка 1, Ошибка в выражении"},
        {"IF\nENDIF", "If  .Строка 1, Ошибка в выражении"},
        {"X = 1 +", "Init  .Строка 1, Ошибка в выражении"},
        {"SUBSTR(S)", "  .Строка 1, Функция \"SUBSTR\" количество параметров меньше 2"},
        {"MAX(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,"
         "31)",
         "  .Строка 1, Функция \"MAX\" количество параметров больше 30"},
        {"ФОРМИРОВАТЬ(100)", "  .Строка 1, Функция \"ФОРМИРОВАТЬ\" количество параметров меньше 2"},
        {"IF A = 1\nELSE\nELSE\nENDIF", "  .Строка 3, Несоответствие If..Else..EndIf"},
        {"A = 1 -", "Init  .Строка 1, Ошибка в выражении"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compileError(c.source).toStdString(), c.error) << c.source;
}

TEST(Parser, ValidShapesCompile)
{
    for (const char *source : {"FOR I = 1 TO SR.N + 0\nENDFOR",
                               "MAX(1,2,3,4,5,6,7,8,9,10,11,12,13,"
                               "14,15,16,17,18,19,20,21,22,23,24,"
                               "25,26,27,28,29,30)",
                               "STEP(1)", "X = DATE()"}) {
        lang::TVars vars;
        lang::CurrentVarsScope scope(&vars);
        lang::TLexicalAnalyzer a;
        if (QString::fromUtf8(source) == QStringLiteral("STEP(1)")) {
            // STEP is a function name outside a FOR: no such function.
            EXPECT_THROW(a.CompileText(QString::fromUtf8(source)), lang::ESyntaxError);
            continue;
        }
        EXPECT_NO_THROW(a.CompileText(QString::fromUtf8(source))) << source;
    }
}

TEST(Parser, CallArgumentCounts)
{
    lang::TVars vars;
    vars.Add("S", lang::Value::text("abcdef"));
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer a;
    a.CompileText(QStringLiteral("X = SUBSTR(S, 1, 2) + CHR(65)\nY = DATE()"));
    EXPECT_EQ(lang::Disassemble(a.instructions(), &vars).toStdString(), "0: R1 = SUBSTR(S, 1, 2)\n"
                                                                        "1: R2 = CHR(65)\n"
                                                                        "2: R3 = R1 + R2\n"
                                                                        "3: X := R3\n"
                                                                        "4: R5 = DATE()\n"
                                                                        "5: Y := R5\n");
    EXPECT_EQ(a.instructions()[0].argCount, 3);
    EXPECT_EQ(a.instructions()[4].argCount, 0);
}

TEST(Parser, NestedLoopsJumpToTheirOwnHeads)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer a;
    a.CompileText(QStringLiteral("I = 0\n"
                                 "DO WHILE I < 3\n"
                                 " IF I = 2\n"
                                 "  EXIT\n"
                                 " ENDIF\n"
                                 " J = 0\n"
                                 " DO WHILE J < 2\n"
                                 "  J = J + 1\n"
                                 "  LOOP\n"
                                 " ENDDO\n"
                                 " I = I + 1\n"
                                 "ENDDO"));
    EXPECT_EQ(lang::Disassemble(a.instructions(), &vars).toStdString(), "0: I := 0\n"
                                                                        "1: WHILEHEAD\n"
                                                                        "2: R3 = I < 3\n"
                                                                        "3: DOWHILE R3 ELSE 19\n"
                                                                        "4: R5 = I = 2\n"
                                                                        "5: IF R5 ELSE 8\n"
                                                                        "6: EXIT -> 19\n"
                                                                        "7: ENDIF\n"
                                                                        "8: J := 0\n"
                                                                        "9: WHILEHEAD\n"
                                                                        "10: R11 = J < 2\n"
                                                                        "11: DOWHILE R11 ELSE 16\n"
                                                                        "12: R13 = J + 1\n"
                                                                        "13: J := R13\n"
                                                                        "14: LOOP -> 9\n"
                                                                        "15: ENDDO -> 9\n"
                                                                        "16: R17 = I + 1\n"
                                                                        "17: I := R17\n"
                                                                        "18: ENDDO -> 1\n");
}

TEST(Parser, LoopInForStepsBeforeTheNextPass)
{
    Outcome o = compileAndRun(QStringLiteral("N = 0\n"
                                             "FOR I = 1 TO 5\n"
                                             " IF I = 2\n"
                                             "  LOOP\n"
                                             " ENDIF\n"
                                             " N = N + I\n"
                                             "ENDFOR\n"
                                             "RETURN N"));
    EXPECT_EQ(shown(o), QStringLiteral("13"));
}

TEST(Parser, CaseWithoutOtherwiseSkipsPastEndcase)
{
    Outcome o =
        compileAndRun(QStringLiteral("X = 1\nDO CASE\nCASE X = 2\n X = 5\nENDCASE\nRETURN X"));
    EXPECT_EQ(shown(o), QStringLiteral("1"));
}

} // namespace
