// The list of information bases (COMMONDB\SETUP.DBF in the program folder, Windows code page)
// and the first start of the program on a machine.
//
// On Linux the "program folder" of the list is the data root ($MARDIAN_HOME, else
// ~/.local/share/mardian, common::DataRoot()): the executable's own folder is not writable.
// The first start copies the empty base that comes with the program into the data root, so the
// data root is also the default base the list's first row points at.
#pragma once

#include "data/data_module.h"
#include "data/structure_upgrade.h"

#include <QString>

namespace data {

// The default entry's settings: ask for the base at start, allow adding and editing entries,
// not deleting them.
inline QString DefaultBaseListFlags()
{
    return QStringLiteral("1110000000");
}

// Creates COMMONDB (when missing) and the empty list COMMONDB\SETUP.DBF in the program folder.
// False after the message was shown.
bool CreateBaseList(TDMform &dm);

// Opens the list on `table` (COMMONDB\, without OEM translation), rebuilds it when a field is
// missing or differs, and leaves it open.
UpgradeStatus UpgradeBaseList(TDMform &dm, TableObject &table);

struct BaseListState
{
    bool ok = false;             // false: the list could not be made or read (message shown)
    bool askBaseAtStart = false; // the first visible row's FLAGS position 1
    QString firstPath;           // the folder the first visible row names (BaseFolderOf)
};

// A base folder as the list stores it: relative to the data root when it lies inside it ("./"
// for the data root itself, "bases/zar/" below it), so that a data root copied or moved with its
// bases opens its own copies; any other folder absolute. '/' separators, one at the end.
QString StoredBasePath(const QString &folder, const QString &dataRoot);
// The folder a stored PATH names: a relative one below the data root, an absolute one as it
// stands. Lists written on the older platform hold Windows-form folders ("D:\Bases\Zar\"): they
// are read with '/' for '\', and one with a drive letter counts as absolute.
QString BaseFolderOf(const QString &stored, const QString &dataRoot);

// The start-up road's steps on the list: COMMONDB and the list are created when missing, the
// list upgraded, given the default entry (pointing at the program folder) when it has no row,
// and read. A list whose only entry points at `distributedBase` (the read-only base that comes
// with the program) is pointed at the program folder instead. The list is closed afterwards;
// the data module's AskBaseAtStart is set.
BaseListState PrepareBaseList(TDMform &dm, const QString &distributedBase = {});

// Creates the work folders of a base that are missing: WORK, ARC, TXT, KLADR, STAJ, XML, BACK.
// False after the message was shown.
bool CreateWorkFolders(const QString &baseFolder, common::Messenger &messenger);

// Where the empty base that comes with the program lies: ../share/mardian/base beside the
// folder of the executable.
QString DistributedBaseFolder(const QString &executableFolder);

// Whether a folder holds a base (its DBF\ZSETUP.DBF, in any case).
bool HasBase(const QString &folder);

struct InstallResult
{
    bool ok = false;
    bool copied = false; // the empty base was copied in now
    QString error;       // why not, in Russian
};

// The first start: when `dataRoot` holds no base, copies the empty base from `emptyBase` into
// it (everything but its COMMONDB, which is this machine's own). Files already in the data root
// are never overwritten; DBF arrives last and whole, so an interrupted copy is repeated at the
// next start.
InstallResult InstallEmptyBase(const QString &dataRoot, const QString &emptyBase);

} // namespace data
