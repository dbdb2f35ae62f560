#include "payroll/shared/base_paths.h"

#include "common/paths.h"

#include <QDir>

namespace payroll {

QString BaseFilePath(const QString &baseFolder, const QString &stored)
{
    return common::PathUnder(baseFolder, stored);
}

QString BaseFolderMade(const QString &baseFolder, const QString &stored)
{
    const QString path = BaseFilePath(baseFolder, stored);
    return QDir().mkpath(path) ? path : QString();
}

} // namespace payroll
