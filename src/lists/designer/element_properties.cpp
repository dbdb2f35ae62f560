/*
 * Translates between the design model and PropertiesView, the plain values that the properties
 * window edits. InitProperties() fills a view for a target, OutChanged() changes the book when
 * another output is chosen, and ApplyProperties() writes the view back. An element's values live
 * twice, in its DesignControl and in its TObjInfo record, and both have to be updated together.
 * The target carries the record's index, which must still be valid when the view is applied. Fonts
 * and backgrounds bypass the view and are read and set directly in the model.
 */
#include "lists/designer/element_properties.h"

#include "common/codepage_text.h"
#include "common/field_types.h"

#include <algorithm>

namespace lists {
namespace {

// The items of "Тип", in the order of FieldTypeIndex.
const char *const kTypeItems[] = {"Числовой", "Символьный", "Дата", "Логический"};

// Compares without regard to case and returns the first match, or nullptr for an element that is
// no field of the dictionary. The pointer leads into the vector and lasts only as long as it is
// unchanged.
const FieldRow *findField(const std::vector<FieldRow> &dictionary, const QString &name)
{
    const QString wanted = common::AnsiUpperCase(name);
    for (const FieldRow &row : dictionary)
        if (common::AnsiUpperCase(row.name) == wanted)
            return &row;
    return nullptr;
}

void fillForm(PropertiesView &v, const QString &formCaption)
{
    v.object = QStringLiteral("Форма");
    v.name = QStringLiteral("Основная форма");
    v.text = formCaption;
    v.coordinatesShown = false;
    v.backgroundEnabled = false;
}

void fillPage(PropertiesView &v, const DesignModel &model, const DesignTarget &t)
{
    v.text = model.records[t.record].Caption;
    v.textEditable = true;
    v.coordinatesShown = false;
    v.fontEnabled = v.backgroundEnabled = false;
    v.pageNumberShown = true;
    // The number shown is the page's place in model.pages counted from 1, so the second page shows
    // 2; applyPage() subtracts the 1 again.
    for (size_t i = 0; i < model.pages.size(); ++i)
        if (model.pages[i].name == t.name)
            v.pageNumber = int(i) + 1;
}

void fillType(PropertiesView &v, const TObjInfo &r, const std::vector<FieldRow> &dictionary)
{
    v.mask = r.EditMask;
    // The mask belongs to the element's record, but type, length and decimals come from the
    // dictionary. Without a field of that name they keep the view's defaults.
    if (const FieldRow *f = findField(dictionary, r.Name)) {
        v.type = QString::fromUtf8(kTypeItems[common::FieldTypeIndex(f->type)]);
        v.length = QString::number(f->width);
        v.decimals = QString::number(f->decimals);
        v.typeControlsEnabled = f->type != QLatin1String("D") && f->type != QLatin1String("L");
    }
}

void fillElement(PropertiesView &v, const DesignModel &model, const DesignTarget &t,
                 const std::vector<FieldRow> &dictionary)
{
    // Dereferenced without a test: InitProperties() calls this only after finding the control.
    const DesignControl &c = *model.control(t.name);
    const TObjInfo &r = model.records[t.record];
    // Both pages start as shown, and the branches below take them away by kind, so this has to
    // stay ahead of them.
    v.typePage = v.extraPage = true;
    if (c.kind == ControlKind::FieldEdit) {
        // An enumeration wins over a reference book when the record has both. UseSprav alone is
        // enough: with an empty Sprav the choice is still Enumeration, and OutChanged() leaves the
        // book empty.
        v.out = r.UseSprav || !r.Sprav.isEmpty() ? OutChoice::Enumeration
                : !r.ButtonSprav.isEmpty()       ? OutChoice::ReferenceBook
                                                 : OutChoice::AsType;
        OutChanged(v, model, v.out);
    }
    v.top = r.Top;
    v.left = r.Left;
    v.width = r.Width;
    v.height = r.Height;
    fillType(v, r, dictionary);
    if (c.kind == ControlKind::Label || c.kind == ControlKind::Panel ||
        c.kind == ControlKind::RichView)
        v.typePage = false;
    if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::Panel ||
        c.kind == ControlKind::Button) {
        v.textEditable = true;
        v.text = r.Caption;
    } else if (c.kind == ControlKind::Label) {
        v.textEditable = true;
        // A label shows the control's caption, not the record's; applyElement() later writes the
        // text to both.
        v.text = c.caption;
    }
    v.dropDownShown = c.kind == ControlKind::FieldEdit && c.editor == EditorKind::DropDown;
    v.dropDownCount = r.DropDownCount;
    v.readOnly = r.ReadOnly;
    v.kladrOn = !r.Kladr.isEmpty();
    v.kladr = r.Kladr;
    if (c.kind == ControlKind::Button) {
        v.typePage = v.extraPage = false;
        v.actionPage = true;
        v.script = r.Script;
        v.actionReport = r.ActionReport;
    }
    if (c.kind == ControlKind::RichView) {
        v.richNumberShown = true;
        v.richNumber = r.Number;
        v.kladrShown = false;
    }
    v.hint = r.Hint;
}

EditorKind editorFor(const PropertiesView &v)
{
    // The order decides: an active Kladr value wins over any book, and without a book there is no
    // button whatever the output choice. Enumeration with a book gives DropDown, but with an empty
    // book NoButton.
    if (!v.kladr.isEmpty() && v.kladrOn)
        return EditorKind::LookUp;
    if (v.book.isEmpty())
        return EditorKind::NoButton;
    if (v.out == OutChoice::Enumeration)
        return EditorKind::DropDown;
    if (v.out == OutChoice::ReferenceBook)
        return EditorKind::Search;
    return EditorKind::NoButton;
}

QString typeOf(EditorKind k)
{
    switch (k) {
    case EditorKind::NoButton:
        return QStringLiteral("MASKEDIT");
    case EditorKind::DropDown:
        return QStringLiteral("COMBOBOX");
    case EditorKind::LookUp:
    case EditorKind::Search:
        break;
    }
    // LookUp and Search share one stored type, so the type alone does not tell them apart; the
    // record's Kladr and ButtonSprav do.
    return QStringLiteral("COMBOEDIT");
}

void applyPage(FormDesigner &designer, const PropertiesView &v)
{
    DesignModel &model = designer.model();
    auto it = std::find_if(model.pages.begin(), model.pages.end(),
                           [&](const DesignPage &p) { return p.name == v.target.name; });
    if (it == model.pages.end())
        return;
    // A copy, because the erase below invalidates the iterator.
    DesignPage page = *it;
    page.caption = v.text;
    model.records[page.record].Caption = v.text;
    model.pages.erase(it);
    // Clamped after the erase, so the upper bound is the place behind the last remaining page.
    // With pages A, B, C, moving B to number 3 leaves A, C and gives min(2, 2) = 2, hence A, C, B.
    // A number of 0 goes to the front and 99 to the end.
    const int at = std::clamp(v.pageNumber - 1, 0, int(model.pages.size()));
    model.pages.insert(model.pages.begin() + at, page);
    // The moved page stays the active one under its new index.
    designer.setActivePage(at);
}

void applyElement(DesignModel &model, const PropertiesView &v)
{
    DesignControl *c = model.control(v.target.name);
    // The view can outlive its control, so a name the model no longer has changes nothing.
    if (!c)
        return;
    TObjInfo &r = model.records[v.target.record];
    c->top = r.Top = v.top;
    c->left = r.Left = v.left;
    c->width = r.Width = v.width;
    c->height = r.Height = v.height;
    if (c->kind == ControlKind::CheckBox || c->kind == ControlKind::Button ||
        c->kind == ControlKind::Panel || c->kind == ControlKind::Label)
        c->caption = v.text;
    r.Hint = v.hint;
    // Switching Kladr off erases the stored value; a later InitProperties() derives the switch
    // from whether the value is empty.
    r.Kladr = v.kladrOn ? v.kladr : QString();
    r.DropDownCount = v.dropDownCount;
    r.EditMask = v.mask;
    // Only a text the window showed is written back: a grid's or a field's CAPTION, which it
    // does not show, stays as it was.
    if (v.textEditable)
        r.Caption = v.text;
    r.ReadOnly = v.readOnly;
    r.UseSprav = v.out == OutChoice::Enumeration;
    if (c->kind == ControlKind::FieldEdit) {
        // The book goes into one of the two fields and the other is emptied, so an old choice
        // cannot win when the record is read again. With no Kladr, reference book X gives an empty
        // Sprav, ButtonSprav X, the Search editor and type COMBOEDIT.
        r.Sprav = v.out == OutChoice::Enumeration ? v.book : QString();
        r.ButtonSprav = v.out == OutChoice::ReferenceBook ? v.book : QString();
        c->editor = editorFor(v);
        // The stored type follows from the editor just chosen, so the two have to be set in this
        // order.
        r.Type = typeOf(c->editor);
    }
    if (c->kind == ControlKind::Button) {
        r.Script = v.script;
        r.ActionReport = v.actionReport;
    }
    if (c->kind == ControlKind::RichView)
        r.Number = v.richNumber;
}

// Returns nullptr for the form and for pages as well as for a control that is gone; the font and
// background functions build on this.
const DesignControl *controlOf(const DesignModel &model, const DesignTarget &t)
{
    return t.kind == DesignTarget::Control ? model.control(t.name) : nullptr;
}

} // namespace

