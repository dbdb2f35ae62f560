/*
 * Shows the staff schedule as a list, the form of one unit and the form of a change order. Each
 * window is made by its static Execute, which opens the tables before showing it and deletes it
 * when they do not open; once shown, it deletes itself on closing. The forms keep what is typed in
 * their widgets until Save hands it to the schedule or the order. They do not report back to the
 * list, which reads the table again when it is activated.
 */
#include "payroll/staff/staff_windows.h"

#include "payroll/books/reference_book.h"
#include "payroll/entries/pay_rows_view.h"
#include "payroll/orders/order_print.h"
#include "payroll/orders/order_widgets.h"

#include "common/messenger.h"
#include "gui/date_edit.h"
#include "gui/numeric_edit.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

const QString kHelpTopic = QStringLiteral("zarstat.htm");

gui::NumericEdit *amountBox(const char *name, int decimals)
{
    auto *e = new gui::NumericEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(decimals);
    e->setMaximumWidth(140);
    return e;
}

// The index of an item is the code stored in TTAR, 0 for a salary and 1 for a tariff rate, so the
// order of the two texts must not change.
QComboBox *makeSalaryKindBox()
{
    auto *b = new QComboBox;
    b->setObjectName(QStringLiteral("cbOkl"));
    b->addItems({QStringLiteral("Должностной оклад"), QStringLiteral("Тарифная ставка")});
    return b;
}

QString unitsText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// ---- the schedule ----

StaffScheduleWindow *StaffScheduleWindow::Execute(gui::WindowHost &host)
{
    // Null does not always mean failure: it is also the answer when a window that is already open
    // was shown instead.
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), {}))
        return nullptr;
    if (!host.dataModule())
        return nullptr;
    auto *window = new StaffScheduleWindow(host);
    if (!window->schedule_.open()) {
        // The window has not been shown yet, so closing would not be the way to free it; it is
        // deleted directly.
        delete window;
        return nullptr;
    }
    window->Refresh();
    window->showInHost(host);
    window->grid_->setFocus();
    return window;
}

StaffScheduleWindow::StaffScheduleWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), schedule_(*host.dataModule())
{
    // The pointer that Execute returns is valid only until the user closes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Штатное расписание"));
    setHelpTopic(kHelpTopic);
    buildWidgets();
}

