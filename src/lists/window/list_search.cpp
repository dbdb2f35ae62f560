/*
 * Decides how text typed in the find panel is looked for, and then does the looking. PlanFind
 * turns the text, the active key and the scope into a FindPlan, which is plain data, and
 * FindRecord carries that plan out on the model. A plan either seeks a ready index key or walks
 * the rows and tests them with matches. The shape of the text has to suit the way chosen: numbers
 * are padded to the width of their key, and prefix texts are in capitals because matches puts the
 * row's value in capitals before comparing.
 */
#include "lists/window/list_search.h"

#include "lists/model/list_model.h"

#include "common/codepage_text.h"
#include "common/text_routines.h"
#include "data/table_fields.h"

#include <QDate>

namespace lists {

namespace {

bool is(const QString &kind, const char *name)
{
    return kind == QLatin1String(name);
}

bool personKind(const QString &kind)
{
    return is(kind, "SR") || is(kind, "TAB") || is(kind, "PSR");
}

// The tags SR_2 and SR_5 keep the first 10 characters of FAM: a longer text would seek past
// the row it names.
constexpr int kSurnameKey = 10;

FindPlan seek(const QString &key)
{
    FindPlan p;
    p.way = FindPlan::Way::Seek;
    p.key = key;
    return p;
}

FindPlan walk(FindPlan::Way way, const char *field, const QString &text)
{
    FindPlan p;
    p.way = way;
    p.field = QString::fromLatin1(field);
    p.text = text;
    return p;
}

// In group view the key is the scope, the digit 2 and then the number padded to 6 or the first 10
// letters of the surname. In flat view the number or surname stands alone, and a scope still set
// has to be dropped before the seek.
FindPlan planPerson(int key, bool groupView, const QString &scopeKey, const QString &text,
                    const QString &capitals)
{
    const QString number = common::PadLeft(text, 6);
    const QString surname = capitals.left(kSurnameKey);
    if (groupView) // "2": str(2-IS_FOLDER,1) of an employee row
        return seek(scopeKey + QLatin1Char('2') + (key == 0 ? number : surname));
    FindPlan p = seek(key == 0 ? number : surname);
    p.dropScope = !scopeKey.isEmpty();
    return p;
}

FindPlan planStatements(int key, const QString &text, const QString &capitals)
{
    switch (key) {
    case 0:
        return walk(FindPlan::Way::Prefix, "IDDOC", capitals);
    case 1:
        return walk(FindPlan::Way::NotBeforeDate, "DATDOC", text);
    case 2:
        return walk(FindPlan::Way::NotBelowNumber, "NP", text);
    case 3:
        return walk(FindPlan::Way::Prefix, "NAME", capitals);
    default:
        return {};
    }
}

FindPlan planOrders(int key, const QString &text, const QString &capitals)
{
    switch (key) {
    case 0: // a date as yyyymmdd, then the number
    case 1:
        return seek(text);
    case 2:
        return seek(common::PadLeft(text, 6));
    case 3:
        return seek(capitals);
    default:
        return {};
    }
}

std::optional<QDate> dateOf(const QString &text)
{
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy"}) {
        QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) {
            // Qt reads yy as a year of the 1900s, so 05.03.24 comes out as 1924 and is moved to
            // 2024, while 05.03.75 stays in 1975.
            if (d.year() < 1950) // two-digit years are of this century
                d = d.addYears(100);
            return d;
        }
    }
    return std::nullopt;
}

bool matches(const FindPlan &plan, const QString &value)
{
    switch (plan.way) {
    case FindPlan::Way::Prefix:
        return common::AnsiUpperCase(value.trimmed()).startsWith(plan.text);
    case FindPlan::Way::NotBeforeDate: {
        const std::optional<QDate> wanted = dateOf(plan.text);
        const std::optional<QDate> d = dateOf(value.trimmed());
        // A row whose date is empty or unreadable does not match, and no row matches when the
        // typed date cannot be read.
        return wanted && d && *d >= *wanted;
    }
    case FindPlan::Way::NotBelowNumber: {
        bool ok = false;
        const double n = value.trimmed().toDouble(&ok);
        return ok && n >= plan.text.toDouble();
    }
    default:
        return false;
    }
}

} // namespace

