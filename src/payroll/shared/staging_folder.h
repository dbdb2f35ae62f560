// What the operations that bring tables back from an archive (restore, the pay-month roll-back)
// share: a new, empty folder under the base's BACK for the extracted files, its removal, the
// name of their safety archive, and the removal of what a safety archive killed half way left.
#pragma once

#include <QString>
#include <QStringList>

namespace data {
struct OperationRecord;
}

namespace payroll {

// A new, empty folder BACK\<prefix><pid>_<n> under the base folder; empty with `error` set
// after a failure. Every run extracts into its own folder, so nothing an earlier run left in
// BACK is ever taken for a file of this one.
QString MakeStagingFolder(const QString &baseFolder, const QString &prefix, QString &error);

// Removes a staging folder named relative to the base, only when it really lies in BACK (on
// disk: no link on the way); links inside it are removed, never followed.
void RemoveStagingFolder(const QString &baseFolder, const QString &relative);

// `stem` + ".zip" (a name relative to the base, "ARC\20250314Back"), or with "_1", "_2" ... the
// first name that neither the base has nor `taken` (names with '/' or '\') holds.
QString FreeNumberedArchiveName(const QString &baseFolder, const QString &stem,
                                const QStringList &taken = {});

// The temporary files a write of the archive `stored` (relative to the base, in ARC) killed half
// way left beside it.
void RemovePartialArchive(const QString &baseFolder, const QString &stored);

// Why the staging folder and the safety archive that an operation's journal names may not be
// touched (the staging folder must lie in BACK, the archive in ARC, both reached without a
// link), or an empty text. The finishers check this before they remove anything.
QString JournalFoldersRefused(const QString &baseFolder, const QString &staging,
                              const QString &safety);

// The finishing of an interrupted restore or roll-back: what its journal names is checked and
// cleared away. An empty text, or the refusal that keeps the journal for the administrator.
QString ClearInterruptedExtract(const QString &baseFolder, const data::OperationRecord &record);

} // namespace payroll
