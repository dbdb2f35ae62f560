/*
 * Shows one list of records as a child window with a toolbar, a path bar, a grid and a totals
 * line. Execute builds the window and calls open, which loads the model through OpenList and then
 * fits the toolbar to the kind. Buttons, menu items and keys meet in the same methods, which hand
 * a CommandRow snapshot to commands_ and act on the outcome it returns. The model and the grid
 * both hold a current row, kept equal by currentMoved and gridRowChanged under the syncing_ flag.
 * Row positions are exchanged with other windows through the data module when the window is
 * activated or deactivated.
 */
#include "lists/window/list_window.h"

#include "lists/views/view_settings_window.h"
#include "lists/window/band_menu.h"
#include "lists/window/fixed_columns.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/picker_caller.h"
#include "gui/services.h"
#include "gui/title_header.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lists {

namespace {

using Entry = gui::Services::Entry;

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// The cell editor of the timesheet: a text field limited to what the field holds (digits of a
// whole number for N with no decimals, the number's digits and point otherwise, the length of
// a character field).
class CellEditor : public QStyledItemDelegate
{
public:
    CellEditor(const ListModel &model, QObject *parent) : QStyledItemDelegate(parent), model_(model)
    {
    }

    // Lets the base delegate create the editor and then narrows it. An editor that is not a line
    // edit, or a column beyond the column plans, is left as the base made it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line || index.column() >= int(model_.columnPlans().size()))
            return editor;
        const ColumnPlan &c = model_.columnPlans()[size_t(index.column())];
        if (c.type == QLatin1Char('N')) {
            // The length of a field with decimals counts the point and the decimals too: length 6
            // with 2 decimals leaves 6 - 2 - 1 = 3 whole digits, so 123.45 fits. With no decimals
            // the whole length is digits, and at least one digit is allowed in either case.
            const int whole = std::max(1, c.decimals > 0 ? c.length - c.decimals - 1 : c.length);
            const QString pattern =
                c.decimals > 0
                    ? QStringLiteral("-?\\d{0,%1}(\\.\\d{0,%2})?").arg(whole).arg(c.decimals)
                    : QStringLiteral("-?\\d{0,%1}").arg(whole);
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
        } else if (c.type == QLatin1Char('C') && c.length > 0) {
            line->setMaxLength(c.length);
        }
        return editor;
    }

private:
    const ListModel &model_;
};

// The grid, telling whether a cell is being edited.
class Grid : public QTableView
{
public:
    using QTableView::QTableView;
    // The view's state is protected in Qt, so it takes a subclass to tell the window about it.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // Hands the open editor's value to the model and closes it, wherever the focus is.
    void postEdit()
    {
        if (!editing())
            return;
        // The view keeps its open editors as direct children of the viewport, and the visible one
        // is the one in use.
        for (QWidget *editor : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (editor->isVisible()) {
                // The value has to reach the model before the editor is closed, since closing with
                // NoHint does not commit it.
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
    }
};

} // namespace

// Returns null when the list could not be opened. The window is deleted here in that case, as it
// has not been handed to the host yet.
ListWindow *ListWindow::Execute(gui::WindowHost &host, const Arguments &arguments)
{
    auto *window = new ListWindow(host, arguments);
    if (!window->open()) {
        delete window;
        return nullptr;
    }
    window->showInHost(host);
    window->grid_->setFocus();
    return window;
}

// Needs a host with a data module, which is dereferenced while the members are initialised.
// Nothing is read from the list's table here; that is left to open, which can report failure.
// Until OpenList learns the model's own kind, listKind_ equals the kind asked for.
ListWindow::ListWindow(gui::WindowHost &host, const Arguments &a)
    : gui::ChildWindow(QStringLiteral("FormDoc")), host_(host),
      model_(std::make_unique<ListModel>(*host.dataModule(), host.userInfo())),
      commands_(*host.dataModule(), host.services(), host.messenger()), openKind_(a.kind),
      listKind_(a.kind), listKey_(a.key), statementRecNo_(a.statementRecNo),
      callerName_(a.callerName), caller_(a.caller), target_(a.target)
{
    // A caller given by name alone is looked up among the open child windows without regard to
    // case. The loop does not stop at a match, so the last window of that name is taken.
    if (!caller_ && !callerName_.isEmpty())
        for (gui::ChildWindow *child : host.childWindows())
            if (child->objectName().toUpper() == callerName_.toUpper())
                caller_ = child;
    // The employee number becomes part of the window's identity, trimmed and padded to 6, so that
    // 12 typed with or without blanks gives the same key.
    if (openKind_ == QLatin1String("KADRS") && !a.key.trimmed().isEmpty())
        setWindowKey(common::PadLeft(a.key.trimmed(), 6));
    buildWidgets();
    // The buttons depend on which services are available, so they are worked out again when that
    // set changes.
    connect(&host.services(), &gui::Services::changed, this, &ListWindow::UpdateButtons);
}

ListWindow::~ListWindow() = default;

// The entry's steps: the hand-over fields, the caption, the list, the toolbar, the help topic.
bool ListWindow::open()
{
    data::TDMform &dm = *host_.dataModule();
    dm.LineSumDelta = 0;
    dm.LastListKind = openKind_;
    // Comes before SetupToolbar and the help topic, because both depend on the listKind_ and the
    // source that it settles.
    OpenList();
    if (IsListKind(openKind_) && !model_->isOpen())
        return false; // the table is missing or unreadable: said already
    SetupToolbar();
    setHelpTopic(ListHelpTopic(listKind_));
    host_.setHelpTopic(helpTopic());
    return true;
}

// Used for the first opening and again when the open list has to be rebuilt; opened_ tells the two
// apart. The order is model, grid, caption, keys, columns, and last the active key, since each
// stage reads what the one before it left. A kind outside IsListKind skips the model and gets its
// code as the caption.
void ListWindow::OpenList()
{
    data::TDMform &dm = *host_.dataModule();
    QString caption = openKind_;
    if (IsListKind(openKind_)) {
        // The grid lets go of the rows while they are collected and its look is set: a million
        // rows would otherwise each be resized to the new row height.
        grid_->setModel(nullptr);
        // A model already open keeps its source and is read again; the arguments of the window
        // count for the first opening.
        const bool opened =
            model_->isOpen()
                ? model_->reopen()
                : model_->open({openKind_, listKey_, statementRecNo_, host_.GroupView()});
        // Leaves with the grid still detached, and open then returns false so that Execute drops
        // the window.
        if (!model_->isOpen() && !opened)
            return;
        setGridLook();
        // The timesheet edits its cells in place; every other list selects whole rows.
        const bool editable = model_->source().listKind == QLatin1String("TAB");
        model_->setEditable(editable);
        grid_->setSelectionBehavior(editable ? QAbstractItemView::SelectItems
                                             : QAbstractItemView::SelectRows);
        grid_->setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed |
                                              QAbstractItemView::SelectedClicked
                                        : QAbstractItemView::NoEditTriggers);
        grid_->setModel(model_.get());
        // The view makes a new selection model on each setModel, so the connection to the old one
        // is gone and has to be made again here.
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current) { gridRowChanged(current.row()); });
        const ListSource &source = model_->source();
        // The model may settle on another kind than the one asked for, and from here on the
        // toolbar, help topic and commands go by its answer.
        listKind_ = source.listKind;
        caption = ListCaption(dm, source);
    }
    showCaption(caption);
    pathBar_->setVisible(model_->source().grouped);
    keys_ = InitSearchKeys(model_->source());
    // Opened again (the view settings saved), the list keeps the key that was active: the order,
    // the key's caption and its title stay together.
    if (!opened_ || activeKey_ >= int(keys_.size()))
        activeKey_ = 0;
    // Needs keys_ filled, because it also writes into each key the grid column that shows its
    // field, which is read further down.
    buildColumns();
    attachFixedColumns();
    ShowTotals();
    UpdateButtons();
    // Leaves before opened_ is set, so on a first opening the window does appear but its commands
    // stay disabled.
    if (!model_->hasColumns()) {
        host_.messenger().AttentionBox(nullptr,
                                       QStringLiteral("Не описаны поля для вывода списком"));
        return;
    }
    const ListSource &source = model_->source();
    const int column = keys_.empty() ? -1 : keys_[size_t(activeKey_)].column;
    // On the first opening SetupToolbar has not run, so groupButtonsShown is false and
    // SetSearchKey would take the group tag even in flat view. A grouped list therefore keeps the
    // order the model opened with and just has its title highlighted.
    if (!opened_ && (source.grouped || source.listKind == QLatin1String("VOP")))
        titles_->setHighlighted(column);
    else if (!keys_.empty())
        SetSearchKey(activeKey_, -1, column);
    if (!keys_.empty())
        labelKey_->setText(keys_[size_t(activeKey_)].caption);
    // In group view the row a key names is reached with its groups' path.
    if (source.grouped && !source.scopeKey.isEmpty() && !listKey_.trimmed().isEmpty() && !opened_)
        BuildPath(model_->findRecNo(
            QStringLiteral("SR_1"),
            common::PadLeft(QString::number(common::TextToInt(listKey_)), 6), true));
    // Set this late because the tests above must still see a first opening. SetupToolbar, which
    // open calls next, refreshes the buttons with the new value.
    opened_ = true;
    // The model chose its current row while the grid was detached, so the grid's cursor is brought
    // to it now.
    currentMoved(model_->currentRow());
}

