// The evaluation behind the formula calculator: every line of the formula pane is compiled and
// run as a program of its own, all lines of one evaluation sharing one variable store (a line
// may set X and a later line use it), and each result is formatted by its kind.
//
// An evaluation is a run context of its own: its store is made current only while it works and
// the previous one is put back; the current work area, the text-file code page and the cancel
// flag of a report run are left as they were. While a report or an algorithm runs (runs let
// window messages through) the calculator refuses to evaluate at all: a new analyzer would close
// the tables the run opened.
#pragma once

#include "lang/value.h"

#include <QString>

#include <functional>
#include <vector>

namespace data {
class TDMform;
}

namespace app {

// Text styles of the result pane.
enum class CalcStyle
{
    Normal = 0,
    Number = 9,
    String = 10,
    Date = 11,
    Logic = 12,
};

struct CalcResultLine
{
    QString text;
    CalcStyle style = CalcStyle::Normal;
    QString kindName; // "Цифровой", "Логический", "Символьный", "Дата", "Время" or empty
    bool runError = false; // the line failed while it ran; text says why
};

struct CalcEvaluation
{
    enum class Outcome
    {
        Done,         // every line ran (some may show a run-time error)
        NothingToDo,  // the pane holds nothing but blanks
        Refused,      // a report or algorithm run is active
        CompileError, // a line did not compile; the lines after it were not evaluated
    };
    Outcome outcome = Outcome::Done;
    // One entry per evaluated line, level with the formula pane's lines.
    std::vector<CalcResultLine> lines;
    QString compileError; // the error text of the line that did not compile
    int compileErrorLine = -1;
};

class FormulaCalculator
{
public:
    struct Host
    {
        // True while a report or algorithm run is in progress.
        std::function<bool()> runActive;
        // Makes the pay month the calculation period of the payroll functions.
        std::function<void()> setPeriodToPayMonth;
    };

    explicit FormulaCalculator(Host host = {});

    CalcEvaluation Evaluate(const QString &paneText);

    // The value of the last line that ran successfully, in this or an earlier evaluation.
    const lang::Value &lastValue() const { return lastValue_; }

    // How a value shows in the result pane. Numbers take `currencyDecimals` places at most.
    static CalcResultLine Format(const lang::Value &value, int currencyDecimals = 2);

    void setCurrencyDecimals(int decimals) { currencyDecimals_ = decimals; }

private:
    Host host_;
    lang::Value lastValue_;
    int currencyDecimals_ = 2;
};

// The host of the program's calculator over an open base: each evaluation sums and counts for
// the base's pay month, whatever period a report run left behind.
FormulaCalculator::Host CalculatorHostFor(data::TDMform &dm);

} // namespace app