QString ElementKindCaption(const QString &type)
{
    static const std::pair<const char *, const char *> words[] = {
        {"COMBOBOX", "Выпадающий список"},
        {"LIST", "Лист"},
        {"COMBOEDIT", "Поле ввода"},
        {"MASKEDIT", "Поле ввода"},
        {"LABEL", "Текст"},
        {"CHECKBOX", "Флажок"},
        {"BEVEL", "Рамка"},
        {"PANEL", "Панель"},
        {"IMAGE", "Картинка"},
        {"RICHVIEW", "Гипертекст"},
        {"BITBTN", "Кнопка"},
        {"FORM", "Форма"},
    };
    // The type is matched in any case; an unknown one gives an empty caption.
    const QString t = common::AnsiUpperCase(type);
    for (const auto &[key, text] : words)
        if (t == QLatin1String(key))
            return QString::fromUtf8(text);
    return {};
}

QString OutFilter(OutChoice out)
{
    switch (out) {
    case OutChoice::Enumeration:
        return QStringLiteral("ENU");
    case OutChoice::ReferenceBook:
        return QStringLiteral("SPR");
    case OutChoice::AsType:
        break;
    }
    // AsType has no book to look up, so its filter is empty.
    return {};
}

PropertiesView InitProperties(const DesignModel &model, const DesignTarget &target,
                              const std::vector<FieldRow> &dictionary, const QString &formCaption)
{
    PropertiesView v;
    v.target = target;
    switch (target.kind) {
    case DesignTarget::None:
        return v;
    case DesignTarget::Form:
        fillForm(v, formCaption);
        v.caption = QStringLiteral("Свойства: Форма \"Основная форма\"");
        return v;
    case DesignTarget::Page:
    case DesignTarget::Control:
        break;
    }
    // The form and an empty target have returned above, so the record index is used only for pages
    // and controls.
    const TObjInfo &r = model.records[target.record];
    v.object = ElementKindCaption(r.Type);
    v.name = r.Name;
    if (target.kind == DesignTarget::Page)
        fillPage(v, model, target);
    else if (model.control(target.name))
        fillElement(v, model, target, dictionary);
    // A button is titled by its text and other targets by their name: one with the caption
    // "Печать" gives Свойства: Кнопка "Печать".
    const bool button =
        controlOf(model, target) && controlOf(model, target)->kind == ControlKind::Button;
    v.caption = QStringLiteral("Свойства: ") + v.object + QStringLiteral(" \"") +
                (button ? v.text : v.name) + QLatin1Char('"');
    return v;
}

