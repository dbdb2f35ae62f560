#include "payroll/archive/base_restore.h"

#include "payroll/archive/archive_shape.h"
#include "payroll/shared/staged_tables.h"
#include "payroll/shared/staging_folder.h"

#include "data/base_files/base_lock.h"
#include "data/base_files/base_replace.h"
#include "data/base_files/step_hook.h"
#include "data/base_files/zip_progress.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "platform/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

namespace payroll {

namespace {

using Status = RestoreOutcome::Status;

RestoreOutcome outcome(Status status, const QString &error = {})
{
    RestoreOutcome r;
    r.status = status;
    r.error = error;
    return r;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The names the archive stores its files under ('/' between folders), and the first entry that
// may not be restored.
QStringList fileEntries(const platform::ZipReader &reader, QString &refused)
{
    QStringList names;
    for (const platform::ZipEntryInfo &e : reader.entries()) {
        if (e.isFolder())
            continue;
        if (UseOfEntry(e.name) == EntryUse::Refuse && refused.isEmpty())
            refused = e.name;
        names << e.name;
    }
    return names;
}

common::ProgressTexts progressTexts(const QString &action)
{
    return {
        QStringLiteral("Загрузить из архива"), QStringLiteral("Загрузить из архива"), action, {}};
}

qint64 megabytes(qint64 bytes)
{
    return (bytes + (1 << 20) - 1) >> 20;
}

} // namespace

QString RestoreSpaceRefusal(qint64 declaredBytes, qint64 entries, qint64 freeBytes)
{
    if (entries > kMaxBaseArchiveEntries || declaredBytes > kMaxBaseArchiveBytes)
        return QStringLiteral("Архив распаковывается в %1 МБ (файлов: %2), больше, чем может "
                              "занимать архив базы (%3 МБ, %4 файлов). Восстановление "
                              "остановлено.")
            .arg(megabytes(declaredBytes))
            .arg(entries)
            .arg(megabytes(kMaxBaseArchiveBytes))
            .arg(kMaxBaseArchiveEntries);
    const qint64 needed = 2 * declaredBytes + declaredBytes / 10 + (qint64(64) << 20);
    if (needed > freeBytes)
        return QStringLiteral("Для восстановления из архива нужно %1 МБ свободного места на "
                              "диске базы, а свободно %2 МБ. Восстановление остановлено, база "
                              "не изменена.")
            .arg(megabytes(needed))
            .arg(megabytes(qMax<qint64>(freeBytes, 0)));
    return {};
}

QString ExtractSpaceRefusal(const std::vector<platform::ZipEntryInfo> &entries,
                            const QString &baseFolder)
{
    qint64 declared = 0;
    for (const platform::ZipEntryInfo &e : entries)
        declared = qMin(declared + qMax<qint64>(e.size, 0), kMaxBaseArchiveBytes + 1);
    return RestoreSpaceRefusal(declared, qint64(entries.size()),
                               QStorageInfo(baseFolder).bytesAvailable());
}

QString SafetyArchiveName(const QString &baseFolder, const QDate &day, const QStringList &taken)
{
    return FreeNumberedArchiveName(baseFolder,
                                   QStringLiteral("ARC\\") +
                                       day.toString(QStringLiteral("yyyyMMdd")) +
                                       QStringLiteral("Restore"),
                                   taken);
}

BaseRestore::BaseRestore(data::TDMform &dm) : dm_(dm) {}

RestoreOutcome BaseRestore::Run(const QString &archive, const QString &password, const QDate &today,
                                const RestoreProgress &progress)
{
    // Every table goes: any of them may be replaced.
    dm_.CloseAllFiles();
    data::SetCurrentFolder(dm_);
    const QString base = dm_.GetCurrentFolder();
    data::ExclusiveBaseUse alone(dm_.baseLock());
    if (!alone.ok())
        return outcome(Status::Busy);

    platform::ZipReader reader;
    if (!reader.open(archive, password.trimmed()))
        return outcome(Status::ArchiveFailed, reader.error());
    QString refused;
    const QStringList names = fileEntries(reader, refused);
    if (!refused.isEmpty())
        return outcome(Status::ArchiveFailed,
                       QStringLiteral("Архив %1 содержит файл %2, который не может быть "
                                      "восстановлен в базу.")
                           .arg(native(archive), native(refused)));
    // A file whose name is a folder of the base could never take its place: the replace would
    // stop half way, and every start after it too.
    for (const QString &name : names)
        if (UseOfEntry(name) == EntryUse::Restore && QFileInfo(BaseFilePath(base, name)).isDir())
            return outcome(Status::ArchiveFailed,
                           QStringLiteral("Архив %1 содержит файл %2, а в базе под этим именем "
                                          "папка.")
                               .arg(native(archive), native(name)));
    if (!HoldsBaseSettings(names))
        return outcome(Status::ArchiveFailed,
                       QStringLiteral("Архив %1 не является архивом базы: в нем нет файла "
                                      "dbf\\ZSETUP.DBF.")
                           .arg(native(archive)));

    // The sizes the archive declares are checked before a byte is unpacked: an archive of a
    // few megabytes may declare gigabytes of zeros.
    if (const QString refusal = ExtractSpaceRefusal(reader.entries(), base); !refusal.isEmpty())
        return outcome(Status::ArchiveFailed, refusal);

    QString error;
    const QString staging = MakeStagingFolder(base, QStringLiteral("Restore"), error);
    if (staging.isEmpty())
        return outcome(Status::Failed, error);
    RestoreOutcome r;
    r.safetyArchive = SafetyArchiveName(base, today, names);
    data::OperationJournal journal(base, kRestoreOperation);
    journal.SetArgument(QStringLiteral("Archive"), archive);
    journal.SetArgument(QStringLiteral("Staging"), QDir(base).relativeFilePath(staging));
    journal.SetArgument(QStringLiteral("Safety"), r.safetyArchive);
    const auto giveUp = [&](Status status, const QString &why) {
        RemoveStagingFolder(base, QDir(base).relativeFilePath(staging));
        journal.Finish();
        RestoreOutcome failed = outcome(status, why);
        return failed;
    };
    if (QString e = journal.Pass(RestoreStep::Extracting); !e.isEmpty())
        return giveUp(Status::Failed, e);

    const auto item = [&progress](const QString &prefix) {
        return [&progress, prefix](const QString &file) {
            if (progress.status)
                progress.status(prefix + native(file));
        };
    };
    const QString unpacking = QStringLiteral("Выполняется распаковка файлов...");
    if (!reader.extractAll(
            staging, platform::ZipLayout::StoredFolders,
            data::ZipProgressFor(progress.sink, progressTexts(unpacking), item(unpacking))))
        return giveUp(Status::ArchiveFailed, reader.error());
    reader.close();
    if (const QString fault = CheckStagedTables(staging); !fault.isEmpty())
        return giveUp(Status::ArchiveFailed, fault);
    if (QString e = journal.Pass(RestoreStep::Extracted); !e.isEmpty())
        return giveUp(Status::Failed, e);

    // The base as it is now, in case the archive was the wrong one.
    const QString packing = QStringLiteral("Упаковываем данные...");
    platform::ZipWriteOptions safety;
    safety.progress = data::ZipProgressFor(progress.sink, progressTexts(packing), item(packing));
    QStringList links;
    safety.skippedLinks = &links;
    const QString safetyPath = BaseFilePath(base, r.safetyArchive);
    if (!QDir().mkpath(QFileInfo(safetyPath).absolutePath()))
        return giveUp(Status::Failed, QStringLiteral("Не могу создать папку ") +
                                          native(QFileInfo(safetyPath).absolutePath()));
    if (QString e = platform::WriteZipFromMasks(safetyPath, base, BaseArchiveMasks(), safety);
        !e.isEmpty())
        return giveUp(Status::Failed, QStringLiteral("Не могу создать страховой архив базы: ") + e);
    if (QString e = journal.Pass(RestoreStep::Safety); !e.isEmpty())
        return giveUp(Status::Failed, e);

    data::BaseReplace replace(base);
    QDirIterator it(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(staging).relativeFilePath(file);
        if (UseOfEntry(relative) == EntryUse::Restore)
            replace.Replace(file, relative);
    }
    replace.RecordStep(journal, RestoreStep::Replaced);
    if (progress.status)
        progress.status(QString());
    const data::ReplaceOutcome replaced = replace.Run(progress.sink);
    r.warnings = replaced.warnings;
    if (!links.isEmpty())
        r.warnings << QStringLiteral("Страховой архив: ") + platform::SkippedLinksText(links);
    if (replaced.state == data::ReplaceOutcome::State::NothingChanged) {
        RestoreOutcome failed = giveUp(Status::Failed, replaced.error);
        failed.safetyArchive = r.safetyArchive;
        return failed;
    }
    if (replaced.state == data::ReplaceOutcome::State::Interrupted) {
        r.status = Status::Interrupted;
        r.error = replaced.error;
        return r; // the journals stay: the recovery finishes the replace and removes the staging
    }
    data::PassStep(kRestoreOperation + QStringLiteral(": ") + RestoreStep::Replaced);
    RemoveStagingFolder(base, QDir(base).relativeFilePath(staging));
    journal.Finish();
    r.status = Status::Done;
    return r;
}

data::FinishResult FinishInterruptedRestore(data::TDMform &dm, const data::OperationRecord &record)
{
    if (const QString refused = ClearInterruptedExtract(dm.GetCurrentFolder(), record);
        !refused.isEmpty())
        return {false, refused};
    const QString archive = native(record.Argument(QStringLiteral("Archive")));
    data::FinishResult r;
    if (record.step == RestoreStep::Replaced)
        r.text = QStringLiteral("Восстановление базы из архива %1 завершено.").arg(archive);
    else
        r.text = QStringLiteral("Восстановление базы из архива %1 было прервано. База осталась "
                                "в прежнем состоянии.")
                     .arg(archive);
    return r;
}

void RegisterRestoreFinisher()
{
    data::RegisterOperationFinisher(kRestoreOperation, FinishInterruptedRestore);
}

} // namespace payroll
