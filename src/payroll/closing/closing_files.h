// The files a month closing makes in a base, and its operation journal.
//
//   ARC\<yyyymm>.zip       the archive of the base's tables and templates as they were before the
//                          month was closed (stage 2); a closing archive is never replaced: a
//                          second closing of the same month writes ARC\<yyyymm>_1.zip, then _2 ...
//   Arc\Zar<yyyymm>.dbf    the closed month's ZARVX, kept when the new month's table replaces it
//   WORK\End<n>.dbf/.cdx   the new month's table while the closing builds it (n: this
//                          workstation's TempFileNumber)
//   WORK\CloseMonth.operation   the journal (data/base_files/operation_journal.h): the month,
//                          the next month, the archive and the new month's table, and the last
//                          step passed. Before "committed" a crash is undone from the archive;
//                          from "committed" on the closing is finished forwards.
#pragma once

#include "payroll/shared/base_paths.h"

#include <QString>
#include <QStringList>

namespace data {
struct OperationRecord;
}

namespace payroll {

// The operation's name in the journal and in the finisher registry.
inline const QString kClosingOperation = QStringLiteral("CloseMonth");

// The steps the journal records, in the order they are passed.
namespace ClosingStep {
// Stage 2 began: nothing of the base has changed yet.
inline const QString Archiving = QStringLiteral("archiving");
// The archive is in place under its name, verified.
inline const QString Archived = QStringLiteral("archived");
// Stage 3 writes into the base: until "committed" a crash or a failure puts every table of
// DBF back from the archive.
inline const QString Closing = QStringLiteral("closing");
// Every write of stage 3 is on disk: from here the closing only goes forwards.
inline const QString Committed = QStringLiteral("committed");
// The new month's table became ZARVX (recorded in the same step as the files).
inline const QString Swapped = QStringLiteral("swapped");
// The tables of DBF were put back from the archive (recorded in the same step as the files).
inline const QString RolledBack = QStringLiteral("rolledback");
} // namespace ClosingStep

// What the journal carries for whoever finishes the closing.
struct ClosingJournalArgs
{
    QString month;     // the month closed, yyyymm
    QString nextMonth; // the month the base moves to
    QString archive;   // the stage-2 archive, relative to the base folder ("ARC\202503.zip")
    QString table;     // the new month's table, relative ("WORK\End0.dbf")

    static ClosingJournalArgs From(const data::OperationRecord &record);
};

// Tells the step hook (data/base_files/step_hook.h) that the closing passed a step that is on
// disk: "CloseMonth: <what>". The kill tests end the closing there.
void PassClosingStep(const QString &what);

// "WORK\End" + n + ".dbf" and its index.
QString NextMonthTableName(int tempFileNumber);
QString NextMonthIndexName(int tempFileNumber);

// "ARC\<month>.zip": the name of the first closing archive of the month.
QString FirstArchiveName(const QString &month);
// The name of the month's next closing archive: "ARC\<month>.zip" when the month has none, else
// the suffix after the highest one there ("_1", "_2" ...; compared without regard to case), so
// that the highest suffix is always the latest closing, a gap left by hand notwithstanding.
QString FreeArchiveName(const QString &baseFolder, const QString &month);
// The closing archives of the month that exist, oldest first ("ARC\202503.zip",
// "ARC\202503_1.zip" ...): the last is the state before the month's last closing.
QStringList ClosingArchives(const QString &baseFolder, const QString &month);

// "Arc\Zar<month>.dbf": where the closed month's ZARVX is kept.
QString KeptPayTableName(const QString &month);

} // namespace payroll
