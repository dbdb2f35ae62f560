/*
 * Turns a stored form description into a plan of controls and then into the values those controls
 * show for one record. The constructor opens the table of the kind, reads the description and
 * plans each element against the table's fields; load then moves the cursor to the record, fills
 * the values, numbers a new person, chooses the focus and makes the caption. elements_, plans_,
 * typed_ and the loaded values share one index, so an element's position must not change after
 * planning. Expressions for new records are evaluated on the row the cursor stands on.
 */
#include "lists/record/record_form.h"

#include "common/codepage_text.h"
#include "common/dates.h"
#include "common/field_types.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/forms_store.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/order_services.h"
#include "xbase/codepage.h"
#include "xbase/error.h"

#include <QHash>

namespace lists {
namespace {

bool is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Looks at the first three letters only, so it is looser than RecordTableOf, which also wants
// digits after them.
bool isJournal(const QString &kind)
{
    return kind.left(3).compare(QLatin1String("JUR"), Qt::CaseInsensitive) == 0;
}

bool isEdit(RecordControl c)
{
    return c == RecordControl::DateEdit || c == RecordControl::NumericEdit ||
           c == RecordControl::MaskEdit || c == RecordControl::ButtonEdit;
}

// An element of the masked-edit type, whichever control its field's type made of it.
bool isMaskedEdit(RecordControl c)
{
    return c == RecordControl::DateEdit || c == RecordControl::NumericEdit ||
           c == RecordControl::MaskEdit;
}

bool isContainer(RecordControl c)
{
    return c == RecordControl::Page || c == RecordControl::Panel;
}

// Removes trailing blanks only; leading blanks and other white space are kept, unlike with
// trimmed().
QString rightTrimmed(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Text of a value the engine worked out, as an edit shows it.
QString valueText(const xbase::Value &v, xbase::CodePage cp)
{
    switch (v.type) {
    case xbase::ExprType::Char:
        return rightTrimmed(QString::fromStdString(xbase::toUtf8(v.str, cp)));
    case xbase::ExprType::Numeric:
        return common::FormatGeneral15(v.num);
    case xbase::ExprType::Date:
        // A day number of 0 is a blank date and shows as empty text.
        return v.date > 0 ? common::ShortDateText(QDate::fromJulianDay(v.date)) : QString();
    case xbase::ExprType::Logical:
        return v.log ? QStringLiteral("T") : QStringLiteral("F");
    case xbase::ExprType::Error:
        // An Error value becomes empty text here, so EvaluateInitText answers an empty string for
        // it and not nullopt, which it keeps for a blank expression or an exception.
        break;
    }
    return {};
}

} // namespace

// Maps a kind to its table and index tag, ignoring case and outer blanks. JUR12 gives table JUR12
// with tag JUR1; JUR alone or JURX gives nullopt, and then openTable opens nothing.
std::optional<RecordTable> RecordTableOf(const QString &kind)
{
    static const QHash<QString, RecordTable> tables = {
        {QStringLiteral("SR"), {QStringLiteral("SPRRAB"), QStringLiteral("SR_1")}},
        {QStringLiteral("PSR"), {QStringLiteral("SPRFL"), QStringLiteral("SR_1")}},
        {QStringLiteral("VOP"), {QStringLiteral("SPRVOP"), QStringLiteral("SVOP_1")}},
        {QStringLiteral("PRM"), {QStringLiteral("PARM"), QStringLiteral("Parm1")}},
        {QStringLiteral("ARC"), {QStringLiteral("ARCHIV"), QStringLiteral("ARC_1")}},
        {QStringLiteral("KADRS"), {QStringLiteral("KADRS"), QStringLiteral("KD1")}},
    };
    const QString upper = common::LatinUpperCase(kind.trimmed());
    if (const auto found = tables.constFind(upper); found != tables.constEnd())
        return *found;
    // A journal: JUR and its number.
    if (upper.size() > 3 && upper.startsWith(QLatin1String("JUR")) &&
        std::all_of(upper.begin() + 3, upper.end(), [](QChar c) { return c.isDigit(); }))
        return RecordTable{upper, QStringLiteral("JUR1")};
    return std::nullopt;
}

// The order matters: the kind is copied before anything uses it, and the table is opened before
// plan, which looks the elements up among its fields. With no open table the bound elements get no
// control. EditKind and EditId1 are handed over once and cleared at the end, so the next form does
// not inherit them.
RecordForm::RecordForm(data::TDMform &dm, const data::UserInfo &user) : dm_(dm)
{
    kind_ = dm.EditKind.trimmed();
    subKind_ = common::AnsiUpperCase(dm.EditId1.trimmed());
    openTable();
    readDescription(user);
    plan();
    dm.EditKind.clear();
    dm.EditId1.clear();
}

RecordForm::~RecordForm()
{
    dm_.CloseTable(table_);
}

bool RecordForm::openTable()
{
    const std::optional<RecordTable> t = RecordTableOf(kind_);
    if (!t)
        return false;
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = t->table;
    r.tag = t->tag;
    return dm_.OpenApDBF(table_, r).ok();
}

// Without a stored description the user is warned and elements_ stays empty, so plan and load run
// over nothing and the form has no controls.
void RecordForm::readDescription(const data::UserInfo &user)
{
    data::FormsStore store(dm_, user);
    const data::FormsRow row = store.recordForm(kind_, subKind_);
    described_ = row.found();
    if (!described_) {
        dm_.messenger().WarningBox(
            nullptr, QStringLiteral("Не нахожу описание формы для ") + kind_ + QLatin1Char(' ') +
                         subKind_ + QStringLiteral("\nДля решения данной проблемы\n") +
                         QStringLiteral("опишите форму в окне \"Администрирование\""));
        return;
    }
    elements_ = ReadFormDescription(row.form, FormReader::RecordWindow).elements;
}

int RecordForm::fieldOf(const QString &name) const
{
    // Exactly as the table spells it (its names are in capitals): "fam" binds nothing.
    if (!table_.isOpen() || name.isEmpty())
        return -1;
    const std::string wanted = name.toStdString();
    const auto &fields = table_->fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == wanted)
            return int(i);
    return -1;
}

// Chooses the control from the element's type and, for bound types, from the type of the table
// field with its name. It also rewrites Type, FieldType and EditorKind in the element itself,
// which loadValue reads later, so planning has to come before loading.
ElementPlan RecordForm::planElement(TObjInfo &e)
{
    // The personnel number becomes a button edit whatever the description says. The comparison is
    // exact, so an element spelled "tn" keeps its own type.
    if (e.Name == QLatin1String("TN"))
        e.Type = QStringLiteral("COMBOEDIT");
    e.Type = common::AnsiUpperCase(e.Type);
    ElementPlan p;
    static const QHash<QString, RecordControl> unbound = {
        {QStringLiteral("FORM"), RecordControl::Form},
        {QStringLiteral("LIST"), RecordControl::Page},
        {QStringLiteral("PANEL"), RecordControl::Panel},
        {QStringLiteral("LABEL"), RecordControl::Label},
        {QStringLiteral("BEVEL"), RecordControl::Bevel},
        {QStringLiteral("RICHVIEW"), RecordControl::RichText},
        {QStringLiteral("BITBTN"), RecordControl::Button},
    };
    // These types need no table field and leave before the look-up; the default field of the plan
    // marks them as unbound for loadValue.
    if (const auto found = unbound.constFind(e.Type); found != unbound.constEnd()) {
        p.control = *found;
        return p;
    }
    const bool bound = e.Type == QLatin1String("MASKEDIT") ||
                       e.Type == QLatin1String("COMBOEDIT") ||
                       e.Type == QLatin1String("COMBOBOX") || e.Type == QLatin1String("CHECKBOX");
    if (!bound)
        return p; // Image, StringGrid, empty or unknown: nothing
    p.field = fieldOf(e.Name);
    // A bound element whose field the table lacks gets no control, so it is left out of the form
    // without a warning.
    if (p.field < 0)
        return p;
    const xbase::FieldInfo &f = table_->fields()[size_t(p.field)];
    p.length = f.length;
    p.decimals = f.decimals;
    // Float fields are treated as numeric, so an F field in a masked edit becomes a numeric edit
    // like an N field.
    const QString letter(QLatin1Char(f.type == 'F' ? 'N' : f.type));
    if (e.Type == QLatin1String("MASKEDIT")) {
        e.FieldType = letter;
        if (letter == QLatin1String("D")) {
            p.control = RecordControl::DateEdit;
            e.EditorKind = QStringLiteral("DateEdit");
        } else if (letter == QLatin1String("N")) {
            p.control = RecordControl::NumericEdit;
            e.EditorKind = QStringLiteral("NumericEdit");
        } else {
            p.control = RecordControl::MaskEdit;
            e.EditorKind = QStringLiteral("MaskEdit");
            p.mask = ConvertEditMask(e.EditMask);
        }
    } else if (e.Type == QLatin1String("COMBOEDIT")) {
        p.control = RecordControl::ButtonEdit;
        // A non-empty Kladr marks the button edit as an address; loadValue tests this exact
        // spelling to fill the address parts.
        if (!e.Kladr.isEmpty())
            e.EditorKind = QStringLiteral("Addres");
    } else if (e.Type == QLatin1String("COMBOBOX")) {
        p.control = RecordControl::LookupBox;
        e.FieldType = letter;
    } else {
        p.control = RecordControl::CheckBox;
        // The letter is L even if the field has another type, so loadValue looks at the table's
        // own field type before reading a logical value.
        e.FieldType = QStringLiteral("L");
    }
    return p;
}

void RecordForm::plan()
{
    // Controls are made in description order, so a container must come before what it holds.
    // A second element of a taken name, and an element whose container is missing or is no
    // container, are not shown; the warning names them, so a broken description never fails
    // silently.
    QHash<QString, int> built; // upper-cased name -> element
    plans_.reserve(elements_.size());
    for (size_t i = 0; i < elements_.size(); ++i) {
        TObjInfo &e = elements_[i];
        ElementPlan p = planElement(e);
        const QString key = e.Name.toUpper();
        if (p.control != RecordControl::None && p.control != RecordControl::Form &&
            !e.Name.isEmpty()) {
            // Names are compared in capitals, and the main panel's name is reserved, since a
            // parent of that name has to mean the panel and not an element.
            if (built.contains(key) || key == QString::fromLatin1(kMainPanelName).toUpper()) {
                badElements_ << e.Name;
                p.control = RecordControl::None;
            }
        }
        // Buttons go on the main panel whatever parent the description gives them, and Parent is
        // rewritten to agree with the plan.
        if (p.control == RecordControl::Button) {
            e.Parent = QString::fromLatin1(kMainPanelName);
            p.container = kMainPanel;
        } else if (p.control != RecordControl::None && p.control != RecordControl::Form &&
                   p.control != RecordControl::Page) {
            // An element without a parent belongs to COM. Since built holds earlier elements only,
            // COM must be described before it, as must any other named container.
            const QString parent = e.Parent.isEmpty() ? QStringLiteral("COM") : e.Parent;
            if (parent.compare(QLatin1String(kMainPanelName), Qt::CaseInsensitive) == 0) {
                p.container = kMainPanel;
            } else if (const auto c = built.constFind(parent.toUpper());
                       c != built.constEnd() && isContainer(plans_[size_t(*c)].control)) {
                p.container = *c;
            } else {
                badElements_ << e.Name;
            }
        }
        // An element left without a control does not take its name, so a later element with the
        // same name can still be built.
        if (p.control != RecordControl::None && p.control != RecordControl::Form &&
            !e.Name.isEmpty())
            built.insert(key, int(i));
        // One plan is added for every element, even one with no control, which keeps plans_ and
        // elements_ on the same index.
        plans_.push_back(p);
    }
    if (!badElements_.isEmpty())
        dm_.messenger().WarningBox(nullptr, QStringLiteral("В описании формы неверные элементы: ") +
                                                badElements_.join(QStringLiteral(", ")));
}

// Ignores case and skips elements without a control. The index returned is valid for elements_,
// plans_ and the loaded values; -1 means that no such control exists, and callers test for it
// before indexing.
int RecordForm::builtElement(const QString &name) const
{
    for (size_t i = 0; i < elements_.size(); ++i)
        if (plans_[i].control != RecordControl::None &&
            elements_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// nullopt means there was nothing to take: a blank expression or one the engine refused. An empty
// string is a real result, for example a blank date.
std::optional<QString> EvaluateInitText(const xbase::Table &table, const QString &expression)
{
    if (expression.trimmed().isEmpty())
        return std::nullopt;
    try {
        return valueText(table.evaluate(expression.toStdString()), table.codePage());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// A character result is converted from its text, so "12" gives 12, and a logical one gives 1 or 0.
// A date has no number here and gives nullopt, as do a blank expression and an exception.
std::optional<double> EvaluateInitNumber(const xbase::Table &table, const QString &expression)
{
    if (expression.trimmed().isEmpty())
        return std::nullopt;
    try {
        const xbase::Value v = table.evaluate(expression.toStdString());
        if (v.type == xbase::ExprType::Numeric)
            return v.num;
        if (v.type == xbase::ExprType::Char)
            return common::TextToNumber(valueText(v, table.codePage()));
        if (v.type == xbase::ExprType::Logical)
            return v.log ? 1 : 0;
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString RecordForm::evalText(const QString &expression) const
{
    // Order and journal descriptions write Init for the employee's row: on another row the
    // engine may not take it, and the field simply starts empty.
    if (!table_.isOpen())
        return {};
    return EvaluateInitText(*table_.get(), expression).value_or(QString());
}

// A closed table, a blank expression and a failed one all give 0, so the caller cannot tell them
// from a result of 0.
double RecordForm::evalNumber(const QString &expression) const
{
    if (!table_.isOpen())
        return 0;
    return EvaluateInitNumber(*table_.get(), expression).value_or(0);
}

// For an existing record the value comes from the field; for a new one it mostly comes from Init,
// with exceptions for addresses, text-keyed look-up boxes and check boxes. An element without a
// field returns an empty value.
ElementValue RecordForm::loadValue(size_t i)
{
    const TObjInfo &e = elements_[i];
    const ElementPlan &p = plans_[i];
    ElementValue v;
    if (p.field < 0 || !table_.isOpen())
        return v;
    const xbase::Table &t = *table_.get();
    const bool fresh = isNew();
    const QString fieldText = QString::fromStdString(t.text(p.field));
    switch (p.control) {
    case RecordControl::ButtonEdit:
        if (e.EditorKind == QLatin1String("Addres")) {
            // A new record starts with a blank address; Init is not evaluated for it.
            if (fresh)
                break;
            v.text = rightTrimmed(fieldText);
            for (int part = 0; part < data::InfoAddres::PartCount; ++part) {
                // Kladr lists the field names of the address parts, separated by commas, and
                // tokens count from 1: part 0 takes the first name. A name the table does not have
                // leaves its part empty.
                const int f = fieldOf(common::GetToken(e.Kladr, part + 1, QStringLiteral(",")));
                if (f >= 0)
                    v.address.parts[size_t(part)] = rightTrimmed(QString::fromStdString(t.text(f)));
            }
        } else {
            v.text = fresh ? evalText(e.Init) : rightTrimmed(fieldText);
        }
        break;
    case RecordControl::LookupBox:
        if (e.FieldType == QLatin1String("N")) {
            v.hasNumber = true;
            // The fraction is cut off, as in RecordBooks::rows, so the number can match an NPP in
            // the list.
            v.number = fresh ? evalNumber(e.Init) : double(qint64(t.number(p.field)));
        } else if (!fresh) {
            // A text-keyed box has no Init in a new record and starts blank.
            v.text = rightTrimmed(fieldText);
        }
        break;
    case RecordControl::NumericEdit:
        if (fresh) {
            // A new record gives the numeric edit a text and no number, so an Init that yields
            // nothing shows as empty and not as 0; an existing record gives the number.
            v.text = evalText(e.Init);
        } else {
            v.hasNumber = true;
            v.number = t.number(p.field);
        }
        break;
    case RecordControl::MaskEdit:
        v.text =
            fresh ? evalText(e.Init) : rightTrimmed(common::CleanFieldText(fieldText, e.FieldType));
        break;
    case RecordControl::DateEdit:
        v.text = fresh ? evalText(e.Init) : common::DateTextOrEmpty(fieldText);
        break;
    case RecordControl::CheckBox:
        // Also in a new record: the caller's current row.
        v.checked = t.fields()[size_t(p.field)].type == 'L' && t.logical(p.field);
        break;
    default:
        break;
    }
    return v;
}

// Runs after the values are loaded, because loadValue's result for TN would otherwise replace what
// is set here. What it does depends on the kind: an archive record locks the number, an employee's
// number is open in a new record only, and a new PSR record gets the next free number.
void RecordForm::numberPersonnel(RecordLoad &load)
{
    const int tn = builtElement(QStringLiteral("TN"));
    // builtElement ignores case, but only an element spelled exactly TN was made a button edit, so
    // others are left alone.
    if (tn < 0 || elements_[size_t(tn)].Name != QLatin1String("TN"))
        return;
    ElementValue &v = load.values[size_t(tn)];
    if (is(kind_, "ARC")) {
        v.enabled = false;
        v.hideButton = true;
    } else if (is(kind_, "SR")) {
        v.enabled = isNew();
        if (isNew()) {
            v.editable = true;
            v.text = data::RetTn(dm_);
        }
    } else if (is(kind_, "PSR") && isNew()) {
        v.enabled = false;
        // The start value for an empty table. Otherwise the last row decides: a highest number of
        // 5040 proposes 5041.
        v.text = QStringLiteral("5001");
        const int field = plans_[size_t(tn)].field;
        xbase::Table &t = *table_.get();
        // The position is remembered because goBottom moves the form's own cursor, and later steps
        // such as the caption read the current row.
        const uint32_t here = t.recno();
        t.goBottom(); // on SR_1: the highest number
        if (!t.eof())
            v.text = QString::number(qint64(t.number(field)) + 1);
        t.goTo(here);
    }
}

// An enabled state set while loading outranks the element's ReadOnly. The index is tested first,
// so builtElement's -1 can be passed straight in.
bool RecordForm::enabledEdit(const RecordLoad &load, int i, RecordControl control) const
{
    if (i < 0 || plans_[size_t(i)].control != control)
        return false;
    const ElementValue &v = load.values[size_t(i)];
    return v.enabled.value_or(!elements_[size_t(i)].ReadOnly);
}

// Does more than choose the focus: it also enables or locks some fields and proposes the number of
// a new KADRS record. As load calls it for page 0 only, none of this happens when another page is
// opened.
void RecordForm::setFocus(RecordLoad &load)
{
    // "Focus": a button edit takes the focus; a masked edit is enabled and takes it; other
    // controls are not focused by these rules.
    auto focus = [&](const char *name) {
        const int i = builtElement(QString::fromLatin1(name));
        if (i < 0)
            return;
        if (plans_[size_t(i)].control == RecordControl::ButtonEdit) {
            load.focus = i;
        } else if (isMaskedEdit(plans_[size_t(i)].control)) {
            load.values[size_t(i)].enabled = true;
            load.focus = i;
        }
    };
    auto focusEnabledMaskEdit = [&](const char *name) {
        const int i = builtElement(QString::fromLatin1(name));
        if (enabledEdit(load, i, RecordControl::MaskEdit))
            load.focus = i;
    };
    const bool fresh = isNew();
    if (is(kind_, "SR")) {
        fresh ? focus("TN") : focusEnabledMaskEdit("FAM");
    } else if (is(kind_, "PSR")) {
        if (fresh) {
            focus("FAM");
        } else {
            // The surname of an existing person is locked, and the focus goes to the next name
            // field instead, provided that is an enabled mask edit.
            if (const int fam = builtElement(QStringLiteral("FAM")); fam >= 0)
                load.values[size_t(fam)].enabled = false;
            focusEnabledMaskEdit("IMIA");
        }
    } else if (is(kind_, "VOP")) {
        fresh ? focus("VOP") : focusEnabledMaskEdit("NAMEO");
    } else if (isJournal(kind_)) {
        if (fresh) {
            focus("TN");
            // A new journal row starts at the personnel number, so the search over the fields
            // below is for existing rows only.
            return;
        }
        focusEnabledMaskEdit("FIO");
        const int com = builtElement(QStringLiteral("COM"));
        // The first enabled field placed directly on COM, in description order, takes the focus
        // from FIO. Fields on panels inside COM are passed over, and if none qualifies FIO keeps
        // the focus. Without a COM element the loop does not start.
        for (size_t i = 0; com >= 0 && i < plans_.size(); ++i) {
            const RecordControl c = plans_[i].control;
            if (plans_[i].container != com ||
                !(isEdit(c) || c == RecordControl::CheckBox || c == RecordControl::LookupBox))
                continue;
            if (load.values[i].enabled.value_or(!elements_[i].ReadOnly)) {
                load.focus = int(i);
                break;
            }
        }
    } else if (is(kind_, "KADRS")) {
        const int nump = builtElement(QStringLiteral("NUMP"));
        if (nump >= 0 && fresh) {
            // The year and number are remembered so that renumberForDate can later tell an
            // untouched proposal from a number the user typed.
            proposedYear_ = QDate::currentDate().year();
            proposedNumber_ = data::DefNewNumKadr(dm_, subKind_, QDate::currentDate());
            load.values[size_t(nump)].text = proposedNumber_;
        }
        // The number can be edited in new and existing records alike, even if the description
        // makes it read-only.
        if (nump >= 0)
            load.values[size_t(nump)].enabled = true;
        fresh ? focus("NUMP") : focusEnabledMaskEdit("TN");
    }
}

// Gives a new number when the date moves to another year while the field still shows the proposal.
// A proposal made in 2024 is replaced once the date falls in 2025; a date within 2024, an invalid
// date or a number changed by the user gives nullopt, and the field keeps its text.
std::optional<QString> RecordForm::renumberForDate(const QString &shownNumber,
                                                   const QString &dateText)
{
    const QDate date = common::TextToDate(dateText);
    if (proposedNumber_.isEmpty() || !date.isValid() || date.year() == proposedYear_ ||
        shownNumber.trimmed() != proposedNumber_.trimmed())
        return std::nullopt;
    const QString next = data::DefNewNumKadr(dm_, subKind_, date);
    if (next.isEmpty())
        return std::nullopt; // unreadable: the number shown stays, the reason told
    // Both are updated together, so moving the date to yet another year, or back again, compares
    // with the latest proposal.
    proposedYear_ = date.year();
    proposedNumber_ = next;
    return next;
}

// nullopt means this code has no caption to offer, as for a new archive record or an unknown kind.
// For the rest the text depends on the kind and on whether the record is new.
std::optional<QString> RecordForm::caption() const
{
    const bool fresh = isNew();
    const auto quoted = [](const QString &text) {
        return QLatin1Char('"') + text + QLatin1Char('"');
    };
    // Null when the table is closed or the cursor is past the last row; the branches below then
    // use an empty month or the number 0 instead of reading a field.
    const xbase::Table *t = table_.isOpen() && !table_->eof() ? table_.get() : nullptr;
    if (is(kind_, "SR"))
        return fresh ? QStringLiteral("Новый сотрудник")
                     : QStringLiteral("Правка: ") + data::pFio(dm_, 0);
    if (is(kind_, "PSR"))
        return fresh ? QStringLiteral("Новое физическое лицо") : QStringLiteral("Правка");
    if (is(kind_, "VOP"))
        return fresh ? QStringLiteral("Новый вид оплаты") : QStringLiteral("Правка вида оплаты");
    if (is(kind_, "PRM")) {
        if (fresh)
            return QStringLiteral("Программные параметры");
        const int f = fieldOf(QStringLiteral("DTTAR"));
        const int32_t jdn = t && f >= 0 ? t->date(f) : 0;
        // A blank or unreadable DTTAR leaves the month out and keeps the rest of the caption.
        return QStringLiteral("Общие параметры за ") +
               (jdn > 0 ? common::DateToText(7, QDate::fromJulianDay(jdn)) : QString());
    }
    if (is(kind_, "ARC")) {
        if (fresh)
            return std::nullopt;
        const int mes = fieldOf(QStringLiteral("MES"));
        const int tn = fieldOf(QStringLiteral("TN"));
        const QString month =
            t && mes >= 0 ? QString::fromStdString(t->text(mes)).trimmed() : QString();
        const qint64 number = t && tn >= 0 ? qint64(t->number(tn)) : 0;
        return QStringLiteral("Архив данных за ") +
               common::DateToText(7, common::KeyToDate(month, QStringLiteral("min"))) +
               QStringLiteral(": ") + data::NameFio(dm_, number);
    }
    if (is(kind_, "KADRS"))
        return (fresh ? QStringLiteral("Новый ") : QStringLiteral("Правка ")) +
               quoted(data::NameOrder(subKind_));
    if (isJournal(kind_)) {
        if (!fresh)
            return QStringLiteral("Правка");
        QString name;
        try {
            // The name comes from the row TableSys stands on, so the caller must have left it on
            // the journal's row. At the end of the table the quotes stay empty.
            const xbase::Table *sys = dm_.TableSys.get();
            if (sys && !sys->eof())
                if (const int f = sys->fieldIndex("NAME"); f >= 0)
                    name = QString::fromStdString(sys->text(f)).trimmed();
        } catch (const std::exception &) {
            // A damaged catalogue row leaves the name out; the window still opens.
        }
        return QStringLiteral("Новый ") + quoted(name);
    }
    return std::nullopt;
}

// Starts a record afresh: marks of typed fields and the remembered defaults are dropped before
// anything is read. The cursor is moved first, since every value, the numbering and the caption
// read its current row. An exception is told in a message box, and what was filled up to then is
// still returned.
RecordLoad RecordForm::load(const RecordArgs &args, const QString &month, int page)
{
    Q_UNUSED(month); // the month panel of the organisation parameters picks it
    args_ = args;
    args_.subKind = common::AnsiUpperCase(args.subKind.trimmed());
    typed_.assign(elements_.size(), false);
    defaultsTakenFor_.clear();
    RecordLoad load;
    load.values.resize(elements_.size());
    load.page = page;
    try {
        if (table_.isOpen()) {
            dm_.SoftSeek(false);
            // A negative record number becomes 0 first, because the unsigned cast would turn -1
            // into 4294967295.
            table_->goTo(uint32_t(std::max(args.recNo, 0)));
        }
        for (size_t i = 0; i < elements_.size(); ++i)
            if (plans_[i].control != RecordControl::Button) {
                load.values[i] = loadValue(i);
                // The element keeps its own copy of the address, refreshed at each load, so parts
                // of the previous record do not linger in it.
                if (elements_[i].EditorKind == QLatin1String("Addres"))
                    elements_[i].Address = load.values[i].address;
            }
        numberPersonnel(load);
        if (page == 0)
            setFocus(load);
        load.caption = caption();
    } catch (const std::exception &e) {
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    return load;
}

// Records that the user changed a field, so that employee defaults can leave it alone. An index
// outside the list is ignored, which covers -1 and calls before the first load, when typed_ has
// not been sized.
void RecordForm::markTyped(int element)
{
    if (element >= 0 && size_t(element) < typed_.size())
        typed_[size_t(element)] = true;
}

// Answers false for an index outside the list, matching what markTyped ignores.
bool RecordForm::typed(int element) const
{
    return element >= 0 && size_t(element) < typed_.size() && typed_[size_t(element)];
}

} // namespace lists
