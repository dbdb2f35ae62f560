// The form designer's model, without widgets: the element records of a form description
// (TObjInfo, read by the designer's reader) and what the design surface shows of them, one
// design control per element: name, kind, container, geometry, font, background, caption, the
// editor kind of a field edit, and the order of creation, from which the tab order in each
// container follows. The surface shows this model and changes it; the writer
// (form_writer.h) turns it back into the text of the description.
//
// Records are found by their upper-cased NAME and are never removed while the model lives: a
// control deleted on the surface leaves its record behind, and a control made later under that
// name takes the record over with its hint, mask, look-ups and script.
//
// What the designer does not show is kept and written back as it was, after the element it
// came after: lines of an empty or unknown type, later lines repeating a name, lines whose name
// cannot be a control name, panels nested too deep with what they hold, later Form lines, and
// the script lines before the first element. Places and sizes are held to kLargestPlace and
// font sizes to kLargestFontSize (form_description.h), as the record window holds them.
#pragma once

#include "lists/forms/form_description.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace lists {

// The designer window's own look, which elements are compared with when written: what an
// element does not carry differently is not written.
inline const QString kReferenceFontName = QStringLiteral("MS Sans Serif");
constexpr int kReferenceFontSize = 8;
constexpr int kReferenceBackground = -16777201; // the button face, a system colour
constexpr int kReferenceTextColor = -16777208;  // the window text, a system colour

// Panels inside panels are shown this many levels deep at most. Each level is a widget inside
// the one before, and the window toolkit walks such chains by recursion; a panel deeper down is
// not shown, and neither is what it holds: they are kept and written back as they were.
inline constexpr int kDeepestNesting = 32;

enum class ControlKind
{
    Panel,
    Label,
    Bevel,
    Image,
    RichView,
    Button,
    FieldEdit,
    CheckBox,
    Grid,
};

// The button of a field edit, which tells how the record window edits the field.
enum class EditorKind
{
    NoButton, // a masked, date or numeric edit (MaskEdit)
    LookUp,   // an address button (ComboEdit with KLADR)
    Search,   // a reference-book picker (ComboEdit with ButtonSprav)
    DropDown, // an enumeration list (ComboBox)
};

struct DesignFont
{
    QString name = kReferenceFontName;
    int size = kReferenceFontSize;
    int color = kReferenceTextColor; // stored colour number (gui/stored_look.h)
    bool bold = false, italic = false, underline = false;

    bool operator==(const DesignFont &) const = default;
};

// What a design control carries; the rest of an element is in its record.
struct DesignControl
{
    QString name; // upper-cased
    ControlKind kind = ControlKind::Label;
    // The page or panel holding the control; empty when it has none (not shown, written with an
    // empty Parent). Buttons always stand on the design form and leave it empty.
    QString container;
    int left = 0, top = 0, width = 0, height = 0;
    DesignFont font;
    int background = kReferenceBackground;
    QString caption; // a label's lines are separated by '\n'
    EditorKind editor = EditorKind::NoButton;
    int align = 0;                 // 1 top, 2 bottom, 3 left, 4 right, 5 client, else none
    std::vector<int> columnWidths; // a grid's columns
    bool visible = true;
    size_t record = 0; // index into DesignModel::records

    bool operator==(const DesignControl &) const = default;
};

struct DesignPage
{
    QString name; // upper-cased
    QString caption;
    size_t record = 0;

    bool operator==(const DesignPage &) const = default;
};

// The design form: the window being designed.
struct DesignForm
{
    int top = 8, left = 8; // its place on the grey area around it
    int width = 609, height = 265;
    DesignFont font;
    int background = kReferenceBackground;

    bool operator==(const DesignForm &) const = default;
};

// A line of the description the designer does not show, written back unchanged.
struct KeptLine
{
    // What it followed: kAtStart (before the Form line), kAfterForm, or a record index.
    static constexpr long kAtStart = -2, kAfterForm = -1;
    long after = kAtStart;
    QString line;   // the line as stored
    QString script; // the script block that followed it, joined as the designer joins scripts

    bool operator==(const KeptLine &) const = default;
};

class DesignModel
{
public:
    // A new record: texts empty, numbers 0, flags false except ADDITEM, EDITITEM, DELETEITEM.
    static TObjInfo NewRecord();

    // The record of a control name (upper-cased), added when there is none.
    size_t FindOrAddElement(const QString &name);
    // The record of a name, or -1.
    long findRecord(const QString &name) const;

    // Builds the model from a description's text read by the designer's reader. The problems
    // found (repeated names, names no control can have), one line each, come back for the
    // caller to show once.
    QStringList build(const QString &memo);

    // The control of a name, or nullptr.
    const DesignControl *control(const QString &name) const;
    DesignControl *control(const QString &name);
    // The position of a control in the tab order of its container: the controls that take the
    // focus, in the order they were made (on the design form the page control comes first).
    // A control without a container keeps its record's.
    int tabOrder(const DesignControl &c) const;

    // The description designed: kind (FORMS.ID), sub-kind (ID1) and operator (OPER, 0 for the
    // form of all operators), as the administration window chose them.
    QString kind, subKind;
    int oper = 0;
    // The FORMS row the description was loaded from, 0 when none was found; its operator may be
    // another than `oper` (the common row, found by the fallback).
    uint32_t loadedRecNo = 0;
    int loadedOper = 0;

    std::vector<TObjInfo> records;       // one per element, in the order read or made
    TObjInfo formRecord = NewRecord();   // the Form line's
    std::vector<DesignPage> pages;       // in page order
    std::vector<DesignControl> controls; // in the order of creation
    DesignForm form;
    QString leadingScript;      // script lines before the first element, kept before the Form
    std::vector<KeptLine> kept; // in the order read
    size_t recordsRead = 0;
    bool modified = false;
};

// The name a control may have: a Latin letter or "_" first, then Latin letters, digits, "_".
bool IsControlName(const QString &name);

} // namespace lists
