/*
 * Saves the record shown in the window: it checks what the user entered, copies the controls into
 * the table row, posts it, and then updates what depends on the row. Full runs the whole sequence,
 * while Plain stops after the write and the step stored in afterPost_. Both go through write,
 * which refuses bad dates, calls writeRow and leaves the posted row's number in saved_ for the
 * later steps. The staff unit steps share slots_ and before_, which Full must fill before the
 * checks and before the row changes. A refusal shows a message and puts the focus on the control
 * concerned, and nothing has been written by then.
 */
#include "lists/record/record_save.h"

#include "lists/record/dates_timesheet.h"
#include "lists/record/field_checks.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/order_services.h"
#include "data/record_services.h"
#include "data/table_fields.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

#include <span>

namespace lists {
namespace {

bool is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The staff units each order kind books or frees (the delete of an order gives them back).
std::span<const RecordSave::UnitSlot> unitSlots(const QString &kind, const QString &subKind)
{
    if (!is(kind, "KADRS"))
        return {};
    return data::OrderUnitSlots(subKind);
}

int fieldIndex(const xbase::Table &t, const char *name)
{
    return t.fieldIndex(name);
}

} // namespace

void SaveTable::post()
{
    object()->post();
}

RecordSave::RecordSave(data::TDMform &dm, RecordForm &form, RecordControls &controls,
                       SaveTable &table)
    : dm_(dm), form_(form), controls_(controls), table_(table)
{
}

// Gives -1 when no element was built under the name, so callers may ask for controls that this
// kind's description lacks.
int RecordSave::element(const char *name) const
{
    return form_.builtElement(QString::fromLatin1(name));
}

// Empty both for a blank control and for one that is not there; a caller that must tell the two
// apart asks controls_.value itself, as numberRepeated does.
QString RecordSave::typedText(const char *name) const
{
    const std::optional<ControlValue> v = controls_.value(element(name));
    return v ? v->text : QString();
}

// ---- checks ----

bool RecordSave::numberRepeated(QObject *sender)
{
    // The check needs both the number and the date element in the form; without either, or without
    // a value for the number, the order passes unchecked.
    const int nump = element("NUMP");
    if (nump < 0 || element("DATP") < 0 || !controls_.value(nump))
        return false;
    // Passes the edited row's own number along with the query, and 0 for a new order, which has no
    // row yet.
    const uint32_t own = form_.isNew() ? 0 : uint32_t(form_.args().recNo);
    if (!data::OrderNumberTaken(dm_, typedText("NUMP"), typedText("DATP"), form_.subKind(), own))
        return false;
    dm_.messenger().ErrorBox(sender, QStringLiteral("Повторение номера приказа!!!"));
    controls_.focus(nump);
    return true;
}

// A unit is the department and position keys together; if either control is missing there is no
// unit, and the slot is then skipped by the check and by the booking alike.
std::optional<RecordSave::Unit> RecordSave::typedUnit(const UnitSlot &slot) const
{
    const std::optional<ControlValue> department = controls_.value(element(slot.department));
    const std::optional<ControlValue> position = controls_.value(element(slot.position));
    if (!department || !position)
        return std::nullopt;
    return Unit{department->key.toInt(), position->key.toInt()};
}

// A new order always counts as changed; an edited one when its unit is not the one stored.
bool RecordSave::unitChanged(size_t slot) const
{
    const std::optional<Unit> typed = typedUnit(slots_[slot]);
    if (!typed)
        return false;
    // before_ is empty when the stored unit could not be read, and an empty value differs from any
    // typed unit, so such an edited order counts as changed.
    return form_.isNew() || before_[slot] != typed;
}

bool RecordSave::unitRefused(QObject *sender)
{
    for (size_t i = 0; i < slots_.size(); ++i) {
        const UnitSlot &slot = slots_[i];
        // Only a slot that does not add units needs a vacancy, and only when its unit changed: an
        // order that stays where it was is not refused because its own unit is taken.
        if (slot.delta > 0 || !unitChanged(i))
            continue;
        const Unit unit = *typedUnit(slot);
        const int answer = data::CheckManTable(dm_, unit.department, unit.position);
        if (answer == 0)
            continue;
        dm_.messenger().ErrorBox(sender, answer == 1
                                             ? QStringLiteral("Нет в штатном расписании")
                                             : QStringLiteral("Нет свободных штатных единиц"));
        controls_.focus(element(slot.department));
        return true;
    }
    return false;
}

// Stops at the first bad date, in element order. A blank date passes, and so does a control that
// is not a date edit, even over a date field.
bool RecordSave::dateRefused(QObject *sender)
{
    const std::vector<TObjInfo> &elements = form_.elements();
    const data::TableObject &object = table_.object();
    for (size_t i = 0; i < elements.size(); ++i) {
        // Plans and elements run in parallel, so one index serves both. With the table closed the
        // field type cannot be looked up, and every bound date edit is checked.
        const int field = form_.plans()[i].field;
        // Only a date field refuses what is no date; a text field keeps what was typed.
        if (field < 0 || (object.isOpen() && object->fields()[size_t(field)].type != 'D'))
            continue;
        const std::optional<ControlValue> v = controls_.value(int(i));
        if (!v || v->control != RecordControl::DateEdit || common::IsBlankDateText(v->text) ||
            common::IsDateText(v->text))
            continue;
        // The user knows the field by the caption the base gives it, not by the table's name.
        QString caption = data::GetCaption(dm_, form_.kind(), elements[i].Name);
        if (caption.isEmpty())
            caption = elements[i].Name;
        dm_.messenger().WarningBox(
            sender,
            QStringLiteral("Неверная дата для поля \"%1\": %2").arg(caption, v->text.trimmed()));
        controls_.focus(int(i));
        return true;
    }
    return false;
}

// ---- the write ----

void RecordSave::copyAddress(const TObjInfo &e)
{
    // Kladr lists field names separated by commas, in the order of the address parts: the first
    // name receives parts[0], the third parts[2]. An empty name or one the table lacks skips that
    // part only.
    xbase::Table &t = *table_.object().get();
    for (int part = 0; part < data::InfoAddres::PartCount; ++part) {
        const QString name = common::GetToken(e.Kladr, part + 1, QStringLiteral(",")).trimmed();
        if (name.isEmpty())
            continue;
        const int f = t.fieldIndex(name.toStdString());
        if (f >= 0)
            t.setText(f, e.Address.parts[size_t(part)].toStdString());
    }
}

// The control's kind decides how its value is converted. Elements without a bound field or a
// control value are passed over, so those fields keep what the row holds. Elements are copied in
// order, so when two write the same field, the later one wins; this includes the fields an address
// element fills.
void RecordSave::copyControls()
{
    xbase::Table &t = *table_.object().get();
    const std::vector<TObjInfo> &elements = form_.elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const ElementPlan &p = form_.plans()[i];
        if (p.field < 0)
            continue;
        const std::optional<ControlValue> v = controls_.value(int(i));
        if (!v)
            continue;
        const TObjInfo &e = elements[i];
        const char type = t.fields()[size_t(p.field)].type;
        switch (v->control) {
        case RecordControl::MaskEdit:
            t.setText(p.field, common::CleanFieldText(v->text, e.FieldType).toStdString());
            break;
        case RecordControl::NumericEdit:
            t.setNumber(p.field, v->number);
            break;
        case RecordControl::DateEdit:
            t.setText(p.field, common::DateTextOrEmpty(v->text).toStdString());
            break;
        // A check box may also stand over a field that is not logical; there the state is stored
        // as the text T or F.
        case RecordControl::CheckBox:
            if (type == 'L')
                t.setLogical(p.field, v->checked);
            else
                t.setText(p.field, v->checked ? "T" : "F");
            break;
        // The key is written as a number or as text to suit the field; a field of another type is
        // left unchanged.
        case RecordControl::LookupBox:
            if (type == 'N' || type == 'F')
                t.setNumber(p.field, double(v->key.toLongLong()));
            else if (type == 'C')
                t.setText(p.field, v->key.toString().toStdString());
            break;
        case RecordControl::ButtonEdit:
            t.setText(p.field, v->text.toStdString());
            if (e.EditorKind == QLatin1String("Addres"))
                copyAddress(e);
            break;
        default:
            break;
        }
    }
}