// Sets the same text in three places: this widget, the MDI frame around it when there is one, and
// the root button of the path bar. The picker's suffix is added here, so callers pass the caption
// without it.
void ListWindow::showCaption(QString caption)
{
    if (isPicker())
        caption += QStringLiteral(": выбор");
    setWindowTitle(caption);
    if (QMdiSubWindow *sub = subWindow())
        sub->setWindowTitle(caption);
    pathRoot_->setText(caption);
}

// The date button of ARC and VED: the rows of the months the user sets, up to PeriodLimit (the
// statements reach the later months they exist for). A cancelled dialog leaves the period the
// caption shows, so a search or a new statement never goes to months the list does not show.
void ListWindow::SbDateClick()
{
    const ListSource &source = model_->source();
    if (!source.period)
        return;
    // Copies, because the dialog writes into them and the model must keep its period unless the
    // answer is Done.
    QString from = source.listFrom;
    QString to = source.listTo;
    if (host_.services().AskMonthInterval(from, to, {}, PeriodLimit(*host_.dataModule(), source)) !=
        gui::ServiceAnswer::Done)
        return;
    // A new period changes the rows but not the kind, so columns, keys and toolbar are kept, and
    // just the caption, totals, buttons and grid cursor are brought in line.
    model_->setPeriod(from, to);
    showCaption(ListCaption(*host_.dataModule(), model_->source()));
    ShowTotals();
    UpdateButtons();
    currentMoved(model_->currentRow());
}

// ---- widgets ----

void ListWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    buildToolbar();
    layout->addWidget(toolbar_);

    pathBar_ = new QWidget(this);
    pathBar_->setObjectName(QStringLiteral("PanelPath"));
    auto *path = new QHBoxLayout(pathBar_);
    path->setContentsMargins(2, 1, 2, 1);
    path->setSpacing(2);
    pathRoot_ = new QToolButton(pathBar_);
    pathRoot_->setObjectName(QStringLiteral("PathItem0"));
    pathRoot_->setAutoRaise(true);
    path->addWidget(pathRoot_);
    connect(pathRoot_, &QToolButton::clicked, this, [this] { PathItemClick(0); });
    path->addStretch();
    layout->addWidget(pathBar_);

    grid_ = new Grid(this);
    grid_->setObjectName(QStringLiteral("RxDBGrid1"));
    titles_ = new gui::TitleHeader(grid_);
    titles_->setMinimumSectionSize(8); // the code column is 20 pixels wide
    grid_->setHorizontalHeader(titles_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate narrows its editors by the model's column plans, so the model has to exist by
    // now; the constructor creates it among the first members.
    grid_->setItemDelegate(new CellEditor(*model_, grid_));
    grid_->setWordWrap(false);
    grid_->setCornerButtonEnabled(false);
    grid_->verticalHeader()->hide();
    // Fixed sections keep the one height that setGridLook sets, so rows are not measured or
    // dragged one by one.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the grid's keys first; without it the table view would use some of them
    // for itself.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    // Takes both the grid and its header, so it is created after the header has been installed.
    fixed_ = new FixedColumns(grid_, titles_);
    connect(titles_, &QHeaderView::sectionClicked, this, &ListWindow::titleClicked);
    connect(grid_, &QTableView::doubleClicked, this, [this] { OpenOrChoose(); });
    connect(grid_, &QWidget::customContextMenuRequested, this, &ListWindow::contextMenu);
    // The model reports its row here and the grid reports its own through the selection model,
    // connected in OpenList. The two handlers form a pair.
    connect(model_.get(), &ListModel::currentRowChanged, this, &ListWindow::currentMoved);
    connect(model_.get(), &ListModel::totalsChanged, this, &ListWindow::ShowTotals);

    auto *status = new QWidget(this);
    status->setObjectName(QStringLiteral("PanelStat"));
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(6, 2, 6, 2);
    const auto maroonBold = [](QLabel *label) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(128, 0, 0));
        label->setPalette(p);
    };
    row->addWidget(new QLabel(QStringLiteral("Количество документов ="), status));
    labelKol_ = new QLabel(status);
    labelKol_->setObjectName(QStringLiteral("LabelKol"));
    maroonBold(labelKol_);
    row->addWidget(labelKol_);
    row->addSpacing(10);
    sumCaption_ = new QLabel(QStringLiteral("Сумма ="), status);
    sumCaption_->setObjectName(QStringLiteral("Label2"));
    row->addWidget(sumCaption_);
    labelSum_ = new QLabel(status);
    labelSum_->setObjectName(QStringLiteral("LabelSum"));
    maroonBold(labelSum_);
    row->addWidget(labelSum_);
    row->addStretch();
    layout->addWidget(status);
    buildSearchWidgets();
}

// Wide enough for the layout's columns, within reason; the frame keeps it inside the area.
QSize ListWindow::sizeHint() const
{
    // Starts from 40 pixels beyond the columns. Three columns of 100 make 340, which is raised to
    // 560, and a sum above 1200 is cut to 1200. Without a model the loop does not run and the
    // width is 560.
    int width = 40;
    for (int c = 0; grid_->model() && c < grid_->model()->columnCount(); ++c)
        width += grid_->columnWidth(c);
    return {std::clamp(width, 560, 1200), 520};
}

// Registers the button under its name, which is how the rest of the window finds it. The name must
// match the one PlanToolbar uses, or the button would count as not planned and be hidden.
QToolButton *ListWindow::addButton(const QString &name, const QString &text, const QIcon &icon)
{
    auto *b = new QToolButton(toolbar_);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setToolButtonStyle(text.isEmpty() || name == QLatin1String("SbSelect")
                                  ? Qt::ToolButtonIconOnly
                                  : Qt::ToolButtonTextBesideIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // Overrides the choice made above, so SbSelect shows its text next to the icon.
    if (name == QLatin1String("SbSelect"))
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttons_[name] = b;
    // A toolbar shows and hides a widget through the action that wraps it, so the action gets a
    // name of its own for SetupToolbar to find.
    QAction *a = toolbar_->addWidget(b);
    a->setObjectName(name + QStringLiteral("Action"));
    return b;
}

void ListWindow::buildToolbar()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("PanelSR"));
    toolbar_->setIconSize(QSize(20, 20));
    QStyle *s = style();
    const auto spacer = [this](const QString &name) {
        auto *w = new QWidget(toolbar_);
        w->setFixedWidth(10);
        w->setObjectName(name);
        toolbarWidgets_[name] = w;
        toolbar_->addWidget(w);
    };
    addButton(QStringLiteral("SbNew"), {}, gui::PageIcon(false));
    addButton(QStringLiteral("SbCopy"), {}, gui::PageIcon(true));
    addButton(QStringLiteral("SbEdit"), {}, s->standardIcon(QStyle::SP_FileDialogDetailedView));
    addButton(QStringLiteral("SbListVop"), QStringLiteral("Список"), {});
    connect(addButton(QStringLiteral("SbDelete"), {}, s->standardIcon(QStyle::SP_TrashIcon)),
            &QToolButton::clicked, this, &ListWindow::SbDeleteClick);
    addButton(QStringLiteral("SbFind"), {}, s->standardIcon(QStyle::SP_FileDialogContentsView));
    spacer(QStringLiteral("Spacer1"));

    auto *find = new QWidget(toolbar_);
    find->setObjectName(QStringLiteral("PanelFind"));
    auto *findRow = new QHBoxLayout(find);
    findRow->setContentsMargins(2, 0, 2, 0);
    labelKey_ = new QLabel(find);
    labelKey_->setObjectName(QStringLiteral("RxLabelKey"));
    editFind_ = new QLineEdit(find);
    editFind_->setObjectName(QStringLiteral("EditFind"));
    editFind_->setToolTip(QStringLiteral("Искать"));
    editFind_->setFixedWidth(140);
    findRow->addWidget(labelKey_);
    findRow->addWidget(editFind_);
    find->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The find panel is not a tool button and so is missing from buttons_; SetupToolbar treats it
    // apart for that reason.
    toolbarWidgets_[find->objectName()] = find;
    toolbar_->addWidget(find);

    addButton(QStringLiteral("SbFiltr"), {}, s->standardIcon(QStyle::SP_FileDialogListView))
        ->setToolTip(QStringLiteral("Установить фильтр"));
    QToolButton *report = addButton(QStringLiteral("SBrasSR"), QStringLiteral("Отчет"), {});
    QFont bold = report->font();
    bold.setBold(true);
    report->setFont(bold);
    report->setToolTip(QStringLiteral("Отчетные формы по сотруднику"));
    QToolButton *view = addButton(QStringLiteral("SbView"), QStringLiteral("Вид"), {});
    view->setToolTip(QStringLiteral("Колонки и цвета списка"));
    connect(view, &QToolButton::clicked, this, [this] { ViewSettingsWindow::Open(host_, *this); });
    addButton(QStringLiteral("SbDate"), QStringLiteral("Дата"), {})
        ->setToolTip(QStringLiteral("Установить интервал дат"));
    spacer(QStringLiteral("Spacer2"));
    QToolButton *initTab =
        addButton(QStringLiteral("SbInitTab"), {}, s->standardIcon(QStyle::SP_BrowserReload));
    initTab->setToolTip(QStringLiteral("Инициализация табеля"));
    connect(initTab, &QToolButton::clicked, this, &ListWindow::SbInitTabClick);
    addButton(QStringLiteral("SbSelect"), QStringLiteral("Выбрать"),
              s->standardIcon(QStyle::SP_DialogApplyButton));
    spacer(QStringLiteral("Spacer3"));
    addButton(QStringLiteral("SbNewFolder"), {}, s->standardIcon(QStyle::SP_FileDialogNewFolder));
    addButton(QStringLiteral("SbMoveFolder"), {}, s->standardIcon(QStyle::SP_ArrowRight));
    QToolButton *toggle =
        addButton(QStringLiteral("SbOkFolder"), {}, s->standardIcon(QStyle::SP_DirIcon));
    toggle->setCheckable(true);
    // A starting state only: SetupToolbar sets the toggle from the host's group view when the kind
    // shows it.
    toggle->setChecked(true);
    toggle->setToolTip(QStringLiteral("Установить-отключить вывод по группам"));
    spacer(QStringLiteral("Spacer4"));

    connect(buttons_[QStringLiteral("SbNew")], &QToolButton::clicked, this,
            [this] { command(ListCommand::New); });
    connect(buttons_[QStringLiteral("SbEdit")], &QToolButton::clicked, this,
            [this] { command(ListCommand::Edit); });
    connect(buttons_[QStringLiteral("SbCopy")], &QToolButton::clicked, this,
            [this] { command(ListCommand::Copy); });
    connect(buttons_[QStringLiteral("SbListVop")], &QToolButton::clicked, this,
            &ListWindow::openStatementLines);
    connect(buttons_[QStringLiteral("SbDate")], &QToolButton::clicked, this,
            &ListWindow::SbDateClick);
    connect(buttons_[QStringLiteral("SbSelect")], &QToolButton::clicked, this,
            &ListWindow::SbSelectClick);
    // Listens to clicked, which setChecked does not emit, so SetupToolbar can set the toggle
    // without running the handler.
    connect(toggle, &QToolButton::clicked, this, &ListWindow::SbOkFolderClick);
    // The letter chooses what the dialog does: n for a new group here, k where an existing group
    // is edited.
    connect(buttons_[QStringLiteral("SbNewFolder")], &QToolButton::clicked, this,
            [this] { OpenGroupDialog(QLatin1Char('n')); });
    connect(buttons_[QStringLiteral("SbMoveFolder")], &QToolButton::clicked, this,
            &ListWindow::MoveToGroup);
}