void OutChanged(PropertiesView &view, const DesignModel &model, OutChoice out)
{
    view.out = out;
    // The book is taken from the record and not from the view, so a book chosen but not yet
    // applied is lost when the output changes, and changing back brings the stored one. The model
    // itself is not touched.
    view.book.clear();
    if (view.target.kind != DesignTarget::Control)
        return;
    const TObjInfo &r = model.records[view.target.record];
    if (out == OutChoice::Enumeration)
        view.book = r.Sprav;
    else if (out == OutChoice::ReferenceBook)
        view.book = r.ButtonSprav;
}

void ApplyProperties(FormDesigner &designer, const PropertiesView &view)
{
    // The form has no branch, as its view holds nothing to write back; its font goes through
    // SetFont().
    if (view.target.kind == DesignTarget::Page)
        applyPage(designer, view);
    else if (view.target.kind == DesignTarget::Control)
        applyElement(designer.model(), view);
}

bool TakesFont(const DesignModel &model, const DesignTarget &target)
{
    if (target.kind == DesignTarget::Form)
        return true;
    const DesignControl *c = controlOf(model, target);
    return c && (c->kind == ControlKind::Label || c->kind == ControlKind::Panel ||
                 c->kind == ControlKind::FieldEdit || c->kind == ControlKind::CheckBox ||
                 c->kind == ControlKind::Button);
}