// Null for a name that buildWidgets did not add. UpdateButtons uses the result unchecked, so its
// names must match the ones added there.
QToolButton *StaffScheduleWindow::button(const QString &name) const
{
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

void StaffScheduleWindow::buildWidgets()
{
    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(20, 20));
    QStyle *s = style();
    // The name given here is also the key in buttons_. A button without text shows its icon alone.
    auto add = [&](const char *name, const QString &text, const QIcon &icon, const QString &hint,
                   void (StaffScheduleWindow::*slot)()) {
        auto *b = new QToolButton(toolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setIcon(icon);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // A click leaves the focus in the grid, so the keys handled by eventFilter go on working.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                             : Qt::ToolButtonTextBesideIcon);
        toolbar->addWidget(b);
        buttons_[QString::fromLatin1(name)] = b;
        connect(b, &QToolButton::clicked, this, slot);
    };
    // The keys named in the hints are handled in handleKey, not by the buttons, so a changed key
    // has to be changed in both places.
    add("SbNew", {}, gui::PageIcon(false), QStringLiteral("Новый (F2)"),
        &StaffScheduleWindow::NewUnit);
    add("SbCopy", {}, gui::PageIcon(true), QStringLiteral("Копировать"),
        &StaffScheduleWindow::CopyUnit);
    add("SbEdit", {}, s->standardIcon(QStyle::SP_FileDialogDetailedView),
        QStringLiteral("Редактировать (F4)"), &StaffScheduleWindow::EditUnit);
    add("SbDelete", {}, s->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить (F8)"),
        &StaffScheduleWindow::DeleteUnit);
    toolbar->addSeparator();
    add("SbIsr", QStringLiteral("Изменения"), s->standardIcon(QStyle::SP_FileDialogNewFolder),
        QStringLiteral("Приказ об изменении штатного расписания"),
        &StaffScheduleWindow::ChangeOrder);
    add("RzToolButton2", QStringLiteral("Форма Т-3"), s->standardIcon(QStyle::SP_FileIcon),
        QStringLiteral("Штатное расписание по форме Т-3"), &StaffScheduleWindow::StaffForm);

    grid_ = RowGrid({QStringLiteral("Подразделение"), QStringLiteral("Должность"),
                     QStringLiteral("Единиц"), QStringLiteral("Свободно")},
                    this);
    // The names are as wide as 27 letters "Ж" of the grid's font.
    const int nameWidth = grid_->fontMetrics().horizontalAdvance(QString(27, QChar(0x0416)));
    grid_->setColumnWidth(0, nameWidth);
    grid_->setColumnWidth(1, nameWidth);
    grid_->setColumnWidth(2, 80);
    grid_->setColumnWidth(3, 80);
    // Wide enough for every column without a scroll bar.
    resize(2 * nameWidth + 200, 480);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { EditUnit(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(grid_, 1);
}

void StaffScheduleWindow::Refresh()
{
    // The current unit is remembered by its record number before units_ is replaced, because its
    // place in the list may shift. When it is gone, the first row becomes current.
    const uint32_t was = currentUnit().recNo;
    units_ = schedule_.units();
    grid_->setRowCount(int(units_.size()));
    int current = 0;
    for (int r = 0; r < int(units_.size()); ++r) {
        const StaffUnit &u = units_[size_t(r)];
        if (u.recNo == was)
            current = r;
        const QStringList cells{schedule_.departmentName(u.department),
                                schedule_.positionName(u.position), unitsText(u.units),
                                unitsText(u.free)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignVCenter | (c < 2 ? Qt::AlignLeft : Qt::AlignRight));
            // The grid owns the item and deletes the one that was in the cell before.
            grid_->setItem(r, c, item);
        }
    }
    if (!units_.empty())
        grid_->setCurrentCell(current, 0);
    UpdateButtons();
}

// The bounds are checked because units_ and the grid differ in length for a moment during Refresh.
// Without a current row the result is an empty unit with recNo 0.
StaffUnit StaffScheduleWindow::currentUnit() const
{
    const int r = grid_ ? grid_->currentRow() : -1;
    return r >= 0 && r < int(units_.size()) ? units_[size_t(r)] : StaffUnit{};
}

// A new unit and the printed form need no row, so their buttons stay enabled on an empty list.
void StaffScheduleWindow::UpdateButtons()
{
    const bool rows = !units_.empty();
    for (const char *name : {"SbCopy", "SbEdit", "SbDelete", "SbIsr"})
        button(QString::fromLatin1(name))->setEnabled(rows);
}

void StaffScheduleWindow::NewUnit()
{
    // The current unit only lends its department. On an empty list that is 0, and the form starts
    // with a blank department.
    StaffUnitWindow::Execute(host_, currentUnit(), QLatin1Char('n'));
    UpdateButtons();
}

void StaffScheduleWindow::CopyUnit()
{
    if (units_.empty())
        return;
    StaffUnitWindow::Execute(host_, currentUnit(), QLatin1Char('c'));
    UpdateButtons();
}

void StaffScheduleWindow::EditUnit()
{
    // Enter, F4 and a double click come here as well, so the disabled button alone would not stop
    // an empty list.
    if (!units_.empty())
        StaffUnitWindow::Execute(host_, currentUnit(), QLatin1Char('k'));
}

void StaffScheduleWindow::DeleteUnit()
{
    if (units_.empty())
        return;
    // The place of the row is taken first, so that the refusal or the question points at the unit
    // it is about.
    const MessageAt row = BelowGridRow(grid_, grid_->currentRow());
    if (schedule_.remove(currentUnit().recNo, row.control, row.dx, row.dy))
        Refresh();
    UpdateButtons();
}

void StaffScheduleWindow::ChangeOrder()
{
    // Only the record number is passed on: the order reads the unit itself and does not rely on
    // the amounts shown in the list.
    if (!units_.empty())
        StaffChangeWindow::Execute(host_, QLatin1Char('n'), currentUnit().recNo);
}

void StaffScheduleWindow::StaffForm()
{
    OpenReportById(*host_.dataModule(), host_.services(), QStringLiteral("ШТАТСП"),
                   button(QStringLiteral("RzToolButton2")));
}

// True means that the key is used up and the grid must not see it.
bool StaffScheduleWindow::handleKey(int key)
{
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_Insert:
        NewUnit();
        return true;
    case Qt::Key_F4:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditUnit();
        return true;
    case Qt::Key_F8:
    case Qt::Key_Delete:
        DeleteUnit();
        return true;
    default:
        return false;
    }
}

bool StaffScheduleWindow::event(QEvent *event)
{
    // This is how a unit changed in another window gets into the list. The grid is tested because
    // an event may arrive before the widgets are built.
    if (event->type() == QEvent::WindowActivate && grid_ && activationIsOwn())
        Refresh();
    return gui::ChildWindow::event(event);
}

bool StaffScheduleWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries the keypad modifier, so that one is let through.
        // Combinations with Ctrl, Shift or Alt are left to the grid.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            if (handleKey(key->key()))
                return true;
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

bool StaffScheduleWindow::enterMovesFocus(QWidget *focused) const
{
    // Enter on the grid opens the unit, so there it must not move the focus to the next control.
    return focused != grid_ && gui::ChildWindow::enterMovesFocus(focused);
}

// ---- one unit ----

StaffUnitWindow *StaffUnitWindow::Execute(gui::WindowHost &host, const StaffUnit &current,
                                          QChar mode)
{
    if (!host.dataModule())
        return nullptr;
    auto *window = new StaffUnitWindow(host, mode);
    if (!window->schedule_.open()) {
        delete window;
        return nullptr;
    }
    // A copy starts from values that still hold the source's record number. Only an edit may keep
    // it; a new unit and a copy get 0.
    window->recNo_ = mode == QLatin1Char('k') ? current.recNo : 0;
    window->showUnit(StartUnit(mode, current));
    window->showInHost(host);
    window->nc_->setFocus();
    return window;
}

// The form has a StaffSchedule of its own, so its reads and writes do not move the cursor of the
// list.
StaffUnitWindow::StaffUnitWindow(gui::WindowHost &host, QChar mode)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), schedule_(*host.dataModule()),
      mode_(mode)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(kHelpTopic);
    setWindowTitle(mode == QLatin1Char('k') ? QStringLiteral("Корректировка")
                                            : QStringLiteral("Новая штатная единица"));
    buildWidgets();
}

