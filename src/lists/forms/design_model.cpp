/*
 * Turns the text of a form description into the model the designer shows, and answers look-ups by
 * name in it. build sorts each element read into the form's own settings, a page, a control, or a
 * kept line that is held as text and not shown. Pages and controls refer to their records by
 * index, and each shown name is used once. Look-ups uppercase only the name they are given, so
 * they find names stored in capitals. Positions, sizes and fonts are limited on the way into the
 * controls.
 */
#include "lists/forms/design_model.h"

#include "common/codepage_text.h"
#include "common/numbers.h"
#include "common/text_routines.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace lists {
namespace {

// The element types the surface shows as controls (pages and the Form line apart).
std::optional<ControlKind> controlKindOf(const QString &type)
{
    // The comparison is exact, case included. Three types share FieldEdit, and editorOf tells them
    // apart afterwards; no value means a page, the FORM line or a type that isn't shown.
    static const std::pair<const char *, ControlKind> kinds[] = {
        {"PANEL", ControlKind::Panel},        {"LABEL", ControlKind::Label},
        {"BEVEL", ControlKind::Bevel},        {"IMAGE", ControlKind::Image},
        {"RICHVIEW", ControlKind::RichView},  {"BITBTN", ControlKind::Button},
        {"MASKEDIT", ControlKind::FieldEdit}, {"COMBOEDIT", ControlKind::FieldEdit},
        {"COMBOBOX", ControlKind::FieldEdit}, {"CHECKBOX", ControlKind::CheckBox},
        {"STRINGGRID", ControlKind::Grid},
    };
    for (const auto &[name, kind] : kinds)
        if (type == QLatin1String(name))
            return kind;
    return std::nullopt;
}

EditorKind editorOf(const QString &type)
{
    if (type == QLatin1String("COMBOEDIT"))
        return EditorKind::LookUp;
    if (type == QLatin1String("COMBOBOX"))
        return EditorKind::DropDown;
    return EditorKind::NoButton;
}

// The kinds that carry a font and a background of their own.
bool hasFont(ControlKind k)
{
    return k == ControlKind::Panel || k == ControlKind::Label || k == ControlKind::FieldEdit ||
           k == ControlKind::CheckBox || k == ControlKind::Grid || k == ControlKind::Button;
}

bool takesAlign(ControlKind k)
{
    return k == ControlKind::Panel || k == ControlKind::Bevel || k == ControlKind::Image ||
           k == ControlKind::RichView;
}

// The kinds that take the focus, and so a place in the tab order.
bool takesFocus(ControlKind k)
{
    return k != ControlKind::Label && k != ControlKind::Bevel && k != ControlKind::Image;
}

// An empty name, a size below 1 and a colour of 0 mean "not set": the name and colour keep
// DesignFont's defaults and the size comes from the form. The form's size is the one known at that
// moment, so a FORM line counts for the elements after it.
DesignFont fontOf(const TObjInfo &r, int formSize)
{
    DesignFont f;
    if (!r.Font.isEmpty())
        f.name = r.Font;
    f.size = r.Size >= 1 ? std::min(r.Size, kLargestFontSize) : formSize;
    if (r.ColorText != 0)
        f.color = r.ColorText;
    f.bold = r.Bold;
    f.italic = r.Italic;
    f.underline = r.Underline;
    return f;
}

// A grid: one column per name of ITEMS; widths from SIZEITEMS, which, when empty, becomes the
// grid's width shared out (each share less 3 and followed by ",") in the record as well.
void buildGrid(DesignControl &c, TObjInfo &r)
{
    // At least 1 even for empty ITEMS, so the division below is never by zero. With ITEMS "A,B,C"
    // and a width of 300, each share is 300 / 3 - 3 = 97 and the record gets "97,97,97,".
    const int columns = common::CountChar(QLatin1Char(','), r.Items) + 1;
    if (r.SizeItems.isEmpty())
        r.SizeItems =
            QString::number(r.Width / columns - 3).append(QLatin1Char(',')).repeated(columns);
    const QStringList widths = common::TrimText(r.SizeItems).split(QLatin1Char(','));
    // Columns without a width of their own stay at 0. Surplus parts are ignored, such as the empty
    // one after the last comma of "97,97,97,".
    c.columnWidths.assign(size_t(columns), 0);
    for (int k = 0; k < columns && k < widths.size(); ++k)
        c.columnWidths[size_t(k)] = int(std::clamp<qint64>(
            common::TextToInt(common::TrimText(widths[k])), -kLargestPlace, kLargestPlace));
    // Raises the height of the control only; the record keeps its own. The caller must have set
    // c.height before.
    c.height = std::max(c.height, 50);
}

int place(int v)
{
    return std::clamp(v, -kLargestPlace, kLargestPlace);
}

// Unlike a position, a size can't be negative: -5 becomes 0 here but stays -5 in place.
int size(int v)
{
    return std::clamp(v, 0, kLargestPlace);
}

} // namespace

