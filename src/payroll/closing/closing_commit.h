// How a month closing ends, from its journal (closing_files.h): undone back to the base as it was,
// or finished forwards once committed. The closing itself and the recovery at start (the finisher
// registered under "CloseMonth") run the same code, so a crash at any step ends the same way as
// the closing would have.
//
// Every step can be done again: a kill during an undo or a finish is finished by the next start.
// The data module's tables must be closed by the caller; what these open they close again.
#pragma once

#include "payroll/closing/closing_files.h"

#include "data/base_files/operation_journal.h"

#include <QString>

class QObject;

namespace common {
class Messenger;
class ProgressSink;
} // namespace common
namespace data {
class TDMform;
}
namespace lang {
class MainCalculation;
}

namespace payroll {

// The journal of a closing with its arguments set.
data::OperationJournal ClosingJournal(const QString &baseFolder, const ClosingJournalArgs &args);

// Puts the base back as it was before the closing. Up to "archived" nothing of the base changed:
// only the new month's table and a half-written archive go. From "closing" on every table of DBF
// is replaced from the stage-2 archive as one step (recorded as "rolledback" with the files).
// The archive itself stays. ok with a text for the user, or the reason it could not be done (the
// journal then stays for the next start).
data::FinishResult UndoClosing(data::TDMform &dm, const ClosingJournalArgs &args,
                               const QString &step, common::ProgressSink *progress = nullptr);

// Finishes a committed closing: the new month's table becomes ZARVX as one step, the closed
// month's ZARVX kept as Arc\Zar<month>.dbf (recorded as "swapped" with the files); then the
// parameters row and the pay month move to the next month, every employee is marked for
// recalculation and the new month's table goes. ok with a text for the user, or the reason.
data::FinishResult FinishClosing(data::TDMform &dm, const ClosingJournalArgs &args,
                                 const QString &step, common::ProgressSink *progress = nullptr);

// The next month's PARM row becomes a copy of the closed month's (every field, memo texts
// included) dated the 1st of the next month; without a row of the closed month the next month
// gets its row from the latest one. Then ZSETUP.DT_C := the next month. Throws xbase::Error.
void AdvancePayMonth(data::TDMform &dm, const QString &month, const QString &nextMonth);

// The pay month changed (a closing, the pay-month window): the main calculation the program
// holds (may be null) is found and compiled again, so its "Дата" is the new month's. A failure
// is shown at `anchor`.
void CompileMainCalcAgain(data::TDMform &dm, lang::MainCalculation *calc,
                          common::Messenger &messenger, QObject *anchor);

// Whether a journal's arguments name a month, the month after it, a closing archive
// ("ARC\<yyyymm>[_n].zip") and a new month's table ("WORK\End<n>.dbf"), and nothing else.
bool JournalArgsValid(const ClosingJournalArgs &args);

// The finisher of an interrupted closing: undoes it before "committed", finishes it from there.
data::FinishResult FinishInterruptedClosing(data::TDMform &dm, const data::OperationRecord &record);
// Registers it; the program does so at start, before a base is entered.
void RegisterClosingFinisher();

// "Март 2025 года".
QString MonthText(const QString &month);

} // namespace payroll