// Creates the menus the window may need whatever its kind. The key menus stay empty until
// SetupToolbar fills the one the plan names, while the order menu and the context menu get their
// items here.
void ListWindow::buildMenus()
{
    const auto keyMenu = [this](const char *name) {
        auto *m = new BandMenu(QStringLiteral("Поиск"), 18, 10, this);
        m->setObjectName(QString::fromLatin1(name));
        menus_[m->objectName()] = m;
    };
    for (const char *name : {"RxMenuKey", "RxMenuVopKey", "RxMenuZarKey", "RxMenuVedKey",
                             "RxMenuKadrKey", "RxMenuJurKey"})
        keyMenu(name);

    auto *orders = new BandMenu(QStringLiteral("Приказы"), 18, 12, this);
    orders->setObjectName(QStringLiteral("RxMenuKadrIns"));
    for (const OrderMenuItem &item : kOrderMenu) {
        const QString caption = str(item.caption);
        if (caption == QLatin1String("-")) {
            orders->addSeparator();
            continue;
        }
        const QString kind = str(item.orderKind);
        QAction *a = orders->addAction(caption, this, [this, kind] { NewOrder(kind); });
        // UpdateButtons reads this back to decide which service the item needs; an empty kind
        // stands for a company order.
        a->setData(kind);
    }
    menus_[orders->objectName()] = orders;

    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenuDoc"));
    const auto item = [popup](const QString &name, const QString &text, const QString &keys) {
        QAction *a = popup->addAction(text);
        a->setObjectName(name);
        if (!keys.isEmpty())
            a->setShortcut(QKeySequence(keys)); // shown only: the keys act through the window
        // Keeps the shortcut from firing while the menu is closed, so a key such as F4 is not
        // handled both here and in handleKey.
        a->setShortcutContext(Qt::WidgetShortcut);
        return a;
    };
    connect(item(QStringLiteral("ItemZarTn"), QStringLiteral("Начисления по сотруднику"), {}),
            &QAction::triggered, this, [this] {
                const QString key = host_.dataModule()->CurrentKey;
                // Without an employee the user has been told so by employeeChosen. With one, a
                // window already open for that key is enough, and a new one is opened when there
                // is none.
                if (!employeeChosen() || host_.ShowOpenChild(QStringLiteral("FormZarVx"), key))
                    return;
                host_.services().OpenPayEntries(0, gui::PayEntriesMode::Browse);
            });
    connect(item(QStringLiteral("ItemKadrTn"), QStringLiteral("Приказы по сотруднику"), {}),
            &QAction::triggered, this, [this] {
                // The employee is the data module's current one, whose name the window shows;
                // an order list's row names no current employee.
                const QString key = data::RetKey(*host_.dataModule(), 0);
                // Tries a list already open for this employee first, so that a second one for the
                // same key is not opened.
                if (employeeChosen() && !host_.ShowOpenDoc(QStringLiteral("KADRS"), key))
                    host_.services().OpenList({QStringLiteral("KADRS"), key, 0});
            });
    popup->addSeparator();
    connect(item(QStringLiteral("ItemNew"), QStringLiteral("Создать новый документ"),
                 QStringLiteral("Ins")),
            &QAction::triggered, this, [this] { command(ListCommand::New); });
    connect(item(QStringLiteral("ItemNewFolder"), QStringLiteral("Создать новую группу"),
                 QStringLiteral("Ctrl+Ins")),
            &QAction::triggered, this, [this] { OpenGroupDialog(QLatin1Char('n')); });
    connect(item(QStringLiteral("ItemMoveFolder"), QStringLiteral("Перенести в группу"),
                 QStringLiteral("Ctrl+G")),
            &QAction::triggered, this, &ListWindow::MoveToGroup);
    popup->addSeparator();
    connect(
        item(QStringLiteral("ItemEdit"), QStringLiteral("Править документ"), QStringLiteral("F4")),
        &QAction::triggered, this, [this] { command(ListCommand::Edit); });
    connect(item(QStringLiteral("ItemFind"), QStringLiteral("Поиск"), QStringLiteral("Ctrl+F")),
            &QAction::triggered, this, &ListWindow::EnterFindPanel);
    menus_[popup->objectName()] = popup;
}

