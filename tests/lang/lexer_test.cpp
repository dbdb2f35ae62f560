// Tokens: names, literals, comments, continuation, keywords, SET and the nesting check.
#include "lang_test_util.h"

#include <gtest/gtest.h>

using namespace langtest;

namespace {

struct LexCase
{
    const char *source;
    const char *tokensOrError; // token dump, or the error text when the compile fails
};

class LexTest : public ::testing::TestWithParam<LexCase>
{
};

TEST_P(LexTest, Tokens)
{
    lang::TVars vars;
    vars.Add("A", lang::Value::number(1));
    vars.Add("FLAG", lang::Value::logical(true));
    Outcome o = compileAndRun(QString::fromUtf8(GetParam().source), vars);
    QString got = o.compiled ? o.tokens : o.error;
    EXPECT_EQ(got.toStdString(), GetParam().tokensOrError) << GetParam().source;
}

const LexCase kLexCases[] = {
    {"-A", "0 - A"},
    {"* a comment line\nX = 2 * 3", "~ X := 2 * 3"},
    {"X = 2 ** 3", "X := 2 ^ 3"},
    {"A != 1", "A <> 1"},
    {"A <> 1", "A <> 1"},
    {"!FLAG", "not FLAG"},
    {"X = 1 // comment", "X := 1"},
    {"X = 1 && comment", "X := 1"},
    {"X = 1 & 2", "Com  .Строка 1, Ошибка в выражении"},
    {"X = {01.02.2003}", "X := {01.02.2003}"},
    {"X = {..}", "X := {31.12.1899}"},
    {"X = {}", "  .Строка 1, '' не является датой"},
    {"X = .T. .AND. .F.", "X := t and f"},
    {"X = .T..AND..F.", "Log  .Строка 1, Ошибка в выражении"},
    {"X = .T. .И. .F. .ИЛИ. .T.", "X := t and f or t"},
    {"X = .5", "Log  .Строка 1, Ошибка в выражении"},
    {"X = 1.5 + 2.", "Log  .Строка 1, Ошибка в выражении"},
    {"X = 'a \"b\" c'", "X := \"a \"b\" c\""},
    {"X = 1 # 2", "Lex  .Строка 1, Ошибка в выражении"},
    {"X = 1 : 2", "Lex  .Строка 1, Ошибка в выражении"},
    {"IF A = 1\nENDI", "if A = 1 ~ endif"},
    {"RETU 5", "return 5"},
    {"END", "  .Строка 1, Неизвестная переменная \"END\""},
    {"DATE", "  .Строка 1, Неизвестная переменная \"DATE\""},
    {"X = DATE()", "X := DATE ( )"},
    {"X = 1 + ;\n  2\nQ", "  .Строка 2, Неизвестная переменная \"Q\""},
    {"SET CENT", "CENTURE"},
    {"SET CENTURE", "CENTURE"},
    {"SET CENTURY", "  .Строка 1, Оператор \"CENTURY\" для оператора Set не определен"},
    {"SET DATE TO GERMAN", "  .Строка 1, Неизвестная переменная \"GERMAN\""},
    {"DO UNTIL", "  .Строка 1, Оператор \"UNTIL\" не определен"},
    {"DO WHIL A > 2\nENDDO", "LabelWhile DoWhile A > 2 ~ enddo"},
    {"X = 0\nDO CASE\nCASE A = 1\nX = 1\nOTHE\nX = 2\nENDC",
     "X := 0 ~ DoCase ~ case A = 1 ~ X := 1 ~ GoTo Label ~ X := 2 ~ endcase"},
    {"FOR I = 1 TO 3\nENDFOR", "for I := 1 LabelFor to 3 step 1 ~ endfor"},
    {"ENDIF", "  .Строка 1, Несоответствие If..Else..EndIf"},
    {"ELSE", "  .Строка 1, Несоответствие If..Else..EndIf"},
    {"CASE A = 1", "  .Строка 1, Несоответствие Do Case....EndCase"},
    {"LOOP", "  .Строка 1, Оператор Loop вне цикла"},
    {"EXIT", "  .Строка 1, Оператор Exit вне цикла"},
    {"ENDDO", "  .Строка 1, Оператор EndDo вне цикла"},
    {"ENDFOR", "  .Строка 1, Оператор EndFor вне цикла"},
    {"X = 1 TO 2", "  .Строка 1, Ошибка в операторе For..to..[step]"},
    {"FOR I = 1 TO 3 STEP 1 STEP 2\nENDFOR", "  .Строка 1, Ошибка в операторе For..to..[step]"},
    {"X = UNKNOWNFN(1)", "  .Строка 1, Функция \"UNKNOWNFN\" не определена"},
};

INSTANTIATE_TEST_SUITE_P(Lexer, LexTest, ::testing::ValuesIn(kLexCases));

TEST(Lexer, FieldSpellingsGiveTheSameField)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    for (const char *src : {"SR->TN", "sr.tn", "Sr ->Tn"}) {
        lang::TLexicalAnalyzer a;
        a.CompileText(QString::fromLatin1(src));
        ASSERT_EQ(a.lexemes().size(), 1u) << src;
        EXPECT_EQ(a.lexemes()[0].kind, lang::Tok::Field);
        EXPECT_EQ(a.lexemes()[0].alias, "SR");
        EXPECT_EQ(a.lexemes()[0].field, "TN");
    }
}

