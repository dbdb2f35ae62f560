/*
 * Shows a reference book as a grid that can be sorted and searched, either for editing or, when
 * opened with a target edit, for picking a code into it. BookRows supplies the rows and holds the
 * current one, while the grid has a current index of its own; the two follow each other through
 * signals, and syncing_ stops the echo. Buttons, keys and double clicks end in the same few
 * commands. Adding, copying and editing go through BookEntryWindow, which reports the saved row
 * back through entrySaved. The rows are also read again when the window is activated.
 */
#include "payroll/books/book_list_window.h"

#include "payroll/books/book_entry_window.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/title_header.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

const QString kHelpTopic = QStringLiteral("zarsprone.htm");

// The child window an edit belongs to, nullptr when it stands in none.
gui::ChildWindow *windowOf(QWidget *w)
{
    // The search starts with the widget itself, so a ChildWindow passed in is its own answer.
    for (; w; w = w->parentWidget())
        if (auto *child = qobject_cast<gui::ChildWindow *>(w))
            return child;
    return nullptr;
}

// Activates the sub-window when the widget stands in an MDI area, else its top-level window. A
// null widget is ignored.
void bringForward(QWidget *w)
{
    gui::ChildWindow *child = windowOf(w);
    if (child && child->subWindow() && child->subWindow()->mdiArea())
        child->subWindow()->mdiArea()->setActiveSubWindow(child->subWindow());
    else if (w)
        w->window()->activateWindow();
}

} // namespace

BookListWindow *BookListWindow::Execute(gui::WindowHost &host, const Arguments &arguments)
{
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    BookHeader header;
    // Without a readable header there is no book to show, and nothing has been created yet that
    // would need freeing.
    if (!ReadBookHeader(*dm, arguments.sysfileRecNo, header))
        return nullptr;
    auto *window = new BookListWindow(host, arguments);
    window->setWindowKey(header.code);
    window->setWindowTitle(header.title);
    // A book without key type says so and shows an empty list.
    window->book_.open(header);
    // Comes after the book is opened, because it loads the rows and looks up the start row in it.
    window->SetupBookList(arguments.startValue);
    window->showInHost(host);
    // The grid gets the focus so that the arrow keys and Enter work at once.
    window->grid_->setFocus();
    return window;
}

// picker_ is fixed here from the target and does not change when the target later disappears. Such
// a list still behaves as a picker, and its pick then does nothing.
BookListWindow::BookListWindow(gui::WindowHost &host, const Arguments &a)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), book_(*host.dataModule()),
      rows_(std::make_unique<BookRows>(book_)), picker_(a.target != nullptr), target_(a.target)
{
    // Closing destroys the list, so a command that closes it must do so as its last step.
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(kHelpTopic);
    buildWidgets();
}

BookListWindow::~BookListWindow()
{
    // The grid lets its model go before the model does.
    if (grid_)
        grid_->setModel(nullptr);
}

