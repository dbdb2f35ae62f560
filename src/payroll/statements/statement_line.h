// One line of a pay-out statement, entered, copied or corrected: a pay row carrying the
// statement's NP. A line of a statement of the pay month is a ZARVX row (tag ZAR_1, no MES); a
// line of a later month's statement a ZARVED row (tag ved1, with MES), which month closing
// carries into that month. In archive mode the same entry writes a row of a closed month into
// ZARARC (tag NK_1) for the employee archive. The window "Ввод начислений-удержаний" is a thin
// view over it; the tests drive it headless.
//
// Every table is read and written on cursors of its own, never through the data module's
// TableVed (which may stand on VED) or TableZar. What a save refuses, whether or not the field
// was ever left: a personnel number SPRRAB lacks, an empty or unknown payment type, and a line
// of a statement whose month is already closed (no closing would ever carry it). The line's FIO
// and NC come from a seek of its own number. A ZARVX line marks its employee for recalculation
// (NO_RAS false), and a corrected line that changed its employee marks the one it left too; so
// does an archive row of a month of the pay month's year, whose income and tax the pay month's
// tax reads. ZARVED lines mark nobody: they belong to a month after the pay month, and the
// closing that makes it the pay month marks every employee.
//
// In statement mode each save leaves the change of the statement's sum and line count in the
// data module's LineSumDelta and LineCountDelta; a save that fails leaves both at 0.
#pragma once

#include "data/table_object.h"
#include "payroll/shared/shown_row.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <cstdint>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

// What the line window's fields hold, as typed.
struct LineFields
{
    QString tn;        // personnel number
    QString kind;      // IDDOC ("Ведомость")
    QString number;    // NUMDOC
    QDate date;        // DATDOC; invalid or the empty date: none
    QString days;      // DEN, whole number text
    double hours = 0;  // CHAS
    QString vop;       // the payment type's text
    double amount = 0; // SM
    QString costCode;  // ZT
};

// The statement (or archive row) a line takes its NP and document defaults from.
struct LineHeader
{
    int np = 0;
    QString month; // MES, "yyyymm"
    QString kind;
    QString number;
    QDate date;
};

class StatementLine
{
public:
    enum class Target
    {
        PayMonth,   // ZARVX
        LaterMonth, // ZARVED
        Archive,    // ZARARC
    };
    enum class Saved
    {
        Written,
        Refused, // a message said why; nothing was written
        Failed,  // the engine refused the write (its message shown); nothing changed
    };

    StatementLine(data::TDMform &dm, common::Messenger &messenger);
    ~StatementLine();
    StatementLine(const StatementLine &) = delete;
    StatementLine &operator=(const StatementLine &) = delete;

    // Statement mode: the line recNo of the caller's list (a ZARVX or ZARVED row) in mode 'n',
    // 'c' or 'k', of the statement in VED row statementRecNo. Zeroes the hand-over deltas.
    // False when the statement or the line table cannot be read, or the statement's month is
    // closed (the message was shown).
    bool open(int recNo, QChar mode, int statementRecNo);
    // Archive mode: a row of the closed month `month` of employee `tn` in ZARARC; recNo is the
    // archive list's current row (its NP and document fields start a new row; 0: none).
    bool openArchive(const QString &month, qint64 tn, QChar mode, int recNo);

    QChar mode() const { return mode_; }
    Target target() const { return target_; }
    bool archive() const { return target_ == Target::Archive; }
    const LineHeader &header() const { return header_; }
    // "Архив начислений за Март 2025 года: правка" (or ": новая запись"); empty in statement mode.
    QString archiveCaption() const;

    // FillLine and LoadLine: what the fields start with. The personnel number is `currentKey`
    // in statement mode, the archive's employee in archive mode; modes 'k' and 'c' load the
    // row's days, hours, amount, type and cost code; the document fields are the header's. The
    // cost code follows DefaultCostCode unless the row's own is loaded.
    LineFields startFields(const QString &currentKey);

    // ShowEmployee: "name, department\nposition" of the typed number; empty when the text is
    // empty or SPRRAB lacks the number (with messages: "Не найден табельный номер " + text at
    // `control`).
    struct Employee
    {
        bool found = false;
        QString label;
        QString costCode; // ZT of the employee, trimmed
    };
    Employee showEmployee(const QString &tnText, bool withMessages, QObject *control = nullptr);

    // "Записать". `vopControl` and `tnControl` are where the refusals point. A correction whose
    // line another workstation deleted or changed since it was loaded is refused with its
    // message (shown_row.h): after a deletion the window goes on in mode 'n', after a change
    // saving again writes over the line as it is now.
    Saved save(const LineFields &fields, QObject *tnControl = nullptr,
               QObject *vopControl = nullptr);
    // The row the last save wrote (a correction: the same row).
    uint32_t savedRecNo() const { return savedRecNo_; }
    // The amount the change of the statement's sum is counted from.
    double rememberedAmount() const { return remembered_; }

    static QString ClosedMonthMessage(); // "Месяц ведомости уже закрыт!!!"

private:
    bool openLineTable(const char *table, const char *tag);
    bool readStatement(int statementRecNo);
    bool readArchiveRow(int recNo);
    enum class Write
    {
        Written,
        Failed,     // the engine's message was shown
        RowDeleted, // the corrected line is gone: nothing written
        RowChanged, // it is no longer the line shown: nothing written
    };
    bool monthClosed() const;
    bool marksEmployees() const;
    Write writeRow(const LineFields &fields, qint64 tn);
    void refuseShownRow(ShownRow::Now now, QObject *control);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    data::TableObject lines_;
    QChar mode_ = QLatin1Char('n');
    Target target_ = Target::PayMonth;
    uint32_t recNo_ = 0;
    uint32_t savedRecNo_ = 0;
    qint64 replacedTn_ = 0; // the employee a corrected row had before the save
    qint64 archiveTn_ = 0;
    int defaultVop_ = 0;
    double remembered_ = 0;
    ShownRow shown_; // the line a correction writes into, as the fields were loaded from it
    LineHeader header_;
};

} // namespace payroll
