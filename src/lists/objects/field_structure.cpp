/*
 * Edits the field dictionary STRUC for one kind of object and offers it as a one-column table
 * model. open() reads the kind's rows into rows_; the single-field edits go through write(), which
 * changes the record, rereads it and announces the change, while adding and deleting end in
 * reload(). These methods share current_, the selected row, and display() tells a form which boxes
 * may be edited for it. BringArchiveInLine() stands apart from the model and carries the fields
 * marked for the archive into the dictionary rows of kind ARC.
 */
#include "lists/objects/field_structure.h"

#include "lists/objects/object_kinds.h"

#include "common/field_types.h"
#include "common/messenger.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "data/record_services.h"
#include "lists/objects/row_fields.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

#include <algorithm>

namespace lists {

using namespace rowfields;

namespace {

// Bounds the search in freeNewName(), which tries NEW1 to NEW100.
constexpr int kNewNames = 100;

// Pads and then cuts, so the key part has exactly kKindWidth characters whether the kind is
// shorter or longer.
QString kindKey(const QString &kind)
{
    return common::PadRight(kind, kKindWidth).left(kKindWidth);
}

// The SRC_2 key of a name: the kind and the name padded to FIELD_NAME's width, so the whole
// name is compared.
std::string nameKey(const xbase::Table &t, const QString &kind, const QString &name)
{
    // The width is taken from the open table. With a field 10 wide, NEW1 is followed by six blanks
    // and so differs from NEW10.
    const int width = int(t.fields()[size_t(t.fieldIndex("FIELD_NAME"))].length);
    return (kindKey(kind) + common::PadRight(name.toUpper(), width)).toStdString();
}

// Collects the record numbers before returning, so callers may move or edit the table while going
// through them. Equal bounds limit the walk to the one key.
std::vector<uint32_t> rowsOfKey(xbase::Table &t, const char *tag, const std::string &key)
{
    xbase::KeyWalk walk;
    walk.tag = tag;
    walk.low = walk.high = key;
    return t.walkKeys(walk);
}

data::OpenRequest dbf(const char *name, const QString &tag)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(name);
    r.tag = tag;
    return r;
}

} // namespace

// The positions are the indexes that TypeBoxIndex() and TypeBoxLetter() translate, with memo at
// kMemoTypeIndex, so an entry cannot be moved here alone.
QStringList TypeBoxNames()
{
    return {QStringLiteral("Числовой"), QStringLiteral("Символьный"), QStringLiteral("Дата"),
            QStringLiteral("Логический"), QStringLiteral("Мемо")};
}

// Memo is handled here, and the other letters are left to the common table. TypeBoxLetter() is the
// reverse and has the same split.
int TypeBoxIndex(const QString &letter)
{
    return letter == QLatin1String("M") ? kMemoTypeIndex : common::FieldTypeIndex(letter);
}

QString TypeBoxLetter(int index)
{
    return index == kMemoTypeIndex ? QStringLiteral("M") : common::FieldTypeLetter(index);
}

QString MemoTypeText(const QString &field)
{
    return QStringLiteral("Поле %1 - мемо: в нем хранятся тексты любой длины, и его тип не "
                          "меняется. Для другого типа добавьте новое поле.")
        .arg(field);
}

// The size offered when a type is picked. Only "N" takes over the decimals passed in: "N" with 2
// gives 10 and 2, "D" with 2 gives 8 and 0. Every type not named here gets 10 and 0.
FieldSize TypePreset(const QString &type, int decimals)
{
    if (type == QLatin1String("N"))
        return {10, decimals};
    if (type == QLatin1String("D"))
        return {8, 0};
    if (type == QLatin1String("L"))
        return {1, 0};
    return {10, 0};
}

FieldSize CoupleSize(const QString &type, int width, int decimals)
{
    FieldSize s{width, decimals};
    // Set before the decimals are tested, so that a logical field also ends with 0 decimals: 1 - 2
    // - 1 is below 1, and max(1 - 2, 0) is 0.
    if (type == QLatin1String("L"))
        s.width = 1;
    // Leaves room for the decimal point and at least one digit before it. Width 5 with 4 decimals
    // gives 5 - 4 - 1 = 0, so the decimals drop to 3; width 5 with 3 gives 1 and stays. For widths
    // 1 and 2 the result is 0 decimals.
    if (s.width - s.decimals - 1 <= 0)
        s.decimals = std::max(s.width - 2, 0);
    return s;
}

FieldStructure::FieldStructure(data::TDMform &dm, const QString &kind, QObject *parent)
    : QAbstractTableModel(parent), dm_(dm), kind_(kind)
{
}

