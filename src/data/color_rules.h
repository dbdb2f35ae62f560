// Colour rules of a list: the list's base font and background, and the font and background of
// the rows (or of one column of them) for which a condition holds. Kept in the memo COLORS of a
// FORMS row (forms_store.h), one key-value line per rule, the first line always the base rule:
//
//   Name="Удержания", Condition=".not. PVP", Column=0, Column2=0, Color="-16777201",
//   Font="8388608", Srift="MS Sans Serif", Size="8", Bold=false, Italic=false,
//   UnderLine=false, StrikeOut=false;
//
// (one line in the memo). Colours are stored 32-bit colour numbers: 0x00BBGGRR for an RGB
// colour, 0xFF0000nn (negative) for system colour nn; gui/stored_look.h shows them. Users of the
// codec: the list window and the pay-month entries window (read), the view-settings dialog
// (reads and writes), the base's shipped rules (checked by the tests).
#pragma once

#include <QString>

#include <vector>

namespace data {

// Stored colours the base's rules use.
constexpr int kButtonFaceColor = -16777201; // system colour 15
constexpr int kWindowTextColor = -16777208; // system colour 8
constexpr int kWindowColor = -16777211;     // system colour 5
constexpr int kWhiteColor = 16777215;

// One colour rule with its stored values.
struct ColorRule
{
    QString name;       // title, shown only in the view-settings dialog
    QString condition;  // xBase logical expression over the list's table; empty: base rule
    int column = 0;     // 0: the whole row; k: grid column k, counted from 1
    int column2 = 0;    // upper end of a column range; only the dialog keeps it
    int background = 0; // stored colour (Color)
    int fontColor = 0;  // stored colour (Font)
    QString fontName;   // Srift, as stored
    int size = 0;       // Size, points
    bool bold = false, italic = false, underline = false, strikeOut = false;

    bool operator==(const ColorRule &) const = default;
};

// Who reads the rules, and so how strictly.
enum class ColorRulesReader
{
    List,   // the list window: numbers by TextToInt, a negative Column is 0, Column2 not read
            // (0), a style true only for "TRUE" in any case
    Strict, // the pay-month entries window: as List, but an empty or non-numeric Color,
            // Column, Font or Size is an error naming the line
    Dialog, // the view-settings dialog: all twelve keys, Column and Column2 at least 0, a
            // style true for "TRUE" in any case or "1"
};

struct ColorRulesRead
{
    std::vector<ColorRule> rules; // in memo order, the base rule first; empty for an empty memo
    // The Strict reader's refusals, one line each, naming the memo line. The lines it refused
    // are left out (a refused base line is replaced by PlainBaseRule); the others are read.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// The rules of a COLORS memo: lines trimmed, empty lines skipped, each line read with the
// key-value pair reader. Column is the first pair whose key reads COLUMN, Column2 the second
// (the stored key "Column2" loses its digit).
ColorRulesRead ReadColorRules(const QString &memo, ColorRulesReader reader);

// The base rule of a list that has none of its own: the application's font, the window's text
// and background colours.
ColorRule PlainBaseRule();

// The COLORS memo of the rules: per rule the twelve pairs in the order of the struct, Name,
// Condition, Color, Font, Srift and Size quoted, the rest bare, CR LF after each line.
QString WriteColorRules(const std::vector<ColorRule> &rules);

} // namespace data
