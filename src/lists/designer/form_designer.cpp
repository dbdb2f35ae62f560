/*
 * Carries out the edits made on the design surface directly in the shared DesignModel and keeps
 * the editor's own state: active page, armed tool or field, selection and drag start. ArmTool or
 * ArmField reserves a name in pending_, and the next MouseDown turns it into controls through
 * place or dropField, both of which build on addControl. SelectControl keeps the selection inside
 * one container, and moving and sizing depend on that. BeginDrag must come before DragTo, which
 * works from the geometry saved there. Geometry changes go to the controls first and reach the
 * element records when PropertiesTarget is called.
 */
#include "lists/designer/form_designer.h"

#include "common/codepage_text.h"
#include "common/messenger.h"

#include <Qt>

#include <algorithm>

namespace lists {
namespace {

// The highest number tried after a prefix, both for new elements and for the labels of fields.
constexpr int kFreeNames = 100;

const char *const kProtectedButtons[] = {"BITBTN1", "BITBTN2"};

QString upper(const QString &name)
{
    return common::AnsiUpperCase(name);
}

QRect rectOf(const DesignControl &c)
{
    return {c.left, c.top, c.width, c.height};
}

// The kinds whose record carries a font, and a background.
bool recordsFont(ControlKind k)
{
    // Bevel, Image, RichView and FieldEdit are left out, so PropertiesTarget doesn't touch the
    // font in their records.
    return k == ControlKind::Panel || k == ControlKind::Grid || k == ControlKind::Label ||
           k == ControlKind::CheckBox || k == ControlKind::Button;
}

bool recordsBackground(ControlKind k)
{
    return recordsFont(k) && k != ControlKind::Button;
}

// One edge moved by d and held inside [low, high].
int moved(int edge, int d, int low, int high)
{
    // std::clamp is undefined when low exceeds high, so high is raised to low first. Edge 390
    // moved by 30 within [11, 400] gives 400.
    return std::clamp(edge + d, low, std::max(low, high));
}

} // namespace

QString ToolPrefix(InsertTool tool)
{
    switch (tool) {
    case InsertTool::Panel:
        return QStringLiteral("PANEL");
    case InsertTool::Label:
        return QStringLiteral("LABEL");
    case InsertTool::Button:
        return QStringLiteral("BITBTN");
    case InsertTool::Bevel:
        return QStringLiteral("Bevel");
    case InsertTool::Image:
        return QStringLiteral("IMAGE");
    case InsertTool::RichView:
        return QStringLiteral("RichView");
    case InsertTool::None:
        break;
    }
    return {};
}

FormDesigner::FormDesigner(DesignModel &model, common::Messenger &messenger)
    : model_(model), messenger_(messenger)
{
    textSize = [](const QString &text, const DesignFont &) {
        return QSize(6 * int(text.size()), 13);
    };
    if (!model_.pages.empty())
        activePage_ = 0;
}

// ---- pages ----

void FormDesigner::setActivePage(int index)
{
    // An index outside the pages is ignored and the current page stays active.
    if (index >= 0 && index < int(model_.pages.size()))
        activePage_ = index;
}

QString FormDesigner::AddPage(QObject *at)
{
    const QString name = FreeName(QStringLiteral("LIST"));
    if (name.isEmpty()) {
        messenger_.WarningBox(at, QStringLiteral("Нет свободного имени для LIST"));
        return {};
    }
    // mid(4) drops the "LIST" prefix, so LIST3 gets the caption "Новый лист 3".
    const QString caption = QStringLiteral("Новый лист ") + name.mid(4);
    const size_t record = model_.FindOrAddElement(name);
    model_.records[record].Type = QStringLiteral("LIST");
    model_.records[record].Caption = caption;
    // The new page goes right after the active one and becomes active itself; the pages behind it
    // move up by one.
    const int index = activePage_ + 1;
    model_.pages.insert(model_.pages.begin() + index, DesignPage{name, caption, record});
    activePage_ = index;
    // Every change of the surface is one the closing question must not let go unsaved.
    model_.modified = true;
    return name;
}

bool FormDesigner::DeletePage(QObject *at)
{
    if (activePage_ < 0 || model_.pages.empty())
        return false;
    if (activePage_ == 0) {
        messenger_.AttentionBox(at, QStringLiteral("Нельзя удалять первый лист"));
        return false;
    }
    // A copy, because the page's name and record are still needed while the vector is being
    // changed.
    const DesignPage page = model_.pages[size_t(activePage_)];
    if (!messenger_.ConfirmBox(at, QStringLiteral("Удалить лист \"") +
                                       model_.records[page.record].Caption +
                                       QStringLiteral("\" ?")))
        return false;
    Detach();
    // The page is not a control itself, but its name is the container of the controls on it, so
    // this call takes them and whatever lies on their panels.
    removeControl(page.name);
    model_.pages.erase(model_.pages.begin() + activePage_);
    // The index stays, so the following page becomes active. When the last of three pages goes,
    // index 2 falls to 1.
    activePage_ = std::min(activePage_, int(model_.pages.size()) - 1);
    model_.modified = true;
    return true;
}

// ---- names ----

bool NameOnSurface(const DesignModel &model, const QString &name)
{
    // Pages and controls share one set of names, held in upper case, so the wanted name is
    // converted before comparing.
    const QString wanted = upper(name);
    return model.control(wanted) ||
           std::any_of(model.pages.begin(), model.pages.end(),
                       [&](const DesignPage &p) { return p.name == wanted; });
}

bool FormDesigner::nameTaken(const QString &name) const
{
    return NameOnSurface(model_, name);
}

// Takes the lowest free number: with LABEL1 and LABEL3 on the surface the answer is LABEL2. An
// empty result means that all 100 numbers are taken, and callers must check for it.
QString FormDesigner::FreeName(const QString &prefix) const
{
    for (int n = 1; n <= kFreeNames; ++n) {
        const QString name = upper(prefix) + QString::number(n);
        if (!nameTaken(name))
            return name;
    }
    return {};
}

// ---- insert tools and placing ----

bool FormDesigner::ArmTool(InsertTool tool, QObject *at)
{
    // The earlier tool or field is dropped before the name is looked for, so a failed call leaves
    // nothing armed.
    Detach();
    armed_ = {};
    tool_ = InsertTool::None;
    pending_.clear();
    const QString name = FreeName(ToolPrefix(tool));
    if (name.isEmpty()) {
        messenger_.WarningBox(at, QStringLiteral("Нет свободного имени для ") + ToolPrefix(tool));
        return false;
    }
    tool_ = tool;
    pending_ = name;
    return true;
}

bool FormDesigner::MouseDown(const QString &container, int x, int y, QObject *at)
{
    Detach();
    // Success is judged by the number of controls, since place and dropField return nothing and
    // may refuse the click.
    const size_t before = model_.controls.size();
    // A tool and a field are never armed together: ArmTool clears armed_, and ArmField resets
    // tool_.
    if (tool_ != InsertTool::None)
        place(container, x, y, at);
    else if (armed_.recNo != 0 && !pending_.isEmpty())
        dropField(container, x, y);
    return model_.controls.size() > before;
}

void FormDesigner::CancelAll()
{
    Detach();
    tool_ = InsertTool::None;
    pending_.clear();
    armed_ = {};
}

bool FormDesigner::isPanel(const QString &name) const
{
    const DesignControl *c = name.isEmpty() ? nullptr : model_.control(name);
    return c && c->kind == ControlKind::Panel;
}

// A click on a panel puts the new control on that panel; a click on any other control or on the
// page itself counts as the active page. An empty result means there is no valid active page, and
// the callers then place nothing.
QString FormDesigner::containerFor(const QString &clicked) const
{
    if (isPanel(clicked))
        return upper(clicked);
    if (activePage_ >= 0 && activePage_ < int(model_.pages.size()))
        return model_.pages[size_t(activePage_)].name;
    return {};
}

DesignFont FormDesigner::fontOf(const QString &container) const
{
    if (const DesignControl *c = container.isEmpty() ? nullptr : model_.control(container))
        return c->font;
    // A page has no entry among the controls, so what lies directly on a page or on the form takes
    // the form's font.
    return model_.form.font;
}

// Creates the control and fills its record together, so both start with the same geometry. The
// reference returned points into model_.controls and is valid only until the next control is
// added; use it before calling this again.
DesignControl &FormDesigner::addControl(ControlKind kind, const QString &name, const QString &type,
                                        const QString &container, QRect geometry)
{
    const size_t record = model_.FindOrAddElement(name);
    TObjInfo &r = model_.records[record];
    r.Type = type;
    // Buttons belong to the form and not to a page or panel: their container is empty and the
    // record's Parent is not written.
    if (kind != ControlKind::Button)
        r.Parent = container;
    r.Left = geometry.left();
    r.Top = geometry.top();
    r.Width = geometry.width();
    r.Height = geometry.height();
    DesignControl c;
    c.name = upper(name);
    c.kind = kind;
    c.container = kind == ControlKind::Button ? QString() : container;
    c.left = geometry.left();
    c.top = geometry.top();
    c.width = geometry.width();
    c.height = geometry.height();
    c.font = fontOf(c.container);
    c.record = record;
    model_.controls.push_back(std::move(c));
    return model_.controls.back();
}

void FormDesigner::place(const QString &clicked, int x, int y, QObject *at)
{
    if (pending_.isEmpty())
        return;
    const QString name = pending_;
    // Sets the caption in the control and in its record at once; the generated name serves as the
    // first caption.
    const auto captioned = [&](DesignControl &c) {
        c.caption = name;
        model_.records[c.record].Caption = name;
    };
    switch (tool_) {
    case InsertTool::Panel: {
        if (isPanel(clicked)) {
            messenger_.AttentionBox(at, QStringLiteral("Нельзя положить панель на панель"));
            // This return, like the others before the switch ends, skips the clearing below, so
            // the tool and its name stay armed for another click.
            return;
        }
        if (activePage_ < 0)
            return;
        captioned(addControl(ControlKind::Panel, name, QStringLiteral("PANEL"),
                             model_.pages[size_t(activePage_)].name, QRect(x, y, 180, 60)));
        break;
    }
    case InsertTool::Label: {
        const QString container = containerFor(clicked);
        if (container.isEmpty())
            return;
        const QSize size = textSize(name, fontOf(container));
        captioned(addControl(ControlKind::Label, name, QStringLiteral("LABEL"), container,
                             QRect(QPoint(x, y), size)));
        break;
    }
    case InsertTool::Button:
        captioned(addControl(ControlKind::Button, name, QStringLiteral("BITBTN"), {},
                             QRect(x, y, 75, 25)));
        break;
    case InsertTool::Bevel:
    case InsertTool::Image:
    case InsertTool::RichView: {
        const QString container = containerFor(clicked);
        if (container.isEmpty())
            return;
        const ControlKind kind = tool_ == InsertTool::Bevel   ? ControlKind::Bevel
                                 : tool_ == InsertTool::Image ? ControlKind::Image
                                                              : ControlKind::RichView;
        const QString type = tool_ == InsertTool::Bevel   ? QStringLiteral("BEVEL")
                             : tool_ == InsertTool::Image ? QStringLiteral("IMAGE")
                                                          : QStringLiteral("RICHVIEW");
        addControl(kind, name, type, container, QRect(x, y, 50, 50));
        break;
    }
    case InsertTool::None:
        return;
    }
    const bool label = tool_ == InsertTool::Label;
    // Each arming places one element; the tool has to be armed again for the next.
    tool_ = InsertTool::None;
    pending_.clear();
    model_.modified = true;
    if (label) {
        // shift is switched off for the call so that the label becomes the whole selection, then
        // the user's state is put back.
        const bool held = shift;
        shift = false;
        SelectControl(name);
        shift = held;
    }
}

// ---- fields ----

bool FormDesigner::ArmField(const FieldRow &field, QObject *at)
{
    // A record number of 0 marks "no field", both here and in MouseDown and armedCaption. On
    // either refusal whatever was armed before stays armed.
    if (field.recNo == 0)
        return false;
    // Any control of that name, not only a field's: no second control may take a name.
    if (nameTaken(field.name)) {
        messenger_.AttentionBox(at, QStringLiteral("Поле \"") + field.name +
                                        QStringLiteral("\" уже есть на форме"));
        return false;
    }
    tool_ = InsertTool::None;
    pending_ = upper(field.name);
    armed_ = field;
    return true;
}

QString FormDesigner::armedCaption() const
{
    if (armed_.recNo == 0)
        return {};
    return armed_.comment.isEmpty() ? armed_.name : armed_.comment;
}

// Type "L" becomes a single check box with the field's comment as its caption. Any other type
// becomes a label and an edit beside it, where the edit bears the field's name. The field stays
// armed when there is no container or no free label name.
void FormDesigner::dropField(const QString &clicked, int x, int y)
{
    const QString container = containerFor(clicked);
    if (container.isEmpty())
        return;
    // Copied because armed_ is reset at the end.
    const FieldRow field = armed_;
    const QString name = upper(field.name);
    const DesignFont font = fontOf(container);
    if (field.type == QLatin1String("L")) {
        const int width = textSize(field.comment, font).width() + 20;
        DesignControl &box = addControl(ControlKind::CheckBox, name, QStringLiteral("CHECKBOX"),
                                        container, QRect(x, y, width, 24));
        box.caption = field.comment;
        model_.records[box.record].Caption = field.comment;
    } else {
        QString label = QStringLiteral("LAB_") + name;
        // Tries LAB_NAME, then LAB_NAME_1 to LAB_NAME_100. Pass 101 empties the label, which is
        // the sign below that nothing was free. This is settled before any control is added, so a
        // failure leaves no half of the pair behind.
        for (int n = 1; nameTaken(label) && n <= kFreeNames + 1; ++n)
            label = n <= kFreeNames ? QStringLiteral("LAB_%1_%2").arg(name).arg(n) : QString();
        if (label.isEmpty()) {
            messenger_.WarningBox(nullptr, QStringLiteral("Нет свободного имени для LAB_") + name);
            return;
        }
        const QSize labelSize = textSize(field.comment, font);
        // The label sits 4 pixels lower than the edit, which is 21 high, to bring their texts
        // closer to one line.
        DesignControl &l = addControl(ControlKind::Label, label, QStringLiteral("LABEL"), container,
                                      QRect(QPoint(x, y + 4), labelSize));
        l.caption = field.comment;
        model_.records[l.record].Caption = field.comment;
        const int w = textSize(QStringLiteral("X"), DesignFont{}).width();
        // The field's width in characters times the width of "X", held between 100 and 500. At 6
        // pixels a character, width 10 gives 60 and becomes 100, 30 gives 180, and 100 gives 600
        // and becomes 500.
        const int width = std::min(std::max(field.width * w, 100), 500);
        DesignControl &edit = addControl(ControlKind::FieldEdit, name, QStringLiteral("MASKEDIT"),
                                         container, QRect(x + labelSize.width() + 5, y, width, 21));
        edit.caption = name;
        edit.editor = EditorKind::NoButton;
        // The first call replaces the selection with the label, and the second, with shift on,
        // adds the edit, so the pair can be dragged together. The label is first in the selection,
        // which makes it the one PropertiesTarget reports.
        const bool held = shift;
        shift = false;
        SelectControl(label);
        shift = true;
        SelectControl(name);
        shift = held;
    }
    pending_.clear();
    armed_ = {};
    model_.modified = true;
}

// ---- selection ----

void FormDesigner::Detach()
{
    selection_.clear();
    formSelected_ = false;
}

bool FormDesigner::isSelected(const QString &name) const
{
    return std::find(selection_.begin(), selection_.end(), upper(name)) != selection_.end();
}

QString FormDesigner::containerOfSelection() const
{
    if (selection_.empty())
        return {};
    // The first control speaks for all, since SelectControl doesn't let controls of different
    // containers be selected together.
    const DesignControl *c = model_.control(selection_.front());
    return c ? c->container : QString();
}

void FormDesigner::SelectControl(const QString &name)
{
    model_.modified = true;
    // An empty name stands for the form, here as in geometryOf and applyGeometry.
    if (name.isEmpty()) {
        Detach();
        formSelected_ = true;
        return;
    }
    const DesignControl *c = model_.control(name);
    if (!c)
        return;
    // With shift the control joins the selection only if the form isn't selected and the container
    // is the same; otherwise the selection starts anew. Shift on a control already selected
    // changes nothing.
    if (!shift || formSelected_ || (!selection_.empty() && containerOfSelection() != c->container))
        Detach();
    if (!isSelected(c->name))
        selection_.push_back(c->name);
}

// ---- moving and sizing ----

QSize FormDesigner::containerSize(const QString &container) const
{
    const QSize form(model_.form.width, model_.form.height);
    if (container.isEmpty())
        return form;
    if (const DesignControl *c = model_.control(container))
        return {c->width, c->height};
    // Any other name is taken for a page, whose area is the form's size less the page frame.
    return form - pageFrame;
}

QRect FormDesigner::geometryOf(const QString &name) const
{
    if (name.isEmpty())
        return {model_.form.left, model_.form.top, model_.form.width, model_.form.height};
    const DesignControl *c = model_.control(name);
    return c ? rectOf(*c) : QRect();
}

// Writes to the form or the control and leaves the element record alone; PropertiesTarget brings
// the record up to date.
void FormDesigner::applyGeometry(const QString &name, QRect r)
{
    if (name.isEmpty()) {
        model_.form.left = r.left();
        model_.form.top = r.top();
        model_.form.width = r.width();
        model_.form.height = r.height();
        return;
    }
    if (DesignControl *c = model_.control(name)) {
        c->left = r.left();
        c->top = r.top();
        c->width = r.width();
        c->height = r.height();
    }
}

void FormDesigner::BeginDrag()
{
    // Saves the starting rectangles in the order of selection_, because DragTo pairs them with the
    // names by index.
    dragStart_.clear();
    if (formSelected_)
        dragStart_.push_back(geometryOf({}));
    for (const QString &name : selection_)
        dragStart_.push_back(geometryOf(name));
}

void FormDesigner::DragTo(Grip grip, int dx, int dy)
{
    std::vector<QString> names = selection_;
    if (formSelected_)
        names = {QString()};
    // A count that differs from the saved one means the selection changed since BeginDrag, and the
    // rectangles would go to the wrong controls.
    if (names.size() != dragStart_.size())
        return;
    const QSize area = formSelected_ ? greyArea : containerSize(containerOfSelection());
    if (grip == Grip::Move) {
        // The whole selection moves by one delta, held so that every control stays inside.
        int lowX = INT_MIN, highX = INT_MAX, lowY = INT_MIN, highY = INT_MAX;
        for (const QRect &r : dragStart_) {
            lowX = std::max(lowX, -r.left());
            highX = std::min(highX, area.width() - r.left() - r.width());
            lowY = std::max(lowY, -r.top());
            highY = std::min(highY, area.height() - r.top() - r.height());
        }
        // With an area 400 wide and a control at 10 with width 100, dx is held in [-10, 290]. For
        // a control wider than the area the lower limit wins, which puts its left edge at 0.
        dx = std::max(lowX, std::min(dx, highX));
        dy = std::max(lowY, std::min(dy, highY));
        for (size_t i = 0; i < names.size(); ++i)
            applyGeometry(names[i], dragStart_[i].translated(dx, dy));
        model_.modified = true;
        return;
    }
    const bool left = grip == Grip::TopLeft || grip == Grip::Left || grip == Grip::BottomLeft;
    const bool right = grip == Grip::TopRight || grip == Grip::Right || grip == Grip::BottomRight;
    const bool top = grip == Grip::TopLeft || grip == Grip::Top || grip == Grip::TopRight;
    const bool bottom =
        grip == Grip::BottomLeft || grip == Grip::Bottom || grip == Grip::BottomRight;
    for (size_t i = 0; i < names.size(); ++i) {
        // Sizes are worked out from the saved rectangle, so dx and dy are totals since BeginDrag
        // and repeated calls don't add up. Each control is limited on its own here, unlike in a
        // move.
        const QRect s = dragStart_[i];
        int x1 = s.left(), y1 = s.top(), x2 = s.left() + s.width(), y2 = s.top() + s.height();
        if (left)
            x1 = moved(x1, dx, 0, x2 - 1);
        // The opposite edge stays put and the size can't fall below 1. In an area 400 wide, a
        // right edge at 380 dragged by 50 stops at 400.
        if (right)
            x2 = moved(x2, dx, x1 + 1, area.width());
        if (top)
            y1 = moved(y1, dy, 0, y2 - 1);
        if (bottom)
            y2 = moved(y2, dy, y1 + 1, area.height());
        applyGeometry(names[i], QRect(x1, y1, x2 - x1, y2 - y1));
    }
    model_.modified = true;
}

void FormDesigner::KeyOnHandles(int key)
{
    model_.modified = true;
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        return;
    }
    // Each arrow key is a complete drag of one pixel, so it obeys the same limits as the mouse.
    BeginDrag();
    DragTo(Grip::Move, dx, dy);
}

