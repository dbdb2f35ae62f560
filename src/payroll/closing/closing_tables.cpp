#include "payroll/closing/closing_tables.h"

#include "xbase/error.h"
#include "xbase/table.h"

namespace payroll {

xbase::Table &OpenBaseTable(data::TDMform &dm, data::TableObject &object, const QString &name,
                            const QString &tag)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = name;
    r.tag = tag;
    const data::OpenResult opened = dm.OpenApDBF(object, r);
    if (!opened.ok())
        throw xbase::Error(
            xbase::ErrorCode::FileNotFound,
            (opened.message.isEmpty() ? QStringLiteral("Не могу открыть ") + name : opened.message)
                .toStdString());
    if (!tag.isEmpty() && !dm.SetOrder(object, tag))
        throw xbase::Error(
            xbase::ErrorCode::IndexMissing,
            QStringLiteral("В индексе таблицы %1 нет тега %2").arg(name, tag).toStdString());
    return *object.get();
}

int RequiredField(const xbase::Table &table, const char *name)
{
    const int i = table.fieldIndex(name);
    if (i < 0)
        throw xbase::Error(xbase::ErrorCode::UnknownField,
                           std::string("В таблице нет поля ") + name, table.path());
    return i;
}

} // namespace payroll
