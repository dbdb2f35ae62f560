#include "reports/engine/work_files.h"

#include "common/paths.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QFile>

namespace reports {

namespace {

QString storedName(const QString &name, const char *extension)
{
    return QStringLiteral("work\\") + name + QLatin1String(extension);
}

} // namespace

QString CannotCreateText(const QString &name)
{
    return QStringLiteral("Не могу создать файл ") + storedName(name, ".dbf") +
           QStringLiteral("!!!");
}

bool RemoveWorkFiles(data::TDMform &dm, const QString &name)
{
    for (const char *extension : {".dbf", ".cdx", ".fpt"}) {
        const common::ResolvedPath file = common::ResolveStoredPath(
            dm.BaseFolder(), storedName(name, extension), common::PathMode::MayCreateLeaf);
        if (!file.ok || !QFile::exists(file.path))
            continue;
        if (!QFile::remove(file.path))
            return false;
    }
    return true;
}

bool CreateWorkFile(data::TDMform &dm, data::TableObject &object, const QString &name,
                    const std::vector<data::StrucDbf> &fields,
                    const std::function<void(xbase::Table &)> &makeTags)
{
    dm.CloseTable(object);
    if (!dm.CreateDBF(storedName(name, ".dbf"), object, fields))
        return false;
    data::OpenRequest request;
    request.folder = QStringLiteral("work\\");
    request.name = name;
    request.exclusive = true;
    request.oem = true;
    if (!dm.OpenApDBF(object, request).ok())
        return false;
    try {
        makeTags(*object.get());
    } catch (const xbase::Error &e) {
        dm.CloseTable(object);
        dm.messenger().ErrorBox(nullptr, CannotCreateText(name) + QLatin1Char('\r') +
                                             QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

} // namespace reports
