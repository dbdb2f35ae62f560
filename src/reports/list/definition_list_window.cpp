/*
 * Shows a DefinitionList in a grid with a toolbar and turns clicks and keys into its commands.
 * Open and Execute build the window, Load reads the rows, and the window is shown only if that
 * worked. A command runs on the list first; showRows then resets the model, renews the title and
 * puts the grid on the list's current row. In the other direction, a move in the grid reaches the
 * list through currentMoved, and showing_ keeps the two directions from feeding each other.
 * Activation reads the rows again.
 */
#include "reports/list/definition_list_window.h"

#include "reports/list/definition_editor_hook.h"
#include "reports/list/definition_list_model.h"
#include "reports/list/list_dialogs.h"

#include "gui/window_host.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

void TFormListOffOt::Open(gui::WindowHost &host, const QString &kind)
{
    // The key passed here is the kind, which the constructor also sets as the window key, so
    // reports and algorithms are looked up separately.
    if (!host.dataModule() || host.ShowOpenChild(QString::fromLatin1(kFormId), kind))
        return;
    Execute(host, kind);
}

TFormListOffOt *TFormListOffOt::Execute(gui::WindowHost &host, const QString &kind,
                                        const QString &callerName, QLineEdit *target)
{
    if (!host.dataModule())
        return nullptr;
    auto *w = new TFormListOffOt(*host.dataModule(), host.messenger(), kind);
    if (!w->Load(callerName, target)) {
        // The window was never shown or closed, so WA_DeleteOnClose does not apply and it is
        // deleted by hand.
        delete w;
        return nullptr;
    }
    w->showInHost(host);
    w->grid_->setFocus();
    return w;
}

TFormListOffOt::TFormListOffOt(data::TDMform &dm, common::Messenger &messenger, const QString &kind,
                               QWidget *parent)
    : gui::ChildWindow(QString::fromLatin1(kFormId), parent),
      list_(std::make_unique<DefinitionList>(dm, messenger, kind))
{
    // Closing destroys the window, so a pointer from Execute must not be used after that without a
    // guard.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowKey(kind);
    setHelpTopic(list_->words().helpTopic());
    setWindowTitle(list_->caption());
    // The place is computed when a callout asks for it, because the current row and the scroll
    // position change.
    list_->setCalloutPlace([this] { return calloutPlace(); });

    model_ = new DefinitionListModel(*list_, this);
    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The model has to be set before the column settings and the connection below: the header has
    // no sections until then, and setModel gives the grid a new selection model.
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setWordWrap(false);
    QHeaderView *header = grid_->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setSectionResizeMode(DefinitionListModel::NameColumn, QHeaderView::Stretch);
    const QFontMetrics fm = grid_->fontMetrics();
    grid_->setColumnWidth(DefinitionListModel::IconColumn, 25);
    grid_->setColumnWidth(DefinitionListModel::NppColumn,
                          fm.horizontalAdvance(QStringLiteral("N п/пWW")));
    grid_->setColumnWidth(DefinitionListModel::TypeColumn,
                          fm.horizontalAdvance(QString(15, QChar(0x0416)))); // 15 letters "Ж"
    grid_->setColumnWidth(DefinitionListModel::MenuColumn,
                          fm.horizontalAdvance(QStringLiteral("МенюWW")));
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] { enterRow(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentMoved(); });

    // Comes after the grid is made, since buildToolbar also lays out the bar and the grid.
    buildToolbar();
    resize(640, 420);
}

TFormListOffOt::~TFormListOffOt() = default;

// Defined here, where the dialog's class is complete, as the guarded pointer needs for its cast.
// It gives nullptr once the dialog is destroyed.
TFormOtNew *TFormListOffOt::newDialog() const
{
    return newDialog_;
}

TFormOtEditGroup *TFormListOffOt::groupDialog() const
{
    return groupDialog_;
}

