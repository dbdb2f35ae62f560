// Tables brought back from an archive are checked before any of them replaces a table of the
// base: a table that does not open would leave a base that no workstation can enter again.
#pragma once

#include <QString>

namespace payroll {

// Checks every table (*.dbf) under the staging folder: its header and field descriptions, its
// record count against the file's size, and that the index tags the program keeps on a table
// of that name can be built on its fields (another table under that name cannot). An empty text
// when all are sound, else the first table that is not, with the reason.
QString CheckStagedTables(const QString &staging);

} // namespace payroll