QToolButton *BookListWindow::button(const QString &name) const
{
    // Uses find() because operator[] would add an empty entry for an unknown name.
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

// ---- building ----

QToolButton *BookListWindow::addButton(const QString &name, const QString &text, const QIcon &icon)
{
    auto *b = new QToolButton(toolbar_);
    b->setObjectName(name);
    b->setText(text);
    // The caption is trimmed for the hint, so "Поиск " shows as "Поиск". Icon buttons have no
    // caption and get their hint from the caller.
    b->setToolTip(text.trimmed());
    b->setAutoRaise(true);
    b->setIcon(icon);
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    buttons_[name] = b;
    // The action that addWidget returns is kept because SetupBookList needs it to show or hide
    // SbSelect.
    actions_[name] = toolbar_->addWidget(b);
    return b;
}

void BookListWindow::buildToolbar()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("PanelSR"));
    toolbar_->setIconSize(QSize(20, 20));
    QStyle *s = style();
    // The record buttons are icons with their captions as hints, as in the other lists, so the
    // tool bar fits a narrow window.
    addButton(QStringLiteral("SbNew"), {}, gui::PageIcon(false))
        ->setToolTip(QStringLiteral("Новый (F2)"));
    addButton(QStringLiteral("SbCopy"), {}, gui::PageIcon(true))
        ->setToolTip(QStringLiteral("Копировать"));
    addButton(QStringLiteral("SbEdit"), {}, s->standardIcon(QStyle::SP_FileDialogDetailedView))
        ->setToolTip(QStringLiteral("Править (F4)"));
    addButton(QStringLiteral("SbDelete"), {}, s->standardIcon(QStyle::SP_TrashIcon))
        ->setToolTip(QStringLiteral("Удалить (F8)"));
    toolbar_->addSeparator();
    addButton(QStringLiteral("RzToolButton2"), QStringLiteral("Поиск "),
              s->standardIcon(QStyle::SP_FileDialogContentsView));
    editFind_ = new QLineEdit(toolbar_);
    editFind_->setObjectName(QStringLiteral("EditFind"));
    editFind_->setFixedWidth(140);
    editFind_->setToolTip(QStringLiteral("Искать (Ctrl+F, F6)"));
    // The filter gives this field its own Enter and Delete handling and starts the search when the
    // field is left.
    editFind_->installEventFilter(this);
    toolbar_->addWidget(editFind_);
    addButton(QStringLiteral("RzToolButton1"), {}, s->standardIcon(QStyle::SP_ArrowRight))
        ->setToolTip(QStringLiteral("Найти"));
    toolbar_->addSeparator();
    addButton(QStringLiteral("SbSelect"), QStringLiteral("Выбрать"),
              s->standardIcon(QStyle::SP_DialogApplyButton));

    // Buttons are looked up by the names given to addButton, so a name changed in one place must
    // be changed in the other. A mismatch yields nullptr and no connection.
    connect(button(QStringLiteral("SbNew")), &QToolButton::clicked, this,
            &BookListWindow::SBnewClick);
    connect(button(QStringLiteral("SbCopy")), &QToolButton::clicked, this,
            &BookListWindow::SbCopyClick);
    connect(button(QStringLiteral("SbEdit")), &QToolButton::clicked, this,
            &BookListWindow::SbEditClick);
    connect(button(QStringLiteral("SbDelete")), &QToolButton::clicked, this,
            &BookListWindow::SbDeleteClick);
    // This button only moves the cursor into the find field; the search itself is on
    // RzToolButton1.
    connect(button(QStringLiteral("RzToolButton2")), &QToolButton::clicked, editFind_,
            [this] { editFind_->setFocus(); });
    connect(button(QStringLiteral("RzToolButton1")), &QToolButton::clicked, this, [this] {
        FindInBook();
        grid_->setFocus();
    });
    connect(button(QStringLiteral("SbSelect")), &QToolButton::clicked, this,
            &BookListWindow::SbSelectClick);
    // The find field writes in capitals.
    connect(editFind_, &QLineEdit::textEdited, editFind_, [this](const QString &text) {
        // textEdited reports typing only, not setText, so writing the capitals back does not call
        // this again.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText puts the cursor at the end. When "в" is typed between "А" and "Б" the
            // position is 2, and restoring it lets the next letter go before "Б" too.
            const int at = editFind_->cursorPosition();
            editFind_->setText(upper);
            editFind_->setCursorPosition(at);
        }
    });
}

void BookListWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar();
    layout->addWidget(toolbar_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    titles_ = new gui::TitleHeader(grid_);
    grid_->setHorizontalHeader(titles_);
    // setModel gives the view a new selection model. It must therefore come before the connection
    // to selectionModel() below, and setting a model again later would lose that connection.
    grid_->setModel(rows_.get());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->setCornerButtonEnabled(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed height for every row: a font 16 pixels high gives rows of 20.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->setColumnWidth(BookRows::CodeColumn, 90);
    // The name takes the rest of the window, however wide (its title stays in view).
    titles_->setStretchLastSection(true);
    // Lets handleKey see the keys before the table view uses them for itself.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    connect(titles_, &QHeaderView::sectionClicked, this, &BookListWindow::DBGrid1TitleClick);
    connect(grid_, &QTableView::doubleClicked, this, [this] { pickOrEdit(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While currentMoved is moving the grid, the row came from rows_ and must not be
                // sent back. A move by the user passes here and updates rows_.
                if (!syncing_)
                    rows_->setCurrentRow(current.row());
            });
    connect(rows_.get(), &BookRows::currentRowChanged, this, &BookListWindow::currentMoved);
    connect(rows_.get(), &BookRows::countChanged, this, [this] {
        ShowCount();
        UpdateButtons();
    });

    auto *status = new QWidget(this);
    status->setObjectName(QStringLiteral("PanelStat"));
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("Количество документов ="), status));
    labelKol_ = new QLabel(status);
    labelKol_->setObjectName(QStringLiteral("LabelKol"));
    QFont bold = labelKol_->font();
    bold.setBold(true);
    labelKol_->setFont(bold);
    QPalette p = labelKol_->palette();
    p.setColor(QPalette::WindowText, QColor(128, 0, 0));
    labelKol_->setPalette(p);
    row->addWidget(labelKol_);
    row->addStretch();
    layout->addWidget(status);
    resize(780, 460);
}