// The same kinds as in TakesFont(), but without the form, whose view has the background disabled.
bool TakesBackground(const DesignModel &model, const DesignTarget &target)
{
    const DesignControl *c = controlOf(model, target);
    return c && (c->kind == ControlKind::Label || c->kind == ControlKind::Panel ||
                 c->kind == ControlKind::FieldEdit || c->kind == ControlKind::CheckBox ||
                 c->kind == ControlKind::Button);
}

DesignFont FontOf(const DesignModel &model, const DesignTarget &target)
{
    if (const DesignControl *c = controlOf(model, target))
        return c->font;
    // Also the answer for a page or a control that is gone, not only for the form.
    return model.form.font;
}

int BackgroundOf(const DesignModel &model, const DesignTarget &target)
{
    if (const DesignControl *c = controlOf(model, target))
        return c->background;
    return model.form.background;
}

void SetFont(DesignModel &model, const DesignTarget &target, const DesignFont &font)
{
    // Besides refusing kinds without a font, this guarantees that the control exists when it is
    // dereferenced below.
    if (!TakesFont(model, target))
        return;
    if (target.kind == DesignTarget::Form)
        model.form.font = font;
    else
        model.control(target.name)->font = font;
}

void SetBackground(DesignModel &model, const DesignTarget &target, int stored)
{
    // TakesBackground() is true only for an existing control, so the pointer is not null here.
    if (TakesBackground(model, target))
        model.control(target.name)->background = stored;
}

std::vector<FieldListItem> FieldListItems(const DesignModel &model,
                                          const std::vector<FieldRow> &dictionary)
{
    std::vector<FieldListItem> items;
    for (const FieldRow &row : dictionary)
        if (!NameOnSurface(model, row.name))
            items.push_back({row.recNo, row.comment.isEmpty() ? row.name : row.comment});
    return items;
}

FieldInfo FieldInfoOf(const FieldRow &row)
{
    FieldInfo info;
    info.name = row.name;
    info.type = common::FieldTypeName(row.type);
    info.length = QString::number(row.width);
    // Only a numeric field shows decimals: width 10 with 2 decimals gives "10,2", while a
    // character field of width 10 gives "10".
    if (row.type == QLatin1String("N"))
        info.length += QLatin1Char(',') + QString::number(row.decimals);
    return info;
}

} // namespace lists
