#include "payroll/shared/staging_folder.h"

#include "payroll/shared/base_paths.h"

#include "common/paths.h"
#include "data/base_files/base_bounds.h"
#include "data/base_files/durable_files.h"
#include "data/base_files/operation_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace payroll {

QString MakeStagingFolder(const QString &baseFolder, const QString &prefix, QString &error)
{
    const QString back = BaseFolderMade(baseFolder, QStringLiteral("BACK"));
    // A BACK that is a link would unpack the archive elsewhere.
    if (const data::InsideBase inside = data::ResolveInsideBase(baseFolder, QStringLiteral("BACK"));
        !back.isEmpty() && !inside.ok()) {
        error = QStringLiteral("Не могу распаковать архив в папку BACK базы: %1").arg(inside.error);
        return {};
    }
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

namespace {

// `relative` as a path inside the base whose first folder is `folder` and which lies directly in
// it; refused (with the reason) otherwise.
data::InsideBase directlyIn(const QString &baseFolder, const QString &folder,
                            const QString &relative)
{
    const QStringList parts =
        QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[0].compare(folder, Qt::CaseInsensitive) != 0)
        return {{}, QStringLiteral("«%1» не лежит в папке %2 базы").arg(relative, folder)};
    return data::ResolveInsideBase(baseFolder, relative);
}

} // namespace

void RemoveStagingFolder(const QString &baseFolder, const QString &relative)
{
    if (relative.isEmpty())
        return;
    const data::InsideBase staging = directlyIn(baseFolder, QStringLiteral("BACK"), relative);
    if (!staging.ok())
        return;
    data::RemoveTreeWithoutLinks(staging.path);
    data::SyncFolder(QFileInfo(staging.path).absolutePath());
}

QString JournalFoldersRefused(const QString &baseFolder, const QString &staging,
                              const QString &safety)
{
    if (!staging.isEmpty())
        if (const data::InsideBase r = directlyIn(baseFolder, QStringLiteral("BACK"), staging);
            !r.ok())
            return r.error;
    if (!safety.isEmpty())
        if (const data::InsideBase r = directlyIn(baseFolder, QStringLiteral("ARC"), safety);
            !r.ok())
            return r.error;
    return {};
}

QString ClearInterruptedExtract(const QString &baseFolder, const data::OperationRecord &record)
{
    const QString staging = record.Argument(QStringLiteral("Staging"));
    const QString safety = record.Argument(QStringLiteral("Safety"));
    if (const QString e = JournalFoldersRefused(baseFolder, staging, safety); !e.isEmpty())
        return data::DamagedJournalText(data::OperationJournalPath(baseFolder, record.operation),
                                        e);
    RemoveStagingFolder(baseFolder, staging);
    // A safety archive killed while it was written leaves its temporary file beside its name.
    RemovePartialArchive(baseFolder, safety);
    return {};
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
    const data::InsideBase archive = directlyIn(baseFolder, QStringLiteral("ARC"), stored);
    if (!archive.ok())
        return;
    const QFileInfo target(archive.path);
    const QStringList parts = target.dir().entryList({target.fileName() + QStringLiteral(".part*")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &part : parts)
        data::RemoveFileDurably(target.dir().filePath(part)); // a link goes, not its target
}

} // namespace payroll