// The tables are closed through dm_, so the data module must outlive this object. employees_ is
// open only if employeeHasField() was called.
FieldStructure::~FieldStructure()
{
    if (table_.isOpen())
        dm_.CloseTable(table_);
    if (employees_.isOpen())
        dm_.CloseTable(employees_);
}

bool FieldStructure::open()
{
    if (!dm_.OpenApDBF(table_, dbf("STRUC", sortTag_)).ok())
        return false;
    reload();
    return true;
}

// Leaves the table on this record, so code that edits afterwards must position it itself, as
// write() does.
FieldRow FieldStructure::readRow(uint32_t recNo)
{
    xbase::Table &t = *table_.get();
    t.goTo(recNo);
    FieldRow r;
    r.recNo = recNo;
    r.number = intOf(t, "FIELD_NUMB");
    r.name = textOf(t, "FIELD_NAME");
    r.synonym = textOf(t, "SHORT_MSG");
    r.comment = textOf(t, "FIELD_MSG");
    r.type = textOf(t, "FIELD_TYPE");
    r.width = intOf(t, "FIELD_LEN");
    r.decimals = intOf(t, "FIELD_DEC");
    r.locked = flagOf(t, "FLAG_EDIT");
    r.archiv = flagOf(t, "ARCHIV");
    r.clear = flagOf(t, "CLEAR");
    r.renamedFrom = textOf(t, "FIELD_OLD");
    return r;
}

