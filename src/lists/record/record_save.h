// Saving a record window's record, without widgets. The window gives the save two things: its
// controls (RecordControls: what each element's control holds, and a way to focus it) and its
// table (SaveTable: the form's own cursor, which writes the row). Tests drive the save with a
// fake control map and a table that can be made to fail.
//
// The full save (the save button and Ctrl+Enter), in this order:
//   1. HR orders: a number another order of the same year has is refused; a hiring or transfer
//      order into a staff unit that is missing or full is refused (the check passes every unit
//      while the settings say to ignore the staff schedule). An edited order is checked only
//      when its unit changed.
//   2. A typed date that is no date ("31.02.2025") is refused with the field's caption, the
//      warning box and the focus on the field; the plain save refuses it too.
//   3. The write: a new employee's personnel number or a new payment type's code (or one the
//      user changed) is sought again under the table's header lock, and the row is written
//      under that same lock, so two workstations saving one number at once write it once and
//      the second is refused as the field check refuses it. Then the row is edited (mode "k") or
//      appended; the order kind goes into ID, the
//      controls into the fields, the operator into AUTHOR of an order; an employee gets the
//      recalculation mark, a new row of a grouped table its group. Then the row is posted.
//      A failed write cancels the edit or the append, says why in the "Внимание!" box and keeps
//      the window with what the user typed; nothing after it runs.
//   4. Only after the post: the staff units of an order are booked or freed (a new hiring order
//      books its unit, a dismissal frees it, a transfer frees the old and books the new; an
//      edited order moves its booking when its unit changed), the employees of the archive
//      month or of every employee (organisation parameters) are marked for recalculation.
//      Which row the list that opened the window stands on is the window's business: only that
//      list is told (savedRecNo), never through the data module, where whichever list is
//      activated next would take it.
// The plain save (the organisation parameters' month menu) writes the row and nothing else.
#pragma once

#include "lists/record/record_form.h"

#include "data/order_services.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace data {
class TDMform;
class TableObject;
} // namespace data
namespace xbase {
class Table;
}

namespace lists {

// What an element's control holds.
struct ControlValue
{
    RecordControl control = RecordControl::None;
    QString text;      // masked, date and button edits: as shown
    double number = 0; // a numeric edit's value
    bool checked = false;
    QVariant key; // a look-up box's code (a number for numeric books, else text)
};

// The window's controls, by element index.
class RecordControls
{
public:
    virtual ~RecordControls() = default;
    // What the element's control holds; none when the element built no control.
    virtual std::optional<ControlValue> value(int element) const = 0;
    // Puts the focus on the element's control (a refused save points the user there).
    virtual void focus(int element) = 0;
};

// The window's table as the save writes it: the form's own cursor.
class SaveTable
{
public:
    virtual ~SaveTable() = default;
    virtual data::TableObject &object() = 0;
    // Writes the row being edited or appended.
    virtual void post();
};

// The form's cursor, as the window writes it.
class FormSaveTable : public SaveTable
{
public:
    explicit FormSaveTable(RecordForm &form) : form_(form) {}
    data::TableObject &object() override { return form_.table(); }

private:
    RecordForm &form_;
};

enum class SaveOutcome
{
    Refused, // a check refused the record; the user was told and the focus put on the field
    Failed,  // the write failed; the user was told, nothing is written
    Saved,
};

class RecordSave
{
public:
    RecordSave(data::TDMform &dm, RecordForm &form, RecordControls &controls, SaveTable &table);

    // The full save; messages point at the sender (nullptr for Ctrl+Enter).
    SaveOutcome Full(QObject *sender);
    // Writes the row without the checks and the steps after the post.
    SaveOutcome Plain(QObject *sender);

    // The record number of the row written last, 0 before. Set also when the save failed
    // after the post (what is stored beside the row): the row is written then.
    int savedRecNo() const { return saved_; }

    // What is stored beside the row once it is posted (the rich-text areas of the record); it
    // gets the row's record number. Runs after every successful post, of both saves. When it
    // throws, the steps after the post still run, and the save then says "Ошибка при
    // сохранении (" + the exception's text + ")" and answers Failed.
    void setAfterPost(std::function<void(int recNo)> afterPost)
    {
        afterPost_ = std::move(afterPost);
    }

    // The staff unit of an order's department and position (the codes of two look-up boxes).
    struct Unit
    {
        int department = 0;
        int position = 0;
        bool operator==(const Unit &) const = default;
    };
    // A unit an order kind books (delta -1: checked for a free position first) or frees (+1).
    using UnitSlot = data::OrderUnitSlot;

private:
    bool numberRepeated(QObject *sender);
    bool unitRefused(QObject *sender);
    std::optional<Unit> typedUnit(const UnitSlot &slot) const;
    bool unitChanged(size_t slot) const;
    // A date typed that is no date: refused before the write, named by the field's caption.
    bool dateRefused(QObject *sender);
    SaveOutcome write(QObject *sender, bool full);
    // The element whose number the table must not hold twice (TN of an employee, VOP of a
    // payment type) and the number typed there; none for other kinds.
    struct UniqueNumber
    {
        int element = -1;
        QString name;
        qint64 number = 0;
    };
    std::optional<UniqueNumber> uniqueNumber() const;
    // Another live row has the number (the edited row keeping its own number passes).
    bool numberTaken(xbase::Table &t, const UniqueNumber &unique) const;
    // Goes to the row, edits or appends it, copies the controls in and posts it.
    void writeRow(xbase::Table &t, bool full);
    // A write that failed: the edit or append given up, the user told why.
    void failed(QObject *sender, const std::exception &e);
    // Tells a failure of what is stored beside the posted row; Saved when there was none.
    SaveOutcome afterPostOutcome(QObject *sender);
    void copyControls();
    void copyAddress(const TObjInfo &e);
    void bookUnits();
    void markForRecalculation();
    int element(const char *name) const;
    QString typedText(const char *name) const;

    data::TDMform &dm_;
    RecordForm &form_;
    RecordControls &controls_;
    SaveTable &table_;
    // The units the order kind books or frees, and those the edited order stood on before
    // this save.
    std::span<const UnitSlot> slots_;
    std::vector<std::optional<Unit>> before_;
    int saved_ = 0;
    std::function<void(int)> afterPost_;
    std::optional<QString> afterPostError_;
};

} // namespace lists
