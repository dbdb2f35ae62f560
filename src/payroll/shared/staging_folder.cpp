#include "payroll/shared/staging_folder.h"

#include "payroll/shared/base_paths.h"

#include "common/paths.h"
#include "data/base_files/durable_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace payroll {

QString MakeStagingFolder(const QString &baseFolder, const QString &prefix, QString &error)
{
    const QString back = BaseFolderMade(baseFolder, QStringLiteral("BACK"));
    if (back.isEmpty()) {
        error = QStringLiteral("Не могу создать папку ") +
                QDir::toNativeSeparators(QDir(baseFolder).filePath(QStringLiteral("BACK")));
        return {};
    }
    for (int n = 0; n < 1000; ++n) {
        const QString name =
            QStringLiteral("%1%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(n);
        if (QDir(back).mkdir(name))
            return QDir(back).filePath(name);
    }
    error =
        QStringLiteral("Не могу создать папку для распаковки в ") + QDir::toNativeSeparators(back);
    return {};
}

void RemoveStagingFolder(const QString &baseFolder, const QString &relative)
{
    if (relative.isEmpty())
        return;
    const common::ResolvedPath back = common::ResolveStoredPath(baseFolder, QStringLiteral("BACK"));
    const QString path = BaseFilePath(baseFolder, relative);
    if (!back.ok || QFileInfo(path).absolutePath() != QFileInfo(back.path).absoluteFilePath())
        return;
    QDir(path).removeRecursively();
    data::SyncFolder(back.path);
}

QString FreeNumberedArchiveName(const QString &baseFolder, const QString &stem,
                                const QStringList &taken)
{
    const auto slashed = [](QString name) {
        return name.replace(QLatin1Char('\\'), QLatin1Char('/')).toCaseFolded();
    };
    QSet<QString> inArchive;
    for (const QString &name : taken)
        inArchive.insert(slashed(name));
    for (int n = 0;; ++n) {
        const QString name =
            stem + (n == 0 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".zip");
        if (!QFileInfo::exists(BaseFilePath(baseFolder, name)) &&
            !inArchive.contains(slashed(name)))
            return name;
    }
}

void RemovePartialArchive(const QString &baseFolder, const QString &stored)
{
    if (stored.isEmpty())
        return;
    const QFileInfo target(BaseFilePath(baseFolder, stored));
    const QStringList parts = target.dir().entryList({target.fileName() + QStringLiteral(".part*")},
                                                     QDir::Files | QDir::Hidden);
    for (const QString &part : parts)
        data::RemoveFileDurably(target.dir().filePath(part));
}

} // namespace payroll
