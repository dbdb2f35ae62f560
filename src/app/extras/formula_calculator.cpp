#include "app/extras/formula_calculator.h"

#include "data/record_services.h"
#include "data/run_lock.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/program.h"
#include "lang/run_state.h"
#include "lang/value_display.h"
#include "lang/vars.h"

#include <QRegularExpression>

#include <atomic>
#include <cmath>

namespace app {

namespace {

// Keeps the process-wide state of the language as a running report left it: a new analyzer
// resets the current work area, and SELECT or SETCODIR in a formula would change it for good.
class LanguageStateGuard
{
public:
    LanguageStateGuard() : saved_(lang::languageState()) {}
    ~LanguageStateGuard() { lang::languageState() = saved_; }

private:
    lang::LanguageState saved_;
};

// The pane's lines, level with what the user sees: trailing blanks and empty lines at the end
// are dropped, leading empty lines are kept so that each result stands beside its formula.
QStringList paneLines(const QString &paneText)
{
    QString text = paneText;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// A line as it is compiled: blanks at its end and one closing '=' ("2*3=") removed.
QString formulaOf(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    if (line.endsWith(QLatin1Char('=')))
        line.chop(1);
    return line;
}

CalcResultLine runErrorLine(const QString &className, const QString &message)
{
    CalcResultLine out;
    out.text =
        QStringLiteral("Ошибка этапа выполнения ") + className + QStringLiteral(": ") + message;
    out.runError = true;
    return out;
}

} // namespace

FormulaCalculator::FormulaCalculator(Host host) : host_(std::move(host)) {}

CalcResultLine FormulaCalculator::Format(const lang::Value &value, int currencyDecimals)
{
    CalcResultLine out;
    out.text = lang::CalculatorText(value, currencyDecimals);
    switch (value.kind()) {
    case lang::ValueKind::Number:
    case lang::ValueKind::Integer:
        out.style = CalcStyle::Number;
        out.kindName = QStringLiteral("Цифровой");
        break;
    case lang::ValueKind::Logical:
        out.style = CalcStyle::Logic;
        out.kindName = QStringLiteral("Логический");
        break;
    case lang::ValueKind::Text:
        out.style = CalcStyle::String;
        out.kindName = QStringLiteral("Символьный");
        break;
    case lang::ValueKind::Date: {
        const double day = value.rawNumber();
        const bool timeOnly = std::floor(day) == 0 && day != 0;
        out.style = timeOnly ? CalcStyle::Normal : CalcStyle::Date;
        out.kindName = timeOnly ? QStringLiteral("Время") : QStringLiteral("Дата");
        break;
    }
    case lang::ValueKind::Empty:
        break;
    }
    return out;
}

CalcEvaluation FormulaCalculator::Evaluate(const QString &paneText)
{
    CalcEvaluation result;
    if (host_.runActive && host_.runActive()) {
        result.outcome = CalcEvaluation::Outcome::Refused;
        return result;
    }
    if (paneText.trimmed().isEmpty()) {
        result.outcome = CalcEvaluation::Outcome::NothingToDo;
        return result;
    }
    // The evaluation works on the language's process-wide state, as a run does.
    data::RunLock lock(QStringLiteral("калькулятор"));
    if (!lock.owned()) {
        result.outcome = CalcEvaluation::Outcome::Refused;
        return result;
    }

    LanguageStateGuard languageState;
    lang::TVars vars;
    lang::CurrentVarsScope current(&vars);
    if (host_.setPeriodToPayMonth)
        host_.setPeriodToPayMonth();

    const QStringList lines = paneLines(paneText);
    for (int i = 0; i < lines.size(); ++i) {
        const QString formula = formulaOf(lines[i]);
        if (formula.trimmed().isEmpty()) {
            // An empty program has no value: the line stays empty rather than showing a result.
            result.lines.push_back({});
            continue;
        }
        lang::TLexicalAnalyzer analyzer;
        // The evaluation's own stop flag: a run must not clear a stop that a report run is
        // waiting to see.
        std::atomic<bool> cancel{false};
        analyzer.setCancelFlag(&cancel);
        lang::Program program;
        int count = 0;
        try {
            count = analyzer.CompileText(formula);
            analyzer.CopyProgram(program);
        } catch (const lang::Error &e) {
            result.outcome = CalcEvaluation::Outcome::CompileError;
            result.compileError = e.message();
            result.compileErrorLine = i;
            return result;
        } catch (const std::exception &e) {
            result.outcome = CalcEvaluation::Outcome::CompileError;
            result.compileError = QString::fromLocal8Bit(e.what());
            result.compileErrorLine = i;
            return result;
        }
        try {
            lang::Value value;
            analyzer.RunProgram(count, program, vars, value);
            lastValue_ = value;
            result.lines.push_back(Format(lastValue_, currencyDecimals_));
        } catch (const lang::ERunError &e) {
            result.lines.push_back(runErrorLine(QString::fromLatin1(e.className()), e.message()));
        } catch (const lang::ESyntaxError &e) {
            result.lines.push_back(runErrorLine(QStringLiteral("ESyntaxError"), e.message()));
        } catch (const std::exception &e) {
            result.lines.push_back(
                runErrorLine(QStringLiteral("Exception"), QString::fromLocal8Bit(e.what())));
        }
    }
    return result;
}

FormulaCalculator::Host CalculatorHostFor(data::TDMform &dm)
{
    FormulaCalculator::Host host;
    host.setPeriodToPayMonth = [&dm] { data::SetNowDate(dm); };
    return host;
}

} // namespace app
