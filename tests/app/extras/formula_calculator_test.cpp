#include "app/extras/formula_calculator.h"

#include "data/run_lock.h"
#include "lang/run_state.h"
#include "lang/vars.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace app;
using Outcome = CalcEvaluation::Outcome;

namespace {

std::vector<QString> texts(const CalcEvaluation &e)
{
    std::vector<QString> out;
    for (const CalcResultLine &line : e.lines)
        out.push_back(line.text);
    return out;
}

} // namespace

TEST(FormulaCalculator, LinesShareOneStoreAndShowTheirValues)
{
    FormulaCalculator calc;
    const CalcEvaluation e = calc.Evaluate(QStringLiteral("2*3=\nX = 10\nX/4"));
    ASSERT_EQ(e.outcome, Outcome::Done);
    EXPECT_EQ(texts(e), (std::vector<QString>{"6", "10", "2.5"}));
    for (const CalcResultLine &line : e.lines) {
        EXPECT_EQ(line.style, CalcStyle::Number);
        EXPECT_EQ(line.kindName, QStringLiteral("Цифровой"));
    }
    EXPECT_DOUBLE_EQ(calc.lastValue().toNumber(), 2.5);
}

TEST(FormulaCalculator, EachKindHasItsTextAndStyle)
{
    struct Case
    {
        const char *formula;
        QString text;
        CalcStyle style;
        QString kind;
    };
    const Case cases[] = {
        {".T.", QStringLiteral("Да"), CalcStyle::Logic, QStringLiteral("Логический")},
        {".F.", QStringLiteral("Нет"), CalcStyle::Logic, QStringLiteral("Логический")},
        {"\"abc\"", QStringLiteral("abc"), CalcStyle::String, QStringLiteral("Символьный")},
        {"10/5", QStringLiteral("2"), CalcStyle::Number, QStringLiteral("Цифровой")},
        {"1234567.5", QStringLiteral("1 234 567.5"), CalcStyle::Number, QStringLiteral("Цифровой")},
        // Too long for the grouped form: the general form instead.
        {"10^25", QStringLiteral("1E25"), CalcStyle::Number, QStringLiteral("Цифровой")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        FormulaCalculator calc;
        const CalcEvaluation e = calc.Evaluate(QString::fromUtf8(c.formula));
        ASSERT_EQ(e.outcome, Outcome::Done);
        ASSERT_EQ(e.lines.size(), 1u);
        EXPECT_EQ(e.lines[0].text, c.text);
        EXPECT_EQ(e.lines[0].style, c.style);
        EXPECT_EQ(e.lines[0].kindName, c.kind);
    }
}

TEST(FormulaCalculator, DatesAndTimesAreFormattedByKind)
{
    const CalcResultLine date = FormulaCalculator::Format(lang::Value::date(45292)); // 01.01.2024
    EXPECT_EQ(date.text, QStringLiteral("01.01.2024"));
    EXPECT_EQ(date.style, CalcStyle::Date);
    const CalcResultLine time = FormulaCalculator::Format(lang::Value::date(0.5));
    EXPECT_EQ(time.text, QStringLiteral("12:00:00"));
    EXPECT_EQ(time.kindName, QStringLiteral("Время"));
    EXPECT_EQ(time.style, CalcStyle::Normal);

    FormulaCalculator calc;
    const CalcEvaluation today = calc.Evaluate(QStringLiteral("DATE()"));
    ASSERT_EQ(today.outcome, Outcome::Done);
    EXPECT_EQ(today.lines[0].style, CalcStyle::Date);
    EXPECT_EQ(today.lines[0].text, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

TEST(FormulaCalculator, CompileErrorStopsAfterTheLinesBeforeIt)
{
    FormulaCalculator calc;
    const CalcEvaluation e = calc.Evaluate(QStringLiteral("1+1\nY = 7\n(2+\n5"));
    ASSERT_EQ(e.outcome, Outcome::CompileError);
    EXPECT_EQ(texts(e), (std::vector<QString>{"2", "7"}));
    EXPECT_EQ(e.compileErrorLine, 2);
    // The line is a program of its own: the message names its line 1, not 3.
    EXPECT_TRUE(e.compileError.contains(QStringLiteral(".Строка 1,")))
        << e.compileError.toStdString();
    EXPECT_DOUBLE_EQ(calc.lastValue().toNumber(), 7);
}

TEST(FormulaCalculator, RunTimeErrorShowsInItsLineAndTheRestRuns)
{
    FormulaCalculator calc;
    const CalcEvaluation e = calc.Evaluate(QStringLiteral("8\n1/0\n3+4"));
    ASSERT_EQ(e.outcome, Outcome::Done);
    ASSERT_EQ(e.lines.size(), 3u);
    EXPECT_EQ(e.lines[0].text, QStringLiteral("8"));
    EXPECT_TRUE(e.lines[1].runError);
    EXPECT_TRUE(e.lines[1].text.startsWith(QStringLiteral("Ошибка этапа выполнения EZeroDivide: ")))
        << e.lines[1].text.toStdString();
    EXPECT_EQ(e.lines[1].style, CalcStyle::Normal);
    EXPECT_EQ(e.lines[2].text, QStringLiteral("7"));

    // A failing last line leaves the last value of the line before it.
    calc.Evaluate(QStringLiteral("5\n\"a\" - 1"));
    EXPECT_DOUBLE_EQ(calc.lastValue().toNumber(), 5);
}

TEST(FormulaCalculator, EmptyLinesKeepResultsLevelWithTheirFormulas)
{
    FormulaCalculator calc;
    const CalcEvaluation e = calc.Evaluate(QStringLiteral("\n1+1\n\n2+2\n\n"));
    ASSERT_EQ(e.outcome, Outcome::Done);
    EXPECT_EQ(texts(e), (std::vector<QString>{"", "2", "", "4"}));
    EXPECT_DOUBLE_EQ(calc.lastValue().toNumber(), 4);

    EXPECT_EQ(calc.Evaluate(QStringLiteral("  \n \t\n")).outcome, Outcome::NothingToDo);
    EXPECT_DOUBLE_EQ(calc.lastValue().toNumber(), 4);
}

TEST(FormulaCalculator, EvaluationIsARunContextOfItsOwn)
{
    // What a report run in progress has set up must survive a formula evaluated meanwhile.
    lang::TVars runStore;
    lang::CurrentVarsScope run(&runStore);
    lang::languageState().currentWorkArea = "ZAR";
    lang::cancelFlag().store(true);

    FormulaCalculator calc;
    ASSERT_EQ(calc.Evaluate(QStringLiteral("Z = 1\nZ + 1")).outcome, Outcome::Done);

    EXPECT_EQ(lang::CurrentVars, &runStore);
    EXPECT_EQ(runStore.Count(), 0);
    EXPECT_EQ(lang::languageState().currentWorkArea, "ZAR");
    EXPECT_TRUE(lang::cancelFlag().load());
    lang::cancelFlag().store(false);
    lang::languageState().currentWorkArea = "SR";

    // Variables do not carry over from one evaluation to the next.
    EXPECT_EQ(calc.Evaluate(QStringLiteral("Z + 1")).outcome, Outcome::CompileError);
}

TEST(FormulaCalculator, RefusesWhileARunIsActive)
{
    bool running = true;
    int periodSet = 0;
    FormulaCalculator calc({[&] { return running; }, [&] { ++periodSet; }});
    const CalcEvaluation refused = calc.Evaluate(QStringLiteral("1+1"));
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_TRUE(refused.lines.empty());
    EXPECT_EQ(periodSet, 0);

    running = false;
    EXPECT_EQ(calc.Evaluate(QStringLiteral("1+1")).outcome, Outcome::Done);
    EXPECT_EQ(periodSet, 1);

    // The process-wide run lock held by a run (or a one-employee document) refuses it too,
    // and the calculator's own evaluation holds the lock only while it evaluates.
    {
        data::RunLock run(QStringLiteral("отчет"));
        EXPECT_EQ(calc.Evaluate(QStringLiteral("1+1")).outcome, Outcome::Refused);
    }
    EXPECT_EQ(calc.Evaluate(QStringLiteral("1+1")).outcome, Outcome::Done);
    EXPECT_FALSE(data::RunLock::Busy());
}