void TFormListOffOt::buildToolbar()
{
    auto *bar = new QToolBar;
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    // Makes one button: icon and caption, an object name to find it by, and the member function
    // its click runs.
    auto action = [this, bar](const char *name, const QString &text, QStyle::StandardPixmap icon,
                              void (TFormListOffOt::*run)()) {
        QAction *a = bar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    new_ =
        action("SbNew", QStringLiteral("Новый"), QStyle::SP_FileIcon, &TFormListOffOt::newClicked);
    new_->setToolTip(QStringLiteral("Новый (F2, Insert)"));
    copy_ = action("SbCopy", QStringLiteral("Копировать"), QStyle::SP_FileDialogNewFolder,
                   &TFormListOffOt::copyClicked);
    open_ = action("SbOpen", QStringLiteral("Открыть"), QStyle::SP_DialogOpenButton,
                   &TFormListOffOt::openClicked);
    open_->setToolTip(QStringLiteral("Открыть (F4)"));
    delete_ = action("SbDel", QStringLiteral("Удалить"), QStyle::SP_TrashIcon,
                     &TFormListOffOt::deleteClicked);
    delete_->setToolTip(QStringLiteral("Удалить (F8, Delete)"));
    bar->addSeparator();
    up_ = action("SbUp", QStringLiteral("Переместить вверх"), QStyle::SP_ArrowUp,
                 &TFormListOffOt::moveUpClicked);
    down_ = action("SbDown", QStringLiteral("Переместить вниз"), QStyle::SP_ArrowDown,
                   &TFormListOffOt::moveDownClicked);
    // The moves show their arrows only, their captions as hints: so the whole bar fits the
    // window's usual width.
    for (QAction *move : {up_, down_})
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(move)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addSeparator();
    mainMenuOnly_ = new QCheckBox(QStringLiteral("Только головное меню"));
    mainMenuOnly_->setObjectName(QStringLiteral("CheckMainMenu"));
    bar->addWidget(mainMenuOnly_);
    connect(mainMenuOnly_, &QCheckBox::toggled, this, [this](bool on) {
        list_->setMainMenuOnly(on);
        showRows();
    });
    bar->addSeparator();
    choose_ = action("SbChoose", QStringLiteral("Выбрать"), QStyle::SP_DialogApplyButton,
                     &TFormListOffOt::chooseClicked);
    // Stays hidden until Load finds both a caller's name and a target edit box.
    choose_->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(grid_);
}

bool TFormListOffOt::Load(const QString &callerName, QLineEdit *target)
{
    callerName_ = callerName;
    target_ = target;
    choose_->setVisible(!callerName.isEmpty() && target);
    if (!list_->Load())
        return false;
    {
        // Without the blocker, clearing a checked box would emit toggled and run setMainMenuOnly
        // and showRows once more, right after the list was read.
        const QSignalBlocker block(mainMenuOnly_);
        mainMenuOnly_->setChecked(false);
    }
    showRows();
    return true;
}

// ---- showing ----

void TFormListOffOt::showRows()
{
    // The reset must come before showCurrent, because it clears the current index and selection
    // that showCurrent sets.
    model_->reload();
    setWindowTitle(list_->caption());
    showCurrent();
}

void TFormListOffOt::showCurrent()
{
    // setCurrentIndex calls currentMoved before it returns. The flag makes that call do nothing,
    // so the list's current row is not written back while it is being shown. The buttons are
    // therefore updated explicitly at the end, also for an empty list, where no index is set.
    showing_ = true;
    if (list_->current() >= 0) {
        const QModelIndex index = model_->index(list_->current(), DefinitionListModel::NameColumn);
        grid_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        grid_->scrollTo(index);
    }
    showing_ = false;
    updateButtons();
}

void TFormListOffOt::currentMoved()
{
    if (showing_)
        return;
    list_->setCurrent(grid_->currentIndex().row());
    updateButtons();
}

void TFormListOffOt::updateButtons()
{
    const ButtonStates s = list_->buttons();
    copy_->setEnabled(s.copy);
    open_->setEnabled(s.open);
    delete_->setEnabled(s.remove);
    up_->setEnabled(s.up);
    down_->setEnabled(s.down);
    // A row without a record, such as the added back row, has no identifier to hand over.
    choose_->setEnabled(list_->currentRow() && list_->currentRow()->recNo != 0);
}

CalloutPlace TFormListOffOt::calloutPlace() const
{
    CalloutPlace p;
    p.control = grid_->viewport();
    const QRect cell =
        grid_->visualRect(model_->index(list_->current(), DefinitionListModel::NameColumn));
    // The point lies a third into the name cell, at most 120 pixels: with left 90, a width of 300
    // gives dx 190, while 450 gives 210, not 240. dy is the cell's middle with its sign turned, 50
    // becoming -50. With no current row the rectangle is invalid and both stay 0.
    if (cell.isValid()) {
        p.dx = cell.left() + std::min(cell.width() / 3, 120);
        p.dy = -cell.center().y();
    }
    return p;
}

// ---- commands ----

void TFormListOffOt::newClicked()
{
    newDialog_ = TFormOtNew::Execute(*this);
}

void TFormListOffOt::copyClicked()
{
    if (!copy_->isEnabled())
        return;
    // The result is not needed: the rows are shown again either way, and after a refusal the same
    // current row is selected.
    list_->Copy();
    showRows();
}

void TFormListOffOt::openClicked()
{
    switch (list_->OpenCurrent()) {
    case DefinitionList::OpenOutcome::EditGroup:
        groupDialog_ = TFormOtEditGroup::Execute(*this);
        break;
    case DefinitionList::OpenOutcome::Editor:
        // OpenCurrent has already remembered the record, so Activate can return to it when the
        // user comes back from the editor. A window outside a host opens no editor.
        if (host() && list_->currentRow())
            OpenDefinitionEditor(*host(), list_->currentRow()->recNo);
        break;
    case DefinitionList::OpenOutcome::Nothing:
        break;
    }
}

void TFormListOffOt::deleteClicked()
{
    // F8 and Delete call this directly, past the disabled button, so the button's state is checked
    // here.
    if (!delete_->isEnabled())
        return;
    list_->Delete();
    showRows();
}

void TFormListOffOt::moveUpClicked()
{
    if (list_->MoveUp())
        showRows();
}

void TFormListOffOt::moveDownClicked()
{
    if (list_->MoveDown())
        showRows();
}

void TFormListOffOt::enterRow()
{
    // Entering or leaving a group replaces the whole set of rows, hence showRows; a definition or
    // separator goes the same way as the "Открыть" button.
    switch (list_->Enter()) {
    case DefinitionList::EnterOutcome::EnteredGroup:
    case DefinitionList::EnterOutcome::LeftGroup:
        showRows();
        break;
    case DefinitionList::EnterOutcome::OpenRow:
        openClicked();
        break;
    case DefinitionList::EnterOutcome::Nothing:
        break;
    }
}

void TFormListOffOt::chooseClicked()
{
    const ListRow *row = list_->currentRow();
    if (!row || row->recNo == 0)
        return;
    // Copied before other windows are activated: `row` points into the list's vector, which a new
    // reading replaces.
    const QString id = row->ID_SYSTEM;
    gui::ChildWindow *caller = nullptr;
    // The caller is looked up by name at this moment, ignoring case, so one closed meanwhile is
    // simply not found. If several windows match, the last one is taken.
    if (host())
        for (gui::ChildWindow *w : host()->childWindows())
            if (w != this && w->objectName().compare(callerName_, Qt::CaseInsensitive) == 0)
                caller = w;
    // target_ becomes null when the edit box is destroyed; then nothing is written and the list
    // just closes.
    if (caller && target_) {
        if (QMdiSubWindow *sub = caller->subWindow())
            sub->showNormal();
        caller->show();
        caller->activateWindow();
        target_->setText(id);
        target_->setFocus();
    }
    close();
}

void TFormListOffOt::activated()
{
    list_->Activate();
    showRows();
}

// ---- keys and activation ----

void TFormListOffOt::frameStateChanged(Qt::WindowStates before, Qt::WindowStates now)
{
    // The frame also reports maximizing and minimizing. Only the step from inactive to active
    // counts: going from active and maximized to active alone reads nothing again.
    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
        activated();
}

bool TFormListOffOt::enterMovesFocus(QWidget *focused) const
{
    // Enter in the grid opens or enters the row through eventFilter, so it must not move the
    // focus; elsewhere the base class decides.
    return focused != grid_ && gui::ChildWindow::enterMovesFocus(focused);
}

bool TFormListOffOt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Combinations such as Ctrl+Insert or Shift+Delete are not commands here. The keypad flag
        // is let through because the numeric Enter carries it.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return gui::ChildWindow::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_F2:
        case Qt::Key_Insert:
            newClicked();
            return true;
        case Qt::Key_F8:
        case Qt::Key_Delete:
            deleteClicked();
            return true;
        case Qt::Key_F4:
            // The key is consumed even when the button is disabled, so the grid never handles F4
            // itself.
            if (open_->isEnabled())
                openClicked();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterRow();
            return true;
        default:
            break;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

// The frame is unknown in the constructor and is picked up when the window gets a new parent. That
// can happen repeatedly with the same frame; the unique connection then keeps one activation from
// reading the rows twice.
bool TFormListOffOt::event(QEvent *event)
{
    // Outside a window area (a window of its own) activation comes to the window itself.
    if (event->type() == QEvent::WindowActivate && !subWindow())
        activated();
    // In the window area the frame is what becomes active.
    if (event->type() == QEvent::ParentChange)
        if (QMdiSubWindow *sub = subWindow())
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    &TFormListOffOt::frameStateChanged, Qt::UniqueConnection);
    // The base class receives the event in all cases; the work above only adds to its handling.
    return gui::ChildWindow::event(event);
}

} // namespace reports
