// Where a journal of the base may reach. The journals in WORK are files of the shared base
// folder: anyone who can write that folder can write them, and the recovery at start carries
// them out on every workstation. So every path they name is taken only when it lies inside the
// base on disk, not just in its text: no "..", no absolute path and no symbolic link on the way
// to it (the file itself included), and its real path under the base's real path. Whatever is
// removed is removed without following links.
#pragma once

#include <QString>

namespace data {

struct InsideBase
{
    QString path;  // the path under the base folder, found without regard to case
    QString error; // why it is refused (empty when it is taken)

    bool ok() const { return error.isEmpty(); }
};

// `relative` ('\' or '/' between folders) as a path inside `baseFolder`. The path need not
// exist; what exists of it is checked on disk.
InsideBase ResolveInsideBase(const QString &baseFolder, const QString &relative);

// The message that refuses a journal naming anything outside the base.
QString DamagedJournalText(const QString &journalPath, const QString &reason);

// Removes a folder with everything in it. A symbolic link met on the way (the folder itself
// included) is removed as a name; what it points to stays untouched. An empty text on success.
QString RemoveTreeWithoutLinks(const QString &folder);

} // namespace data
