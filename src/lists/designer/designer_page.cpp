/*
 * Builds the form designer's toolbar and scrolling surface and turns clicks on them into calls on
 * one FormDesigner that works on this page's model. The toolbar's look is derived from the
 * designer's state through refresh(), and a change to pages or properties is followed by a rebuild
 * of the surface. load() has to run once the page sits in its editor window, because it fills the
 * model and starts watching that window. A field picked in the field list comes back through
 * PickedStrucRec in the data module, which FormActivate() collects on the list's signal or at the
 * window's next activation.
 */
#include "lists/designer/designer_page.h"

#include "lists/designer/designer_tables.h"
#include "lists/designer/field_list_window.h"
#include "lists/designer/properties_window.h"
#include "lists/forms/form_designer_store.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "data/forms_store.h"
#include "gui/callout_dialog.h"
#include "gui/child_window.h"
#include "gui/message_list.h"
#include "gui/progress_window.h"
#include "gui/stored_look.h"
#include "gui/window_host.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lists {
namespace {

struct ToolSpec
{
    // Object name of the button and its key in buttons_, so it has to be unique on the toolbar.
    const char *name;
    const char *text;
    const char *hint;
    InsertTool tool;
};

// The order here is the toolbar's order, and refresh() walks the same table, so a new row gets
// both its button and its pressed state.
const ToolSpec kInsertTools[] = {
    {"btnPanel", "Панель", "Вставить панель с заголовком", InsertTool::Panel},
    {"btnLabel", "Надпись", "Вставить надпись", InsertTool::Label},
    {"btnButton", "Кнопка", "Вставить кнопку", InsertTool::Button},
    {"btnFrame", "Рамка", "Вставить рамку", InsertTool::Bevel},
    {"btnImage", "Картинка", "Вставить картинку", InsertTool::Image},
    {"btnHiperText", "Гипертекст", "Вставить гипертекст", InsertTool::RichView},
};

// The text's size in the font it is shown with: its widest line, a line's height each.
QSize measured(const QString &text, const DesignFont &font)
{
    const QFontMetrics fm(
        gui::StoredFont(font.name, font.size, font.bold, font.italic, font.underline));
    // An empty text still splits into one empty line, giving width 0 and one line's height. Two
    // lines in a font of height 16 give the wider line's advance and a height of 32.
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return {width, fm.height() * int(lines.size())};
}

} // namespace

DesignerPage::DesignerPage(gui::WindowHost &host, const EditorArguments &arguments, QWidget *parent)
    : QWidget(parent), host_(host), args_(arguments), designer_(model_, host.messenger())
{
    setObjectName(QStringLiteral("FormDesigner"));
    // Its questions (closing with changes, deleting a page) are about the whole form: they stand
    // over the designer, maximised or not.
    gui::CentreMessagesOn(this);
    designer_.textSize = measured;
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(buildToolbar());
    scroll_ = new QScrollArea(this);
    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    surface_ = new DesignSurface(designer_);
    surface_->setImageFolder(host_.baseFolder());
    scroll_->setWidget(surface_);
    // Lets the surface grow with the viewport, so the grey area fills a large window.
    scroll_->setWidgetResizable(true);
    v->addWidget(scroll_, 1);
    connect(surface_, &DesignSurface::surfaceChanged, this, &DesignerPage::refresh);
    // toolsUp() changes only the buttons; refresh() then sets them from the designer, whose state
    // has the last word.
    connect(surface_, &DesignSurface::cancelled, this, [this] {
        toolsUp();
        refresh();
    });
    connect(surface_, &DesignSurface::propertiesRequested, this, &DesignerPage::BitBtnSvClick);
    connect(surface_, &DesignSurface::selectionChanged, this, [this] {
        // An open properties window follows the selection; when the selection is emptied, it keeps
        // what it showed last.
        if (properties_ && properties_->isVisible() && designer_.hasSelection())
            BitBtnSvClick();
        refresh();
    });
}

