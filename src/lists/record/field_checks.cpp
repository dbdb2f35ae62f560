/*
 * Decides which checks and actions a control of a record form gets, and carries out the checks.
 * HandlersOf runs a control through a table of rules and returns only a description of its
 * handlers. The check functions work on the typed text and return an error text, where an empty
 * one means the value passes; the arithmetic functions return the values to put into other fields
 * or an error. The employee checks move dm.TableSR to the row found and read from it afterwards,
 * so the seek has to come first.
 */
#include "lists/record/field_checks.h"

#include "lists/model/list_source.h"

#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/table_fields.h"

#include <QDate>

#include <cmath>
#include <functional>

namespace lists {
namespace {

using data::detail::str;

bool is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Date and numeric edits count as mask edits here, so rules that use this test reach all three
// kinds.
bool isMaskEdit(RecordControl c)
{
    return c == RecordControl::MaskEdit || c == RecordControl::DateEdit ||
           c == RecordControl::NumericEdit;
}

// One row of the handler table: where it applies and what it sets. A row sets only the
// handlers it names, so a later row overrides an earlier one for the same control.
struct HandlerRow
{
    std::function<bool(RecordControl, const QString &kind, const TObjInfo &)> applies;
    std::function<void(FieldHandlers &, const TObjInfo &)> set;
};

const std::vector<HandlerRow> &handlerTable()
{
    using C = RecordControl;
    // Built once, at the first call. The order of the rows matters, since every matching row is
    // applied and the last to set a handler wins.
    static const std::vector<HandlerRow> rows = {
        // Dates: checked everywhere but in orders (where the arithmetic follows the check) and
        // journals, which take any date.
        {[](C c, const QString &k, const TObjInfo &) {
             return c == C::DateEdit && !IsJournalKind(k) && !is(k, "KADRS");
         },
         [](FieldHandlers &h, const TObjInfo &) { h.exit = ExitCheck::Date; }},
        {[](C c, const QString &k, const TObjInfo &) { return c == C::DateEdit && is(k, "KADRS"); },
         [](FieldHandlers &h, const TObjInfo &) { h.exit = ExitCheck::DateThenArithmetic; }},
        // A journal's sick-leave sheet counts its days from its two dates.
        {[](C c, const QString &k, const TObjInfo &e) {
             return c == C::DateEdit && IsJournalKind(k) &&
                    (is(e.Name, kSickLeaveFirst) || is(e.Name, kSickLeaveLast));
         },
         [](FieldHandlers &h, const TObjInfo &) { h.exit = ExitCheck::SickLeaveDays; }},
        {[](C c, const QString &, const TObjInfo &) { return c == C::NumericEdit; },
         [](FieldHandlers &h, const TObjInfo &) { h.exit = ExitCheck::OrderArithmetic; }},
        {[](C c, const QString &k, const TObjInfo &) {
             return c == C::MaskEdit && (is(k, "KADRS") || IsJournalKind(k));
         },
         [](FieldHandlers &h, const TObjInfo &e) {
             if (is(e.Name, "TN")) {
                 h.exit = ExitCheck::Employee;
                 h.change = ChangeAction::EmployeeName;
             }
         }},
        {[](C c, const QString &k, const TObjInfo &) { return c == C::MaskEdit && is(k, "KADRS"); },
         [](FieldHandlers &h, const TObjInfo &e) {
             // This row also matches TN of an order, after the row above gave it the employee
             // check; without the test the arithmetic would replace that check.
             if (!is(e.Name, "TN"))
                 h.exit = ExitCheck::OrderArithmetic;
         }},
        {[](C c, const QString &k, const TObjInfo &e) {
             // Has to follow the NumericEdit row: a numeric TN on a card first gets
             // OrderArithmetic there and UniqueNumber here, and the later one stays.
             return isMaskEdit(c) &&
                    ((is(k, "SR") && is(e.Name, "TN")) || (is(k, "VOP") && is(e.Name, "VOP")));
         },
         [](FieldHandlers &h, const TObjInfo &) { h.exit = ExitCheck::UniqueNumber; }},
        {[](C c, const QString &, const TObjInfo &e) {
             return c == C::ButtonEdit && !e.Kladr.isEmpty();
         },
         [](FieldHandlers &h, const TObjInfo &) {
             h.change = ChangeAction::TakeAddress;
             h.button = ButtonAction::Address;
         }},
        {[](C c, const QString &, const TObjInfo &e) {
             // An element with Kladr is left out, so the address button set by the row above is
             // not replaced by a picker.
             return c == C::ButtonEdit && e.Kladr.isEmpty() && !e.ButtonSprav.trimmed().isEmpty();
         },
         [](FieldHandlers &h, const TObjInfo &e) {
             h.button = ButtonAction::Picker;
             h.pickKind = e.ButtonSprav.trimmed();
         }},
        {[](C c, const QString &k, const TObjInfo &e) {
             return c == C::ButtonEdit &&
                    ((is(k, "SR") && is(e.Name, "TN")) || (is(k, "VOP") && is(e.Name, "VOP")));
         },
         [](FieldHandlers &h, const TObjInfo &e) {
             h.exit = ExitCheck::UniqueNumber;
             // TN gets the PSR picker whatever its ButtonSprav says; VOP keeps the button the
             // earlier rows gave it.
             if (is(e.Name, "TN")) {
                 h.button = ButtonAction::Picker;
                 h.pickKind = QStringLiteral("PSR");
             }
         }},
        {[](C c, const QString &k, const TObjInfo &e) {
             // Comes after the ButtonSprav row, so in orders and journals the picker for TN is SR
             // even when the description names another one.
             return c == C::ButtonEdit && is(e.Name, "TN") && (is(k, "KADRS") || IsJournalKind(k));
         },
         [](FieldHandlers &h, const TObjInfo &) {
             h.exit = ExitCheck::Employee;
             h.change = ChangeAction::EmployeeName;
             h.button = ButtonAction::Picker;
             h.pickKind = QStringLiteral("SR");
         }},
        {[](C c, const QString &, const TObjInfo &) { return c == C::LookupBox; },
         [](FieldHandlers &h, const TObjInfo &) { h.prepareBook = true; }},
        {[](C c, const QString &k, const TObjInfo &) {
             // A lookup box of an order matches the row above as well and ends up with both
             // prepareBook and the arithmetic.
             return (c == C::LookupBox || c == C::CheckBox) && is(k, "KADRS");
         },
         [](FieldHandlers &h, const TObjInfo &) { h.exit = ExitCheck::OrderArithmetic; }},
    };
    return rows;
}

QDate dateOfText(const QString &text)
{
    // The format wants two-digit days and months and a real day: 5.3.2025 and 31.02.2025 both give
    // an invalid date.
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

// The days from the first day to the last, both counted; none while either is no date.
std::optional<qint64> daysOfSpan(const QString &first, const QString &last)
{
    const QDate from = dateOfText(first), to = dateOfText(last);
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    // daysTo leaves out the first day, hence the 1: from 01.03 to 10.03 it gives 9, so 10 days. A
    // last day just before the first gives 0, which is why the callers refuse anything below 1.
    return from.daysTo(to) + 1;
}

QString badDatesText()
{
    return QStringLiteral("Неправильно заданы даты");
}

bool blankDate(const QString &text)
{
    // An unfilled date edit still holds the dots of its mask, so they are dropped before the test
    // for emptiness.
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    return digits.trimmed().isEmpty();
}

// Seeks the personnel number on TableSR by SR_1 with soft seek off, the table's order put back
// afterwards; the row stays where the seek left it.
bool seekEmployee(data::TDMform &dm, const QString &text)
{
    const QString tn = text.trimmed();
    if (tn.isEmpty())
        return false;
    // Taken before openBase, which is asked for the SR_1 order and so may change the one in use.
    const std::string previous = dm.TableSR.isOpen() ? dm.TableSR->order() : std::string();
    const bool wasOpen = dm.TableSR.isOpen();
    if (!data::detail::openBase(dm, dm.TableSR, "SPRRAB", "SR_1"))
        return false;
    bool found = false;
    try {
        // The key is six characters wide, so a number such as 1003 is padded in front by two
        // before the seek.
        found = data::detail::seekKey(*dm.TableSR.get(), common::PadLeft(tn, 6),
                                      data::detail::seekExact(false));
    } catch (const std::exception &e) {
        data::detail::reportError(dm, e);
    }
    // A table that was closed before stays open on SR_1, as there is no earlier order to put back.
    if (wasOpen && previous != "SR_1")
        dm.TableSR->setOrder(previous);
    return found;
}

} // namespace

FieldHandlers HandlersOf(RecordControl control, const QString &kind, const TObjInfo &element)
{
    FieldHandlers h;
    // No stop at the first match: a control collects handlers from all rows that apply, and one
    // that matches none keeps the defaults.
    for (const HandlerRow &row : handlerTable())
        if (row.applies(control, kind, element))
            row.set(h, element);
    return h;
}

QString CheckDate(const QString &text)
{
    // A date left blank passes; only a started but impossible one is an error.
    if (blankDate(text))
        return {};
    const QDate d = dateOfText(text);
    return d.isValid() ? QString() : QStringLiteral("Дата задана неверно !!!");
}

QString CheckUniqueNumber(RecordForm &form, const QString &elementName, const QString &text)
{
    const bool tn = is(elementName, "TN");
    const QString label = tn ? QStringLiteral("табельный номер") : QStringLiteral("вид оплаты");
    const char *tag = tn ? "SR_1" : "SVOP_1";
    // The number is brought to the width of the tag's key: 6 for TN, 3 for VOP.
    const int width = tn ? 6 : 3;
    if (text.trimmed().isEmpty())
        return QStringLiteral(" Не задан ") + label + QStringLiteral(" !!!");
    data::TableObject &object = form.table();
    // With the table closed there is nothing to compare with, and the number passes.
    if (!object.isOpen())
        return {};
    xbase::Table &t = *object.get();
    const qint64 n = common::TextToInt(text.trimmed());
    const std::string tagBefore = t.order();
    // The seek below moves the form's own table, so its order and record are noted here and put
    // back afterwards. At the end of the table there is no record to return to, and 0 marks that.
    const uint32_t recBefore = t.eof() ? 0 : t.recno();
    bool taken = false;
    if (t.setOrder(tag)) {
        xbase::SeekOptions o;
        o.soft = false;
        o.exact = false;
        // A hit is a duplicate for a new record, but not when it is the record being edited:
        // saving record 12 with its number unchanged finds record 12 itself.
        if (t.seek(str(n, width).toStdString(), o))
            taken = form.isNew() || int(t.recno()) != form.args().recNo;
    }
    t.setOrder(tagBefore);
    if (recBefore > 0)
        t.goTo(recBefore);
    return taken ? NumberTakenText(elementName, n) : QString();
}

QString NumberTakenText(const QString &elementName, qint64 number)
{
    const QString label =
        is(elementName, "TN") ? QStringLiteral("табельный номер") : QStringLiteral("вид оплаты");
    return QStringLiteral(" ") + common::ProperCase(label) + QStringLiteral("=") +
           QString::number(number) + QStringLiteral(" уже существует !!!");
}

QString CheckEmployee(RecordForm &form, data::TDMform &dm, const QString &text, EmployeeFill &fill)
{
    // Cleared first, so that after an error the caller finds no name or values of an earlier
    // employee.
    fill = {};
    const QString tn = text.trimmed();
    if (tn.isEmpty())
        return QStringLiteral(" Не задан Табельный номер !!!");
    // On success TableSR stands on the employee's row; the defaults below are evaluated from that
    // row, so nothing in between may move it.
    if (!seekEmployee(dm, tn))
        return QStringLiteral(" Табельный номер") + tn + QStringLiteral(" не существует !!!");
    const std::vector<TObjInfo> &elements = form.elements();
    fill.fioElement = form.builtElement(QStringLiteral("FIO"));
    fill.fio = data::pFio(dm, 0);
    // The defaults come with a new number only, and never over what the user typed.
    if (!form.isNew() || tn == form.defaultsTakenFor())
        return {};
    // Noted before the values are worked out: leaving the field again with the same number brings
    // no second set of defaults, while another number does.
    form.setDefaultsTakenFor(tn);
    const xbase::Table &employee = *dm.TableSR.get();
    for (size_t i = 0; i < elements.size(); ++i) {
        const TObjInfo &e = elements[i];
        // Plans and elements run in parallel, so one index serves both; the same index identifies
        // the element in `fill.values`.
        const RecordControl c = form.plans()[i].control;
        if (is(e.Name, "TN") || e.Init.trimmed().isEmpty() || form.typed(int(i)))
            continue;
        ElementValue v;
        // A lookup over a numeric field takes its default as a number; mask edits and other
        // lookups take text. When the Init expression yields no value, the element is left as it
        // is.
        if (c == RecordControl::LookupBox && e.FieldType == QLatin1String("N")) {
            const std::optional<double> n = EvaluateInitNumber(employee, e.Init);
            if (!n)
                continue;
            v.hasNumber = true;
            v.number = *n;
        } else if (isMaskEdit(c) || c == RecordControl::LookupBox) {
            const std::optional<QString> s = EvaluateInitText(employee, e.Init);
            if (!s)
                continue;
            v.text = *s;
        } else {
            // Other controls, such as check boxes and button edits, get no default from the
            // employee.
            continue;
        }
        fill.values.emplace_back(int(i), v);
    }
    return {};
}

QString EmployeeName(data::TDMform &dm, const QString &text)
{
    // Moves TableSR as a side effect. An empty result stands for an empty number as well as an
    // unknown one.
    return seekEmployee(dm, text) ? data::pFio(dm, 0) : QString();
}

// Works in two directions, by the field being left: DAYOTP sets the last day, DAT2 sets the number
// of days. Leaving any other field, DAT1 included, gives an empty result, and so does a missing or
// unusable operand.
ArithmeticResult OrderArithmetic(const QString &exitingName, const OrderDates &dates)
{
    ArithmeticResult r;
    const QString name = exitingName.toUpper();
    if (name == QLatin1String("DAYOTP")) {
        // The value of DAT2 is not read; it has to be present because the result goes there.
        if (!dates.dat1 || !dates.dat2 || !dates.dayotp || dates.dayotp->trimmed().isEmpty())
            return r;
        // A fraction is cut off, not rounded: 14.7 counts as 14 days, and 0.9 as 0, which is
        // refused below.
        const qint64 days = qint64(std::trunc(common::TextToNumber(dates.dayotp->trimmed())));
        // A vacation of no days would put its last day before its first.
        if (days < 1) {
            r.error = QStringLiteral("Неправильно задано количество дней отпуска");
            return r;
        }
        const QDate first = dateOfText(*dates.dat1);
        if (!first.isValid())
            return r;
        // The first day is itself a day of the vacation, hence the minus 1: 14 days from
        // 01.03.2025 end on 14.03.2025. Leaving DAT2 then counts 14 again, so the two directions
        // agree.
        r.dat2 = first.addDays(days - 1).toString(QStringLiteral("dd.MM.yyyy"));
    } else if (name == QLatin1String("DAT2")) {
        // Clearing the last day is no error and leaves the number of days alone.
        if (!dates.dat2 || blankDate(*dates.dat2) || !dates.dat1)
            return r;
        const std::optional<qint64> d = daysOfSpan(*dates.dat1, *dates.dat2);
        if (!d)
            return r;
        // The last day before the first is no vacation, not even one of no days.
        if (*d < 1)
            r.error = badDatesText();
        else if (dates.dayotp)
            r.dayotp = QString::number(*d);
    }
    return r;
}

// Counts both end days, as the vacation does. While either date is blank or impossible, both
// `days` and `error` stay empty, so a half-filled sheet raises no complaint.
SickLeaveResult SickLeaveArithmetic(const QString &firstDay, const QString &lastDay)
{
    SickLeaveResult r;
    const std::optional<qint64> d = daysOfSpan(firstDay, lastDay);
    if (!d)
        return r;
    // From 05.03 to 04.03 the span is 0 and the dates are refused; the same day twice is a valid
    // sheet of 1 day.
    if (*d < 1)
        r.error = badDatesText();
    else
        r.days = QString::number(*d);
    return r;
}

} // namespace lists
