#include "data/table_object.h"

namespace data {

void TableObject::bind(std::unique_ptr<xbase::Table> table, const QString &tableName,
                       const QString &filePath)
{
    table_ = std::move(table);
    tableName_ = tableName;
    filePath_ = filePath;
}

void TableObject::close()
{
    if (!table_)
        return;
    // The object is closed even when the engine reports a failure while flushing.
    std::unique_ptr<xbase::Table> table = std::move(table_);
    table->close();
}

} // namespace data
