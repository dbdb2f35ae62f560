// What an archive of a whole base holds and where its files go. The archive dialog writes this
// shape, month closing and the pay-month roll-back write archives of the same shape (paths
// relative to the base folder, folder names stored), and the restore reads any of them.
//
//   dbf\*.dbf, dbf\*.fpt     the base's tables and their memo files
//   dbfp\*.dbf, dbfp\*.txt   further tables and the text files beside them
//   Sablon\*.*, ico\*.*      document templates and menu icons, with their sub-folders
//   ARC\<yyyymm>.zip         only when asked: the closing archives of the month before the pay
//                            month (ARC\<yyyymm>_1.zip ... after a roll-back and a second closing)
//
// Index files are never archived: whoever puts tables back makes their indexes match them.
#pragma once

#include "payroll/shared/base_paths.h"

#include "platform/zip_archive.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace payroll {

// The base's tables and their memo files, "dbf\*.dbf" and "dbf\*.fpt", as every archive of a
// base packs them: never the files a restructuring interrupted by a crash left beside them.
std::vector<platform::ZipMask> BaseTableMasks();

// The masks of a base archive in their order; with `lastMonth` (yyyymm) the closing archives of
// that month follow.
std::vector<platform::ZipMask> BaseArchiveMasks(const QString &lastMonth = {});

// "yyyymmdd.zip" of the day.
QString DefaultArchiveName(const QDate &day);
// Whether the name may be an archive's in ARC: a plain file name (no folder, no "..") ending
// in ".zip" with something before it.
bool IsArchiveName(const QString &name);
inline QString BadArchiveNameText()
{
    return QStringLiteral("Неверно задано имя архива!!!");
}

// "ARC\" + the month + ".zip": the first closing archive of a month.
QString ClosingArchiveOf(const QString &month);
// Whether the base has a closing archive of the month (the first or a later one).
bool HasClosingArchive(const QString &baseFolder, const QString &month);

// What a restore does with an entry of an archive, by its name ('/' between folders).
enum class EntryUse
{
    Restore, // put into the base
    Skip,    // an index file or a folder: nothing to put back
    Refuse,  // it would replace the program's own working files: the archive is refused
};
EntryUse UseOfEntry(const QString &name);
// Whether the archive names the settings table dbf\ZSETUP.DBF: without it, it is no archive of
// a base.
bool HoldsBaseSettings(const QStringList &entryNames);

} // namespace payroll
