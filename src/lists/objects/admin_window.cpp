/*
 * Runs the administration window: tabs with one grid each, and a toolbar that opens the object
 * editor on the current row. Execute() builds the window first and then has openRows() read the
 * catalogues, so the grids already have their models when the data arrives. One tab number ties
 * the parts together: it indexes the captions, the row models and the grids, and is cast to and
 * from AdminTab. The edit and new buttons, Enter and a double click end in openEditor(), which
 * passes on what arguments() gathers from the tab, the row and the operator choice.
 */
#include "lists/objects/admin_window.h"

#include "lists/objects/object_window.h"

#include "gui/window_host.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lists {

namespace {

// Kept in the order of the AdminTab values, since buildWidgets() takes caption, model and grid by
// one index. The texts are decoded with fromUtf8().
const std::array<const char *, 4> kTabCaptions{"Справочники", "Перечисления", "Журналы",
                                               "Кадровые"};

} // namespace

AdminWindow *AdminWindow::Execute(gui::WindowHost &host)
{
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), {}))
        return nullptr;
    // The constructor dereferences the data module, so its absence has to end the call here.
    if (!host.dataModule())
        return nullptr;
    auto *window = new AdminWindow(host);
    if (!window->openRows()) {
        // The window has not been shown or closed yet, so WA_DeleteOnClose does not free it.
        delete window;
        return nullptr;
    }
    window->showInHost(host);
    window->grids_[0]->setFocus();
    return window;
}

AdminWindow::AdminWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Администрирование"));
    setHelpTopic(QString::fromLatin1(kHelpTopic));
    // The models come first, because buildWidgets() hands them to the grids.
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i] = std::make_unique<CatalogueRows>(*host.dataModule(), AdminTab(i));
    buildWidgets();
}

AdminWindow::~AdminWindow()
{
    // rows_ is a member and is destroyed before the base class deletes the child grids, so the
    // models are detached while both sides still exist.
    for (QTableView *grid : grids_)
        if (grid)
            grid->setModel(nullptr);
}

bool AdminWindow::openRows()
{
    // Stops at the first catalogue that fails to open; Execute() then drops the whole window.
    for (auto &rows : rows_)
        if (!rows->open())
            return false;
    // A current row from the start lets the edit button and Enter act without a click first. An
    // empty grid keeps none.
    for (QTableView *grid : grids_)
        if (grid->model()->rowCount() > 0)
            grid->setCurrentIndex(grid->model()->index(0, 0));
    return true;
}

void AdminWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(20, 20));
    const auto add = [&](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(toolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolbar->addWidget(b);
        buttons_[b->objectName()] = b;
        return b;
    };
    connect(add("SbNew", QStringLiteral("Новый"), QStyle::SP_FileIcon), &QToolButton::clicked, this,
            &AdminWindow::SbNewClick);
    connect(add("SbEdit", QStringLiteral("Править"), QStyle::SP_FileDialogDetailedView),
            &QToolButton::clicked, this, &AdminWindow::SbEditClick);
    connect(add("SbSort", QStringLiteral("Сортировка"), QStyle::SP_ArrowDown),
            &QToolButton::clicked, this, &AdminWindow::SbSortClick);
    toolbar->addSeparator();
    cbVarForms_ = new QComboBox(toolbar);
    cbVarForms_->setObjectName(QStringLiteral("cbVarForms"));
    cbVarForms_->addItems({QStringLiteral("Основная форма для всех операторов"),
                           QStringLiteral("Форма для конкретного оператора")});
    toolbar->addWidget(cbVarForms_);
    // The look-up sits in a holder of its own, so that it shows and hides by itself.
    auto *holder = new QWidget(toolbar);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(4, 0, 0, 0);
    users_ = new QComboBox(holder);
    users_->setObjectName(QStringLiteral("Users"));
    users_->setMinimumWidth(140);
    // The blank first entry carries 0, which formOperator() passes on while no operator is picked.
    users_->addItem(QString(), 0);
    for (const auto &[id, name] : ReadOperators(*host_.dataModule()))
        users_->addItem(name, id);
    users_->setVisible(false);
    holderLayout->addWidget(users_);
    toolbar->addWidget(holder);
    // Connected after the items are in, so filling the box does not run the handler.
    connect(cbVarForms_, &QComboBox::currentIndexChanged, this, [this](int index) {
        users_->setVisible(index == 1);
        users_->setCurrentIndex(0); // no operator until one is chosen
    });
    layout->addWidget(toolbar);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    for (size_t i = 0; i < grids_.size(); ++i) {
        auto *grid = new QTableView(tabs_);
        grid->setObjectName(QStringLiteral("RxDBGrid%1").arg(i + 1));
        grid->setModel(rows_[i].get());
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
        grid->horizontalHeader()->setStretchLastSection(true);
        // Lets eventFilter() see Enter before the grid handles it.
        grid->installEventFilter(this);
        connect(grid, &QTableView::doubleClicked, this, &AdminWindow::SbEditClick);
        grids_[i] = grid;
        tabs_->addTab(grid, QString::fromUtf8(kTabCaptions[i]));
    }
    // Connected after the tabs are added, as adding the first one already changes the current tab.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { grids_[size_t(index)]->setFocus(); });
    layout->addWidget(tabs_, 1);
    resize(760, 440);
}

QToolButton *AdminWindow::button(const QString &name) const
{
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

AdminTab AdminWindow::currentTab() const
{
    return AdminTab(tabs_->currentIndex());
}

void AdminWindow::setCurrentTab(AdminTab tab)
{
    tabs_->setCurrentIndex(int(tab));
}

int AdminWindow::formOperator() const
{
    // Going back to the main form resets users_ to its first entry, so the second argument is then
    // 0.
    return FormOperator(cbVarForms_->currentIndex(), users_->currentData().toInt());
}

std::optional<EditorArguments> AdminWindow::arguments(QChar mode) const
{
    const AdminTab tab = currentTab();
    const QModelIndex at = grids_[size_t(tab)]->currentIndex();
    // Without a current row, as in an empty grid, -1 goes to row().
    return ArgumentsFor(tab, mode, rows_[size_t(tab)]->row(at.isValid() ? at.row() : -1),
                        formOperator());
}

void AdminWindow::openEditor(QChar mode)
{
    // An empty optional means there is nothing to open, and the click has no effect.
    if (const auto a = arguments(mode))
        ObjectWindow::Execute(host_, *a);
}

void AdminWindow::SbEditClick()
{
    openEditor(QLatin1Char('k'));
}

void AdminWindow::SbNewClick()
{
    openEditor(QLatin1Char('n'));
}

void AdminWindow::SbSortClick()
{
    CatalogueRows &r = rows(currentTab());
    r.sortByName();
    QTableView *grid = grids_[size_t(currentTab())];
    // The selection moves to the top of the new order; an empty model has no such row to select.
    if (r.count() > 0)
        grid->setCurrentIndex(r.index(0, 0));
}

bool AdminWindow::enterMovesFocus(QWidget *) const
{
    return false; // Enter is the edit button here
}

bool AdminWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true keeps the
        // press from the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SbEditClick();
            return true;
        }
    }
    return gui::ChildWindow::eventFilter(watched, e);
}

} // namespace lists
