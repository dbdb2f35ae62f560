// One employee's pay-month entries: his rows of ZARVX (tag ZAR_1, scoped to str(TN,6)), the
// entry in progress, the save and delete of manual rows, and the totals that follow every
// change. The window "Начисления-удержания расчетного месяца" is a thin view over it; the tests
// drive it headless.
//
// Rows by NP: 99999 (the main calculation) is shown and copied but never edited or deleted
// here; 99998 (other algorithms) and every other number are edited and deleted freely; a row
// entered here gets NP 0. Every change marks the employee for recalculation (NO_RAS false)
// before the row is written and again after it, so a crash in between costs one more
// calculation and never leaves a tax calculated without the change; the totals run the main
// calculation first.
//
// The logic keeps its own employee. Other windows move the data module's SPRRAB row, and a
// personnel number that is not found leaves it past the end: before every save, delete and
// totals it stands SPRRAB on its own employee again, so the row it writes carries his TN, FIO
// and NC, and it is he who is marked and recalculated. When he no longer exists it refuses with
// "Не найден табельный номер " and his number and writes nothing.
#pragma once

#include "data/table_object.h"
#include "payroll/entries/grid_rows.h"
#include "payroll/entries/pay_totals.h"
#include "payroll/shared/shown_row.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace data {
class TDMform;
}
namespace common {
class Messenger;
}
namespace lang {
class MainCalculation;
}

namespace payroll {

// Where a message of the logic points: a control and the offset of the tail's tip (dy upwards).
struct MessageAt
{
    QObject *control = nullptr;
    int dx = 0;
    int dy = 0;
};

// What the edit panel holds, as typed.
struct EntryFields
{
    QString days; // DEN, whole number text
    double hours = 0;
    double amount = 0;
    QString vop; // the payment type's text
    QString costCode;
    QString statementKind; // IDDOC
    QString documentNumber;
    QDate documentDate; // invalid or 31.12.1899: none
};

// One row of the employee, as read.
struct EntryRow
{
    uint32_t recNo = 0;
    int np = 0;
    EntryFields fields;
};

class PayEntries : public GridRows
{
public:
    enum OpenMode
    {
        Browse = 0,
        NewEntry = 1,
        CopyEntry = 2,
        EditEntry = 3,
    };
    enum EditMode
    {
        NoEntry = 0,
        New = 1,
        Copy = 2,
        Correction = 3,
    };
    static constexpr int kMainCalculationNp = 99999;

    // The messenger and the calculation (nullptr: none) must outlive the logic.
    PayEntries(data::TDMform &dm, common::Messenger &messenger, lang::MainCalculation *calc);
    ~PayEntries() override;
    PayEntries(const PayEntries &) = delete;
    PayEntries &operator=(const PayEntries &) = delete;

    // Opens on the employee of `tnText` (the data module's CurrentKey) and the record to show
    // first (0 or less, or not his: the first row). False when ZARVX cannot be opened (shown).
    bool open(const QString &tnText, int recNo, int openMode);

    // ---- the employee ----
    enum class Selected
    {
        Found, // the window shows this employee now
        NotFound, // nothing changed (with messages: "Не найден табельный номер " + text)
        Empty, // the text is empty: nothing happens
    };
    Selected selectEmployee(const QString &tnText, bool withMessages, const MessageAt &at = {});
    qint64 employee() const { return tn_; }
    // The window's key: the personnel-number field as typed last.
    const QString &shownTn() const { return shownTn_; }
    void setShownTn(const QString &text) { shownTn_ = text; }
    // Stands SPRRAB on the window's employee; false after "Не найден табельный номер " + number.
    bool standOnEmployee(const MessageAt &at = {});

    // ---- rows ----
    int rowCount() const override { return int(rows_.size()); }
    uint32_t recNoAt(int row) const override;
    int rowOf(uint32_t recNo) const; // -1 when not one of his rows
    int currentRow() const { return current_; }
    uint32_t currentRecNo() const { return recNoAt(current_); }
    void setCurrentRow(int row);
    // Reads the rows again and stays on the current record (or where it was).
    void reload();
    // The row read from the window's own cursor; recNo 0 when it cannot be read.
    EntryRow readRow(uint32_t recNo) const;
    // The window's own cursor on ZARVX (tag ZAR_1), for the grid.
    xbase::Table *table() const override { return zar_.get(); }

    // ---- the entry ----
    int openMode() const { return openMode_; }
    int editMode() const { return editMode_; }
    const QString &lastVop() const { return lastVop_; }
    // "Новый": the fields a new entry starts with (the type of the last save, its cost code).
    EntryFields startNew();
    // "Копировать": the current row's fields; false (nothing starts) without rows.
    bool startCopy(EntryFields &fields);
    // "Править": false without rows, and for a row of the main calculation after RetMsg(2).
    bool startEdit(const MessageAt &at);
    // The entry is dropped (the focus left the panel).
    void endEntry() { editMode_ = NoEntry; }
    // The panel's heading by the edit mode.
    static QString heading(int editMode);

    enum class Saved
    {
        Written, // the row is written, the employee marked for recalculation
        Refused, // a message said why; nothing was written
        Failed,  // the engine refused the write (its message shown); nothing changed
    };
    // "Записать": refuses an empty type or one SPRVOP lacks ("Не выбран вид оплаты" at
    // `vopField`), also when that field was never left. A correction whose row another
    // workstation deleted or changed since "Править" is refused with its message (shown_row.h)
    // and the rows are read again: after a deletion the entry goes on as a new one, after a
    // change saving again writes over the row as it is now. The saved row becomes the
    // current one.
    Saved save(const EntryFields &fields, const MessageAt &vopField, const MessageAt &at = {});
    // "Удалить": RetMsg(1) for a row of the main calculation, else the question and the delete
    // on "Да" of the row the question named (deleted or changed meanwhile: the message, the rows
    // read again, nothing deleted). True when a row was deleted.
    bool removeCurrent(const MessageAt &at);

    // ---- totals ----
    struct Totals
    {
        PayTotals figures;
        TotalsHeading heading;
        QString caption;        // "Начисления расчетного месяца: " + name
        bool counted = true;    // YES_RAS
        bool calculated = true; // the main calculation ran or was not needed
    };
    // Runs the main calculation for the employee when he is marked (under data::RunLock; when
    // another run holds it the calculation waits and its message is shown), reads his rows
    // again and sums them.
    Totals totals(const MessageAt &at = {});

private:
    enum class Write
    {
        Written,
        Failed,     // the engine's message was shown
        RowDeleted, // the correction's row is gone: nothing written
        RowChanged, // it is no longer the row shown: nothing written
    };
    bool openTable();
    Write writeRow(const EntryFields &fields);
    void refuseShownRow(ShownRow::Now now, const MessageAt &at);
    bool markForRecalculation();
    // False when another run held the lock (its message was shown).
    bool runMainCalculation(const MessageAt &at);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    lang::MainCalculation *calc_;
    data::TableObject zar_;
    qint64 tn_ = 0;
    qint64 replacedTn_ = 0; // the employee a corrected row had before the save
    QString shownTn_;
    std::vector<uint32_t> rows_;
    int current_ = -1;
    int openMode_ = Browse;
    int editMode_ = NoEntry;
    ShownRow shown_; // the row a correction writes into, as it was when the correction began
    QString lastVop_;
};

} // namespace payroll