void StaffUnitWindow::buildWidgets()
{
    nc_ = new QComboBox;
    nc_->setObjectName(QStringLiteral("NC"));
    dolj_ = new QComboBox;
    dolj_->setObjectName(QStringLiteral("DOLJ"));
    for (QComboBox *b : {nc_, dolj_}) {
        b->setMaxVisibleItems(20);
        b->setMinimumWidth(320);
    }
    cbOkl_ = makeSalaryKindBox();
    from_ = amountBox("CurrencyEdit1", 2);
    to_ = amountBox("CurrencyEdit2", 2);
    units_ = amountBox("CurrencyEdit3", 2);
    free_ = amountBox("CurrencyEdit4", 2);
    from_->installEventFilter(this);
    free_->installEventFilter(this);
    save_ = NamedButton(QStringLiteral("Сохранить"), "BitBtn1");
    close_ = NamedButton(QStringLiteral("Закрыть"), "BitBtn2");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Подразделение"), nc_);
    form->addRow(QStringLiteral("Должность"), dolj_);
    form->addRow(cbOkl_, FromToRow(from_, to_));
    form->addRow(QStringLiteral("Ставок всего"), units_);
    form->addRow(QStringLiteral("Свободно"), free_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // textEdited comes only from typing, not from setValue, so filling the form in showUnit never
    // copies one bound to the other.
    connect(from_, &QLineEdit::textEdited, this, [this] {
        if (copyTo_)
            to_->setValue(from_->value());
    });
    connect(save_, &QPushButton::clicked, this, &StaffUnitWindow::Save);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

void StaffUnitWindow::fillBook(QComboBox *box, const std::vector<BookEntry> &entries, int code)
{
    box->clear();
    // The blank first entry has code 0, which stands for nothing chosen and is what the save
    // refuses.
    box->addItem(QString(), 0);
    for (const BookEntry &e : entries)
        box->addItem(e.name, e.code.toInt());
    // A code that is not in the book falls back to the blank entry. If department 12 is missing
    // there, the box shows nothing and the unit cannot be saved until a department is chosen.
    const int at = box->findData(code);
    box->setCurrentIndex(code != 0 && at >= 0 ? at : 0);
}

void StaffUnitWindow::showUnit(const StaffUnit &unit)
{
    data::TDMform &dm = *host_.dataModule();
    fillBook(nc_, UnitBookChoices(dm, QStringLiteral("NC")), unit.department);
    fillBook(dolj_, UnitBookChoices(dm, QStringLiteral("DOLJ")), unit.position);
    cbOkl_->setCurrentIndex(unit.salaryKind == 1 ? 1 : 0);
    // In a new unit a bound of 0 leaves its box untouched instead of showing a zero amount; a copy
    // or an edit shows the 0 that is stored.
    if (unit.from != 0 || mode_ != QLatin1Char('n'))
        from_->setValue(unit.from);
    if (unit.to != 0 || mode_ != QLatin1Char('n'))
        to_->setValue(unit.to);
    units_->setValue(unit.units);
    free_->setValue(unit.free);
}

// With 2 units in all, a typed 3 for the free ones becomes 2. Lowering the units later does not
// change the free box at once; the next call does.
void StaffUnitWindow::FreeLeft()
{
    free_->setValue(ClampFree(free_->value(), units_->value()));
}

void StaffUnitWindow::Save()
{
    // The save key works while the cursor is still in the free box, and then no focus-out has
    // corrected it, so the limit is applied here again.
    FreeLeft();
    StaffUnit u;
    u.recNo = recNo_;
    u.department = nc_->currentData().toInt();
    u.position = dolj_->currentData().toInt();
    u.salaryKind = cbOkl_->currentIndex();
    u.from = from_->value();
    u.to = to_->value();
    u.units = units_->value();
    u.free = free_->value();
    const UnitSaveResult r = schedule_.save(mode_, u, nc_, dolj_);
    if (r.saved) {
        close();
        return;
    }
    // Any other failure names no field: the focus stays where it is, and the form stays open with
    // what was typed.
    if (r.field == UnitField::Position)
        dolj_->setFocus();
    else if (r.field == UnitField::Department)
        nc_->setFocus();
}

bool StaffUnitWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Decided once, on entering the lower bound, and kept while typing. With the upper bound
    // empty, typing 15 sets it to 1 and then to 15; a test at each key would stop after the 1. An
    // upper bound of 20 is left alone.
    if (watched == from_ && event->type() == QEvent::FocusIn)
        copyTo_ = to_->text().trimmed().isEmpty() || to_->value() == 0;
    if (watched == free_ && event->type() == QEvent::FocusOut)
        FreeLeft();
    return gui::ChildWindow::eventFilter(watched, event);
}

bool StaffUnitWindow::saveKeyPressed()
{
    Save();
    return true;
}

// ---- a change order ----

StaffChangeWindow *StaffChangeWindow::Execute(gui::WindowHost &host, QChar mode, uint32_t recNo)
{
    if (!host.dataModule())
        return nullptr;
    auto *window = new StaffChangeWindow(host);
    const bool editing = mode == QLatin1Char('k');
    // The record number is a KADRS row when an order is edited and a MANTABLE row when a new one
    // is made.
    const bool opened = editing ? window->order_.openOrder(recNo) : window->order_.openNew(recNo);
    if (!opened || !window->names_.open()) {
        // Only a failed openOrder is reported here; openNew and the opening of the names show
        // their own messages, and a second one would follow them.
        if (!opened && editing)
            host.messenger().ErrorBox(nullptr, QStringLiteral("Не найден приказ"));
        delete window;
        return nullptr;
    }
    window->showOrder();
    window->showInHost(host);
    window->units_->setFocus();
    return window;
}

StaffChangeWindow::StaffChangeWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), order_(*host.dataModule()),
      names_(*host.dataModule())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(kHelpTopic);
    setWindowTitle(QStringLiteral("Изменения в штатном расписании"));
    buildWidgets();
}