DesignerPage::~DesignerPage() = default;

QLayout *DesignerPage::buildToolbar()
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    bar->setObjectName(QStringLiteral("RzToolbar2"));
    const auto add = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        buttons_[b->objectName()] = b;
        bar->addWidget(b);
        return b;
    };
    connect(add("BitBtnSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить изменения")),
            &QToolButton::clicked, this, &DesignerPage::BitBtnSaveClick);
    connect(add("BitBtnSv", QStringLiteral("Свойства"), QStringLiteral("Свойства")),
            &QToolButton::clicked, this, &DesignerPage::BitBtnSvClick);
    connect(
        add("btnList", QStringLiteral("+Лист"), QStringLiteral("Добавить новый лист (закладку)")),
        &QToolButton::clicked, this, &DesignerPage::btnListClick);
    connect(add("btnListDelete", QStringLiteral("−Лист"),
                QStringLiteral("Удалить текущий лист (закладку)")),
            &QToolButton::clicked, this, &DesignerPage::btnListDeleteClick);
    tools_ = new QButtonGroup(this);
    tools_->setExclusive(false); // an armed tool goes up when its element is placed
    for (const ToolSpec &t : kInsertTools) {
        QToolButton *b = add(t.name, QString::fromUtf8(t.text), QString::fromUtf8(t.hint));
        b->setCheckable(true);
        tools_->addButton(b);
        const InsertTool tool = t.tool;
        // setChecked() does not emit clicked, so refresh() can press and release the buttons
        // without arming a tool again.
        connect(b, &QToolButton::clicked, this, [this, tool] { ToolClick(tool); });
    }
    QToolButton *fields =
        add("btnFields", QStringLiteral("Поле"), QStringLiteral("Вставит поле из файла"));
    // Not a member of tools_, so toolsUp() has to release it separately. Pressed means that a
    // field is armed, not that the list is open.
    fields->setCheckable(true);
    connect(fields, &QToolButton::clicked, this, &DesignerPage::btnFieldsClick);
    armedLabel_ = new QLabel(this);
    armedLabel_->setObjectName(QStringLiteral("LabelRec"));
    bar->addWidget(armedLabel_);
    bar->addStretch(1);
    return bar;
}

QAbstractButton *DesignerPage::tool(const char *name) const
{
    // find() and not operator[], which would add a null button under an unknown name.
    const auto it = buttons_.find(QString::fromLatin1(name));
    return it == buttons_.end() ? nullptr : it->second;
}

FieldListWindow *DesignerPage::fieldList() const
{
    // Null before the first list is opened and again once that window is destroyed, as the
    // QPointer clears itself.
    return fieldList_;
}

void DesignerPage::load()
{
    // LoadFormDesc() gets the editor's arguments only through the model, so they go in first.
    model_.kind = args_.kind;
    model_.subKind = args_.subKind;
    model_.oper = args_.oper;
    data::FormsStore store(*host_.dataModule(), host_.userInfo());
    QStringList problems;
    LoadFormDesc(model_, store, problems);
    // Set before the rebuild, which then already finds the first page active.
    designer_.setActivePage(0);
    surface_->rebuild();
    editorWindow()->installEventFilter(this);
    refresh();
    // However many there are, they are listed together in a window that fits the screen, over
    // the object editor once it is shown.
    if (!problems.isEmpty())
        QTimer::singleShot(0, this, [this, problems] {
            // The timer is bound to this page, so nothing is shown if the page is destroyed first.
            // The list is captured by value because load() has returned by now.
            gui::ShowMessageList(
                QStringLiteral("Описание формы"),
                QStringLiteral("Эти элементы описания формы не показаны в конструкторе; при "
                               "сохранении они останутся как были."),
                problems, editorWindow());
        });
}

void DesignerPage::toolsUp()
{
    for (QAbstractButton *b : tools_->buttons())
        b->setChecked(false);
    buttons_[QStringLiteral("btnFields")]->setChecked(false);
}

