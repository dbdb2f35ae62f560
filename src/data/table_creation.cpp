// Creating a table from a field list, and opening the table of a grouped directory kind.
#include "data/data_module.h"
#include "data/table_fields.h"

#include "common/paths.h"
#include "xbase/error.h"

#include <QDir>
#include <QFileInfo>

namespace data {

namespace {

// The engine's description of the fields to create: every entry that has a name and a length,
// in order. Entries that are not filled first are taken all the same, so that no field of the
// list is dropped silently.
std::vector<xbase::FieldInfo> fieldsToCreate(const std::vector<StrucDbf> &fields)
{
    std::vector<xbase::FieldInfo> out;
    for (const StrucDbf &f : fields) {
        if (f.Len == 0 || f.Name.trimmed().isEmpty())
            continue;
        xbase::FieldInfo info;
        info.name = f.Name.trimmed().toUpper().toStdString();
        info.type = f.Type.isEmpty() ? 'C' : f.Type.at(0).toUpper().toLatin1();
        info.length = f.Len;
        info.decimals = f.Dec;
        out.push_back(info);
    }
    return out;
}

} // namespace

// Where a new table goes: a full path as it stands; a bare name beside the object's last table
// (or in the current folder); a stored relative path ("work\test.dbf") under the current
// folder, its folders matched without regard to case.
QString TDMform::creationPath(const QString &file, const TableObject &table) const
{
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo(path).isRelative())
        return path;
    if (!path.contains(QLatin1Char('/'))) {
        const QString folder =
            table.filePath().isEmpty() ? GetCurrentFolder() : QFileInfo(table.filePath()).path();
        return QDir(folder).filePath(path);
    }
    return common::PathUnder(GetCurrentFolder(), path);
}

bool TDMform::CreateDBF(const QString &file, TableObject &table,
                        const std::vector<StrucDbf> &fields, bool oem)
{
    const QString path = creationPath(file, table);
    try {
        env_.createTable(path.toStdString(), fieldsToCreate(fields),
                         oem ? xbase::CodePage::Cp866 : xbase::CodePage::Cp1251);
    } catch (const xbase::Error &e) {
        // A bad field list is the caller's mistake, which the engine names; any other refusal
        // (the folder, the disk, a file in use) gets the system's own message.
        const QString text =
            e.code == xbase::ErrorCode::BadValue
                ? QString::fromStdString(e.what())
                : QStringLiteral("Не могу создать файл ") + file + QStringLiteral("!!!");
        lastError_ = QString::fromStdString(e.what());
        messenger_.ErrorBox(nullptr, text);
        return false;
    }
    return true;
}

OpenResult TDMform::OpenFile(TableObject &table, const QString &kind, int grouped)
{
    OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    const bool tree = grouped == 1;
    if (kind == QLatin1String("SR") || kind == QLatin1String("TAB")) {
        request.name = QStringLiteral("SPRRAB");
        request.tag = tree ? QStringLiteral("SR_4") : QStringLiteral("SR_3");
    } else if (kind == QLatin1String("PSR")) {
        request.name = QStringLiteral("SPRFL");
        request.tag = tree ? QStringLiteral("SR_4") : QStringLiteral("SR_3");
    } else if (kind == QLatin1String("VOP")) {
        request.name = QStringLiteral("SPRVOP");
        request.tag = tree ? QStringLiteral("SVOP_4") : QStringLiteral("SVOP_3");
    } else {
        return {};
    }
    OpenResult opened = OpenApDBF(table, request);
    // A grouped directory is walked by its code or tree tag, never in record order.
    if (opened.ok() && !detail::openedInOrder(*this, table, opened, request.name, request.tag))
        opened.status = OpenStatus::Failed;
    return opened;
}

} // namespace data