// Only the SR and VOP kinds have a number that must be unique in the table, TN and VOP
// respectively. None is returned for other kinds, and also when the form has no such control.
std::optional<RecordSave::UniqueNumber> RecordSave::uniqueNumber() const
{
    const char *name = is(form_.kind(), "SR") ? "TN" : is(form_.kind(), "VOP") ? "VOP" : nullptr;
    const int i = name ? element(name) : -1;
    if (i < 0 || !controls_.value(i))
        return std::nullopt;
    return UniqueNumber{i, QString::fromLatin1(name), common::TextToInt(typedText(name).trimmed())};
}

// Moves the table's cursor when a record is edited, so writeRow positions the table again before
// it writes.
bool RecordSave::numberTaken(xbase::Table &t, const UniqueNumber &unique) const
{
    const bool tn = unique.name == QLatin1String("TN");
    const uint32_t own = form_.isNew() ? 0 : uint32_t(form_.args().recNo);
    if (own > 0) {
        // An edited row that keeps its number is no new use of it, even in a base that holds
        // the number twice already (the main calculation tells of those).
        t.goTo(own);
        const int field = t.fieldIndex(unique.name.toStdString());
        if (field >= 0 && !t.eof() && qint64(t.number(field)) == unique.number)
            return false;
    }
    // Equal low and high bounds limit the walk to one key, the number formatted to the width used
    // for that tag: 6 for TN, 3 for VOP. If row 12 is edited and the walk yields 12 and 40, row 40
    // makes the number taken; for a new record own is 0, which is no row number, so any hit
    // counts.
    xbase::KeyWalk walk;
    walk.tag = tn ? "SR_1" : "SVOP_1";
    walk.low = walk.high = data::detail::str(unique.number, tn ? 6 : 3).toStdString();
    for (const uint32_t recNo : t.walkKeys(walk))
        if (recNo != own)
            return true;
    return false;
}

