// Paths stored in tables and definitions use '\' and were written on a file system that ignores
// case. The resolver turns such a relative path into a real one under a folder, matching each
// component without regard to case: the exact name first, then a scan of the folder.
#pragma once

#include <QString>

namespace common {

struct ResolvedPath
{
    bool ok = false;
    QString path;    // the real path (when ok)
    QString missing; // the component that was not found (when not ok)
    QString error;   // Russian text for the user (when not ok)
};

enum class PathMode
{
    MustExist,    // every component must exist
    MayCreateLeaf // the last component may be missing (a file about to be written)
};

// Resolves `stored` ("DBF\ZSETUP.DBF", '/' also accepted) under `base`. Empty components and
// "." are skipped; ".." goes to the parent. A path with a drive letter cannot be resolved.
ResolvedPath ResolveStoredPath(const QString &base, const QString &stored,
                               PathMode mode = PathMode::MustExist);

// A stored path as a path under `base`: the file the resolver finds (case ignored), else the
// stored path with '/' between its folders under `base` (a file or folder about to be made).
QString PathUnder(const QString &base, const QString &stored);

// How a definition stores a path the user chose: relative to `base`, with '\' between folders,
// when it lies inside `base` (compared by the resolver's rules: case and '/' or '\' ignored);
// any other path as it is.
QString StoredPathUnder(const QString &base, const QString &path);

// Where the base list and the default base live: $MARDIAN_HOME when set, else
// ~/.local/share/mardian.
QString DataRoot();

} // namespace common
