// The text of the month-closing window: what the closing does, its three stages with the one
// running marked, the control totals once stage 1 has passed, and what to press next.
#pragma once

#include "payroll/closing/month_closing.h"

namespace richtext {
class Document;
class StyleSheet;
} // namespace richtext

namespace payroll {

// The window's styles: text 0 "Normal text", 1 "Heading", 2 "Subheading", 3 "Keywords",
// 4 "Jump 1", 5 "Jump 2", 6 "Go"; paragraphs 0 plain, 1 "Centered".
richtext::StyleSheet EndOfMonthStyles();

// Fills the document anew for the phase, with the totals table when `totals` is set.
void ShowEndOfMonthSteps(richtext::Document &doc, ClosingPhase phase, bool totals,
                         const ClosingTotals &values);

// An amount of the totals table: grouped in threes, two decimals, empty for 0.
QString TotalText(double value);

} // namespace payroll