// The date check comes first, before the table is touched. An exception while seeking or writing
// ends in failed, and the outcome is Failed; a taken number gives Refused with no row written.
SaveOutcome RecordSave::write(QObject *sender, bool full)
{
    if (dateRefused(sender))
        return SaveOutcome::Refused;
    data::TableObject &object = table_.object();
    const std::optional<UniqueNumber> unique = full ? uniqueNumber() : std::nullopt;
    bool taken = false;
    try {
        // Thrown inside the try so that a closed table is reported the same way as a failed write.
        if (!object.isOpen())
            throw std::runtime_error("таблица записи не открыта");
        xbase::Table &t = *object.get();
        if (unique) {
            // Sought and written under one lock: no other workstation appends in between.
            t.withHeaderLock([&] {
                taken = numberTaken(t, *unique);
                if (!taken)
                    writeRow(t, full);
            });
        } else {
            writeRow(t, full);
        }
    } catch (const std::exception &e) {
        failed(sender, e);
        return SaveOutcome::Failed;
    }
    // The message waits until the locked section has ended, so the header lock is not held while
    // the user reads it.
    if (taken) {
        dm_.messenger().ErrorBox(sender, NumberTakenText(unique->name, unique->number));
        controls_.focus(unique->element);
        return SaveOutcome::Refused;
    }
    if (afterPost_) {
        // The row is posted whatever befalls what is stored beside it: the failure is told
        // once the steps after the post have run too.
        try {
            afterPost_(saved_);
        } catch (const std::exception &e) {
            afterPostError_ = QString::fromStdString(e.what());
        }
    }
    return SaveOutcome::Saved;
}

// Reports the failure that write kept from afterPost_ and clears it, so that the next save does
// not report it again. Failed here means the row itself is already posted.
SaveOutcome RecordSave::afterPostOutcome(QObject *sender)
{
    if (!afterPostError_)
        return SaveOutcome::Saved;
    dm_.messenger().AttentionBox(sender, QStringLiteral("Ошибка при сохранении (") +
                                             *afterPostError_ + QLatin1Char(')'));
    afterPostError_.reset();
    return SaveOutcome::Failed;
}

void RecordSave::writeRow(xbase::Table &t, bool full)
{
    data::TableObject &object = table_.object();
    const RecordArgs &args = form_.args();
    // An edit must stand on its row before edit is called. For a new record recNo is the caller's
    // current row, and append then starts a row of its own.
    if (args.recNo > 0)
        t.goTo(uint32_t(args.recNo));
    if (form_.isNew())
        t.append();
    else
        t.edit();
    // The sub-kind goes into ID before the controls are copied, in a plain save as well as a full
    // one.
    const bool order = is(form_.kind(), "KADRS");
    if (order)
        if (const int id = fieldIndex(t, "ID"); id >= 0)
            t.setText(id, form_.subKind().toStdString());
    copyControls();
    // These fields follow copyControls, so they replace what a control may have put there, and
    // CheckPer runs when the row already holds the typed values.
    if (full) {
        if (order)
            if (const int author = fieldIndex(t, "AUTHOR"); author >= 0)
                t.setText(author, dm_.AuthorName.toStdString());
        // The employee's recalculation mark and a new row's group go with the row itself,
        // so that the row is never stored without them.
        if (is(form_.kind(), "SR"))
            data::CheckPer(dm_, object, false);
        const int folder = fieldIndex(t, "IS_FOLDER");
        const int parent = fieldIndex(t, "PARENT");
        // The group is stored only in a new row of a table that has both fields, with IS_FOLDER
        // numeric.
        if (form_.isNew() && folder >= 0 && t.fields()[size_t(folder)].type == 'N' && parent >= 0)
            t.setNumber(parent, double(args.parentGroup));
    }
    table_.post();
    saved_ = int(t.recno());
}

