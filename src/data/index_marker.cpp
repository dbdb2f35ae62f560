// The own-index marker and the rebuild of every index of a base that lacks it.
#include "data/index_marker.h"

#include "data/data_module.h"
#include "data/index_tags.h"

#include "common/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace data {

namespace {

QString dbfFolderOf(const QString &baseFolder)
{
    const common::ResolvedPath r = common::ResolveStoredPath(baseFolder, QStringLiteral("DBF"));
    return r.ok ? r.path : QDir(baseFolder).filePath(QStringLiteral("DBF"));
}

// The tables of a base that have a tag list: every .dbf of DBF and KLADR.
struct BaseTable
{
    QString folder; // "DBF\" or "KLADR\"
    QString name;   // as found on disk, without extension
};

std::vector<BaseTable> tablesWithTags(const QString &baseFolder)
{
    std::vector<BaseTable> out;
    for (const char *folder : {"DBF", "KLADR"}) {
        const common::ResolvedPath dir =
            common::ResolveStoredPath(baseFolder, QString::fromLatin1(folder));
        if (!dir.ok)
            continue;
        const QStringList files =
            QDir(dir.path).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")},
                                     QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString &file : files) {
            const TableTags *tags = FindTableTags(file);
            if (tags && !tags->tags.empty())
                out.push_back({QString::fromLatin1(folder) + QLatin1Char('\\'),
                               QFileInfo(file).completeBaseName()});
        }
    }
    return out;
}

} // namespace

QString OwnIndexMarkerName()
{
    return QStringLiteral("mardian-indexes.txt");
}

bool HasOwnIndexMarker(const QString &baseFolder)
{
    return QFileInfo::exists(QDir(dbfFolderOf(baseFolder)).filePath(OwnIndexMarkerName()));
}

bool WriteOwnIndexMarker(const QString &baseFolder)
{
    QSaveFile f(QDir(dbfFolderOf(baseFolder)).filePath(OwnIndexMarkerName()));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("Index files of this base were built by this program.\n");
    return f.commit();
}

bool TDMform::EnsureOwnIndexes()
{
    const QString base = GetCurrentFolder();
    if (HasOwnIndexMarker(base))
        return true;
    CloseAllFiles();
    const std::vector<BaseTable> tables = tablesWithTags(base);
    // Nothing is touched unless every table can be rebuilt now.
    for (const BaseTable &t : tables) {
        if (!env_.canOpenExclusive(locate(t.folder, t.name).path.toStdString())) {
            messenger_.ErrorBox(
                nullptr, QStringLiteral("Индексы базы нужно перестроить, а таблица %1 занята.\n"
                                        "Все остальные пользователи должны выйти из базы.")
                             .arg(t.name.toUpper()));
            return false;
        }
    }
    for (const BaseTable &t : tables) {
        if (progress_ && progress_->cancelRequested())
            return false;
        const QString error =
            rebuildIndexFile(locate(t.folder, t.name).path, t.name, xbase::CodePage::Cp866,
                             TagInfos(*FindTableTags(t.name)));
        if (!error.isEmpty()) {
            messenger_.ErrorBox(nullptr, error);
            return false;
        }
    }
    if (!WriteOwnIndexMarker(base)) {
        messenger_.ErrorBox(
            nullptr,
            QStringLiteral("Не могу записать файл ") +
                QDir::toNativeSeparators(QDir(dbfFolderOf(base)).filePath(OwnIndexMarkerName())));
        return false;
    }
    return true;
}

} // namespace data