void StaffChangeWindow::buildWidgets()
{
    number_ = new QLineEdit;
    number_->setObjectName(QStringLiteral("EditNum"));
    // Ten is also the width to which the journal pads a number when it looks for the order by key.
    number_->setMaxLength(10);
    number_->setMaximumWidth(110);
    date_ = new gui::DateEdit;
    date_->setObjectName(QStringLiteral("DateEdit1"));
    date_->setMaximumWidth(110);
    date_->checkOnLeave(host_.messenger());
    nc_ = new QLineEdit;
    nc_->setObjectName(QStringLiteral("NC"));
    dolj_ = new QLineEdit;
    dolj_->setObjectName(QStringLiteral("DOLJ"));
    cbOkl_ = makeSalaryKindBox();
    from_ = amountBox("CurrencyEdit1", 2);
    to_ = amountBox("CurrencyEdit2", 2);
    // The unit's data are shown, not edited here.
    for (QWidget *w : std::initializer_list<QWidget *>{nc_, dolj_, cbOkl_, from_, to_})
        w->setEnabled(false);
    nc_->setMinimumWidth(320);
    units_ = amountBox("CurrencyEdit3", 2);
    msg_ = new QLineEdit;
    msg_->setObjectName(QStringLiteral("EditMsg"));
    msg_->setMaxLength(100);
    save_ = NamedButton(QStringLiteral("Сохранить"), "BitBtn1");
    close_ = NamedButton(QStringLiteral("Закрыть"), "BitBtn2");
    print_ = NamedButton(QStringLiteral("Печать"), "BitBtn3");

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Приказ №")));
    head->addWidget(number_);
    head->addWidget(new QLabel(QStringLiteral("от")));
    head->addWidget(date_);
    head->addStretch(1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Подразделение"), nc_);
    form->addRow(QStringLiteral("Должность"), dolj_);
    form->addRow(cbOkl_, FromToRow(from_, to_));
    form->addRow(QStringLiteral("Кол-во ставок"), units_);
    form->addRow(QStringLiteral("Комментарий"), msg_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, &StaffChangeWindow::Save);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(print_, &QPushButton::clicked, this, &StaffChangeWindow::Print);
    // A new order's number is counted in its date's year.
    connect(date_, &QLineEdit::textChanged, this, [this] {
        // The signal comes with each character typed, so dates that are incomplete are passed
        // over. The equal date is the one showOrder sets itself, and it must not count as a
        // change.
        const QDate d = date_->date();
        if (!d.isValid() || d == order_.date)
            return;
        // The box is rewritten only when setDate gave another number. A number typed by hand thus
        // survives a change of date within the year, since order_ does not receive it before Save.
        const QString before = order_.number;
        order_.setDate(d);
        if (order_.number != before)
            number_->setText(order_.number);
    });
}

void StaffChangeWindow::showOrder()
{
    const StaffUnit &u = order_.unit();
    // The number and date come from order_ itself, so the date handler finds an equal date and
    // does not renumber the order while the form is filled.
    number_->setText(order_.number);
    date_->setDate(order_.date);
    nc_->setText(names_.departmentName(u.department));
    dolj_->setText(names_.positionName(u.position));
    cbOkl_->setCurrentIndex(u.salaryKind == 1 ? 1 : 0);
    from_->setValue(u.from);
    to_->setValue(u.to);
    units_->setValue(order_.units);
    msg_->setText(order_.comment);
    // A new order is printed when it is saved.
    print_->setEnabled(order_.mode() == QLatin1Char('k'));
}

void StaffChangeWindow::Save()
{
    // A blank date is tested separately and gets its message here; an order cannot do without a
    // date, as its number is counted within a year.
    if (!gui::CheckDateEdit(host_.messenger(), *date_) || date_->isBlank()) {
        if (date_->isBlank())
            host_.messenger().ErrorBox(date_, gui::BadDateMessage());
        date_->setFocus();
        return;
    }
    // Read before the save, so that nothing the save does to the order's mode can change the
    // answer.
    const bool isNew = order_.mode() == QLatin1Char('n');
    order_.number = number_->text();
    // Set directly and not through setDate, which could replace the number just taken from the
    // box. Any renumbering was already done while the date was typed.
    order_.date = date_->date();
    order_.units = units_->value();
    order_.comment = msg_->text();
    // The message was shown by the order, and the form stays open with the typed values for
    // another try.
    if (!order_.save(save_))
        return;
    // Printing comes after the save because it prints the saved order. The order is stored by
    // then, so the form closes whatever print answers.
    if (isNew)
        order_.print(host_.services(), print_);
    close();
}

void StaffChangeWindow::Print()
{
    // Units, number and comment typed since the form was opened are not handed to the order here;
    // only Save does that.
    order_.print(host_.services(), print_);
}

bool StaffChangeWindow::saveKeyPressed()
{
    Save();
    return true;
}

} // namespace payroll