// Cancels a pending append or edit so that the table does not stay in the middle of a change, then
// shows the original error, not one from the cancel.
void RecordSave::failed(QObject *sender, const std::exception &e)
{
    data::TableObject &object = table_.object();
    if (object.isOpen() && object->state() != xbase::Table::State::Browse) {
        try {
            object->cancel();
        } catch (const std::exception &) {
            // The cancel's own failure adds nothing the user can act on.
        }
    }
    dm_.messenger().AttentionBox(sender, QStringLiteral("Ошибка при сохранении (") +
                                             QString::fromStdString(e.what()) + QLatin1Char(')'));
}

// ---- after the post ----

void RecordSave::bookUnits()
{
    // An edited order first gives back the stored unit with the opposite sign, then applies the
    // new one. With a delta of -1 and a move from department 3, position 10 to department 4,
    // position 20, the calls pass +1 for the first pair and -1 for the second. This relies on
    // isNew, so the form must not be marked as saved before it runs.
    for (size_t i = 0; i < slots_.size(); ++i) {
        const UnitSlot &slot = slots_[i];
        if (!unitChanged(i))
            continue;
        const Unit now = *typedUnit(slot);
        if (!form_.isNew() && before_[i])
            data::FreeManTable(dm_, before_[i]->department, before_[i]->position, -slot.delta);
        data::FreeManTable(dm_, now.department, now.position, slot.delta);
    }
}

// An SR record is absent here because writeRow sets its mark in the row itself. ARC marks through
// the data module's shared TableSR, and PRM calls the variant for all.
void RecordSave::markForRecalculation()
{
    if (is(form_.kind(), "ARC"))
        data::CheckPer(dm_, dm_.TableSR, false);
    else if (is(form_.kind(), "PRM"))
        data::CheckPerAll(dm_);
}

SaveOutcome RecordSave::Full(QObject *sender)
{
    slots_ = unitSlots(form_.kind(), form_.subKind());
    // One entry per slot, emptied on each save, so that units from an earlier save cannot be taken
    // for the stored ones.
    before_.assign(slots_.size(), std::nullopt);
    data::TableObject &object = table_.object();
    if (!form_.isNew() && object.isOpen() && form_.args().recNo > 0) {
        // The units the order stood on, read before anything is written.
        try {
            xbase::Table &t = *object.get();
            t.goTo(uint32_t(form_.args().recNo));
            for (size_t i = 0; i < slots_.size(); ++i) {
                const int department = t.fieldIndex(slots_[i].department);
                const int position = t.fieldIndex(slots_[i].position);
                if (department >= 0 && position >= 0 && !t.eof())
                    before_[i] = Unit{int(t.number(department)), int(t.number(position))};
            }
        } catch (const std::exception &) {
            // An unreadable row fails again in the write, which says why.
        }
    }
    // The number is checked first, and a repeat skips the unit check, so the user sees one message
    // at a time.
    if (is(form_.kind(), "KADRS") && (numberRepeated(sender) || unitRefused(sender)))
        return SaveOutcome::Refused;
    DatesTimesheet timesheet(dm_, form_, object); // the dates the record stood on
    if (const SaveOutcome written = write(sender, true); written != SaveOutcome::Saved)
        return written;
    // Units are booked only once the row is posted, so a refused or failed write leaves the staff
    // table as it was.
    bookUnits();
    markForRecalculation();
    timesheet.Offer(sender, saved_);
    return afterPostOutcome(sender);
}

// Writes the row without the checks for repeated numbers and free units, and without the author,
// group, recalculation, booking and timesheet steps. Dates are still checked, and afterPost_ still
// runs.
SaveOutcome RecordSave::Plain(QObject *sender)
{
    if (const SaveOutcome written = write(sender, false); written != SaveOutcome::Saved)
        return written;
    return afterPostOutcome(sender);
}

} // namespace lists
