// The values the user last gave a report's or algorithm's run-time parameters, kept in table
// PS, one row per key (tag PS1: ID1+str(ID2,5)+str(TN,6)):
//
//   key      "o" for a report, "r" for an algorithm, then NO_OT right-aligned in 5 ("o    7");
//            with a personnel number right-aligned in 6 after it for one employee's values
//   PARMS    one line per parameter: Name=<name>,Value="<value>";  lines ended by CR LF
//
// A run replaces each parameter's initial value by InitPS (key, its name) when that is not
// empty, and after the parameter window was confirmed stores the values with SavePS.
#pragma once

#include "reports/definitions/text_entries.h"

#include <QString>

#include <vector>

namespace data {
class TDMform;
}

namespace reports {

struct ReportDefinition;

// ---- keys ----

// "o"/"r" and the number right-aligned in 5. A number above 99999 makes a longer key, which
// SavePS refuses.
QString ReportKey(bool algorithm, qint64 number);
QString ReportKey(const ReportDefinition &def);
// The key of one employee's values: the six-character key and the number right-aligned in 6.
QString EmployeeReportKey(const QString &key, int tn);

// ---- the text ----

struct SavedParm
{
    QString name;
    QString value;
};

// Names are written bare when reading keeps every character of them, quoted otherwise; values
// are always quoted. Refuses a name or value with a line break.
WrittenText SavedParmsText(const std::vector<SavedParm> &parms);
// The value of the first line whose name equals `name` exactly (case counts), trimmed of
// blanks like the name; empty when there is none.
QString SavedParmValue(const QString &text, const QString &name);

// ---- table PS ----

// Stores the text under the key: changes the key's row when its text differs (an equal text is
// not written again), or appends the row under the table's header lock, so that two
// workstations saving the same new key make one row. False after a message, with nothing
// written: a key that is not six or twelve characters of the form above, a row held by
// another workstation, a failed write. The caller goes on either way.
bool SavePS(data::TDMform &dm, const QString &key, const QString &text);
// The saved value of one parameter: the key's row, or for a twelve-character key without a
// row the row of its first six characters. Empty when there is none.
QString InitPS(data::TDMform &dm, const QString &key, const QString &name);
// The whole saved text of the key found as InitPS finds it; empty when none.
QString LoadPS(data::TDMform &dm, const QString &key);

} // namespace reports