// Letters and "_" may stand anywhere, digits only from the second character on: "A1" passes, "1A"
// and an empty name don't.
bool IsControlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool ok = common::IsLatinLetter(c) || c == QLatin1Char('_') ||
                        (i > 0 && c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!ok)
            return false;
    }
    return true;
}

TObjInfo DesignModel::NewRecord()
{
    TObjInfo r;
    r.AddItem = r.EditItem = r.DeleteItem = true;
    return r;
}

// Gives the first record of that name, or -1. It searches the records and not the controls, so a
// record that has no control on the surface is found too.
long DesignModel::findRecord(const QString &name) const
{
    const QString wanted = common::AnsiUpperCase(name);
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Name == wanted)
            return long(i);
    return -1;
}

// Returns an index and not a reference, because adding further records may move them in memory.
size_t DesignModel::FindOrAddElement(const QString &name)
{
    if (const long found = findRecord(name); found >= 0)
        return size_t(found);
    records.push_back(NewRecord());
    records.back().Name = common::AnsiUpperCase(name);
    return records.size() - 1;
}

// The pointer leads into controls, so it must not be held while controls are added or removed;
// null when there is no such name.
const DesignControl *DesignModel::control(const QString &name) const
{
    const QString wanted = common::AnsiUpperCase(name);
    for (const DesignControl &c : controls)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

DesignControl *DesignModel::control(const QString &name)
{
    return const_cast<DesignControl *>(std::as_const(*this).control(name));
}

// Counts the focus-taking controls before this one in its container. Buttons are counted among
// themselves from 1, so the first two get 1 and 2. A control other than a button that has no
// container uses its record's number. The loop stops by address, so c must be the element in
// controls itself, not a copy.
int DesignModel::tabOrder(const DesignControl &c) const
{
    const bool onForm = c.kind == ControlKind::Button;
    if (!onForm && c.container.isEmpty())
        return records[c.record].TabOrder;
    int order = onForm ? 1 : 0; // the page control is the design form's first
    for (const DesignControl &other : controls) {
        if (&other == &c)
            break;
        const bool sameContainer =
            onForm ? other.kind == ControlKind::Button
                   : other.kind != ControlKind::Button && other.container == c.container;
        if (sameContainer && takesFocus(other.kind))
            ++order;
    }
    return order;
}

// Only appends to records, pages, controls and kept, so it expects a model where these are still
// empty. Problems don't stop the reading: the element concerned is kept as text and named in the
// returned list.
QStringList DesignModel::build(const QString &memo)
{
    FormDescription d = ReadFormDescription(memo, FormReader::Designer);
    leadingScript = d.leadingScript;
    recordsRead = d.elements.size();
    QStringList repeated, badNames, tooDeep;
    QSet<QString> told;                 // the names already among the problems
    QHash<QString, size_t> named;       // the name of each element shown -> its record
    QHash<QString, int> containerDepth; // pages 0, a panel one more than its container
    QSet<QString> hidden;               // panels too deep to show, and the panels inside them
    bool formSeen = false;
    // Where the next kept line belongs: at the start, after the FORM line, or after the record
    // with this index.
    long after = KeptLine::kAtStart;

    for (size_t i = 0; i < d.elements.size(); ++i) {
        TObjInfo &r = d.elements[i];
        const std::optional<ControlKind> kind = controlKindOf(r.Type);
        const bool shown = kind || r.Type == QLatin1String("LIST");
        // Only the first FORM line sets up the form; a further one falls through to the kept
        // lines. Sizes of 0 or less leave the form's defaults in place.
        if (r.Type == QLatin1String("FORM") && !formSeen) {
            formSeen = true;
            if (r.Size > 0)
                form.font.size = std::min(r.Size, kLargestFontSize);
            if (r.Height > 0)
                form.height = size(r.Height);
            if (r.Width > 0)
                form.width = size(r.Width);
            formRecord = r;
            after = KeptLine::kAfterForm;
            continue;
        }
        const QString parent = r.Parent.isEmpty() ? QStringLiteral("COM") : r.Parent;
        // True for buttons and for pages, whose parent therefore doesn't decide whether they are
        // shown.
        const bool onForm = kind == ControlKind::Button || !kind;
        if (shown && !IsControlName(r.Name)) {
            // A name goes into the problems once, however many elements carry it; told is shared
            // with the repeated names below.
            if (!told.contains(r.Name))
                badNames << r.Name;
            told.insert(r.Name);
        } else if (shown && named.contains(r.Name)) {
            if (!told.contains(r.Name))
                repeated << r.Name;
            told.insert(r.Name);
            // Written after the element of its name, whatever order saving puts elements in,
            // so that the one shown stays the first of the name when read again.
            kept.push_back({long(named.value(r.Name)), d.lines[i], r.Script});
            continue;
        } else if (shown && !onForm && hidden.contains(parent)) {
            // Inside a panel not shown: kept whole with it.
            if (kind == ControlKind::Panel)
                hidden.insert(r.Name);
        } else if (shown && kind == ControlKind::Panel &&
                   containerDepth.value(parent, 0) + 1 > kDeepestNesting) {
            // A panel on a page has depth 1, a panel inside that one 2, and so on up to
            // kDeepestNesting. Remembering the name here is what keeps its contents off the
            // surface too.
            hidden.insert(r.Name);
            tooDeep << r.Name;
        } else if (shown) {
            // Must come before the move below, which takes the name out of r.
            named.insert(r.Name, records.size());
            const size_t index = records.size();
            records.push_back(std::move(r));
            TObjInfo &rec = records.back();
            after = long(index);
            if (!kind) {
                pages.push_back({rec.Name, rec.Caption, index});
                containerDepth.insert(rec.Name, 0);
                continue;
            }
            DesignControl c;
            c.name = rec.Name;
            c.kind = *kind;
            c.record = index;
            // A container counts only if it was read earlier and is shown; otherwise container
            // stays empty, and tabOrder falls back on the record's number.
            if (c.kind != ControlKind::Button && containerDepth.contains(parent))
                c.container = parent;
            if (c.kind == ControlKind::Panel)
                containerDepth.insert(c.name, containerDepth.value(c.container, 0) + 1);
            // The limits apply to the control; the record keeps the numbers as read.
            c.left = place(rec.Left);
            c.top = place(rec.Top);
            c.width = size(rec.Width);
            c.height = size(rec.Height);
            c.font = hasFont(c.kind) ? fontOf(rec, form.font.size) : DesignFont{};
            // A colour of 0 means none is set. Buttons have a font but keep the default
            // background.
            if (hasFont(c.kind) && c.kind != ControlKind::Button && rec.Color != 0)
                c.background = rec.Color;
            c.caption = rec.Caption;
            // A backslash in a label's caption stands for a line break. Only the control's copy is
            // changed.
            if (c.kind == ControlKind::Label)
                c.caption.replace(QLatin1Char('\\'), QLatin1Char('\n'));
            if (c.kind == ControlKind::FieldEdit)
                c.editor = editorOf(rec.Type);
            if (takesAlign(c.kind) && rec.Align >= 1 && rec.Align <= 5)
                c.align = rec.Align;
            // Comes after the height is set, because buildGrid may raise it, and takes the record
            // because it may fill in SizeItems.
            if (c.kind == ControlKind::Grid)
                buildGrid(c, rec);
            controls.push_back(std::move(c));
            continue;
        }
        // Reached by bad names, panels nested too deep, contents of hidden panels and types that
        // aren't shown. The line is tied to the last element taken over before it.
        kept.push_back({after, d.lines[i], r.Script});
    }

    QStringList problems;
    for (const QString &name : repeated)
        problems << QStringLiteral("В описании формы повторяется элемент ") + name;
    for (const QString &name : badNames)
        problems << QStringLiteral("В описании формы неверное имя элемента ") + name;
    for (const QString &name : tooDeep)
        problems << QStringLiteral("В описании формы панель %1 вложена глубже %2 уровней: она и "
                                   "все, что в ней, не показаны и сохранятся как были")
                        .arg(name)
                        .arg(kDeepestNesting);
    return problems;
}

} // namespace lists
