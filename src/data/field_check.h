// The test that a table has a field of a given name, type and size, with which callers
// tolerate tables of an older structure.
#pragma once

#include <QString>

namespace xbase {
class Table;
}

namespace data {

// 0 the field is as required, 1 no such field, 2 another type, 3 narrower than minWidth or
// other decimals. An empty type accepts any type; minWidth 0 any size. No table: 0.
int CheckField(const xbase::Table *table, const QString &name, const QString &type, int decimals,
               int minWidth);

} // namespace data