// The buttons and menus of the kind (the toolbar table).
void ListWindow::SetupToolbar()
{
    // Applies the plan for the kind to widgets that already exist. It needs the source that
    // OpenList has settled, and it records its decision in a property that other methods rely on.
    const ListSource &source = model_->source();
    ToolbarInput in;
    in.listKind = listKind_;
    in.picker = isPicker();
    in.statement = source.statement;
    in.employeeKey = !source.employeeKey.isEmpty();
    // Building the filter menu also tells whether the kind has stored filters, so it has to run
    // before the plan is made.
    in.storedFilters = BuildFilterMenu();
    const ToolbarPlan plan = PlanToolbar(in);
    for (const auto &[name, b] : buttons_) {
        const bool shown = plan.shows(name);
        for (QAction *a : toolbar_->actions())
            if (a->objectName() == name + QStringLiteral("Action"))
                a->setVisible(shown);
        // Keeps the plan's decision itself. A widget's own visibility would not do, since it is
        // false until the window is on screen. groupButtonsShown, command and OpenOrChoose read
        // this property.
        b->setProperty("planned", shown);
        if (const auto hint = plan.hints.find(name); hint != plan.hints.end())
            b->setToolTip(hint->second);
    }
    // The panel's action carries no name, so it is found through the widget it wraps.
    for (QAction *a : toolbar_->actions())
        if (QWidget *w = toolbar_->widgetForAction(a);
            w && w->objectName() == QLatin1String("PanelFind"))
            a->setVisible(plan.shows(QStringLiteral("PanelFind")));

    QToolButton *find = buttons_[QStringLiteral("SbFind")];
    if (!plan.keyMenu.isEmpty()) {
        QMenu *m = menus_[plan.keyMenu];
        // The menu lives as long as the window, so it is emptied first; a second run would
        // otherwise double its items.
        m->clear();
        for (int i = 0; i < plan.keyItems.size(); ++i) {
            // The item's index is the key number handed to SelectSearchKey, which is why the plan
            // lists the items in key order.
            QAction *a = m->addAction(plan.keyItems[i], this, [this, i] { SelectSearchKey(i); });
            a->setData(i);
        }
        find->setMenu(m);
        // With this mode a click on the search button opens the menu at once.
        find->setPopupMode(QToolButton::InstantPopup);
    }
    QToolButton *newButton = buttons_[QStringLiteral("SbNew")];
    if (plan.orderMenu) {
        newButton->setMenu(menus_[QStringLiteral("RxMenuKadrIns")]);
        // In contrast to the search button, the main part of this one still runs the New command,
        // and the arrow beside it opens the order menu.
        newButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (plan.shows(QStringLiteral("SbOkFolder")))
        buttons_[QStringLiteral("SbOkFolder")]->setChecked(host_.GroupView());
    if (plan.shows(QStringLiteral("SBrasSR")))
        BuildReportMenu();
    UpdateButtons();
}

// The base rule's font and background; the row height from the font, never from the contents.
void ListWindow::setGridLook()
{
    const gui::CellLook &base = model_->painter().baseLook();
    grid_->setFont(base.font);
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Base, base.background);
    palette.setColor(QPalette::Text, base.foreground);
    grid_->setPalette(palette);
    // One height for the whole grid: a font 16 pixels high gives rows of 20.
    grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(base.font).height() + 4);
}

// Sets the widths from the model's layout and ties each search key to a grid column. It runs after
// the grid has its model and after keys_ is filled.
void ListWindow::buildColumns()
{
    const ListSource &source = model_->source();
    titles_->setSectionResizeMode(QHeaderView::Interactive);
    const auto &plans = model_->columnPlans();
    for (int c = 0; c < int(plans.size()); ++c) {
        // The code column is held at 20 pixels whatever the layout says. For the others a width of
        // 0 or less means that none is stored, and the grid keeps the one it has.
        if (source.codeColumn && c == 0 && plans[0].display == CellDisplay::Code)
            grid_->setColumnWidth(c, 20);
        else if (model_->columnWidth(c) > 0)
            grid_->setColumnWidth(c, model_->columnWidth(c));
        // Brings back a column that was hidden under an earlier layout.
        grid_->setColumnHidden(c, false);
    }
    // Each key's column: the first that shows its field.
    for (SearchKey &k : keys_) {
        // Reset first, as the layout may have changed. A key whose field is in no column keeps -1:
        // no title is highlighted for it and no title click selects it, though its menu item still
        // works.
        k.column = -1;
        for (int c = 0; c < int(plans.size()); ++c)
            if (plans[size_t(c)].display != CellDisplay::Code &&
                plans[size_t(c)].field.compare(k.field, Qt::CaseInsensitive) == 0) {
                k.column = c;
                break;
            }
    }
    // The old highlight may belong to another layout. OpenList sets the right one once the active
    // key is known.
    titles_->setHighlighted(-1);
}

// ---- search keys ----

bool ListWindow::groupButtonsShown() const
{
    // Goes by the plan and not by what is on screen. Before SetupToolbar has run the property is
    // unset, and the answer is false.
    const auto it = buttons_.find(QStringLiteral("SbOkFolder"));
    return it != buttons_.end() && it->second->property("planned").toBool();
}

