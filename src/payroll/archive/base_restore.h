// Bringing a whole base back from an archive (the restore dialog's logic), as one step that a
// crash never leaves half done:
//
//   1. the base lock is taken exclusively: nobody else is in the base until the end;
//   2. the archive is listed (the zip layer refuses names that could land outside a folder) and
//      checked: it must hold dbf\ZSETUP.DBF, and nothing of WORK, BACK or the lock file;
//   3. the journal WORK\Restore.operation is written ("extracting"), then every entry is
//      extracted with its folders into a new, empty staging folder under BACK, which tests the
//      password and every CRC ("extracted");
//   4. a safety archive of the base as it is now, in the shape of the archive dialog's,
//      "ARC\<yyyymmdd>Restore.zip" (or "_1", "_2" ...), written and verified ("safety");
//   5. every extracted file but index files replaces its file of the base through the
//      all-or-nothing replace, which makes every replaced table's index match it, and records
//      "replaced" in the journal in the same step;
//   6. the staging folder is removed, then the journal.
//
// A crash before step 5's "prepared" leaves the base as it was; from there the start finishes
// the replace. In both cases the finisher of the journal removes the staging folder.
#pragma once

#include "data/base_files/operation_journal.h"
#include "platform/zip_archive.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace common {
class ProgressSink;
}
namespace data {
class TDMform;
}

namespace payroll {

// The operation's name in the journal and in the finisher registry.
inline const QString kRestoreOperation = QStringLiteral("Restore");

namespace RestoreStep {
inline const QString Extracting = QStringLiteral("extracting");
inline const QString Extracted = QStringLiteral("extracted");
inline const QString Safety = QStringLiteral("safety");
inline const QString Replaced = QStringLiteral("replaced"); // with the files
} // namespace RestoreStep

struct RestoreOutcome
{
    enum class Status
    {
        Done,          // the base is the archive's
        Busy,          // another workstation is in the base: nothing was done
        ArchiveFailed, // the archive cannot be read or is no base's (`error`): nothing changed
        Failed,        // the safety archive or the replace failed (`error`): nothing changed
        Interrupted,   // the replace failed half way: the next entry into the base finishes it
    };
    Status status = Status::Failed;
    QString error;
    QString safetyArchive; // relative to the base folder, once it was written
    QStringList warnings;  // done, but worth saying (an index that had to be dropped)

    bool ok() const { return status == Status::Done; }
    // The base's files changed (or will be changed by the recovery): it must be entered again.
    bool baseChanged() const { return status == Status::Done || status == Status::Interrupted; }
};

// What the restore reports while it runs: the gauge and the file in hand.
struct RestoreProgress
{
    common::ProgressSink *sink = nullptr;
    std::function<void(const QString &status)> status; // "Выполняется распаковка файлов..." + file
};

class BaseRestore
{
public:
    explicit BaseRestore(data::TDMform &dm);

    // Restores the base from the archive with the password (blanks around it dropped). Every
    // table of the data module is closed first and stays closed: the caller enters the base
    // again when the base changed, else opens its tables again.
    RestoreOutcome Run(const QString &archive, const QString &password, const QDate &today,
                       const RestoreProgress &progress = {});

private:
    data::TDMform &dm_;
};

// The most an archive of a base may unpack to, in all and in entries: more is no base's archive
// (a base of many years is a few hundred megabytes) but a file made to fill the disk.
constexpr qint64 kMaxBaseArchiveBytes = qint64(16) << 30;
constexpr int kMaxBaseArchiveEntries = 100000;

// Why an archive declaring `declaredBytes` in `entries` entries cannot be restored into a base
// whose volume has `freeBytes` free, or an empty text. The restore needs room for the unpacked
// files twice (the staging folder, then each file's new copy beside the one it replaces) and a
// margin for the safety archive and the indexes.
QString RestoreSpaceRefusal(qint64 declaredBytes, qint64 entries, qint64 freeBytes);
// The same for the entries of an opened archive and the free space of the base's volume.
QString ExtractSpaceRefusal(const std::vector<platform::ZipEntryInfo> &entries,
                            const QString &baseFolder);

// "ARC\<yyyymmdd>Restore.zip", or with "_1", "_2" ... the first name neither the base nor the
// archive being restored (`taken`, names with '/') has.
QString SafetyArchiveName(const QString &baseFolder, const QDate &day, const QStringList &taken);

// The finisher of an interrupted restore: the replace was finished or undone by the recovery
// already; it removes the staging folder and what a killed safety archive left, and says which.
data::FinishResult FinishInterruptedRestore(data::TDMform &dm, const data::OperationRecord &record);
// Registers it; the program does so at start, before a base is entered.
void RegisterRestoreFinisher();

} // namespace payroll
