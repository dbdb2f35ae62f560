// The archive of a whole base (the archive dialog's logic): the base's tables, memo files,
// further tables, templates and icons, and when asked the closing archives of the month before
// the pay month, packed into ARC under a name the user may change, with an optional password.
//
// The archive is made while this workstation holds the base alone: the base lock taken
// exclusively (data/base_files/base_lock.h) and every file of the base's file list free
// (CountExErr). It is written, verified and renamed by the zip layer, so an earlier archive of
// the same name is replaced only by a complete one. A copy elsewhere is also written whole under
// a temporary name and renamed.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace common {
class ProgressSink;
}
namespace data {
class TDMform;
}

namespace payroll {

// What the dialog shows when it opens.
struct ArchiveOpening
{
    QString name;                  // the proposed name, "yyyymmdd.zip" of today
    QString fullPath;              // where an archive of that name lands: <base>/ARC/<name>
    bool exists = false;           // an archive of that name is there already
    QString lastMonth;             // yyyymm: the month before the pay month
    bool lastMonthArchive = false; // the base has its closing archive: offered and ticked
};

struct ArchiveRequest
{
    QString name;     // a plain file name ending in ".zip"
    QString password; // blanks around it are dropped; empty: no encryption
    bool withLastMonth = false;
};

struct ArchiveOutcome
{
    enum class Status
    {
        Done,
        BadName, // the name is no plain ".zip" file name: nothing was done
        Busy,    // another workstation is in the base, or a file of it is in use elsewhere
        Failed,  // the archive could not be written (`error`); an earlier one stays as it was
    };
    Status status = Status::Failed;
    QString archivePath; // Done: the archive's full path
    QString error;
    int busyFiles = 0; // Busy: files of the list in use elsewhere (0: the base lock refused)
    QString note;      // Done: what was left out (symbolic links), for the result message

    bool ok() const { return status == Status::Done; }
};

class BaseArchiver
{
public:
    explicit BaseArchiver(data::TDMform &dm);

    // The dialog opens: the base folder becomes current, the base's tables are closed (they
    // stay closed while the dialog is open), and the proposals are worked out.
    ArchiveOpening Open(const QDate &today);

    // Packs the base. `progress` follows the packing (0 to 100); `item` gets each file's name.
    // The tables stay closed; the caller opens them again.
    ArchiveOutcome Make(const ArchiveRequest &request, common::ProgressSink *progress = nullptr,
                        const std::function<void(const QString &file)> &item = {});

private:
    data::TDMform &dm_;
};

// Copies a finished archive to `target`, chosen by the user: written under a temporary name
// beside it and renamed over it when whole, so an earlier file there stays as it was on a
// failure. Choosing the archive itself copies nothing. An empty text on success, else why.
QString CopyArchive(const QString &archive, const QString &target);

} // namespace payroll
