/*
 * Lets the operator compose a condition in an edit line from two pick lists, fields on the left
 * and functions on the right, and test it against the list's table. Execute builds the window and
 * then fills it in a fixed order: text, table, fields, functions, information pane. The vectors
 * fields_ and shownFunctions_ run parallel to the rows of their widgets, so a row number is the
 * link between what is selected and its data. Field and function picks redraw the pane through
 * showInfo, and BitBtn1Click carries the finished text back through guarded pointers.
 */
#include "lists/views/expression_window.h"

#include "data/data_module.h"
#include "gui/window_host.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace lists {

// Creates a window on each call; a caller that wants one window per kind asks the host for an open
// one first. The returned pointer is good only until the window closes, because closing deletes
// it. A null target gives an empty expression, and BitBtn1Click then does nothing.
ExpressionWindow *ExpressionWindow::Execute(gui::WindowHost &host, const QString &kind,
                                            const QString &table, QLineEdit *target,
                                            gui::ChildWindow *caller)
{
    auto *window = new ExpressionWindow(host, kind);
    window->target_ = target;
    window->caller_ = caller;
    // The constructor has already connected textChanged, so this setText also enables the test
    // button when the target's text is not empty.
    window->editEval_->setText(target ? target->text() : QString());
    window->openTable(table);
    window->loadFields();
    window->loadFunctions();
    // loadFields selects its row with signals blocked, so the pane has to be filled explicitly
    // once fields and functions are there.
    window->showInfo();
    window->showInHost(host);
    window->editEval_->setFocus();
    return window;
}

// Form name and kind together identify the window to the host: the view settings look it up by
// "FormEval" and the same kind before opening another.
ExpressionWindow::ExpressionWindow(gui::WindowHost &host, const QString &kind)
    : gui::ChildWindow(QStringLiteral("FormEval")), host_(host), kind_(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowKey(kind);
    setWindowTitle(BuilderCaption(kind));
    setHelpTopic(QStringLiteral("zarlistview.htm"));
    buildWidgets();
}

// The table is closed through the data module that opened it, and only when openTable succeeded.
// host_ is a reference, so the host must outlive this window.
ExpressionWindow::~ExpressionWindow()
{
    if (data::TDMform *dm = host_.dataModule(); dm && table_.isOpen())
        dm->CloseTable(table_);
}

// The list's own table, as the list window opened it: the type test knows its fields. A table
// that cannot be opened was reported; every test then says "Ошибка в выражении".
void ExpressionWindow::openTable(const QString &table)
{
    data::TDMform *dm = host_.dataModule();
    // Without a data module or a table name table_ stays unopened; the rest of the window still
    // works.
    if (!dm || table.isEmpty())
        return;
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = table;
    r.readOnly = true;
    dm->OpenApDBF(table_, r);
}

void ExpressionWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    layout->addLayout(panes, 1);
    QStyle *s = style();

    auto *left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("Реквизиты:"), this), 0, 0);
    auto *order = new QToolButton(this);
    order->setObjectName(QStringLiteral("RzToolButton2"));
    order->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    order->setToolTip(QStringLiteral("Упорядочить по номеру или по имени"));
    connect(order, &QToolButton::clicked, this, &ExpressionWindow::RzToolButton2Click);
    left->addWidget(order, 0, 1);
    auto *addField = new QToolButton(this);
    addField->setObjectName(QStringLiteral("RzToolButton4"));
    addField->setIcon(s->standardIcon(QStyle::SP_ArrowRight));
    addField->setToolTip(QStringLiteral("Добавить реквизит в выражение"));
    connect(addField, &QToolButton::clicked, this, &ExpressionWindow::RzToolButton4Click);
    left->addWidget(addField, 0, 2);
    fieldModel_ = new QStandardItemModel(0, 2, this);
    fieldModel_->setHorizontalHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Коментарий")});
    for (int c = 0; c < 2; ++c)
        fieldModel_->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
    fieldGrid_ = new QTableView(this);
    fieldGrid_->setObjectName(QStringLiteral("RxDBGrid1"));
    fieldGrid_->setModel(fieldModel_);
    fieldGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fieldGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    fieldGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fieldGrid_->verticalHeader()->hide();
    fieldGrid_->horizontalHeader()->setStretchLastSection(true);
    fieldGrid_->setColumnWidth(0, 90);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost. With the filter on, the functions depend on the
    // field's type and are reloaded before showInfo, which reads the function selection. showInfo
    // without an argument also removes the last test's message, as the pane is rewritten whole.
    connect(fieldGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &) {
                if (filtered_)
                    loadFunctions();
                showInfo();
            });
    connect(fieldGrid_, &QTableView::doubleClicked, this, &ExpressionWindow::RzToolButton4Click);
    left->addWidget(fieldGrid_, 1, 0, 1, 3);
    panes->addLayout(left, 3);

    auto *middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Логическое выражение:"), this));
    editEval_ = new QLineEdit(this);
    editEval_->setObjectName(QStringLiteral("EditEval"));
    middle->addWidget(editEval_);
    auto *checks = new QHBoxLayout;
    test_ = new QPushButton(QStringLiteral("Проверить"), this);
    test_->setObjectName(QStringLiteral("BitBtnOk"));
    test_->setEnabled(false);
    connect(test_, &QPushButton::clicked, this, &ExpressionWindow::BitBtnOkClick);
    // textChanged also fires for setText, so text added by the field and function buttons switches
    // the test button just as typing does.
    connect(editEval_, &QLineEdit::textChanged, this,
            [this](const QString &text) { test_->setEnabled(!text.isEmpty()); });
    checks->addWidget(test_);
    typeFilter_ =
        new QCheckBox(QStringLiteral("Показывать функции в соответствии с типом реквизита"), this);
    typeFilter_->setObjectName(QStringLiteral("RzCheckBox1"));
    connect(typeFilter_, &QCheckBox::toggled, this, [this](bool on) {
        if (on == filtered_)
            return;
        filtered_ = on;
        loadFunctions();
    });
    checks->addWidget(typeFilter_);
    checks->addStretch();
    middle->addLayout(checks);
    info_ = new QTextBrowser(this);
    info_->setObjectName(QStringLiteral("rv"));
    middle->addWidget(info_, 1);
    panes->addLayout(middle, 4);

    auto *right = new QGridLayout;
    right->addWidget(new QLabel(QStringLiteral("Функции:"), this), 0, 0);
    auto *addFunction = new QToolButton(this);
    addFunction->setObjectName(QStringLiteral("RzToolButton1"));
    addFunction->setIcon(s->standardIcon(QStyle::SP_ArrowLeft));
    addFunction->setToolTip(QStringLiteral("Добавить функцию в выражение"));
    connect(addFunction, &QToolButton::clicked, this, &ExpressionWindow::RzToolButton1Click);
    right->addWidget(addFunction, 0, 1);
    functions_ = new QListWidget(this);
    functions_->setObjectName(QStringLiteral("Lv"));
    // Reacts to the click, not to a change of the current row, so refilling the list in
    // loadFunctions does not redraw the pane by itself.
    connect(functions_, &QListWidget::itemClicked, this, [this] { showInfo(); });
    connect(functions_, &QListWidget::itemDoubleClicked, this,
            &ExpressionWindow::RzToolButton1Click);
    right->addWidget(functions_, 1, 0, 1, 2);
    panes->addLayout(right, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(QStringLiteral("Записать"), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    save->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    connect(save, &QPushButton::clicked, this, &ExpressionWindow::BitBtn1Click);
    buttons->addWidget(save);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    close->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(880, 460);
}

void ExpressionWindow::loadFields()
{
    // The name is copied before fields_ is replaced, because currentField returns a pointer into
    // that vector. It serves to find the same field again in the new order.
    const QString current = currentField() ? currentField()->name : QString();
    data::TDMform *dm = host_.dataModule();
    fields_ =
        dm ? BuilderFields(*dm, BuilderStructureCode(kind_), order_) : std::vector<BuilderField>{};
    // Removing rows moves the grid's current row while fields_ already holds the new list; the row
    // handler would then show a wrong field. The block lasts to the end of the method and so
    // covers setCurrentIndex too, which is why callers refresh the pane themselves.
    const QSignalBlocker block(fieldGrid_->selectionModel());
    fieldModel_->removeRows(0, fieldModel_->rowCount());
    // The selection follows the field, not the row: a field at row 5 by number that comes to row 2
    // by name leaves row 2 current. A name that is not found, or no earlier field, gives row 0.
    int keep = 0;
    for (const BuilderField &f : fields_) {
        if (f.name == current)
            keep = fieldModel_->rowCount();
        fieldModel_->appendRow({new QStandardItem(f.name), new QStandardItem(f.caption)});
    }
    if (!fields_.empty())
        fieldGrid_->setCurrentIndex(fieldModel_->index(keep, 0));
}

// Rebuilds shownFunctions_ and the list widget together so that their rows keep matching. An empty
// type asks for the full set, which is what an unticked filter or a missing current field leads
// to. Clearing the widget drops the selection, so currentFunction gives null until a function is
// picked again.
void ExpressionWindow::loadFunctions()
{
    const BuilderField *field = currentField();
    shownFunctions_ = BuilderFunctions(filtered_ && field ? field->type : QString());
    functions_->clear();
    for (const BuilderFunction &f : shownFunctions_)
        functions_->addItem(f.name);
}

// Null when no row is current or the row lies outside fields_. The pointer goes into the vector,
// so it must not be kept across loadFields.
const BuilderField *ExpressionWindow::currentField() const
{
    const int row = fieldGrid_->currentIndex().row();
    return row >= 0 && row < int(fields_.size()) ? &fields_[size_t(row)] : nullptr;
}

// Same contract as currentField, over shownFunctions_: the pointer ends with the next
// loadFunctions.
const BuilderFunction *ExpressionWindow::currentFunction() const
{
    const int row = functions_->currentRow();
    return row >= 0 && row < int(shownFunctions_.size()) ? &shownFunctions_[size_t(row)] : nullptr;
}

void ExpressionWindow::showInfo(const QString &testMessage)
{
    info_->setHtml(BuilderInfoHtml(testMessage, currentField(), currentFunction()));
}

// Goes through the grid's selection, so a change of row runs the same handler as a click:
// functions when filtered, then the pane.
void ExpressionWindow::setCurrentField(int row)
{
    fieldGrid_->setCurrentIndex(fieldModel_->index(row, 0));
}

void ExpressionWindow::BitBtnOkClick()
{
    // The button is disabled for an empty text, but the command is public and can be called
    // directly, so it checks again.
    if (editEval_->text().isEmpty())
        return;
    showInfo(TestExpression(table_.get(), editEval_->text()).message);
}

void ExpressionWindow::RzToolButton4Click()
{
    // The name goes to the end of the text, not to the cursor, and without a separator: "A=" with
    // the field B becomes "A=B".
    if (const BuilderField *field = currentField())
        editEval_->setText(editEval_->text() + field->name);
}

// Appends the function with empty parentheses for the operator to fill: "A=" and a function F give
// "A=F()". With nothing selected the first function is taken; an empty list adds nothing.
void ExpressionWindow::RzToolButton1Click()
{
    if (functions_->count() == 0)
        return;
    if (functions_->currentRow() < 0)
        functions_->setCurrentRow(0);
    editEval_->setText(editEval_->text() + functions_->currentItem()->text() +
                       QStringLiteral("()"));
}

// Functions need no reload here: loadFields keeps the same field current, so the type they are
// filtered by does not change.
void ExpressionWindow::RzToolButton2Click()
{
    order_ = order_ == FieldOrder::ByNumber ? FieldOrder::ByName : FieldOrder::ByNumber;
    loadFields();
    showInfo();
}

// The expression goes to the caller's condition edit only while the caller is open; the
// caller's window comes forward with the edit focused.
void ExpressionWindow::BitBtn1Click()
{
    // Both are guarded pointers that turn null when their widget is destroyed. The window then
    // stays open with its text and writes nothing.
    if (!caller_ || !target_)
        return;
    // Inside an MDI area activateWindow only raises the top-level window, so the caller's
    // subwindow is made the active one first.
    if (QMdiSubWindow *sub = caller_->subWindow())
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    caller_->activateWindow();
    // setText raises textChanged in the target; the view settings take the condition into their
    // rule through that signal.
    target_->setText(editEval_->text());
    target_->setFocus();
    close();
}

bool ExpressionWindow::saveKeyPressed()
{
    BitBtn1Click();
    return true;
}

} // namespace lists
