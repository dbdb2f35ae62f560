/*
 * Turns the scripts stored with a record window's elements into programs and runs them on a button
 * click, with the controls' values handed over as script variables. Build fills one variable store
 * and compiles against it; Click later copies the controls into that same store, runs the button's
 * program and then asks for the report the element names. Build has to come first, because it
 * sizes the program list that Click looks into. Errors thrown by compiling or running are caught
 * here and shown in an error box. A failed run stops the click, while a failed compile merely
 * leaves the button without a program.
 */
#include "lists/record/record_scripts.h"

#include "lists/record/record_save.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "gui/services.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "xbase/table.h"

namespace lists {
namespace {

// The system's empty date, 31.12.1899, as the language counts days.
constexpr double kEmptyDay = 1;

// Counted with DayNumber, as dateValue counts the dates of the controls, so a script can compare
// the two directly.
lang::Value payMonthStart()
{
    return lang::Value::date(
        double(common::DayNumber(common::PayMonthBound(QStringLiteral("min")))));
}

// Guards both declare and copyControls, so that a control's value goes only to a variable that was
// declared. The comparison is case-sensitive.
bool declared(const QString &type)
{
    return type == QLatin1String("N") || type == QLatin1String("C") || type == QLatin1String("D") ||
           type == QLatin1String("L");
}

// What a date edit shows, as the language's day; a blank or unreadable date is the empty one.
lang::Value dateValue(const QString &text)
{
    if (common::IsBlankDateText(text))
        return lang::Value::date(kEmptyDay);
    // The parse does not roll over: "31.02.2025" gives an invalid QDate and so day 1, not a day in
    // March.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return lang::Value::date(d.isValid() ? double(common::DayNumber(d)) : kEmptyDay);
}

QString errorText(const std::exception &e)
{
    if (const auto *le = dynamic_cast<const lang::Error *>(&e))
        return le->message();
    return QString::fromStdString(e.what());
}

} // namespace

RecordScripts::RecordScripts(data::TDMform &dm, gui::Services &services, const RecordForm &form)
    : dm_(dm), services_(services), form_(form)
{
}

RecordScripts::~RecordScripts() = default;

void RecordScripts::declare()
{
    const lang::Value start = payMonthStart();
    vars_.Add(QStringLiteral("Дата"), start);
    vars_.Add(QStringLiteral("ТекДата"), start);
    vars_.Add(QStringLiteral("НоваяЗапись"), lang::Value::logical(false));
    for (const TObjInfo &e : form_.elements()) {
        if (!declared(e.FieldType))
            continue;
        if (e.FieldType == QLatin1String("N"))
            vars_.Add(e.Name, lang::Value::number(1));
        else if (e.FieldType == QLatin1String("C"))
            vars_.Add(e.Name, lang::Value::fromQString(QString()));
        else if (e.FieldType == QLatin1String("D"))
            vars_.Add(e.Name, start);
        else
            vars_.Add(e.Name, lang::Value::logical(false));
    }
}

void RecordScripts::compile(size_t i, QObject *place)
{
    const TObjInfo &e = form_.elements()[i];
    Script &s = scripts_[i];
    // Declared ahead of the analyzer and therefore destroyed after it: the window's store stays
    // current for the analyzer's whole life.
    lang::CurrentVarsScope current(&vars_);
    lang::TLexicalAnalyzer analyzer;
    try {
        analyzer.CompileText(e.Script);
        s.count = analyzer.CopyProgram(s.program);
    } catch (const std::exception &ex) {
        // The throw may come when the program is partly copied. Clearing both members makes
        // programCount answer 0, and Click then skips the run.
        s.program = lang::Program();
        s.count = 0;
        // The analyzer's own text is preferred; the exception's text is the fallback when that is
        // empty.
        const QString why = analyzer.lastError().isEmpty() ? errorText(ex) : analyzer.lastError();
        dm_.messenger().ErrorBox(place, QStringLiteral("Ошибка этапа компиляции поле \"") + e.Name +
                                            QStringLiteral("\"!!!\r") + why);
    }
}

void RecordScripts::Build(const std::function<QObject *(int)> &placeOf)
{
    declare();
    // Elements without a script get an empty slot too, so an element's index is also its index
    // here.
    scripts_.resize(form_.elements().size());
    for (size_t i = 0; i < scripts_.size(); ++i)
        if (!form_.elements()[i].Script.trimmed().isEmpty())
            compile(i, placeOf ? placeOf(int(i)) : nullptr);
}

void RecordScripts::SetMode(bool isNew)
{
    vars_.SetVar(QStringLiteral("НоваяЗапись"), lang::Value::logical(isNew));
}

int RecordScripts::programCount(int element) const
{
    // The range check also covers -1 and a call made before Build, when the list is still empty.
    return element >= 0 && size_t(element) < scripts_.size() ? scripts_[size_t(element)].count : 0;
}

// The store is not reset between clicks: an element without a control keeps what declare or an
// earlier script put into its variable.
void RecordScripts::copyControls(const RecordControls &controls)
{
    const std::vector<TObjInfo> &elements = form_.elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const TObjInfo &e = elements[i];
        if (!declared(e.FieldType))
            continue;
        const std::optional<ControlValue> v = controls.value(int(i));
        if (!v)
            continue;
        lang::Value value;
        switch (v->control) {
        case RecordControl::MaskEdit:
            value = lang::Value::fromQString(v->text);
            break;
        case RecordControl::NumericEdit:
            value = lang::Value::number(v->number);
            break;
        case RecordControl::DateEdit:
            value = dateValue(v->text);
            break;
        case RecordControl::CheckBox:
            value = lang::Value::logical(v->checked);
            break;
        case RecordControl::LookupBox:
            // The field's type decides: key "12" becomes the number 12 for an N field and stays
            // the text "12" otherwise. A key that is no number gives 0 for an N field.
            value = e.FieldType == QLatin1String("N") ? lang::Value::number(v->key.toDouble())
                                                      : lang::Value::fromQString(v->key.toString());
            break;
        // Other kinds, button edits among them, hand nothing over; the continue belongs to the for
        // loop and skips SetVar.
        default:
            continue;
        }
        vars_.SetVar(e.Name, value);
    }
    // This can only raise the flag. Lowering it is left to SetMode(false), which the window calls
    // after a write.
    if (form_.args().mode == QLatin1Char('n'))
        SetMode(true);
}

