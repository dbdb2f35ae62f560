// The texts of the index window: what it does (0), the rebuild's success (1), and the warning
// that `number` ticked files are in use elsewhere (2).
#pragma once

namespace richtext {
class Document;
class StyleSheet;
} // namespace richtext

namespace payroll {

// "Red" bold red 14.
richtext::StyleSheet ReindexStyles();
void ShowReindexText(richtext::Document &doc, int kind, int number = 0);

} // namespace payroll
