// Running compiled programs: results, re-runs, stores, functions, cancelling.
#include "lang_test_util.h"

#include "lang/run_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace langtest;

namespace {

struct Compiled
{
    lang::TVars vars;
    lang::TLexicalAnalyzer analyzer;
    lang::Program program;
    int count = 0;

    explicit Compiled(const QString &source, std::initializer_list<const char *> predefined = {})
    {
        for (const char *name : predefined)
            vars.Add(QString::fromLatin1(name), lang::Value::logical(false));
        lang::CurrentVarsScope scope(&vars);
        count = analyzer.CompileText(source);
        analyzer.CopyProgram(program);
    }
    lang::Value run()
    {
        lang::Value result;
        analyzer.RunProgram(count, program, vars, result);
        return result;
    }
};

TEST(Interpreter, RunningTwiceGivesTheSameResult)
{
    // The loop is left by RETURN in the middle; the second run must start it afresh.
    Compiled c(QStringLiteral("N = 0\n"
                              "FOR I = 1 TO 10\n"
                              " N = N + 1\n"
                              " IF I = 3\n"
                              "  RETURN N * 100 + I\n"
                              " ENDIF\n"
                              "ENDFOR"));
    EXPECT_EQ(c.run().toNumber(), 303);
    EXPECT_EQ(c.run().toNumber(), 303);
}

TEST(Interpreter, LoopEnteredAgainAfterAnErrorStartsAfresh)
{
    Compiled c(QStringLiteral("N = 0\n"
                              "FOR I = 1 TO 5\n"
                              " N = N + 1\n"
                              " IF I = 2 .AND. FAIL\n"
                              "  X = 1 / 0\n"
                              " ENDIF\n"
                              "ENDFOR\n"
                              "RETURN N"),
               {"FAIL"});
    const int fail = c.vars.IndexOf(QStringLiteral("FAIL"));
    ASSERT_GE(fail, 0);
    c.vars.SetValue(fail, lang::Value::logical(true));
    EXPECT_THROW(c.run(), lang::ERunError);
    c.vars.SetValue(fail, lang::Value::logical(false));
    EXPECT_EQ(c.run().toNumber(), 5);
}

TEST(Interpreter, ProgramBoundToItsStore)
{
    lang::TVars vars;
    vars.Add(QStringLiteral("BASE"), lang::Value::number(10));
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer a;
    int n = a.CompileText(QStringLiteral("X = BASE * 2"));
    lang::Program p;
    a.CopyProgram(p);

    lang::TVars copy;
    lang::CopyVars(vars, copy);
    copy.SetValue(0, lang::Value::number(21));
    lang::Value r;
    a.RunProgram(n, p, copy, r);
    EXPECT_EQ(r.toNumber(), 42);
    EXPECT_EQ(copy.GetValue(1).toNumber(), 42);
    EXPECT_TRUE(vars.GetValue(1).isLogical()); // the original store is untouched

    lang::TVars tooSmall;
    EXPECT_THROW(a.RunProgram(n, p, tooSmall, r), lang::ERunError);
}

TEST(Interpreter, RunKeepsItsStoreCurrentAndRestoresTheCaller)
{
    lang::TVars report, calc;
    lang::CurrentVarsScope scope(&report);
    {
        // The calculator evaluates a line meanwhile; the report's store stays current after.
        Outcome o = compileAndRun(QStringLiteral("Y = 2"), calc);
        EXPECT_TRUE(o.ran);
    }
    EXPECT_EQ(lang::CurrentVars, &report);
    EXPECT_EQ(report.Count(), 0);
}

TEST(Interpreter, EndlessLoopIsStoppedByTheCancelFlag)
{
    Compiled c(QStringLiteral("N = 0\nDO WHILE .T.\n N = N + 1\nENDDO"));
    // The host asks until the run has ended: a run clears a request made before it began, and
    // on a loaded machine the first request may come that early.
    std::atomic<bool> ended{false};
    std::thread host([&ended] {
        while (!ended.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lang::requestCancel();
        }
    });
    try {
        c.run();
        ADD_FAILURE() << "the loop ended by itself";
    } catch (const lang::ERunError &e) {
        EXPECT_STREQ(e.className(), "EAbort");
        EXPECT_EQ(e.message(), QStringLiteral("Выполнение программы прервано"));
    }
    ended = true;
    host.join();
    EXPECT_GT(c.vars.GetValue(0).toNumber(), 0);
    // A request left over from the stopped run does not stop the next one.
    Compiled d(QStringLiteral("N = 0\nDO WHILE N < 3\n N = N + 1\nENDDO\nRETURN N"));
    EXPECT_EQ(d.run().toNumber(), 3);
}

TEST(Interpreter, OwnCancelFlag)
{
    std::atomic<bool> flag{true};
    Compiled c(QStringLiteral("FOR I = 1 TO 5\nENDFOR\nRETURN I"));
    c.analyzer.setCancelFlag(&flag);
    EXPECT_THROW(c.run(), lang::ERunError);
    flag = false;
    EXPECT_EQ(c.run().toNumber(), 6);
}

TEST(Interpreter, StandardFunctions)
{
    struct Case
    {
        const char *source;
        const char *shown;
    } cases[] = {
        {"SQRT(16)", "4"},
        {"LEN('абв')", "3"},
        {"STR(3.14159, 6, 2)", "  3.14"},
        {"STR(42, 5)", "   42"},
        {"SUBS('abcdef', 3)", "cdef"},
        {"SUBSTR('abcdef', 2, 3)", "bcd"},
        {"SUBSTR('abc', 0, 2)", ""},
        {"MONT(CTOD('15.03.2005'))", "3"},
        {"MONTH(5)", "0"},
        {"ARCTAN2(1, 1) * 4", "3.14"},
        {"LOG1(1000)", "3"},
        {"MAX(1, 5, 3)", "5"},
        {"MIN('b', 'a', 'c')", "a"},
        {"MAX(CTOD('01.01.2005'), CTOD('02.01.2005'))", "02.01.2005"},
        {"ASC('Я')", "223"},
        {"CHR(192)", "А"},
        {"IIF(1 > 2, 'y', 'n')", "n"},
        {"CTOD('31.02.2005')", "'31.02.2005' не является датой"},
        {"ФД(1, 2)", "База данных не открыта"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(compileAndRun(QString::fromUtf8(c.source))).toStdString(), c.shown)
            << c.source;
}

// The run loop folds "V := R" into the instruction that computes R and a condition into the
// comparison before it; what a program gives and does stays as written.
TEST(Interpreter, FoldedInstructionsKeepTheValueOfTheRun)
{
    struct Case
    {
        const char *source;
        const char *shown;
    } cases[] = {
        {"X = 2 + 3", "5"},
        // Without RETURN the run gives the last value made: the comparison of the IF...
        {"X = 5\nIF X > 3\nENDIF", "Да"},
        {"X = 5\nIF X > 3 AND X < 10\nENDIF", "Да"},
        // ...or of the DO WHILE that ended the loop...
        {"S = 0\nDO WHILE S < 5\n S = S + 2\nENDDO", "Нет"},
        // ...or the value assigned, not the loop variable after its last step.
        {"FOR I = 1 TO 3\n I = I + 0\nENDFOR", "3"},
        {"IF 6 AND 1\n X = 'да'\nELSE\n X = 'нет'\nENDIF", "нет"},
        {"IF 'abc' < 'abd'\n X = 'да'\nENDIF", "да"},
        {"M = 3\nDO CASE\nCASE M = 1\n Y = 'a'\nCASE M = 3\n Y = 'c'\nOTHERWISE\n Y = 'z'\n"
         "ENDCASE",
         "c"},
        {"N = 0\nFOR I = 1 TO 4\n IF MOD(I, 2) = 0\n  LOOP\n ENDIF\n N = N + I\nENDFOR\nRETURN N",
         "4"},
        {"X = 'a' + 'b'\nY = X + X", "abab"},
        {"X = 1 / 0", "Деление на ноль"},
        {"X = 10 ^ 308 * 10", "Переполнение при вычислении"},
        {"X = 'a' - 1", "Не могу преобразовать строку \"a\" в число"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(compileAndRun(QString::fromUtf8(c.source))).toStdString(), c.shown)
            << c.source;
}

TEST(Interpreter, VariablesKeepTheirValuesBetweenLines)
{
    lang::TVars vars;
    EXPECT_EQ(shown(compileAndRun(QStringLiteral("X = 10"), vars)), QStringLiteral("10"));
    EXPECT_EQ(shown(compileAndRun(QStringLiteral("X / 4"), vars)), QStringLiteral("2.5"));
}

TEST(Interpreter, BrokenProgramIsRefused)
{
    Compiled c(QStringLiteral("IF .T.\nX = 1\nENDIF"));
    ASSERT_EQ(c.program.ops[0].opcode, lang::Tok::If);
    c.program.ops[0].target = 99; // IF now jumps outside the program
    c.program.reset();
    EXPECT_THROW(c.run(), lang::ERunError);
    lang::Value r;
    EXPECT_THROW(c.analyzer.RunProgram(100, c.program, c.vars, r), lang::ERunError);
}

} // namespace
