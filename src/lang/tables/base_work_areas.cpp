#include "lang/tables/base_work_areas.h"

#include "lang/stdlib/stdlib_files.h"
#include "lang/text_format.h"

#include "common/numbers.h"
#include "data/data_module.h"

#include <string>
#include <unordered_map>

namespace lang {

namespace {

QString nameOf(std::string_view cp1251)
{
    // A program names the same few tables in every field it reads, on every pass: each name
    // is converted once. Names made up at run time are not hoarded.
    static std::unordered_map<std::string, QString> converted;
    const auto it = converted.find(std::string(cp1251));
    if (it != converted.end())
        return it->second;
    if (converted.size() >= 256)
        converted.clear();
    return converted.emplace(std::string(cp1251), fromCp1251(cp1251).trimmed()).first->second;
}

} // namespace

BaseWorkAreas::BaseWorkAreas(data::TDMform &dm) : dm_(dm)
{
    if (!dm_.DbSet().front().Table)
        dm_.InitDbSet();
}

BaseWorkAreas::~BaseWorkAreas() = default;

BaseTable *BaseWorkAreas::tableOf(data::TableObject *object)
{
    if (!object)
        return nullptr;
    std::unique_ptr<BaseTable> &table = tables_[object];
    if (!table)
        table = std::make_unique<BaseTable>(dm_, *object);
    return table.get();
}

// Journal n for "JUR<n>" with n above 0 (characters 4 to 8), when the base has that journal.
data::TableObject *BaseWorkAreas::journalOf(const QString &name) const
{
    if (!name.startsWith(QLatin1String("JUR"), Qt::CaseInsensitive))
        return nullptr;
    const qint64 n = common::TextToInt(name.mid(3, 5));
    return n > 0 && n <= 99999 ? dm_.JournalTable(int(n)) : nullptr;
}

FieldTable *BaseWorkAreas::tableForRead(std::string_view alias)
{
    return tableOf(dm_.DefTable(nameOf(alias)));
}

// Tables a program opened are read-only to REPLACE: only the work areas and journals.
FieldTable *BaseWorkAreas::tableForWrite(std::string_view alias)
{
    const QString name = nameOf(alias);
    for (const data::TDbInfo &area : dm_.DbSet())
        if (name.compare(area.FileName, Qt::CaseInsensitive) == 0 ||
            name.compare(area.Alias, Qt::CaseInsensitive) == 0)
            return tableOf(area.Table);
    return tableOf(journalOf(name));
}

FieldTable *BaseWorkAreas::payMonthArchive()
{
    return tableOf(&dm_.TableZarArc);
}

void BaseWorkAreas::closeProgramResources()
{
    dm_.ClearOpenedTables();
    programFiles().reset();
}

std::string BaseWorkAreas::workAreaName(std::string_view upperName)
{
    const QString name = nameOf(upperName);
    if (name.isEmpty())
        return {};
    for (const data::TDbInfo &area : dm_.DbSet())
        if (name.compare(area.FileName, Qt::CaseInsensitive) == 0 ||
            name.compare(area.Alias, Qt::CaseInsensitive) == 0)
            return area.Alias.toStdString();
    if (journalOf(name))
        return std::string(upperName);
    // A program names the tables it opened in any case, as OPENDBF takes their aliases; the
    // data module compares exactly, so it gets the alias as it was registered.
    for (const QString &alias : dm_.OpenedTables())
        if (name.compare(alias, Qt::CaseInsensitive) == 0)
            return toCp1251(alias);
    return {};
}

TableCursor *BaseWorkAreas::cursor(std::string_view workArea)
{
    const QString name = nameOf(workArea);
    return name.isEmpty() ? nullptr : tableOf(dm_.DefTable(name));
}

bool OpenWorkAreaTables(data::TDMform &dm)
{
    struct Wanted
    {
        data::TableObject *table;
        QString name;
        QString tag;
    };
    std::vector<Wanted> wanted = {
        {&dm.TableSR, "SPRRAB", "SR_1"},        {&dm.TableSet, "ZSETUP", ""},
        {&dm.TableZar, "ZARVX", "ZAR_1"},       {&dm.TableParm, "PARM", "Parm1"},
        {&dm.TableZarArc, "ZARARC", "NK_1"},    {&dm.TableARC, "ARCHIV", "ARC_1"},
        {&dm.TableKadrs, "KADRS", "KD1"},       {&dm.TablePSR, "SPRFL", "SR_1"},
        {&dm.TableManTable, "MANTABLE", "MT1"}, {&dm.TableVOP, "SPRVOP", "SVOP_1"},
    };
    // The journals whose files exist: the file list has a row for each.
    if (!dm.InitFiles())
        return false;
    for (const data::InfoFiles &file : dm.FileList())
        if (file.Name.startsWith(QLatin1String("JUR")) && file.Table)
            wanted.push_back({file.Table, file.Name, file.Tag});
    for (const Wanted &w : wanted) {
        if (w.table->isOpen())
            continue;
        data::OpenRequest request;
        request.folder = QStringLiteral("DBF\\");
        request.name = w.name;
        request.tag = w.tag;
        if (!dm.OpenApDBF(*w.table, request).ok())
            return false;
    }
    return true;
}

} // namespace lang