TEST(Lexer, AssignmentCreatesVariableWithFalseAtCompileTime)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer a;
    a.CompileText(QStringLiteral("ДатНач = 1\nFOR I = 1 TO 2\nENDFOR"));
    ASSERT_EQ(vars.Count(), 2);
    EXPECT_EQ(vars.GetName(0), QStringLiteral("ДАТНАЧ"));
    EXPECT_EQ(vars.GetName(1), QStringLiteral("I"));
    EXPECT_TRUE(vars.GetValue(0).isLogical());
    EXPECT_FALSE(vars.GetValue(0).rawLogical());
}

TEST(Lexer, ContinuedStatementCountsAsOneLine)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer a;
    a.CompileText(QStringLiteral("X = 1 + ;\n 2 + ;\n 3\nY = X"));
    EXPECT_EQ(a.lexemes().back().line, 2);
}

TEST(Lexer, ElevenNestedCaseBlocksAreRejected)
{
    QString ten, eleven;
    for (int i = 0; i < 10; ++i)
        ten += QStringLiteral("DO CASE\nCASE .T.\n");
    for (int i = 0; i < 10; ++i)
        ten += QStringLiteral("ENDCASE\n");
    eleven = QStringLiteral("DO CASE\nCASE .T.\n") + ten + QStringLiteral("ENDCASE");
    EXPECT_TRUE(compileAndRun(ten).ran) << compileAndRun(ten).error.toStdString();
    Outcome o = compileAndRun(eleven);
    EXPECT_FALSE(o.compiled);
    EXPECT_EQ(o.error, QStringLiteral("  .Строка 21, Вложенность Do Case больше 10"));
}

TEST(Lexer, CharacterOutsideTheCodePageIsAnErrorOnItsLine)
{
    Outcome o = compileAndRun(QStringLiteral("X = 1\nY = '\u4E2D'"));
    EXPECT_EQ(o.error, QStringLiteral("Lex  .Строка 2, Ошибка в выражении"));
}

TEST(Lexer, MessagePrefixAndLastError)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer a;
    a.setMessagePrefix(QStringLiteral("Поле \"Сумма\""));
    try {
        a.CompileText(QStringLiteral("X = 1\nY = Q"));
        FAIL() << "compiled";
    } catch (const lang::ESyntaxError &e) {
        const QString expected =
            QStringLiteral(" Поле \"Сумма\" .Строка 2, Неизвестная переменная \"Q\"");
        EXPECT_EQ(e.message(), expected);
        EXPECT_EQ(a.lastError(), expected);
    }
}

// A statement keyword followed by '(' is the keyword: the parentheses hold an expression.
TEST(Lexer, KeywordsBeforeAParenthesis)
{
    const struct
    {
        const char *source;
        const char *shown;
    } cases[] = {
        {"RETURN (0-1)", "-1"},
        {"RETURN(2*3)", "6"},
        {"RETU (A+1)", "2"},
        {"REPLACE SR.PREM WITH (1+2)\nRETURN SR.PREM", "3"},
        {"REPLACE SR.PREM WITH(4)\nRETURN SR.PREM", "4"},
        {"REPL SR.PREM WITH (5)\nRETURN SR.PREM", "5"},
        {"IF(A = 1)\nRETURN 'y'\nENDIF\nRETURN 'n'", "y"},
        {"FOR I = 1 TO (A+1) STEP (1)\nENDFOR\nRETURN I", "3"},
        {"X = 0\nDO CASE\nCASE (A = 2)\nX = 1\nOTHERWISE\nX = 2\nENDCASE\nRETURN X", "2"},
        // An abbreviation yields to a function of that name.
        {"RETURN REPL('-', 3)", "---"},
        {"RETURN REPLICATE('-', 2)", "--"},
        {"X = RETURN(1)", nullptr},
        {"X = REPLACE('T', 'F', 1)", nullptr},
    };
    for (const auto &c : cases) {
        lang::TVars vars;
        vars.Add("A", lang::Value::number(1));
        FakeTable sr;
        sr.fields["PREM"] = lang::Value::number(0);
        FakeAreas areas;
        areas.areas["SR"] = &sr;
        const Outcome o = compileAndRun(QString::fromUtf8(c.source), vars, &areas);
        if (!c.shown) {
            EXPECT_FALSE(o.compiled) << c.source;
            EXPECT_FALSE(o.error.contains(QStringLiteral("Функция")))
                << c.source << ": " << o.error.toStdString();
            continue;
        }
        EXPECT_EQ(shown(o).toStdString(), c.shown) << c.source;
    }
}

} // namespace
