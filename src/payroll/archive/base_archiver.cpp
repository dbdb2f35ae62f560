#include "payroll/archive/base_archiver.h"

#include "payroll/archive/archive_shape.h"

#include "common/dates.h"
#include "common/file_routines.h"
#include "data/base_files/base_lock.h"
#include "data/base_files/durable_files.h"
#include "data/base_files/zip_progress.h"
#include "data/data_module.h"
#include "data/record_services.h"

#include <QDir>
#include <QFileInfo>

namespace payroll {

namespace {

common::ProgressTexts packingTexts()
{
    return {QStringLiteral("Архивирование данных"),
            QStringLiteral("Архивирование данных"),
            QStringLiteral("Упаковываем данные..."),
            {}};
}

} // namespace

BaseArchiver::BaseArchiver(data::TDMform &dm) : dm_(dm) {}

ArchiveOpening BaseArchiver::Open(const QDate &today)
{
    data::SetCurrentFolder(dm_);
    ArchiveOpening o;
    const QString base = dm_.GetCurrentFolder();
    o.name = DefaultArchiveName(today);
    o.fullPath = BaseFilePath(base, QStringLiteral("ARC\\") + o.name);
    o.exists = QFileInfo(o.fullPath).isFile();
    o.lastMonth = common::AddMonthsToKey(common::CurrentPayMonth(), -1);
    o.lastMonthArchive = HasClosingArchive(base, o.lastMonth);
    dm_.CloseAll();
    return o;
}

ArchiveOutcome BaseArchiver::Make(const ArchiveRequest &request, common::ProgressSink *progress,
                                  const std::function<void(const QString &)> &item)
{
    ArchiveOutcome out;
    const QString name = request.name.trimmed();
    if (!IsArchiveName(name)) {
        out.status = ArchiveOutcome::Status::BadName;
        return out;
    }
    dm_.CloseAll();
    // Nobody may enter the base or change a file of it while it is packed.
    data::ExclusiveBaseUse alone(dm_.baseLock());
    if (!alone.ok()) {
        out.status = ArchiveOutcome::Status::Busy;
        return out;
    }
    const int busy = dm_.CountExErr();
    if (busy != 0) {
        out.status = busy > 0 ? ArchiveOutcome::Status::Busy : ArchiveOutcome::Status::Failed;
        out.busyFiles = busy;
        return out;
    }
    const QString base = dm_.GetCurrentFolder();
    const QString arc = BaseFolderMade(base, QStringLiteral("ARC"));
    if (arc.isEmpty()) {
        out.error = QStringLiteral("Не могу создать папку ") +
                    QDir::toNativeSeparators(QDir(base).filePath(QStringLiteral("ARC")));
        return out;
    }
    const QString path = QDir(arc).filePath(name);
    platform::ZipWriteOptions options;
    options.password = request.password.trimmed();
    options.replaceExisting = true;
    options.progress = data::ZipProgressFor(progress, packingTexts(), item);
    QStringList links;
    options.skippedLinks = &links;
    const QString lastMonth =
        request.withLastMonth ? common::AddMonthsToKey(common::CurrentPayMonth(), -1) : QString();
    out.error = platform::WriteZipFromMasks(path, base, BaseArchiveMasks(lastMonth), options);
    if (!out.error.isEmpty())
        return out;
    out.status = ArchiveOutcome::Status::Done;
    out.archivePath = path;
    out.note = platform::SkippedLinksText(links);
    return out;
}

QString CopyArchive(const QString &archive, const QString &target)
{
    const QFileInfo from(archive), to(target);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return {};
    try {
        common::CopyFileStream(archive, target);
    } catch (const common::FileError &e) {
        return e.text();
    }
    return data::SyncFolder(to.absolutePath());
}

} // namespace payroll