void FieldStructure::reload()
{
    if (!table_.isOpen())
        return;
    // The selection is remembered by record number, because the row index may mean another field
    // after the reload.
    const uint32_t before = current().recNo;
    const int beforeRow = current_;
    beginResetModel();
    rows_.clear();
    try {
        for (uint32_t recNo : rowsOfKey(*table_.get(), sortTag_.toLatin1().constData(),
                                        kindKey(kind_).toStdString()))
            rows_.push_back(readRow(recNo));
    } catch (const std::exception &e) {
        // Rows read before the failure stay in the model, and the reset is still completed below.
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    endResetModel();
    int row = rowOf(before);
    // When the old record is gone, the selection stays at its position or moves to the last row:
    // with row 4 of five deleted, clamp(4, 0, 3) gives 3. A position of -1 becomes row 0.
    if (row < 0 && !rows_.empty())
        row = std::clamp(beforeRow, 0, count() - 1);
    current_ = rows_.empty() ? -1 : row;
    emit countChanged(count());
    // Sent after each reload, even if the index is unchanged, since the row behind it may have new
    // contents.
    emit currentRowChanged(current_);
}

void FieldStructure::toggleSort()
{
    // Flips between the two orders. The tag is kept in sortTag_, so a toggle before open() takes
    // effect when the table is opened.
    sortTag_ =
        sortTag_ == QLatin1String("SRC_1") ? QStringLiteral("SRC_3") : QStringLiteral("SRC_1");
    if (table_.isOpen())
        dm_.SetOrder(table_, sortTag_);
    reload();
}

FieldRow FieldStructure::row(int index) const
{
    return index >= 0 && index < count() ? rows_[size_t(index)] : FieldRow{};
}

void FieldStructure::setCurrentRow(int index)
{
    // Setting the row that is already current sends no signal, so a listener that sets it back
    // does not start a loop.
    if (index < 0 || index >= count() || index == current_)
        return;
    current_ = index;
    emit currentRowChanged(current_);
}

int FieldStructure::rowOf(uint32_t recNo) const
{
    // Record number 0 stands for no record and matches nothing, which lets reload() pass it when
    // nothing was selected.
    for (int i = 0; i < count(); ++i)
        if (rows_[size_t(i)].recNo == recNo && recNo != 0)
            return i;
    return -1;
}

// Not a plain getter: for a reserved field whose lock is not stored yet it writes to the table.
FieldDisplay FieldStructure::display()
{
    FieldDisplay d;
    if (current_ < 0)
        return d;
    d.reserved = IsReservedField(kind_, current().name);
    // The lock is stored as the box shows it; a row held elsewhere gets it another time (the
    // box shows it locked either way), so a mere look at the row says nothing.
    if (d.reserved && !current().locked)
        write(
            nullptr, [](xbase::Table &t) { setFlag(t, "FLAG_EDIT", true); }, true);
    // Copied after the write above, so the lock just stored is already in it.
    d.row = current();
    // A locked field that is not reserved keeps its lock box enabled, as otherwise it could not be
    // unlocked.
    d.lockEnabled = !d.reserved;
    d.definitionEnabled = !d.row.locked && !d.reserved;
    d.widthEnabled = d.definitionEnabled && d.row.type != QLatin1String("M");
    d.decimalsEnabled = d.definitionEnabled && d.row.type == QLatin1String("N");
    // A reserved field keeps the state it had; any other may be cleared at closing only while
    // it goes to the archive.
    d.clearEnabled = !d.reserved && d.row.archiv;
    return d;
}

// The gate for changes to name, synonym, type and size and for deletion. Comment and archive marks
// do not pass through it and can be changed on a locked field.
bool FieldStructure::definitionOpen() const
{
    return current_ >= 0 && !current().locked && !IsReservedField(kind_, current().name);
}

// The common path of the edits: set receives the table between edit and post and only assigns
// fields. On an exception the pending change is cancelled and rows_ keeps the old copy. quiet
// suppresses the message but not the false result.
template <typename Set> bool FieldStructure::write(QObject *control, Set set, bool quiet)
{
    if (current_ < 0 || !table_.isOpen())
        return false;
    const FieldRow before = current();
    xbase::Table &t = *table_.get();
    try {
        t.goTo(before.recNo);
        // The row came from an earlier read, and another workstation may have deleted it since.
        if (t.isDeleted())
            throw std::runtime_error("поле удалено на другом рабочем месте");
        t.edit();
        set(t);
        t.post();
        // Only this row is refreshed and the list is not sorted again, so it keeps its place until
        // the next reload().
        rows_[size_t(current_)] = readRow(before.recNo);
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        if (quiet)
            return false;
        dm_.messenger().ErrorBox(control, QStringLiteral("Не могу записать описание поля %1: %2")
                                              .arg(before.name, QString::fromStdString(e.what())));
        return false;
    }
    emit dataChanged(index(current_, 0), index(current_, 0));
    return true;
}

bool FieldStructure::writeName(const QString &text, QObject *control)
{
    if (!definitionOpen())
        return false;
    const QString name = text.trimmed().toUpper();
    switch (data::OkStruc(dm_, kind_, name, int(current().recNo))) {
    case 0:
        return write(control, [&](xbase::Table &t) {
            // Read under the row's lock: the row as it is now, whoever renamed it last.
            const QString stored = textOf(t, "FIELD_OLD");
            // FIELD_OLD keeps the first name through a chain of renames. A to B stores A; B to C
            // still stores A; C back to A finds the names equal and blanks the field.
            const QString first = stored.isEmpty() ? textOf(t, "FIELD_NAME") : stored;
            setText(t, "FIELD_NAME", name);
            if (t.fieldIndex("FIELD_OLD") >= 0) // a dictionary the start has not brought up yet
                setText(t, "FIELD_OLD",
                        first.compare(name, Qt::CaseInsensitive) == 0 ? QString() : first);
        });
    case 1:
        dm_.messenger().WarningBox(control,
                                   QStringLiteral("Имя поля БД может содержать латинские буквы и "
                                                  "цифры и должен начинаться с буквы!"));
        return false;
    default:
        dm_.messenger().WarningBox(control, QStringLiteral("Повторение имени поля БД !"));
        return false;
    }
}

bool FieldStructure::writeSynonym(const QString &text, QObject *control)
{
    if (!definitionOpen())
        return false;
    const QString synonym = text.trimmed();
    // Reports success without writing, so the form need not treat an empty box as a refusal.
    if (synonym.isEmpty())
        return true; // an emptied synonym keeps the stored one
    if (!common::IsValidName(synonym)) {
        dm_.messenger().WarningBox(control,
                                   QStringLiteral("Синоним может содержать буквы и цифры и "
                                                  "должен начинаться с буквы!"));
        return false;
    }
    return write(control, [&](xbase::Table &t) { setText(t, "SHORT_MSG", synonym); });
}

bool FieldStructure::writeComment(const QString &text, QObject *control)
{
    return write(control, [&](xbase::Table &t) { setText(t, "FIELD_MSG", text.trimmed()); });
}

bool FieldStructure::writeType(const QString &letter, int width, int decimals, QObject *control)
{
    if (!definitionOpen())
        return false;
    // A memo field may not become another type, though rewriting it as "M" passes.
    if (current().type == QLatin1String("M") && letter != QLatin1String("M")) {
        dm_.messenger().WarningBox(control, MemoTypeText(current().name));
        return false;
    }
    // Coupled with the new type, not the stored one, and written together with it in one post, so
    // type and size cannot disagree.
    const FieldSize s = CoupleSize(letter, width, decimals);
    return write(control, [&](xbase::Table &t) {
        setText(t, "FIELD_TYPE", letter);
        setNumber(t, "FIELD_LEN", s.width);
        setNumber(t, "FIELD_DEC", s.decimals);
    });
}

bool FieldStructure::writeSize(int width, int decimals, QObject *control)
{
    if (!definitionOpen())
        return false;
    const FieldSize s = CoupleSize(current().type, width, decimals);
    return write(control, [&](xbase::Table &t) {
        setNumber(t, "FIELD_LEN", s.width);
        setNumber(t, "FIELD_DEC", s.decimals);
    });
}

bool FieldStructure::writeLock(bool locked, QObject *control)
{
    // definitionOpen() would not do here, since it refuses locked rows and a lock could then not
    // be taken off.
    if (current_ < 0 || IsReservedField(kind_, current().name))
        return false;
    return write(control, [&](xbase::Table &t) { setFlag(t, "FLAG_EDIT", locked); });
}

bool FieldStructure::writeArchiv(bool archiv, QObject *control)
{
    return write(control, [&](xbase::Table &t) {
        setFlag(t, "ARCHIV", archiv);
        // Keeps the rule that writeClear() checks: a field outside the archive may not stay marked
        // for clearing.
        if (!archiv)
            setFlag(t, "CLEAR", false);
    });
}

bool FieldStructure::writeClear(bool clear, QObject *control)
{
    // Only setting the mark is restricted, to fields that go to the archive or are reserved;
    // removing it needs just a current row.
    if (current_ < 0 || (clear && !current().archiv && !IsReservedField(kind_, current().name)))
        return false;
    return write(control, [&](xbase::Table &t) { setFlag(t, "CLEAR", clear); });
}

// Expects table_ to be open. Exceptions from the walk pass to freeNewName(), which reports them.
bool FieldStructure::isDictionaryName(const QString &name)
{
    xbase::Table &t = *table_.get();
    return !rowsOfKey(t, "SRC_2", nameKey(t, kind_, name)).empty();
}

QString FieldStructure::freeNewName()
{
    if (!table_.isOpen())
        return {};
    try {
        for (int n = 1; n <= kNewNames; ++n) {
            const QString name = QStringLiteral("NEW%1").arg(n);
            // A name must be free in the object's own table as well as in the dictionary; any
            // result other than 1 counts as taken. Without an object table only the dictionary is
            // asked. If the dictionary has NEW1 and the table NEW2, the result is NEW3.
            const bool inTable =
                objectTable_ && data::CheckField(objectTable_, name, {}, 0, 0) != 1;
            if (!inTable && !isDictionaryName(name))
                return name;
        }
    } catch (const std::exception &e) {
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    return {};
}

int FieldStructure::addField(QObject *control)
{
    if (!table_.isOpen())
        return -1;
    const QString name = freeNewName();
    // The new field takes the number of the row selected now, so it is read before the table moves
    // and the list is reloaded.
    const int number = current().number;
    xbase::Table &t = *table_.get();
    uint32_t added = 0;
    try {
        t.append();
        setText(t, "FILE_COD", kind_);
        setText(t, "FIELD_NAME", name);
        setText(t, "SHORT_MSG", QStringLiteral("Новый"));
        setText(t, "FIELD_MSG", QStringLiteral("Новый"));
        setText(t, "FIELD_TYPE", QStringLiteral("N"));
        setNumber(t, "FIELD_LEN", 10);
        setNumber(t, "FIELD_DEC", 0);
        setNumber(t, "FIELD_NUMB", number);
        setFlag(t, "FLAG_EDIT", false);
        t.post();
        added = t.recno();
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        dm_.messenger().ErrorBox(control, QStringLiteral("Не могу добавить поле: ") +
                                              QString::fromStdString(e.what()));
        return -1;
    }
    reload();
    // reload() has put the selection back on the old record, so the new one is looked up by its
    // number and selected with a second signal. The result is -1 if the list does not contain it.
    const int row = rowOf(added);
    if (row >= 0) {
        current_ = row;
        emit currentRowChanged(current_);
    }
    return row;
}

bool FieldStructure::deleteCurrent(QObject *control)
{
    if (!definitionOpen())
        return false;
    // A copy, because the record number and name are needed after the question and reload()
    // replaces the rows.
    const FieldRow r = current();
    if (!dm_.messenger().ConfirmBox(control, QStringLiteral(" Хотите удалить поле ") + r.name +
                                                 QStringLiteral(" ?")))
        return false;
    xbase::Table &t = *table_.get();
    try {
        t.goTo(r.recNo);
        t.remove();
    } catch (const std::exception &e) {
        dm_.messenger().ErrorBox(control, QStringLiteral("Не могу удалить поле %1: %2")
                                              .arg(r.name, QString::fromStdString(e.what())));
        return false;
    }
    // The record is gone from the list, so the selection falls to the row now at its position, or
    // to the last one.
    reload();
    return true;
}

bool FieldStructure::employeeHasField(const QString &name, const QString &type)
{
    // Opened at the first question, read-only, and kept for later ones until the destructor. A
    // failed opening answers false and is tried again next time.
    if (!employees_.isOpen()) {
        data::OpenRequest r = dbf("SPRRAB", {});
        r.readOnly = true;
        if (!dm_.OpenApDBF(employees_, r).ok())
            return false;
    }
    return data::CheckField(employees_.get(), name.trimmed().toUpper(), type, 0, 0) == 0;
}

int FieldStructure::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int FieldStructure::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant FieldStructure::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The single column shows the comment; the other properties reach a form through display() or
    // row().
    return row(index.row()).comment;
}

QVariant FieldStructure::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section != 0)
        return {};
    if (role == Qt::DisplayRole)
        return QStringLiteral("Коментарий");
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

