// The texts of the personnel-number window's pane: the introduction shown for an employee and
// the result of a renumbering.
#pragma once

#include "richtext/styles.h"

#include <QString>

namespace richtext {
class Document;
}

namespace payroll {

// The service sheet with a 14-point "Red" style for the result's last line.
richtext::StyleSheet TnChangeStyles();

// The employee's name centred, then what the window is for and how to find a free number.
void ShowTnChangeIntroduction(richtext::Document &doc, const QString &fio);
// The name centred, the old and the new number, and that the procedure ended.
void ShowTnChangeResult(richtext::Document &doc, const QString &fio, qint64 oldTn, qint64 newTn);

} // namespace payroll
