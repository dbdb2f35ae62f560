// Per-operator marks: the LABEL field of SPRRAB and SPRONE rows carries one character per
// operator, "*" when that operator has marked the row. The operator with ID n uses position
// n + 1; IDs of 49 and above share position 50. Nothing in the program writes the marks; they
// come with the data.
#pragma once

#include <QString>

namespace data {

class TDMform;

// The position (from 1) of an operator's mark.
int MarkPosition(int userId);
// Whether the label carries the operator's mark.
bool HasMark(const QString &label, int userId);
// Whether the operator marked TableSR's current employee.
bool LabelTn(TDMform &dm, int userId);
// Whether the operator marked the current employee's department (book "NC" of SPRONE). Leaves
// TableOne on ONE_1 and on the department's row.
bool LabelNc(TDMform &dm, int userId);
// The codes of the departments the operator marked, joined by ", ". Reads SPRONE on a cursor of
// its own, so TableOne keeps no scope afterwards.
QString ListNc(TDMform &dm, int userId);

} // namespace data
