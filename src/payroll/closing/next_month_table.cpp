#include "payroll/closing/next_month_table.h"

#include "payroll/closing/closing_files.h"
#include "payroll/shared/base_paths.h"

#include "data/index_tags.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QFile>
#include <QFileInfo>

namespace payroll {

namespace {

// "WORK\End0.dbf" -> folder "WORK\" and name "End0", as the module's opener takes them.
data::OpenRequest requestFor(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const int cut = path.lastIndexOf(QLatin1Char('\\'));
    data::OpenRequest r;
    r.folder = path.left(cut + 1);
    r.name = QFileInfo(path.mid(cut + 1)).completeBaseName();
    r.exclusive = true;
    return r;
}

QString indexOf(const QString &name)
{
    QString index = name;
    index.chop(QFileInfo(name).suffix().size());
    return index + QStringLiteral("cdx");
}

} // namespace

std::vector<data::StrucDbf> NextMonthLayout()
{
    auto f = [](const char *name, const char *type, int len, int dec) {
        return data::StrucDbf{QString::fromLatin1(name), QString::fromLatin1(type), quint16(len),
                              quint16(dec), QString()};
    };
    return {f("NP", "N", 5, 0),       f("NC", "N", 3, 0),      f("VOP", "N", 3, 0),
            f("TN", "N", 6, 0),       f("FIO", "C", 50, 0),    f("ZT", "C", 8, 0),
            f("DEN", "N", 3, 0),      f("CHAS", "N", 6, 2),    f("SM", "N", 15, 2),
            f("IDDOC", "C", 20, 0),   f("NUMDOC", "C", 10, 0), f("DATDOC", "D", 8, 0),
            f("DATTIME", "C", 19, 0), f("LABEL", "C", 20, 0),  f("AUTHOR", "C", 20, 0)};
}

void RemoveNextMonthFile(const QString &baseFolder, const QString &name)
{
    QFile::remove(BaseFilePath(baseFolder, name));
    QFile::remove(BaseFilePath(baseFolder, indexOf(name)));
}

bool CreateNextMonthFile(data::TDMform &dm, data::TableObject &table, const QString &name,
                         QString &error)
{
    error = QStringLiteral("Не могу создать файл ") + name + QStringLiteral("!!!");
    dm.CloseTable(table);
    const QString base = dm.GetCurrentFolder();
    RemoveNextMonthFile(base, name);
    // The start makes the work folder; a base made by a tool may not have been started yet.
    if (BaseFolderMade(base, requestFor(name).folder).isEmpty())
        return false;
    if (!dm.CreateDBF(BaseFilePath(base, name), table, NextMonthLayout()))
        return false;
    if (!dm.OpenApDBF(table, requestFor(name)).ok())
        return false;
    try {
        const data::TableTags *tags = data::FindTableTags(QStringLiteral("ZARVX"));
        for (const data::TagDef &tag : tags->tags)
            table->createTag(tag.name, tag.expression);
        table->setOrder("ZAR_1");
    } catch (const xbase::Error &e) {
        error += QLatin1Char('\n') + QString::fromStdString(e.what());
        dm.CloseTable(table);
        return false;
    }
    error.clear();
    return true;
}

bool OpenNextMonthFile(data::TDMform &dm, data::TableObject &table, const QString &name)
{
    data::OpenRequest r = requestFor(name);
    r.tag = QStringLiteral("ZAR_1");
    return dm.OpenApDBF(table, r).ok();
}

} // namespace payroll
