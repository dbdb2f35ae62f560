// Programs far larger than people write: they run right or are refused with a compile error,
// never answered wrongly, and one long expression neither takes memory without bound nor keeps
// a stop request waiting.
#include "lang_test_util.h"

#include "lang/run_state.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace langtest;

namespace {

QString repeated(const QString &piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Compiles and runs without the token and code listings the other tests look at.
Outcome run(const QString &source, lang::TVars &vars)
{
    Outcome out;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    try {
        const int n = analyzer.CompileText(source);
        out.compiled = true;
        lang::Program program;
        analyzer.CopyProgram(program);
        analyzer.RunProgram(n, program, out.value);
        out.ran = true;
    } catch (const lang::Error &e) {
        out.error = e.message();
    }
    return out;
}

// The peak resident size of this process so far, in megabytes.
long peakMegabytes()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

TEST(ProgramSize, ProgramsBeyondSixtyFiveThousandInstructionsAnswerRight)
{
    struct Case
    {
        int lines;
        double expected;
    };
    // Each line is two instructions (the sum and its assignment): 70,000 lines pass 65,535.
    for (const Case c : {Case{100, 100}, Case{70000, 70000}}) {
        lang::TVars vars;
        vars.Add(QStringLiteral("X"), lang::Value::number(0));
        const Outcome out =
            run(repeated(QStringLiteral("X = X + 1\n"), c.lines) + "RETURN X\n", vars);
        ASSERT_TRUE(out.ran) << c.lines << ": " << out.error.toStdString();
        EXPECT_EQ(out.value.toNumber(), c.expected) << c.lines << " lines";
    }
}

TEST(ProgramSize, ManyDistinctVariablesKeepTheirOwnValues)
{
    // More variables than 16 bits can number: the last must not land on the first.
    lang::TVars vars;
    QString text;
    for (int i = 0; i < 70000; ++i)
        vars.Add(QStringLiteral("V%1").arg(i), lang::Value::number(0));
    text +=
        QStringLiteral("V0 = 1\nV65536 = 2\nV69999 = 3\nRETURN V0 * 100 + V65536 * 10 + V69999\n");
    const Outcome out = run(text, vars);
    ASSERT_TRUE(out.ran) << out.error.toStdString();
    EXPECT_EQ(out.value.toNumber(), 123);
}

TEST(ProgramSize, OneLongExpressionIsRefusedWithItsLineAndBoundedMemory)
{
    struct Case
    {
        const char *what;
        QString text;
        bool compiles;
    };
    const Case cases[] = {
        {"a long but ordinary sum", "X = " + repeated(QStringLiteral("1+"), 5000) + "1\n", true},
        {"a million terms", "X = 0\nX = " + repeated(QStringLiteral("1+"), 1000000) + "1\n", false},
        {"deep parentheses",
         "X = " + repeated(QStringLiteral("("), 5000) + "1" + repeated(QStringLiteral(")"), 5000) +
             "\n",
         false},
    };
    const long before = peakMegabytes();
    for (const Case &c : cases) {
        lang::TVars vars;
        vars.Add(QStringLiteral("X"), lang::Value::number(0));
        const Outcome out = run(c.text, vars);
        EXPECT_EQ(out.compiled, c.compiles) << c.what << ": " << out.error.toStdString();
        if (!c.compiles)
            EXPECT_TRUE(out.error.contains(QStringLiteral("Выражение слишком длинное: строка ") +
                                           (QString::fromUtf8(c.what) == "a million terms"
                                                ? QStringLiteral("2")
                                                : QStringLiteral("1"))))
                << c.what << ": " << out.error.toStdString();
    }
    // Before, a million terms took gigabytes; the refusal comes after a bounded part of them.
    EXPECT_LT(peakMegabytes() - before, 200);
}

TEST(ProgramSize, ACompileSeesTheStopRequestButNotOneLeftFromAnEarlierRun)
{
    const QString text = repeated(QStringLiteral("X = X + 1\n"), 20000) + "RETURN X\n";
    lang::TVars vars;
    vars.Add(QStringLiteral("X"), lang::Value::number(0));
    lang::CurrentVarsScope scope(&vars);
    {
        std::atomic<bool> stop{true};
        lang::TLexicalAnalyzer analyzer;
        analyzer.setCancelFlag(&stop);
        try {
            analyzer.CompileText(text);
            ADD_FAILURE() << "a requested stop must end the compile";
        } catch (const lang::ESyntaxError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Компиляция программы прервана")))
                << e.message().toStdString();
        }
    }
    lang::requestCancel(); // left over from a run that was stopped
    lang::TLexicalAnalyzer analyzer;
    EXPECT_EQ(analyzer.CompileText(text), 40001);
}

} // namespace
