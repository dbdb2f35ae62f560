// The form designer's logic (no widgets): what the page "Форма" of the object editor does to the
// design model (forms/design_model.h) when the user adds and deletes pages, arms an insert tool
// and clicks where the element goes, places a field of the dictionary, selects controls, moves
// and sizes them by the handles or the arrow keys, and deletes them. The surface widgets
// (design_surface.h) only show the model and pass clicks and drags here.
//
// Selection: one or several controls of one container, or the design form itself. A control of
// another container replaces the selection; Shift adds to it. Moves and sizes are by the pixel
// and keep every selected control inside its container (no snapping to the dot grid).
//
// Every change of the surface marks the form changed, so that closing asks before it is lost:
// a page added or deleted and an element placed too, not only a selection.
//
// Names: a new element takes its prefix and the first free number up to 100, compared without
// case with the controls and pages on the surface; a deleted control's name is free again and
// its record, which stays, comes back with it. When all 100 are taken the tool refuses.
#pragma once

#include "lists/forms/design_model.h"
#include "lists/objects/field_structure.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QObject;

namespace common {
class Messenger;
}

namespace lists {

enum class InsertTool
{
    None,
    Panel,
    Label,
    Button,
    Bevel,
    Image,
    RichView,
};

// What a drag holds: the selection itself or one of its eight grips.
enum class Grip
{
    Move,
    TopLeft,
    Top,
    TopRight,
    Right,
    BottomRight,
    Bottom,
    BottomLeft,
    Left,
};

// What the properties window is opened for.
struct DesignTarget
{
    enum Kind
    {
        None,
        Form,
        Page,
        Control,
    } kind = None;
    QString name;      // the page's or control's
    size_t record = 0; // its record (not for the design form)
};

// The prefix of a tool's names ("PANEL", "LABEL" ...).
QString ToolPrefix(InsertTool tool);

// Whether a control or page of that name (compared without case) is on the surface.
bool NameOnSurface(const DesignModel &model, const QString &name);

class FormDesigner
{
public:
    FormDesigner(DesignModel &model, common::Messenger &messenger);

    DesignModel &model() { return model_; }
    const DesignModel &model() const { return model_; }

    // How wide and high a text is in a font; the surface measures with the screen's fonts,
    // tests with fixed figures. By default 6 pixels a character and 13 a line.
    std::function<QSize(const QString &text, const DesignFont &font)> textSize;
    // The grey area around the design form, and what the page control takes of the design form
    // around its pages (frame and tabs): a page's area is the form's less these.
    // The grey area holds the largest design form a description may have.
    QSize greyArea{2 * kLargestPlace, 2 * kLargestPlace};
    QSize pageFrame{4, 24};

    // ---- pages ----
    int activePage() const { return activePage_; }
    void setActivePage(int index);
    // "Добавить новый лист (закладку)": "LIST" + n captioned "Новый лист " + n after the active
    // page; its name, empty when none is free (warned).
    QString AddPage(QObject *at = nullptr);
    // "Удалить текущий лист (закладку)": the first page is refused, another is deleted with
    // everything on it after the question; true when deleted.
    bool DeletePage(QObject *at = nullptr);

    // ---- names ----
    bool nameTaken(const QString &name) const;
    // prefix + the first free n of 1..100, empty when all are taken.
    QString FreeName(const QString &prefix) const;

    // ---- insert tools and placing ----
    // Arms a tool with a fresh name (the selection goes); false, and the tool up, when no name
    // is free (warned).
    bool ArmTool(InsertTool tool, QObject *at = nullptr);
    InsertTool tool() const { return tool_; }
    const QString &pendingName() const { return pending_; }
    // A mouse-down on a page, a panel, or the design form itself (container empty) at x, y of
    // that container: places the armed tool's element or the armed field. True when placed.
    bool MouseDown(const QString &container, int x, int y, QObject *at = nullptr);
    // A mouse-down on the grey area: selection, tools and armed field all go.
    void CancelAll();

    // ---- fields of the dictionary ----
    // Arms the field to be placed at the next click; refused (false, warned) when a control of
    // its name is on the surface.
    bool ArmField(const FieldRow &field, QObject *at = nullptr);
    uint32_t armedField() const { return armed_.recNo; }
    // What the toolbar shows of the armed field: its caption, else its name.
    QString armedCaption() const;

    // ---- selection ----
    // The Shift key: a click adds to the selection.
    bool shift = false;
    // A click on an element (by name) or, with an empty name, on the design form.
    void SelectControl(const QString &name);
    void Detach();
    const std::vector<QString> &selection() const { return selection_; }
    bool formSelected() const { return formSelected_; }
    bool hasSelection() const { return formSelected_ || !selection_.empty(); }
    bool isSelected(const QString &name) const;

    // ---- moving and sizing ----
    // The size of a container: a page, a panel, or the design form (empty name).
    QSize containerSize(const QString &container) const;
    // A drag of the selection starts: the geometry it starts from is kept.
    void BeginDrag();
    // The drag has gone dx, dy from where it started, by the selection or by a grip.
    void DragTo(Grip grip, int dx, int dy);
    // A key on the handles: every key marks the form changed; the arrows move by one pixel.
    void KeyOnHandles(int key);
    // Where a selected control (or the design form, empty name) is in its container.
    QRect geometryOf(const QString &name) const;

    // ---- deleting and properties ----
    // Deletes the selected elements with everything on them; BITBTN1 and BITBTN2 stay (warned).
    // The design form is never deleted.
    void DeleteSelection(QObject *at = nullptr);
    // What "Свойства" is for: the first selected control (its record takes the control's
    // geometry and look first), the design form, or the active page; marks the form changed.
    DesignTarget PropertiesTarget();

private:
    QString containerOfSelection() const;
    QString containerFor(const QString &clicked) const;
    bool isPanel(const QString &name) const;
    DesignFont fontOf(const QString &container) const;
    DesignControl &addControl(ControlKind kind, const QString &name, const QString &type,
                              const QString &container, QRect geometry);
    void removeControl(const QString &name);
    void place(const QString &clicked, int x, int y, QObject *at);
    void dropField(const QString &clicked, int x, int y);
    void applyGeometry(const QString &name, QRect r);

    DesignModel &model_;
    common::Messenger &messenger_;
    int activePage_ = -1;
    InsertTool tool_ = InsertTool::None;
    QString pending_;
    FieldRow armed_;
    std::vector<QString> selection_;
    bool formSelected_ = false;
    std::vector<QRect> dragStart_;
};

} // namespace lists
