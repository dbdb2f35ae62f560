// Small files of a base written so that a crash leaves them whole or absent: the journals of
// the replace and of the operations built on it, in the base's WORK folder.
#pragma once

#include <QByteArray>
#include <QString>

namespace data {

// The base's WORK folder as it is on disk (its name matched without regard to case), or
// base/WORK when there is none yet.
QString WorkFolderOf(const QString &baseFolder);

// Writes `bytes` as the whole file: a scratch file beside it, fsync, rename over, folder
// fsync. An empty text on success, else the reason; the file is then as it was. With a step
// name the write passes the steps `step` + ": scratch written" (before the rename) and
// `step` + ": renamed" (step_hook.h).
QString WriteFileWhole(const QString &path, const QByteArray &bytes, const QString &step = {});

// Copies a file whole into `to` (created or emptied first) and fsyncs the copy. An empty text
// on success, else the reason.
QString CopyFileDurably(const QString &from, const QString &to);

// Replaces `to` by a copy of `from` as WriteFileWhole writes: a scratch file beside it, fsync,
// rename over, folder fsync; the file is whole as before or whole as new. A file that exists and
// is protected against writing (no write permission) is refused, whoever runs the program. An
// empty text on success, else the reason. With a step name the copy passes the steps `step` +
// ": scratch written" and `step` + ": renamed".
QString CopyFileWhole(const QString &from, const QString &to, const QString &step = {});

// Removes the file (a missing one is no error) and makes the removal durable.
QString RemoveFileDurably(const QString &path);

// Makes a file's content durable (what was written to it, by this process or another one). An
// empty text on success, else the reason.
QString SyncFile(const QString &path);

// Makes the entries of a folder durable (new names, renames, removals).
QString SyncFolder(const QString &folder);

} // namespace data
