#include "payroll/shared/base_paths.h"

#include "common/paths.h"

#include <QDir>

namespace payroll {

QString BaseFilePath(const QString &baseFolder, const QString &stored)
{
    const common::ResolvedPath r =
        common::ResolveStoredPath(baseFolder, stored, common::PathMode::MayCreateLeaf);
    if (r.ok)
        return r.path;
    QString relative = stored;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(baseFolder).filePath(relative);
}

QString BaseFolderMade(const QString &baseFolder, const QString &stored)
{
    const QString path = BaseFilePath(baseFolder, stored);
    return QDir().mkpath(path) ? path : QString();
}

} // namespace payroll
