// Files and folders of a base by the names stored for them ("ARC\202503.zip", '\' or '/', any
// case), as the operations that write into a base find them.
#pragma once

#include <QString>

namespace payroll {

// The real path when the file exists, else the path it would have under the base folder (the
// folders that exist in their case on disk).
QString BaseFilePath(const QString &baseFolder, const QString &stored);

// The base's folder of that name as it is on disk, made when missing; empty after a failure.
QString BaseFolderMade(const QString &baseFolder, const QString &stored);

} // namespace payroll
