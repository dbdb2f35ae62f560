#include "payroll/reindex/index_recovery.h"

#include "common/paths.h"
#include "data/data_module.h"

#include <QFileInfo>

namespace payroll {

namespace {

const QString kFolder = QStringLiteral("DBF\\");

} // namespace

IndexRecovery::IndexRecovery(data::TDMform &dm) : dm_(dm) {}

bool IndexRecovery::Load()
{
    files_.clear();
    if (!dm_.InitFiles())
        return false;
    for (const data::InfoFiles &f : dm_.FileList())
        files_.push_back({f.Name, f.Tag, f.Description, true});
    return true;
}

QString IndexRecovery::description(int i) const
{
    return files_[size_t(i)].description;
}

QString IndexRecovery::fileName(int i) const
{
    return files_[size_t(i)].name;
}

void IndexRecovery::setAll(bool on)
{
    for (File &f : files_)
        f.ticked = on;
}

int IndexRecovery::tickedCount() const
{
    int n = 0;
    for (const File &f : files_)
        n += f.ticked ? 1 : 0;
    return n;
}

QString IndexRecovery::StatusText() const
{
    const int n = tickedCount();
    if (n == 0)
        return QStringLiteral("Ни одного файла не отмеченно...");
    return QStringLiteral("Отмеченно ") + QString::number(n) + QStringLiteral(" файлов...");
}

bool IndexRecovery::exists(const File &f) const
{
    const common::ResolvedPath r = common::ResolveStoredPath(
        dm_.GetCurrentFolder(), QStringLiteral("DBF/") + f.name + QStringLiteral(".dbf"));
    return r.ok && QFileInfo(r.path).isFile();
}

IndexRecovery::Result IndexRecovery::Rebuild()
{
    Result result;
    dm_.CloseAll();
    // Every table in use elsewhere loses its tick; only the ticked ones count.
    for (File &f : files_) {
        if (!exists(f) || dm_.YesExclusive(f.name, dm_.TableWork, kFolder))
            continue;
        result.busy += f.ticked ? 1 : 0;
        f.ticked = false;
    }
    if (result.busy > 0)
        return result;

    // Rows of the list are looked up by name: the list may have been built again meanwhile.
    const std::vector<data::InfoFiles> &list = dm_.FileList();
    for (File &f : files_) {
        if (!f.ticked)
            continue;
        data::TableObject *table = nullptr;
        for (const data::InfoFiles &row : list)
            if (row.Name == f.name)
                table = row.Table;
        if (!table)
            table = &dm_.TableWork;
        dm_.CloseTable(*table);
        data::OpenRequest request;
        request.folder = kFolder;
        request.name = f.name;
        request.tag = f.tag;
        // ErrorDo shows why a table was left: its file is missing, or somebody opened it.
        if (dm_.ErrorDo(*table, request).ok()) {
            f.ticked = false;
            result.rebuilt << f.name;
        } else {
            result.skipped << f.name;
        }
    }
    return result;
}

} // namespace payroll