// Orders the list by the key's tag and shows the key in the find panel and the header. It does not
// change activeKey_; makeKeyActive does that before calling here. A key out of range changes
// nothing.
void ListWindow::SetSearchKey(int key, int previousColumn, int newColumn)
{
    Q_UNUSED(previousColumn); // the header keeps one highlighted title
    if (key < 0 || key >= int(keys_.size()))
        return;
    const bool toggleShown = groupButtonsShown();
    // A list without the toggle counts as being in group view, so SearchKeyTag gives the key's
    // first tag.
    const bool groupView = !toggleShown || buttons_[QStringLiteral("SbOkFolder")]->isChecked();
    // The rows are collected again only when the order changes (at opening it does not).
    const QString tag = SearchKeyTag(keys_[size_t(key)], toggleShown, groupView);
    if (model_->order().compare(tag, Qt::CaseInsensitive) != 0)
        model_->setOrder(tag);
    labelKey_->setText(keys_[size_t(key)].caption);
    titles_->setHighlighted(newColumn);
}

// Returns false for a key out of range and leaves the active key and the order as they were.
bool ListWindow::makeKeyActive(int key)
{
    if (key < 0 || key >= int(keys_.size()))
        return false;
    activeKey_ = key;
    SetSearchKey(key, titles_->highlighted(), keys_[size_t(key)].column);
    return true;
}

// A key-menu item: the key, and the find panel to type into.
void ListWindow::SelectSearchKey(int key)
{
    if (makeKeyActive(key))
        EnterFindPanel();
}

// A title click orders the list by the column's key; the find panel stays as it is.
void ListWindow::titleClicked(int column)
{
    // The first key tied to the column wins. A click on a column that no key uses does nothing,
    // and even the focus stays where it was.
    for (int k = 0; k < int(keys_.size()); ++k)
        if (keys_[size_t(k)].column == column) {
            makeKeyActive(k);
            grid_->setFocus();
            return;
        }
}

int ListWindow::highlightedTitle() const
{
    return titles_->highlighted();
}

// ---- rows ----

void ListWindow::currentMoved(int row)
{
    // Moving the grid's cursor makes the selection model report a row change, which would come
    // back through gridRowChanged and the model to this method. The flag breaks that circle, and
    // both methods test it on entry.
    if (syncing_)
        return;
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        // Keeps the column the cursor is in, so that moving through the rows does not throw it
        // back to the first cell.
        const QModelIndex index = model_->index(
            row, grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0);
        grid_->setCurrentIndex(index);
        grid_->scrollTo(index);
    }
    syncing_ = false;
    followRowKind(row);
}

void ListWindow::gridRowChanged(int row)
{
    if (syncing_ || row < 0)
        return;
    // The same guard from the other side: setting the model's row makes the model announce it, and
    // currentMoved must ignore that.
    syncing_ = true;
    model_->setCurrentRow(row);
    syncing_ = false;
    followRowKind(row);
    // The archive list does not publish its rows as they pass.
    if (listKind_ != QLatin1String("ARC"))
        SyncCurrentRow(*host_.dataModule(), *model_);
}

// The sum belongs to a statement's lines alone; for other lists its two labels are hidden and the
// total is not asked for.
void ListWindow::ShowTotals()
{
    labelKol_->setText(QString::number(model_->RowCount()));
    const bool statement = model_->source().statement;
    sumCaption_->setVisible(statement);
    labelSum_->setVisible(statement);
    if (statement)
        labelSum_->setText(common::FormatNumber(10, 2, QLatin1Char('.'), model_->RowSum(), true));
}

// Collects in one value what a command needs to know about the list and its current row, so that
// commands_ does not have to read the window's widgets. It is taken afresh for each command.
CommandRow ListWindow::commandRow() const
{
    CommandRow r;
    const ListSource &source = model_->source();
    r.openKind = openKind_;
    r.listKind = listKind_;
    r.statement = source.statement;
    // Zero stands for no record, as in an empty list.
    r.recNo = model_->RowCount() > 0 ? int(model_->currentRecNo()) : 0;
    const int row = model_->currentRow();
    r.groupRow = row >= 0 && model_->data(model_->index(row, 0), ListModel::GroupRowRole).toBool();
    r.groupButtons = groupButtonsShown();
    r.currentGroup = currentGroup_;
    if (listKind_ == QLatin1String("KADRS") && r.recNo > 0)
        r.orderId = model_->recordText(uint32_t(r.recNo), QStringLiteral("ID")).trimmed();
    r.statementRecNo = statementRecNo_;
    r.listFrom = source.listFrom;
    r.listName = objectName();
    // The method is const, but the commands want a caller they can hand on as an ordinary window.
    r.caller = const_cast<ListWindow *>(this);
    return r;
}

// ---- commands ----

void ListWindow::command(ListCommand c)
{
    if (!opened_)
        return;
    // Keys and context menu items come through here as well as clicks, so the button serves as the
    // gate for them too. Both tests are needed: UpdateButtons may leave a button enabled that the
    // plan has hidden.
    if (QToolButton *b = buttons_[c == ListCommand::New    ? QStringLiteral("SbNew")
                                  : c == ListCommand::Edit ? QStringLiteral("SbEdit")
                                                           : QStringLiteral("SbCopy")];
        !b->isEnabled() || !b->property("planned").toBool())
        return;
    // Run on a group's row, a command can ask for the group dialog, which belongs to the window
    // and not to commands_.
    if (commands_.run(c, commandRow()) == CommandOutcome::EditGroup)
        OpenGroupDialog(QLatin1Char('k'));
    UpdateButtons();
}

void ListWindow::NewOrder(const QString &orderKind)
{
    commands_.NewOrder(commandRow(), orderKind);
    UpdateButtons();
}