// ---- the archive's dictionary ----

namespace {

// A copy of what the archive row needs, so the source record need not stay current while the rows
// are written.
struct ArchiveField
{
    QString name, type, comment;
    int width = 0, decimals = 0;
};

// Makes the ARC row of the field match it, or appends one; only what differs is written.
void putArchiveRow(xbase::Table &t, const ArchiveField &f, int number)
{
    const std::vector<uint32_t> found =
        rowsOfKey(t, "SRC_2", nameKey(t, QStringLiteral("ARC"), f.name));
    if (!found.empty()) {
        t.goTo(found.front());
        // Only type, width and decimals decide. A row that agrees is left without an edit, and one
        // that differs keeps its comment, number and lock.
        if (textOf(t, "FIELD_TYPE") == f.type && intOf(t, "FIELD_LEN") == f.width &&
            intOf(t, "FIELD_DEC") == f.decimals)
            return;
        t.edit();
    } else {
        t.append();
        setText(t, "FILE_COD", QStringLiteral("ARC"));
        setText(t, "FIELD_NAME", f.name);
        setNumber(t, "FIELD_NUMB", number);
        setText(t, "FIELD_MSG", f.comment);
        setText(t, "SHORT_MSG", f.comment);
        // New archive rows start locked, so definitionOpen() refuses changes to their definition.
        setFlag(t, "FLAG_EDIT", true);
    }
    // Shared by both branches: an existing row changes only here, and a new one is completed here.
    setText(t, "FIELD_TYPE", f.type);
    setNumber(t, "FIELD_LEN", f.width);
    setNumber(t, "FIELD_DEC", f.decimals);
    t.post();
}

} // namespace