// Brings the new window to its first state. The rows must be loaded before the start row can be
// made current.
void BookListWindow::SetupBookList(const QString &startValue)
{
    // A widget on a tool bar shows and hides through its action.
    actions_[QStringLiteral("SbSelect")]->setVisible(picker_);
    titles_->setHighlighted(rows_->sortColumn());
    rows_->reload();
    // A row number of 0 means no start row was found, and the list stays where the reload put it.
    if (const uint32_t start = book_.startRow(startValue))
        rows_->goToRecNo(start);
    // Called directly so that the count and the buttons are right even if the reload reported no
    // change of count.
    ShowCount();
    UpdateButtons();
}

void BookListWindow::ShowCount()
{
    labelKol_->setText(QString::number(rows_->count()));
}

// An open book without rows leaves New and the find field usable, while copying, editing, deleting
// and picking need a row. With no open book all of these are disabled.
void BookListWindow::UpdateButtons()
{
    const bool open = book_.isOpen();
    const bool any = rows_->count() > 0;
    button(QStringLiteral("SbNew"))->setEnabled(open);
    for (const char *name : {"SbCopy", "SbEdit", "SbDelete", "SbSelect"})
        button(QString::fromLatin1(name))->setEnabled(open && any);
    editFind_->setEnabled(open);
}

// Moves the grid to the row that rows_ made current. A negative row means there is none, and the
// grid is left alone.
void BookListWindow::currentMoved(int row)
{
    if (syncing_)
        return;
    // setCurrentIndex below emits currentRowChanged at once, and its handler would set the row in
    // rows_ again without this flag.
    syncing_ = true;
    if (row >= 0) {
        // The column the user was in is kept; a grid with no current cell yet starts in column 0.
        const QModelIndex index =
            rows_->index(row, grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0);
        grid_->setCurrentIndex(index);
        grid_->scrollTo(index);
    }
    syncing_ = false;
}

// ---- commands ----

void BookListWindow::openEntry(QChar mode)
{
    if (!book_.isOpen())
        return;
    const uint32_t recNo = rows_->currentRecNo();
    // Copying and editing need a current row, and 0 stands for none. A new entry works in an empty
    // book as well.
    if (mode != QLatin1Char('n') && recNo == 0)
        return;
    // Execute gives nullptr when the book could not be opened, and then there is nothing to
    // connect. With the list as context, the connection ends if the list is destroyed before the
    // entry window, so grid_ is not used after its end.
    if (BookEntryWindow *entry = BookEntryWindow::Execute(host_, book_.header(), mode, recNo, this))
        // However the entry window closes, the list is the window the user works in again.
        connect(entry, &QObject::destroyed, this, [this] { bringForward(grid_); });
}

void BookListWindow::SBnewClick()
{
    openEntry(QLatin1Char('n'));
}

void BookListWindow::SbCopyClick()
{
    openEntry(QLatin1Char('c'));
}

void BookListWindow::SbEditClick()
{
    openEntry(QLatin1Char('k'));
}

void BookListWindow::SbDeleteClick()
{
    if (!book_.isOpen() || rows_->count() == 0)
        return;
    // The label and the buttons are not refreshed here; they follow through the countChanged
    // connection.
    rows_->deleteCurrent(grid_);
}