void ListWindow::OpenOrChoose()
{
    if (!opened_)
        return;
    // Enter and double click share this path. commands_ decides from the row, the picker flag and
    // whether the kind offers statement lines, and the window carries out the outcome.
    switch (commands_.OpenOrChoose(
        commandRow(), isPicker(),
        buttons_[QStringLiteral("SbListVop")]->property("planned").toBool())) {
    case CommandOutcome::StatementLines:
        openStatementLines();
        break;
    case CommandOutcome::Choose:
        SbSelectClick();
        break;
    case CommandOutcome::EnterGroup:
        // In group view the group is entered; in flat view there is no level to go down to, so its
        // dialog opens instead.
        if (groupViewShown())
            OpenGroup(model_->currentRecNo());
        else
            OpenGroupDialog(QLatin1Char('k'));
        break;
    case CommandOutcome::EditGroup:
        OpenGroupDialog(QLatin1Char('k'));
        break;
    default:
        break;
    }
}

void ListWindow::openStatementLines()
{
    const uint32_t recNo = model_->currentRecNo();
    if (model_->RowCount() == 0 || recNo == 0)
        return;
    Arguments a;
    a.kind = QStringLiteral("ZARVED");
    // The new list is identified by the statement's record number, and its key is left empty.
    a.statementRecNo = int(recNo);
    Execute(host_, a);
}

void ListWindow::SbSelectClick()
{
    // The caller is the window the picker was opened for, still open under its name; a window
    // that took the name later is not it.
    if (!caller_ || caller_->objectName().toUpper() != callerName_.toUpper())
        return;
    const uint32_t recNo = model_->currentRecNo();
    if (model_->RowCount() == 0 || recNo == 0)
        return;
    // The fields go to a caller that implements PickerCaller; the cast gives null for another one,
    // and the fill is skipped. This must happen while the list still stands on the chosen row.
    if (listKind_ == QLatin1String("PSR"))
        if (auto *fill = dynamic_cast<gui::PickerCaller *>(caller_.data()))
            fill->FillCallerForm(model_->recordFields(recNo));
    // A child window inside an MDI area is activated through that area, and another kind of caller
    // as a plain window.
    if (auto *child = qobject_cast<gui::ChildWindow *>(caller_.data());
        child && child->subWindow() && child->subWindow()->mdiArea())
        child->subWindow()->mdiArea()->setActiveSubWindow(child->subWindow());
    else
        caller_->activateWindow();
    // Follows the activation, so that the focus set here stays in the edit.
    if (target_) {
        const QString field = PickedField(listKind_);
        target_->setText(field.isEmpty() ? QString() : model_->recordText(recNo, field).trimmed());
        target_->setFocus();
    }
    // Comes last, because the model of this window has supplied the values written above.
    close();
}

void ListWindow::UpdateButtons()
{
    // Does nothing as long as there is no toolbar or no buttons to set.
    if (!toolbar_ || buttons_.empty())
        return;
    const bool rows = model_->RowCount() > 0;
    const gui::Services &services = host_.services();
    const bool statement = model_->source().statement;
    // No needed entry means that the command does not depend on a service and counts as available.
    const auto entryAvailable = [&](ListCommand c) {
        const std::optional<Entry> e = NeededEntry(c, listKind_, statement);
        return !e || services.available(*e);
    };
    // Starts from everything enabled and then restricts the buttons that have a condition. The
    // buttons not named below, such as SbView and SbFiltr, stay enabled.
    for (const auto &[name, b] : buttons_)
        b->setEnabled(true);
    buttons_[QStringLiteral("SbNew")]->setEnabled(opened_ && entryAvailable(ListCommand::New));
    buttons_[QStringLiteral("SbEdit")]->setEnabled(opened_ && rows &&
                                                   entryAvailable(ListCommand::Edit));
    buttons_[QStringLiteral("SbCopy")]->setEnabled(opened_ && rows &&
                                                   entryAvailable(ListCommand::Copy));
    buttons_[QStringLiteral("SbDelete")]->setEnabled(opened_ && rows);
    buttons_[QStringLiteral("SbMoveFolder")]->setEnabled(opened_ && rows);
    buttons_[QStringLiteral("SbSelect")]->setEnabled(rows);
    buttons_[QStringLiteral("SbFind")]->setEnabled(rows && opened_);
    buttons_[QStringLiteral("SbListVop")]->setEnabled(rows);
    buttons_[QStringLiteral("SbDate")]->setEnabled(opened_ &&
                                                   services.available(Entry::AskMonthInterval));
    // The lookup adds a null entry when the report menu has not been built, hence the null test
    // below.
    const QMenu *reports = menus_[QStringLiteral("RxMenuRas")];
    buttons_[QStringLiteral("SBrasSR")]->setEnabled(
        opened_ && reports && !reports->isEmpty() &&
        services.available(Entry::PrintEmployeeDocument));
    if (QMenu *orders = menus_[QStringLiteral("RxMenuKadrIns")])
        for (QAction *a : orders->actions())
            if (!a->isSeparator())
                a->setEnabled(services.available(a->data().toString().isEmpty()
                                                     ? Entry::OpenCompanyOrder
                                                     : Entry::OpenRecordWindow));
    if (QMenu *popup = menus_[QStringLiteral("PopupMenuDoc")]) {
        for (QAction *a : popup->actions()) {
            // The menu items for New and Edit copy the state of their buttons, so these have to be
            // set first, as they are above.
            if (a->objectName() == QLatin1String("ItemNew"))
                a->setEnabled(buttons_[QStringLiteral("SbNew")]->isEnabled());
            else if (a->objectName() == QLatin1String("ItemEdit"))
                a->setEnabled(buttons_[QStringLiteral("SbEdit")]->isEnabled());
            else if (a->objectName() == QLatin1String("ItemNewFolder"))
                a->setEnabled(opened_ && groupButtonsShown());
            else if (a->objectName() == QLatin1String("ItemMoveFolder"))
                a->setEnabled(opened_ && rows && groupButtonsShown());
            else if (a->objectName() == QLatin1String("ItemZarTn"))
                a->setEnabled(services.available(Entry::OpenPayEntries));
            else if (a->objectName() == QLatin1String("ItemKadrTn"))
                a->setEnabled(services.available(Entry::OpenList));
        }
    }
}

