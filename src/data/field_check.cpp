#include "data/field_check.h"

#include "xbase/table.h"

namespace data {

int CheckField(const xbase::Table *table, const QString &name, const QString &type, int decimals,
               int minWidth)
{
    if (!table)
        return 0;
    const std::string wanted = name.toStdString();
    for (const xbase::FieldInfo &f : table->fields()) {
        if (f.name != wanted)
            continue;
        if (type.isEmpty())
            return 0;
        if (QString(QLatin1Char(f.type)) != type)
            return 2;
        if (minWidth == 0)
            return 0;
        return f.length < minWidth || f.decimals != decimals ? 3 : 0;
    }
    return 1;
}

} // namespace data