void BookListWindow::SbSelectClick()
{
    // The edit the list was opened for; its window gone, the pick does nothing.
    const BookEntry e = rows_->currentEntry();
    // recNo is 0 when there is no current row, as in an empty list.
    if (!picker_ || !target_ || e.recNo == 0)
        return;
    // The target's window is activated before the focus is set, since a field in an inactive
    // window would not receive the typing.
    bringForward(target_);
    target_->setText(e.code);
    target_->setFocus();
    // Closing comes last because it destroys this list.
    close();
}

void BookListWindow::pickOrEdit()
{
    // The shared answer to a double click and to Enter in the grid, depending on whether the list
    // was opened for an edit.
    if (picker_)
        SbSelectClick();
    else
        SbEditClick();
}

void BookListWindow::FindInBook()
{
    // Blanks alone start no search, so leaving an untouched find field keeps the current row.
    if (editFind_->text().trimmed().isEmpty())
        return;
    rows_->find(editFind_->text());
}

void BookListWindow::DBGrid1TitleClick(int column)
{
    // When rows_ refuses to sort by the column, the highlighted title stays as it was.
    if (!book_.isOpen() || !rows_->sortByColumn(column))
        return;
    // The column is read back from rows_, so the title shows the order really in use.
    titles_->setHighlighted(rows_->sortColumn());
}

void BookListWindow::FormActivate()
{
    // What other windows and workstations wrote is read again; the list stays on its row.
    rows_->reload();
}

void BookListWindow::entrySaved(uint32_t recNo)
{
    // The reload must come first: a newly added row is not among the loaded rows until then and
    // could not be found.
    rows_->reload();
    rows_->goToRecNo(recNo);
}

// ---- keys and activation ----

bool BookListWindow::event(QEvent *event)
{
    // The base class gets the event in either case; the reload is done only for an open book and
    // an activation that activationIsOwn accepts.
    if (event->type() == QEvent::WindowActivate && book_.isOpen() && activationIsOwn())
        FormActivate();
    return gui::ChildWindow::event(event);
}

bool BookListWindow::enterMovesFocus(QWidget *) const
{
    // Enter is the window's own: to the list from the find field, pick or edit elsewhere.
    return false;
}

bool BookListWindow::handleKey(const QKeyEvent &key, QObject *watched)
{
    // Enter on the numeric keypad arrives with KeypadModifier. Masking it makes that key count as
    // plain Enter.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    // `watched` is null when the call comes from keyPressEvent, so such a key is treated as
    // pressed outside both the find field and the grid.
    const bool inFind = watched == editFind_;
    if (mods == Qt::ControlModifier && key.key() == Qt::Key_F) {
        editFind_->setFocus();
        return true;
    }
    // Other combinations are left to the focused widget and the base class, so Shift+Insert still
    // pastes in the find field while plain Insert starts a new entry.
    if (mods != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_F6:
        editFind_->setFocus();
        return true;
    case Qt::Key_F2:
    case Qt::Key_Insert:
        SBnewClick();
        return true;
    case Qt::Key_F4:
        SbEditClick();
        return true;
    case Qt::Key_F8:
        SbDeleteClick();
        return true;
    case Qt::Key_Delete:
        // In the find field Delete edits the text.
        if (inFind)
            return false;
        SbDeleteClick();
        return true;
    // In the find field Enter searches and goes to the grid, and in the grid it picks or edits.
    // From anywhere else it opens the entry for editing, even in a picker.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inFind) {
            FindInBook();
            grid_->setFocus();
        } else if (watched == grid_)
            pickOrEdit();
        else
            SbEditClick();
        return true;
    default:
        return false;
    }
}

bool BookListWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps a handled key from the widget, so the grid or the field does not act on
    // it as well.
    if ((watched == grid_ || watched == editFind_) && event->type() == QEvent::KeyPress &&
        handleKey(*static_cast<QKeyEvent *>(event), watched))
        return true;
    // Leaving the field by Tab or mouse searches just as Enter does. The event still goes on,
    // because the field needs its own FocusOut.
    if (watched == editFind_ && event->type() == QEvent::FocusOut)
        FindInBook();
    return gui::ChildWindow::eventFilter(watched, event);
}

void BookListWindow::keyPressEvent(QKeyEvent *event)
{
    // Catches keys that arrive at the window itself, for example when a child widget left them
    // unused.
    if (!handleKey(*event, nullptr))
        gui::ChildWindow::keyPressEvent(event);
}

} // namespace payroll