void DesignerPage::refresh()
{
    // A click has already toggled its checkable button when the handler runs; setting each one
    // from the designer releases it again if the tool was not armed.
    for (const ToolSpec &t : kInsertTools)
        buttons_[QString::fromLatin1(t.name)]->setChecked(designer_.tool() == t.tool);
    armedLabel_->setText(designer_.armedCaption());
    buttons_[QStringLiteral("btnFields")]->setChecked(designer_.armedField() != 0);
    surface_->showArmedCursor();
}

bool DesignerPage::BitBtnSaveClick()
{
    data::FormsStore store(*host_.dataModule(), host_.userInfo());
    return SaveFormDesc(model_, store, host_.messenger(), &host_.progressWindow(),
                        editorWindow()->windowTitle());
}

void DesignerPage::BitBtnSvClick()
{
    const DesignTarget target = designer_.PropertiesTarget();
    if (target.kind == DesignTarget::None)
        return;
    // One window is made on first use and kept, so applied is connected once and each apply causes
    // a single rebuild.
    if (!properties_) {
        properties_ = new PropertiesWindow(designer_, editorWindow());
        connect(properties_, &PropertiesWindow::applied, this, [this] {
            if (!properties_->isVisible())
                designer_.Detach(); // "Ok"
            surface_->rebuild();
        });
    }
    data::TDMform &dm = *host_.dataModule();
    // Both tables are read again on each call, also when an open window follows the selection, so
    // the window works with their present rows.
    properties_->Execute(target, ReadDictionary(dm, model_.kind), ReadCatalogue(dm),
                         editorWindow()->windowTitle());
}

void DesignerPage::btnListClick()
{
    // An empty result means that no page was added, and the widgets can stay as they are.
    if (!designer_.AddPage(this).isEmpty())
        surface_->rebuild();
}

void DesignerPage::btnListDeleteClick()
{
    if (designer_.DeletePage(this))
        surface_->rebuild();
}

void DesignerPage::ToolClick(InsertTool tool)
{
    designer_.ArmTool(tool, this);
    surface_->syncGeometry();
    refresh();
}

void DesignerPage::btnFieldsClick()
{
    // The click has toggled the button; this puts it back to whether a field is armed, since
    // opening the list arms none.
    refresh();
    if (fieldList_)
        fieldList_->close();
    fieldList_ =
        new FieldListWindow(*host_.dataModule(), model_,
                            ReadDictionary(*host_.dataModule(), model_.kind), editorWindow());
    // Arms the field at once, without waiting for an activation. The activation that may follow
    // finds PickedStrucRec at 0 and does nothing.
    connect(fieldList_, &FieldListWindow::chosen, this, &DesignerPage::FormActivate);
    fieldList_->show();
}

void DesignerPage::FormActivate()
{
    data::TDMform &dm = *host_.dataModule();
    const int picked = dm.PickedStrucRec;
    if (picked == 0)
        return;
    // Read once, armed or refused: a refused field is not offered again at every activation.
    dm.PickedStrucRec = 0;
    // The pick is a record number, so its row is looked up in a fresh reading of the dictionary.
    // If no row has that number, nothing is armed.
    for (const FieldRow &row : ReadDictionary(dm, model_.kind))
        if (row.recNo == uint32_t(picked)) {
            designer_.ArmField(row, this);
            break;
        }
    surface_->syncGeometry();
    refresh();
}

QWidget *DesignerPage::editorWindow() const
{
    // In the main window's window area, window() is the main window; the object editor is the
    // child window holding this page.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *child = qobject_cast<gui::ChildWindow *>(w))
            return child;
    // No child window above the page: the top-level window itself is the editor.
    return window();
}

bool DesignerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editorWindow() && event->type() == QEvent::WindowActivate)
        FormActivate();
    // The activation is only observed; the base class's answer lets the window go on handling it.
    return QWidget::eventFilter(watched, event);
}

} // namespace lists