bool BringArchiveInLine(data::TDMform &dm)
{
    data::TableObject object(QStringLiteral("TableStrucArc"));
    if (!dm.OpenApDBF(object, dbf("STRUC", QStringLiteral("SRC_1"))).ok())
        return false;
    xbase::Table &t = *object.get();
    bool ok = true;
    try {
        // Gathered in full before anything is written, as putArchiveRow() moves the same table to
        // other records.
        std::vector<ArchiveField> marked;
        for (uint32_t recNo : rowsOfKey(t, "SRC_1", kindKey(QStringLiteral("SR")).toStdString())) {
            t.goTo(recNo);
            if (flagOf(t, "ARCHIV"))
                marked.push_back({textOf(t, "FIELD_NAME"), textOf(t, "FIELD_TYPE"),
                                  textOf(t, "FIELD_MSG"), intOf(t, "FIELD_LEN"),
                                  intOf(t, "FIELD_DEC")});
        }
        // The archive needs this field whatever is marked, so it is put first, with number 0; the
        // marked ones get 200. Nothing is removed here: a field that loses its mark keeps its
        // archive row.
        putArchiveRow(t, {QStringLiteral("MES"), QStringLiteral("C"), QStringLiteral("Дата"), 6, 0},
                      0);
        for (const ArchiveField &f : marked)
            putArchiveRow(t, f, 200);
    } catch (const std::exception &e) {
        // Drops only the row being written; archive rows posted before the failure stay, and a
        // later run finds them matching and goes past them.
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        dm.messenger().ErrorBox(nullptr, QStringLiteral("Не могу согласовать структуру архива: ") +
                                             QString::fromStdString(e.what()));
        ok = false;
    }
    dm.CloseTable(object);
    return ok;
}

} // namespace lists