QToolButton *ListWindow::button(const QString &name) const
{
    // Uses find, since the method is const and an unknown name must give null without adding an
    // entry.
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

QMenu *ListWindow::menu(const QString &name) const
{
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

void ListWindow::contextMenu(const QPoint &at)
{
    // The grid reports the position relative to its viewport, so it is mapped from there and not
    // from the grid itself.
    menus_[QStringLiteral("PopupMenuDoc")]->popup(grid_->viewport()->mapToGlobal(at));
}

// The employee commands of the context menu, as the main window's: not without an employee.
bool ListWindow::employeeChosen()
{
    // An empty key or one that reads as 0 means no employee. The message is shown from here, so
    // callers just stop on false.
    if (common::TextToInt(host_.dataModule()->CurrentKey) != 0)
        return true;
    host_.messenger().InfoBox(nullptr, QStringLiteral("Не выбран сотрудник"));
    return false;
}

// ---- life ----

void ListWindow::FormActivate()
{
    // Takes over what another window left in the data module: the row to go to, which is then
    // cleared, and gives back the current row and the help topic.
    data::TDMform &dm = *host_.dataModule();
    // What others wrote is read first, so that a row just added is there to go to.
    model_->refresh();
    if (dm.ReselectRow > 0)
        model_->goToRecNo(uint32_t(dm.ReselectRow));
    // Handled after ReselectRow and so wins when both are set. The value -1 asks for the first row
    // instead of a record number.
    if (dm.ReselectRow2 > 0)
        model_->goToRecNo(uint32_t(dm.ReselectRow2));
    else if (dm.ReselectRow2 == -1 && model_->RowCount() > 0) {
        model_->setCurrentRow(0);
        currentMoved(0);
    }
    // Cleared so that the next activation, of this window or another list, does not jump to the
    // same row again.
    dm.ReselectRow = 0;
    dm.ReselectRow2 = 0;
    UpdateButtons();
    SyncCurrentRow(dm, *model_);
    host_.setHelpTopic(helpTopic());
    grid_->viewport()->update();
}

void ListWindow::RecordSaved(int recNo)
{
    // The refresh comes first, because a new record cannot be gone to before the model has read
    // it. A record number of 0 or less asks for no move.
    model_->refresh();
    if (recNo > 0)
        model_->goToRecNo(uint32_t(recNo));
    UpdateButtons();
    grid_->viewport()->update();
}

void ListWindow::refreshRows()
{
    model_->refresh();
    ShowTotals();
    UpdateButtons();
    grid_->viewport()->update();
}

void ListWindow::FormDeactivate()
{
    // Posted before the row is published, so that the data module does not get the row without the
    // value just typed. The archive list, which keeps its passing rows to itself, also publishes
    // its row here.
    postPendingEdit();
    SyncCurrentRow(*host_.dataModule(), *model_);
}

bool ListWindow::event(QEvent *event)
{
    // A list behind the window in use neither publishes its row nor gives F1 its topic when the
    // main window comes and goes.
    const bool own = opened_ && activationIsOwn();
    if (own && event->type() == QEvent::WindowActivate)
        FormActivate();
    else if (own && event->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    // The base class gets the event in either case, since the steps above come in addition to its
    // own handling.
    return gui::ChildWindow::event(event);
}

bool ListWindow::enterMovesFocus(QWidget *focused) const
{
    // Enter in the grid opens or chooses the row; in a cell editor it ends the edit.
    // Enter in the find edit seeks.
    return focused != grid_ && !grid_->isAncestorOf(focused) && focused != editFind_ &&
           gui::ChildWindow::enterMovesFocus(focused);
}

bool ListWindow::escapeCloses(QWidget *) const
{
    // Esc in a cell being edited gives the edit up and leaves the window open.
    return !editingCell();
}

bool ListWindow::editingCell() const
{
    // The cast relies on buildWidgets creating grid_ as a Grid; a grid of another class there
    // would break this and postPendingEdit.
    return static_cast<const Grid *>(grid_)->editing();
}

void ListWindow::postPendingEdit()
{
    static_cast<Grid *>(grid_)->postEdit();
}

void ListWindow::closeEvent(QCloseEvent *event)
{
    // A value still in an open cell editor is handed to the model before the base class deals with
    // the close.
    postPendingEdit();
    gui::ChildWindow::closeEvent(event);
}

// The window's keys (F2 and Ins new, F4 edit, Enter in the grid opens or chooses); true when
// the key was the window's.
bool ListWindow::handleKey(const QKeyEvent &key, bool inGrid)
{
    // The combinations with Ctrl are tested first, since the test for modifiers further down turns
    // away what is left of them. A false answer lets the key go on to its usual handling.
    if (key.matches(QKeySequence::Find) ||
        (key.key() == Qt::Key_F6 && key.modifiers() == Qt::NoModifier)) {
        EnterFindPanel();
        return true;
    }
    if (key.key() == Qt::Key_Insert &&
        (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        OpenGroupDialog(QLatin1Char('n'));
        return true;
    }
    if (key.key() == Qt::Key_G && key.modifiers() == Qt::ControlModifier) {
        MoveToGroup();
        return true;
    }
    // Keys of the numeric pad carry a modifier of their own, which is masked out so that its
    // Enter, Ins and Del work like the main ones.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_F2:
    case Qt::Key_Insert:
        command(ListCommand::New);
        return true;
    case Qt::Key_F4:
        command(ListCommand::Edit);
        return true;
    case Qt::Key_Delete: // in the timesheet Del stays with the cell being edited
        if (editingCell())
            return false;
        [[fallthrough]];
    case Qt::Key_F8:
        SbDeleteClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Outside the grid Enter is left to the base class, which may move the focus with it.
        if (!inGrid)
            return false;
        OpenOrChoose();
        return true;
    default:
        return false;
    }
}

bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's keys are seen before the grid acts on them.
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        handleKey(*static_cast<QKeyEvent *>(event), true))
        return true;
    return gui::ChildWindow::eventFilter(watched, event);
}

// Passes false for inGrid, so Enter coming up from another control does not open the current row.
void ListWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys no control took come up to the window.
    if (!handleKey(*event, false))
        gui::ChildWindow::keyPressEvent(event);
}

} // namespace lists