// ---- deleting and properties ----

void FormDesigner::removeControl(const QString &name)
{
    // The list grows while it is walked: a removed panel adds its controls, and those add their
    // own in turn. Hence the loop by index, as push_back may move the strings.
    std::vector<QString> gone = {upper(name)};
    for (size_t i = 0; i < gone.size(); ++i)
        for (const DesignControl &c : model_.controls)
            if (c.container == gone[i])
                gone.push_back(c.name);
    // Only the controls are erased. The records stay, because controls and pages refer to them by
    // index and erasing one would shift the rest.
    std::erase_if(model_.controls, [&](const DesignControl &c) {
        return std::find(gone.begin(), gone.end(), c.name) != gone.end();
    });
}

void FormDesigner::DeleteSelection(QObject *at)
{
    if (formSelected_ || selection_.empty())
        return;
    // Detach empties selection_, so the names are copied first; no handle is then left on a
    // control that is gone.
    const std::vector<QString> chosen = selection_;
    Detach();
    for (const QString &name : chosen) {
        // BITBTN1 and BITBTN2 are refused with a warning each, while the rest of the selection is
        // still deleted.
        const bool kept = std::any_of(std::begin(kProtectedButtons), std::end(kProtectedButtons),
                                      [&](const char *b) { return name == QLatin1String(b); });
        if (kept)
            messenger_.WarningBox(at, QStringLiteral("Данную кнопку нельзя удалять!!!"));
        else
            removeControl(name);
    }
}