// The script's result value is dropped; whether it threw decides the answer.
bool RecordScripts::run(size_t i, QObject *sender)
{
    Script &s = scripts_[i];
    lang::CurrentVarsScope current(&vars_);
    lang::TLexicalAnalyzer analyzer;
    try {
        lang::Value result;
        analyzer.RunProgram(s.count, s.program, vars_, result);
        return true;
    } catch (const std::exception &e) {
        dm_.messenger().ErrorBox(sender, errorText(e));
        return false;
    }
}

// Tells its own failures and returns nothing, so Click answers true even when the report is not
// found, and a button that closes its window still closes it.
void RecordScripts::produceDocument(const QString &id, QObject *sender)
{
    const int report = data::FindOt(dm_, id);
    if (report <= 0) {
        dm_.messenger().ErrorBox(sender, QStringLiteral("Не нахожу отчет \"") + id);
        return;
    }
    dm_.LastListKind = form_.kind();
    if (form_.kind().compare(QLatin1String("KADRS"), Qt::CaseInsensitive) == 0) {
        // The document's order functions read the order the orders' table stands on.
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("KADRS");
        r.tag = QStringLiteral("KD1");
        // An open table just changes its order. If neither way succeeds, the positioning is
        // skipped and the document is asked for all the same.
        const bool open = dm_.TableKadrs.isOpen()
                              ? dm_.SetOrder(dm_.TableKadrs, QStringLiteral("KD1"))
                              : dm_.OpenApDBF(dm_.TableKadrs, r).ok();
        if (open && form_.args().recNo > 0) {
            try {
                dm_.TableKadrs->goTo(uint32_t(form_.args().recNo));
            } catch (const std::exception &e) {
                dm_.messenger().ErrorBox(sender, errorText(e));
                return;
            }
        }
    }
    if (services_.PrintEmployeeDocument(report) == gui::ServiceAnswer::NotAvailable)
        dm_.messenger().InfoBox(sender,
                                QStringLiteral("Документы по сотруднику пока не формируются"));
}

bool RecordScripts::Click(int element, QObject *sender, const RecordControls &controls)
{
    if (element < 0) {
        element = -1;
        // The first match wins. With no such element the index stays -1 and the click counts as a
        // success with nothing run.
        for (size_t i = 0; i < form_.elements().size(); ++i)
            if (form_.elements()[i].Name.toUpper() == QLatin1String("BITBTN1")) {
                element = int(i);
                break;
            }
    }
    if (element < 0 || size_t(element) >= form_.elements().size())
        return true;
    const size_t i = size_t(element);
    if (programCount(element) > 0) {
        copyControls(controls);
        if (!run(i, sender))
            return false;
    }
    const QString report = form_.elements()[i].ActionReport.trimmed();
    if (!report.isEmpty())
        produceDocument(report, sender);
    return true;
}

} // namespace lists