bool NameFragmentFilterOn(data::TDMform &dm)
{
    data::detail::ScratchTable t(dm, "ZSETUP", "");
    if (!t.isOpen())
        return false;
    try {
        t->goTop();
        // An empty table, or one without the field, counts as the setting being off.
        const int field = t->fieldIndex("VOPFIND");
        return !t->eof() && field >= 0 && t->logical(field);
    } catch (const std::exception &e) {
        data::detail::reportError(dm, e);
        return false;
    }
}

FindLimit FindEditLimit(const ListSource &source, int key)
{
    const QString &kind = source.listKind;
    // The limits of 6 and 3 are the widths to which PlanFind pads these same keys.
    if ((is(kind, "SR") || is(kind, "TAB")) && key == 0)
        return {6, true};
    if (is(kind, "VOP") && key == 0)
        return {3, true};
    if (is(kind, "ZAR") || is(kind, "ZARVED")) {
        if (key == 0)
            return {6, true};
        if (key == 2 && !source.statement)
            return {3, true};
    }
    if (IsJournalKind(kind) && key == 0)
        return {6, true};
    return {};
}

FindPlan PlanFind(const ListSource &source, int key, bool groupView, const QString &scopeKey,
                  const QString &typed)
{
    const QString text = typed.trimmed();
    // The default plan has the way None, which FindRecord answers with -1.
    if (text.isEmpty() || key < 0)
        return {};
    const QString capitals = common::AnsiUpperCase(text);
    const QString &kind = source.listKind;
    const QString number6 = common::PadLeft(text, 6);
    if (personKind(kind) && key <= 1)
        return planPerson(key, groupView, scopeKey, text, capitals);
    if (IsJournalKind(kind)) // JUR2 keeps FIO as written
        return key == 0 ? seek(number6) : walk(FindPlan::Way::Prefix, "FIO", capitals);
    if (is(kind, "VOP"))
        return seek(key == 0 ? common::PadLeft(text, 3) : capitals);
    // The scope goes in front of the text here, so the seek stays among the rows of the scoped
    // statement.
    if ((is(kind, "ZAR") && source.statement) || is(kind, "ZARVED"))
        return key <= 1 ? seek(scopeKey + (key == 0 ? number6 : capitals)) : FindPlan{};
    if (is(kind, "ZAR")) {
        const QString keys[] = {number6, capitals, common::PadLeft(text, 3),
                                common::PadLeft(text, 3)};
        return key <= 3 ? seek(keys[key]) : FindPlan{};
    }
    // The key begins with listFrom, so a search follows the period the list now shows.
    if (is(kind, "ARC"))
        return key == 0 ? seek(source.listFrom + number6) : FindPlan{};
    if (is(kind, "VED"))
        return planStatements(key, text, capitals);
    if (is(kind, "KADRS") && source.employeeKey.isEmpty())
        return planOrders(key, text, capitals);
    return {};
}

int FindRecord(ListModel &model, const FindPlan &plan)
{
    // Comes before the seek, which would otherwise look among the scoped rows alone.
    if (plan.dropScope)
        model.setScope(std::nullopt, std::nullopt);
    if (plan.way == FindPlan::Way::None)
        return -1;
    if (plan.way == FindPlan::Way::Seek)
        return model.seek(plan.key, true);
    // Goes in list order, so the first match is the topmost one and the cost grows with the length
    // of the list.
    for (int row = 0; row < model.RowCount(); ++row)
        if (matches(plan, model.recordText(model.recNoAt(row), plan.field))) {
            model.goToRecNo(model.recNoAt(row)); // announced, as a seek is
            return row;
        }
    return -1;
}

} // namespace lists
