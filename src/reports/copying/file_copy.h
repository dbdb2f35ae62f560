// Copying the files a run of a report or algorithm made into a folder the user chooses (a
// removable disk once it is mounted, a shared folder): the files the run's programs created
// with FCREATE, then the tables they opened or created (OPENDBF, CREATEDBF) with their memo and
// index files. The copy dialog (copy_disk_form.h) shows the list and calls CopyFilesTo.
//
// Each file is copied beside its destination and renamed over it, so a copy that fails leaves
// the destination whole as it was; a destination protected against writing is refused. A file
// whose source and destination are one file is skipped. The copy goes on after a failure, and
// the outcome names every file that failed with its source, destination and reason.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace reports {

// One file of the list: the name shown and the files copied for it (a table with its memo and
// index files beside it).
struct FileToCopy
{
    QString shownName; // the file name without its folder
    QStringList paths; // full paths: the file first, then its memo and index files
};

// The files the last run's programs made, in this order: the files FCREATE created (in the order
// of their handles), then the tables OPENDBF and CREATEDBF opened (in the order of their aliases).
// The list holds what the process's program lists hold; a work table closed at the end of the
// run is still listed.
std::vector<FileToCopy> FilesToCopy(const data::TDMform &dm);

// How many files the programs made: FilesMade of the runner (tables plus created files).
int FilesMadeCount(const data::TDMform &dm);

// A destination folder as the user typed it, with no separator at its end ("/media/usb/" and
// "/media/usb" alike).
QString DestinationFolder(const QString &typed);

struct CopyFailure
{
    QString source;
    QString destination;
    QString reason;
};

struct CopyOutcome
{
    int copied = 0;  // files written (memo and index files counted apart)
    int skipped = 0; // source and destination were one file
    std::vector<CopyFailure> failures;

    bool ok() const { return failures.empty(); }
};

// Copies every file of the list into `folder`, which must exist. With `stepPrefix` each copy
// passes the named steps of data::CopyFileWhole as stepPrefix + " " + the file name.
CopyOutcome CopyFilesTo(const std::vector<FileToCopy> &files, const QString &folder,
                        const QString &stepPrefix = {});

// "Ошибка копирования", then for every failure its source, destination and reason, each on a
// line of its own.
QString CopyFailureText(const CopyOutcome &outcome);

// The copy dialog without its widgets: the list, the folder it starts in and "Записать".
class CopyFilesLogic
{
public:
    // `homeFolder`: the base folder, offered when the run's folder (PATH_COPY) does not exist.
    CopyFilesLogic(std::vector<FileToCopy> files, QString homeFolder, common::Messenger &messenger);

    const std::vector<FileToCopy> &files() const { return files_; }
    // "Файлы для копирования ( n ) :"
    QString countCaption() const;
    // The folder the box shows first: `offered` when that folder exists, else the home folder.
    QString startFolder(const QString &offered) const;
    const QString &homeFolder() const { return home_; }

    // "Записать" into the typed folder. A folder that does not exist is told and nothing is
    // copied (false). Otherwise every file is copied; "Файл скопирован. Успешное завершение
    // операции." when none failed, else one message naming each failure. True when the folder
    // was written into (also with failures): it becomes usedFolder().
    bool Write(const QString &typedFolder, QObject *control = nullptr);
    const QString &usedFolder() const { return used_; }
    const CopyOutcome &lastOutcome() const { return outcome_; }

private:
    std::vector<FileToCopy> files_;
    QString home_;
    common::Messenger &messenger_;
    QString used_;
    CopyOutcome outcome_;
};

} // namespace reports
