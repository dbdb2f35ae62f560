// What the operations that bring tables back from an archive (restore, the pay-month roll-back)
// share: a new, empty folder under the base's BACK for the extracted files, its removal, the
// name of their safety archive, and the removal of what a safety archive killed half way left.
#pragma once

#include <QString>
#include <QStringList>

namespace payroll {

// A new, empty folder BACK\<prefix><pid>_<n> under the base folder; empty with `error` set
// after a failure. Every run extracts into its own folder, so nothing an earlier run left in
// BACK is ever taken for a file of this one.
QString MakeStagingFolder(const QString &baseFolder, const QString &prefix, QString &error);

// Removes a staging folder named relative to the base, only when it really lies in BACK.
void RemoveStagingFolder(const QString &baseFolder, const QString &relative);

// `stem` + ".zip" (a name relative to the base, "ARC\20250314Back"), or with "_1", "_2" ... the
// first name that neither the base has nor `taken` (names with '/' or '\') holds.
QString FreeNumberedArchiveName(const QString &baseFolder, const QString &stem,
                                const QStringList &taken = {});

// The temporary files a write of the archive `stored` (relative to the base) killed half way
// left beside it.
void RemovePartialArchive(const QString &baseFolder, const QString &stored);

} // namespace payroll