// Picks what the properties window is about: the form if selected, else the first selected
// control, else the active page. For a control it first copies the current geometry, font and
// background into the record, since the window is filled from there and would otherwise show
// values from before the last drag.
DesignTarget FormDesigner::PropertiesTarget()
{
    model_.modified = true;
    DesignTarget t;
    if (formSelected_) {
        t.kind = DesignTarget::Form;
        return t;
    }
    if (selection_.empty()) {
        if (activePage_ < 0 || activePage_ >= int(model_.pages.size()))
            return t;
        const DesignPage &p = model_.pages[size_t(activePage_)];
        t.kind = DesignTarget::Page;
        t.name = p.name;
        t.record = p.record;
        return t;
    }
    const DesignControl *c = model_.control(selection_.front());
    if (!c)
        return t;
    t.kind = DesignTarget::Control;
    t.name = c->name;
    // Looked up by name, and added if the element has no record yet, so the index is valid for the
    // line below.
    t.record = model_.FindOrAddElement(c->name);
    TObjInfo &r = model_.records[t.record];
    r.Top = c->top;
    r.Left = c->left;
    r.Width = c->width;
    r.Height = c->height;
    if (recordsFont(c->kind)) {
        r.Font = c->font.name;
        r.Size = c->font.size;
        r.ColorText = c->font.color;
        r.Bold = c->font.bold;
        r.Italic = c->font.italic;
        r.Underline = c->font.underline;
    }
    if (recordsBackground(c->kind))
        r.Color = c->background;
    return t;
}

} // namespace lists
