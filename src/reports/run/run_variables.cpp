// The run's variables (the standard ones at their fixed places, then the parameters), the
// parameter dialog with the values saved for next time, and the definition's two programs.
#include "reports/run/run_state.h"

#include "reports/definitions/saved_parms.h"
#include "reports/definitions/text_formats.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "common/messenger.h"
#include "lang/lang_error.h"
#include "lang/value.h"

namespace reports {

namespace {

lang::Value dateValue(const QDate &date)
{
    return lang::Value::date(double(common::DayNumber(date)));
}

// The value of a parameter as its variable holds it; false for a type that gets no variable.
bool parameterValue(const InfoParm &p, lang::Value &value)
{
    const QString type = LatinParamType(p.Type);
    if (type == QStringLiteral("C"))
        value = lang::Value::fromQString(p.Init);
    else if (type == QStringLiteral("N"))
        value = lang::Value::number(common::NumericText(p.Init).toDouble());
    else if (type == QStringLiteral("D"))
        value = dateValue(
            common::TextToDate(common::IsDateText(p.Init.trimmed()) ? p.Init : QString()));
    else
        return false;
    return true;
}

} // namespace

void ReportRun::State::addStandardVariables()
{
    const lang::Value payMonth = dateValue(common::PayMonthBound(QStringLiteral("min")));
    vars->Add(QStringLiteral("Дата"), payMonth);
    vars->Add(QStringLiteral("ТекДата"), payMonth);
    vars->Add(QStringLiteral("Npp"), lang::Value::number(0));
    vars->Add(QStringLiteral("ДатНач"),
              dateValue(common::KeyToDate(periodFrom, QStringLiteral("min"))));
    vars->Add(QStringLiteral("ДатКон"),
              dateValue(common::KeyToDate(periodTo, QStringLiteral("max"))));
    vars->Add(QStringLiteral("Лист"), lang::Value::number(0));
    vars->Add(QStringLiteral("ИдОтчета"), lang::Value::number(keyIndex));
    vars->Add(QStringLiteral("КлючОтчета"), lang::Value::number(0));
}

// The parameters in their order, each with the value saved last time when there is one.
void ReportRun::State::LoadParameters()
{
    const QString saved = LoadPS(dm, ReportKey(def));
    parameterVars.clear();
    for (InfoParm &p : texts.params) {
        const QString value = SavedParmValue(saved, p.Name);
        if (!value.isEmpty())
            p.Init = value;
        lang::Value v;
        parameterVars.push_back(parameterValue(p, v) ? vars->Add(p.Name, v) : -1);
    }
}

void ReportRun::State::compileMemo(const QString &text, const QString &name, CompiledCode &code)
{
    lang::TLexicalAnalyzer compiler;
    compiler.setMessagePrefix(name);
    code.count = compiler.CompileText(text);
    compiler.CopyProgram(code.program);
}

void ReportRun::State::CompileReportCode()
{
    compileMemo(def.BEFOR, kBeforeLoopText, before);
    compileMemo(def.FORMULA, kInLoopText, loop);
}

void ReportRun::State::runCode(CompiledCode &code)
{
    if (code.count == 0)
        return;
    lang::Value result;
    analyzer->RunProgram(code.count, code.program, *vars, result);
}

// The parameter dialog; on "OK" the values go into the variables and are saved for next time.
bool ReportRun::State::AskParameters()
{
    if (texts.params.empty())
        return true;
    if (!host.AskParameters(texts.params, caption))
        return false;
    std::vector<SavedParm> values;
    for (size_t i = 0; i < texts.params.size(); ++i) {
        const InfoParm &p = texts.params[i];
        lang::Value v;
        if (parameterVars[i] >= 0 && parameterValue(p, v))
            vars->SetValue(parameterVars[i], v);
        values.push_back({p.Name, p.Init});
    }
    const WrittenText text = SavedParmsText(values);
    if (!text.ok())
        messenger().ErrorBox(nullptr, text.error);
    else
        SavePS(dm, ReportKey(def), text.text);
    return true;
}

} // namespace reports
