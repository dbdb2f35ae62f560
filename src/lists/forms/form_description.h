// Form descriptions: the stored layout of a record window (the FORM memo of a FORMS row). The
// text lists the window's elements one per line: the window itself, tab pages, panels, labels,
// frames, pictures, rich-text areas, buttons and the edit controls bound to fields of the kind's
// table, each a line of key-value pairs (common/key_value.h) read with the Latin letters alone:
//
//   Type=MaskEdit, Name=FAM ,Parent=COM ,Init="" ,Top=16 ,Left=128 ,Height=21,Width=240 ,...;
//   <OnClick>
//   ... the button's script in the algorithm language ...
//   </OnClick>
//
// A line "<OnClick>" (any case, compared whole) opens a script block and "</OnClick>" closes it;
// the lines between belong to the script of the element read last. Every other line, an empty
// one included, is one element. Keys are compared without case; a key the reader does not know
// and an empty pair are passed over; numbers are read by TextToInt, flags by TextToBool, texts
// as they stand. Captions, hints, fonts, masks and expressions keep blanks, points and Cyrillic
// letters only in double quotes.
//
// One reader serves the record window and the form designer (FormReader below). The record
// window never writes a description; the designer's writer keeps the line templates every base
// has, so what it writes reads back the same.
#pragma once

#include "data/handover.h"

#include <QString>

#include <utility>
#include <vector>

namespace lists {

// One element of a description, as read; the fields the record window fills while building
// (FieldType, EditorKind, Address) start empty.
struct TObjInfo
{
    QString Type;    // TYPE: Form, List, Panel, Label, Bevel, Image, RichView, BitBtn, MaskEdit,
                     // ComboEdit, ComboBox, CheckBox, StringGrid; upper-cased by both readers
    QString Name;    // NAME: the control's name; the field name of a field-bound element
    QString Caption; // CAPTION
    QString Parent;  // PARENT: the page or panel holding the element; empty means page "COM"
    QString Fields;  // FIELDS: kept, not used
    // The bound field's type letter ("C", "N", "D", "L", "M") once the control is built; "L"
    // for a check box; empty for button edits and unbound elements.
    QString FieldType;
    QString Sprav;       // SPRAV: the SPRONE book of a look-up box (empty: the element's name)
    QString ButtonSprav; // BUTTONSPRAV: the list kind a button edit picks from
    QString Init;        // INIT: an xBase expression, the value of a new record's field
    QString EditMask;    // EDITMASK: the mask of a masked edit
    QString Hint;        // HINT: the tool tip
    int Top = 0, Left = 0, Height = 0, Width = 0;
    int Size = 0;         // SIZE: font size in points, 0 the window's
    int TabOrder = 0;     // TABORDER: kept; controls take their creation order
    QString ActionReport; // ACTIONREPORT: MASSOT.ID_SYSTEM of the document a button produces
    QString Kladr;        // KLADR: nine field names joined by ",": an address element
    int Color = 0;        // COLOR: background, stored colour number (gui/stored_look.h); 0 none
    int ColorText = 0;    // COLORTEXT: font colour; 0 none
    bool ReadOnly = false, Bold = false, Italic = false, Underline = false;
    bool UseSprav = false;   // USESPRAV: kept, not used by the record window
    bool VisibleCod = false; // VISIBLECOD: a look-up box shows the code before the name
    QString Font;            // FONT: font name, empty the window's
    // How the control loads and saves its value, set when it is built: "Addres", "DateEdit",
    // "NumericEdit" or "MaskEdit".
    QString EditorKind;
    int Number = 0;           // NUMBER: which rich-text field of the record (0 and 999 mean 1)
    int Align = 0;            // ALIGN: 1 top, 2 bottom, 3 left, 4 right, 5 client, else none
    int DropDownCount = 0;    // DROPDOWNCOUNT: rows of a look-up box's list (0: 20)
    int DropDownWidth = 0;    // DROPDOWNWIDTH: width of that list (0: the box's)
    int Need = 0;             // NEED: kept, not used
    data::InfoAddres Address; // the nine address values of an address element
    // Grid settings, read for the designer.
    bool AsItems = false, AddItem = false, EditItem = false, DeleteItem = false;
    QString Items, SizeItems;
    // The script lines of a button. The record window's reader starts each line with CR LF, the
    // designer's ends each line with it, as each side has always joined them.
    QString Script;

    // Designer's reader only: the pairs of the line whose keys it does not know, in line order
    // (key as written, value as read), so that its writer can keep them.
    std::vector<std::pair<QString, QString>> OtherPairs;
};

enum class FormReader
{
    // Values as read, TYPE upper-cased.
    RecordWindow,
    // TYPE, NAME, PARENT, ITEMS and SIZEITEMS upper-cased; the hint "EditHint" is no hint;
    // ADDITEM, EDITITEM and DELETEITEM on unless the line says otherwise; unknown pairs kept.
    Designer,
};

struct FormDescription
{
    std::vector<TObjInfo> elements; // one per element line, in line order
    // Designer's reader only: script lines that stand before the first element line, joined as
    // the designer joins them; nothing owns them, but its writer can keep them.
    QString leadingScript;
    // Designer's reader only: each element's line as stored, so that its writer can give back
    // unchanged the lines it does not show.
    std::vector<QString> lines;
};

// Where a window is built from a description, its stored places and sizes are held to
// kLargestPlace pixels and its font sizes to kLargestFontSize points, so that a damaged
// description cannot ask for a window or control of millions of pixels or a font to match.
inline constexpr int kLargestPlace = 4000;
inline constexpr int kLargestFontSize = 1000;

// The description in a FORM memo: the text trimmed, split at its line ends (CR LF, CR or LF).
FormDescription ReadFormDescription(const QString &memo, FormReader reader);

// One element line into a fresh record.
TObjInfo ReadElementLine(const QString &line, FormReader reader);

// Whether a line opens or closes a script block: "<ONCLICK>" and "</ONCLICK>" in any case,
// compared whole (a marker with a blank before it is an element line).
bool IsScriptStart(const QString &line);
bool IsScriptEnd(const QString &line);

} // namespace lists
