// The new month's table: the pay rows the closing algorithm writes for the next month and the
// statement lines carried into it. It has exactly the layout and the tags of ZARVX, so that it can
// take ZARVX's place when the month is closed.
#pragma once

#include "data/data_module.h"

#include <QString>

#include <vector>

namespace payroll {

// The fifteen fields of ZARVX, in order.
std::vector<data::StrucDbf> NextMonthLayout();

// Creates the table (`name` relative to the base folder, "WORK\End0.dbf"), deleting an older one
// and its index first, opens it exclusively on `table` and creates the tags ZAR_1 to ZAR_6 in this
// order. False with `error` set ("Не могу создать файл ...!!!") when that cannot be done; the
// object is closed then.
bool CreateNextMonthFile(data::TDMform &dm, data::TableObject &table, const QString &name,
                         QString &error);

// Opens the table made before on `table`, exclusively, on ZAR_1 (after the other tables were
// closed around it). False after the module showed why.
bool OpenNextMonthFile(data::TDMform &dm, data::TableObject &table, const QString &name);

// Removes the table and its index (a missing file is no error).
void RemoveNextMonthFile(const QString &baseFolder, const QString &name);

} // namespace payroll
