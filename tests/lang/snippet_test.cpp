// The acceptance table: snippets with their tokens, code, value or error text.
#include "lang_test_util.h"

#include <gtest/gtest.h>

using namespace langtest;

namespace {

struct Snippet
{
    const char *name;
    const char *source;
    const char *tokens; // nullptr: not checked
    const char *code;   // nullptr: not checked
    const char *shown;  // value as the calculator shows it, or the error text
};

// A = 1, B = 5, C = 3 are defined before each snippet.
const Snippet kSnippets[] = {
    {"comparison binds tighter than plus", "A+B>C", "A + B > C", "0: R1 = B > C\n1: R2 = A + R1\n",
     "0"},
    {"comparison left of plus", "A>B+C", "A > B + C", "0: R1 = A > B\n1: R2 = R1 + C\n", "3"},
    {"not of a comparison", "NOT A = B", "not A = B", "0: R1 = A = B\n1: R2 = NOT(R1)\n", "Да"},
    {"not binds tighter than plus", "NOT A + B", "not A + B", "0: R1 = NOT(A)\n1: R2 = R1 + B\n",
     "5"},
    {"if else", "IF A > 2\n  X = 1\nELSE\n  X = 2\nENDIF\nRETURN X",
     "if A > 2 ~ X := 1 ~ else ~ X := 2 ~ endif ~ return X",
     "0: R1 = A > 2\n1: IF R1 ELSE 4\n2: X := 1\n3: ELSE -> 6\n4: X := 2\n5: ENDIF\n"
     "6: RETURN X\n",
     "2"},
    {"do case with otherwise",
     "DO CASE\nCASE A = 1\n Y = 'one'\nCASE A = 2\n Y = 'two'\nOTHERWISE\n Y = 'many'\n"
     "ENDCASE\nRETURN Y",
     "DoCase ~ case A = 1 ~ Y := \"one\" ~ GoTo Label case A = 2 ~ Y := \"two\" ~ GoTo Label ~ "
     "Y := \"many\" ~ endcase ~ return Y",
     "0: DOCASE 1\n1: R2 = A = 1\n2: CASE R2 ELSE 6\n3: Y := \"one\"\n4: GOTO -> 13\n5: LABEL\n"
     "6: R7 = A = 2\n7: CASE R7 ELSE 11\n8: Y := \"two\"\n9: GOTO -> 13\n10: LABEL\n"
     "11: Y := \"many\"\n12: ENDCASE 1\n13: RETURN Y\n",
     "one"},
    {"nested do while with exit",
     "I = 0\nS = 0\nDO WHILE I < 5\n I = I + 1\n IF I = 4\n  EXIT\n ENDIF\n J = 0\n"
     " DO WHILE J < I\n  J = J + 1\n  S = S + 1\n ENDDO\nENDDO\nRETURN S",
     nullptr, nullptr, "6"},
    {"for with negative step, left by exit and entered again",
     "S = 0\nFOR K = 1 TO 2\n FOR I = 10 TO 1 STEP -3\n  S = S + I\n  IF I < 5\n   EXIT\n"
     "  ENDIF\n ENDFOR\nENDFOR\nRETURN S",
     nullptr, nullptr, "42"},
    {"for leaves the variable past the limit", "FOR I = 1 TO 3\nENDFOR\nRETURN I", nullptr,
     "0: I := 1\n1: FORHEAD\n2: FOR I TO 3 STEP 1 EXIT 4\n3: ENDFOR -> 1\n4: RETURN I\n", "4"},
    {"for without a pass", "FOR I = 5 TO 1\nENDFOR\nRETURN I", nullptr, nullptr, "5"},
    {"step written as 0-1", "FOR I = 3 TO 1 STEP 0-1\nENDFOR\nRETURN I", nullptr, nullptr, "0"},
    {"sqrt arity", "SQRT(4, 9)", nullptr, nullptr,
     "  .Строка 1, Функция \"SQRT\" количество параметров больше 1"},
    {"max arity minimum", "MAX(1)", nullptr, nullptr,
     "  .Строка 1, Функция \"MAX\" количество параметров меньше 2"},
    {"if without endif", "IF A > 1\nX = 1", nullptr, nullptr,
     "  .Строка 1, Несоответствие If..Else..EndIf"},
    {"do while without enddo", "X = 0\nDO WHILE X < 1\nX = 1", nullptr, nullptr,
     "  .Строка 2, Оператор EndDo вне цикла"},
    {"for without endfor", "FOR I = 1 TO 2\nX = 1", nullptr, nullptr,
     "  .Строка 1, Оператор EndFor вне цикла"},
    {"case without endcase", "DO CASE\nCASE A = 1\nX = 1", nullptr, nullptr,
     "  .Строка 1, Несоответствие Do Case....EndCase"},
    {"negative literal assigned", "X = -1", "X := 0 - 1", nullptr, "-1"},
    {"sign after a comparison", "X = -1\nIF X = -1\nRETURN 'yes'\nENDIF\nRETURN 'no'",
     "X := 0 - 1 ~ if X = -1 ~ return \"yes\" ~ endif ~ return \"no\"", nullptr, "yes"},
    {"sign after return", "RETURN -B", "return ( 0 - B )", nullptr, "-5"},
    {"sign after times", "A * -B", "A * ( 0 - B )", nullptr, "-5"},
    {"sign of a call after times", "B * -SQRT(4)", "B * ( 0 - SQRT ( 4 ) )", nullptr, "-10"},
    {"minus square stays minus", "Y = -C^2\nRETURN Y", nullptr, nullptr, "-9"},
    {"negative step", "FOR I = 10 TO 1 STEP -1\nENDFOR\nRETURN I", nullptr, nullptr, "0"},
    {"LF-only lines", "X = 1\nY = 2\nRETURN X + Y", nullptr, nullptr, "3"},
    {"CR-only lines", "X = 1\rY = 2\rRETURN X + Y", nullptr, nullptr, "3"},
    {"CRLF lines", "X = 1\r\nY = 2\r\nRETURN X + Y", nullptr, nullptr, "3"},
    {"TAB is a blank", "X\t=\t1\r\n\tRETURN\tX", "X := 1 ~ return X", nullptr, "1"},
    {"line numbers with LF-only lines", "X = 1\nY = 2\nRETURN Q", nullptr, nullptr,
     "  .Строка 3, Неизвестная переменная \"Q\""},
    {"division by zero", "1/0", nullptr, nullptr, "Деление на ноль"},
    {"sqrt of a negative", "SQRT(0 - 4)", nullptr, nullptr,
     "Недопустимая операция с плавающей точкой: SQRT(-4)"},
    {"log of zero", "LOG(0)", nullptr, nullptr, "Недопустимая операция с плавающей точкой: LOG(0)"},
    {"unterminated string", "X = 'abc", nullptr, nullptr, "Lex  .Строка 1, Ошибка в выражении"},
    {"power", "2 ^ 3", nullptr, nullptr, "8"},
    {"percent", "200 % 15", nullptr, nullptr, "30"},
    {"division is never integer", "7 / 2", nullptr, nullptr, "3.5"},
    {"logical true counts -1", ".T. + 1", nullptr, nullptr, "0"},
    {"number as condition", "IF 2\nRETURN 1\nENDIF\nRETURN 0", nullptr, nullptr, "1"},
    {"return in the middle", "X = 1\nRETURN 7\nX = 2", nullptr, nullptr, "7"},
    {"empty program", "", nullptr, nullptr, "Да"},
    {"if with no value", "IF .T.\nENDIF", nullptr, nullptr, ""},
    {"assignment value", "X = 5", nullptr, "0: X := 5\n", "5"},
    {"single value", "5", "5", "0: R1 = 5\n", "5"},
    {"single logical", ".F.", nullptr, "0: R1 = .F.\n", "Нет"},
    {"set has no effect", "SET DECIMALS TO 2", "DECIMALS 2", "", "Да"},
};

class SnippetTest : public ::testing::TestWithParam<Snippet>
{
};

TEST_P(SnippetTest, TokensCodeAndValue)
{
    const Snippet &s = GetParam();
    lang::TVars vars;
    vars.Add("A", lang::Value::number(1));
    vars.Add("B", lang::Value::number(5));
    vars.Add("C", lang::Value::number(3));
    Outcome o = compileAndRun(QString::fromUtf8(s.source), vars);
    if (s.tokens)
        EXPECT_EQ(o.tokens.toStdString(), s.tokens);
    if (s.code)
        EXPECT_EQ(o.code.toStdString(), s.code);
    EXPECT_EQ(shown(o).toStdString(), s.shown);
}

INSTANTIATE_TEST_SUITE_P(Acceptance, SnippetTest, ::testing::ValuesIn(kSnippets),
                         [](const ::testing::TestParamInfo<Snippet> &info) {
                             std::string n = info.param.name;
                             for (char &c : n)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return n;
                         });

} // namespace
