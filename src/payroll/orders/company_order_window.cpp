/*
 * Shows one CompanyOrder in boxes and a grid and turns the user's input into calls on it. A change
 * in a box goes to order_; when that changes other values, showBoxes() writes them all back with
 * showing_ set, so the handlers do not answer their own updates. ShowLinkedOrders() then reloads
 * rows_, and grid row r stands for rows_[r] until the next reload. Linking and unlinking act on
 * the table at once, whereas the order's own boxes reach it through Save().
 */
#include "payroll/orders/company_order_window.h"

#include "payroll/orders/order_kinds.h"
#include "payroll/orders/order_widgets.h"

#include "common/messenger.h"
#include "gui/date_edit.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

// The list's buttons never take the focus: the edit and unlink buttons work while the list
// has it.
QToolButton *toolButton(const QIcon &icon, const QString &hint, const char *name)
{
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

CompanyOrderWindow *CompanyOrderWindow::Execute(gui::WindowHost &host, QChar mode, uint32_t recNo)
{
    // The constructor dereferences the data module, so its absence has to be caught here.
    if (!host.dataModule())
        return nullptr;
    auto *window = new CompanyOrderWindow(host);
    if (!window->order_.open(mode, recNo)) {
        // The window was never shown, so no close will trigger WA_DeleteOnClose and it is deleted
        // by hand.
        delete window;
        return nullptr;
    }
    window->setWindowTitle(window->order_.caption());
    window->showBoxes();
    // Only a stored order can be printed; a new one has no row yet.
    window->print_->setEnabled(window->order_.mode() == QLatin1Char('k'));
    window->showInHost(host);
    window->cbTypePr_->setFocus();
    return window;
}

CompanyOrderWindow::CompanyOrderWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), order_(*host.dataModule())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zarkadrpred.htm"));
    buildWidgets();
    resize(720, 440);
}

void CompanyOrderWindow::buildWidgets()
{
    editNum_ = new QLineEdit;
    editNum_->setObjectName(QStringLiteral("EditNum"));
    editNum_->setMaxLength(8);
    editNum_->setMaximumWidth(90);
    cbId_ = new QComboBox;
    cbId_->setObjectName(QStringLiteral("cbId"));
    // showBoxes() relies on this order: index 0 is "-К" and index 1 is "-О".
    cbId_->addItems({kStaffLetter, kLeaveLetter});
    date_ = new gui::DateEdit;
    date_->setObjectName(QStringLiteral("DateEdit1"));
    date_->setMaximumWidth(110);
    date_->checkOnLeave(host_.messenger());
    cbTypePr_ = new QComboBox;
    cbTypePr_->setObjectName(QStringLiteral("cbTypePr"));
    // The item's position is the kind index, which kindChanged() passes on unchanged.
    for (int i = 0; i < kOrderKindCount; ++i)
        cbTypePr_->addItem(KindDescription(i));

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("Номер приказа")));
    numberRow->addWidget(editNum_);
    numberRow->addWidget(cbId_);
    numberRow->addSpacing(16);
    numberRow->addWidget(new QLabel(QStringLiteral("от")));
    numberRow->addWidget(date_);
    numberRow->addStretch(1);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Вид приказа")));
    kindRow->addWidget(cbTypePr_, 1);

    QStyle *s = style();
    sbPlus_ = toolButton(gui::PageIcon(false), QStringLiteral("Добавить"), "SbPlus");
    sbPlus_->setEnabled(false); // no action of its own: orders are linked by number
    sbEdit_ = toolButton(s->standardIcon(QStyle::SP_FileDialogDetailedView),
                         QStringLiteral("Открыть приказ"), "SbEdit");
    sbMinus_ = toolButton(s->standardIcon(QStyle::SP_DialogDiscardButton),
                          QStringLiteral("Исключить приказ"), "SbMinus");
    sbOk_ = NamedButton(QStringLiteral("Заполнить по номеру приказа"), "SbOk");
    auto *tools = new QHBoxLayout;
    tools->addWidget(sbPlus_);
    tools->addWidget(sbEdit_);
    tools->addWidget(sbMinus_);
    tools->addStretch(1);
    tools->addWidget(sbOk_);

    grid_ = RowGrid({QStringLiteral("Номер"), QStringLiteral("Дата"), QStringLiteral("Документ"),
                     QStringLiteral("Сотрудник")});
    grid_->setColumnWidth(0, 80);
    grid_->setColumnWidth(1, 90);
    grid_->setColumnWidth(2, 230);
    // The filter lets eventFilter() see the grid gain and lose focus, which switches the row
    // buttons.
    grid_->installEventFilter(this);

    save_ = NamedButton(QStringLiteral("Сохранить"), "BitBtn1");
    close_ = NamedButton(QStringLiteral("Закрыть"), "BitBtn2");
    print_ = NamedButton(QStringLiteral("Печать"), "BitBtn3");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(close_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(numberRow);
    layout->addLayout(kindRow);
    layout->addLayout(tools);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    setRowButtons(false);

    // The handlers are connected after the boxes are filled, because adding the first item to a
    // combo box already emits currentIndexChanged and would reach setKind().
    connect(editNum_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (showing_)
            return;
        // The number is part of what PARENT is matched against, so each edit can change the list.
        order_.setNumber(text);
        ShowLinkedOrders();
    });
    connect(cbId_, &QComboBox::currentIndexChanged, this, &CompanyOrderWindow::letterChanged);
    connect(cbTypePr_, &QComboBox::currentIndexChanged, this, &CompanyOrderWindow::kindChanged);
    connect(date_, &QLineEdit::textChanged, this, [this] {
        const QDate d = date_->date();
        // While a date is half typed it is not valid, and the order keeps the last valid one.
        if (!showing_ && d.isValid())
            order_.setDate(d);
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { EditLinked(); });
    connect(sbEdit_, &QToolButton::clicked, this, &CompanyOrderWindow::EditLinked);
    connect(sbMinus_, &QToolButton::clicked, this, &CompanyOrderWindow::Unlink);
    connect(sbOk_, &QPushButton::clicked, this, &CompanyOrderWindow::FillByNumber);
    connect(save_, &QPushButton::clicked, this, &CompanyOrderWindow::Save);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(print_, &QPushButton::clicked, this, &CompanyOrderWindow::Print);
}

// Puts the order's values into the boxes without their change handlers, then the list.
void CompanyOrderWindow::showBoxes()
{
    // Without this flag, setting the kind box would run setKind() again and replace a loaded
    // order's number with the next free one.
    showing_ = true;
    editNum_->setText(order_.number());
    cbId_->setCurrentIndex(order_.letter() == kLeaveLetter ? 1 : 0);
    date_->setDate(order_.date());
    cbTypePr_->setCurrentIndex(order_.kind());
    showing_ = false;
    ShowLinkedOrders();
}

void CompanyOrderWindow::kindChanged(int index)
{
    if (showing_ || index < 0)
        return;
    order_.setKind(index);
    // setKind() may have changed the number and the letter as well, so all the boxes are
    // refreshed.
    showBoxes();
}

void CompanyOrderWindow::letterChanged(int index)
{
    if (showing_ || index < 0)
        return;
    order_.setLetter(cbId_->itemText(index));
    // The new letter can move the kind to leave or hiring, which the kind box has to show.
    showBoxes();
}

void CompanyOrderWindow::ShowLinkedOrders()
{
    // Replacing rows_ invalidates pointers obtained earlier from currentRow().
    rows_ = order_.linkedOrders();
    grid_->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const LinkedOrder &o = rows_[size_t(r)];
        const QStringList cells{o.number, o.date.toString(QStringLiteral("dd.MM.yyyy")),
                                LinkedOrderTitle(o.kind), o.employee};
        // The grid owns the items and deletes the one that a new item replaces.
        for (int c = 0; c < cells.size(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The list stands on its last row.
    if (!rows_.empty())
        grid_->setCurrentCell(int(rows_.size()) - 1, 0);
    // The buttons follow the focus as in eventFilter(), and an empty list leaves them off.
    setRowButtons(grid_->hasFocus() && !rows_.empty());
}

const LinkedOrder *CompanyOrderWindow::currentRow() const
{
    const int r = grid_->currentRow();
    // Gives nullptr when the grid has no current row, as with an empty list. The pointer is good
    // only until the next ShowLinkedOrders().
    return r >= 0 && r < int(rows_.size()) ? &rows_[size_t(r)] : nullptr;
}

void CompanyOrderWindow::setRowButtons(bool on)
{
    sbEdit_->setEnabled(on);
    sbMinus_->setEnabled(on);
}

void CompanyOrderWindow::FillByNumber()
{
    order_.fillByNumber();
    // The list is reloaded after a failure too, since rows linked before it stay linked.
    ShowLinkedOrders();
}

void CompanyOrderWindow::EditLinked()
{
    // Opening the record window may reactivate this one later and reload rows_; openLinked() takes
    // its values from the row before it makes that call.
    if (const LinkedOrder *row = currentRow())
        order_.openLinked(host_.services(), *row);
}

void CompanyOrderWindow::Unlink()
{
    const LinkedOrder *row = currentRow();
    if (!row)
        return;
    // The position is taken before the reload, which moves the grid to its last row.
    const int at = grid_->currentRow();
    order_.unlink(row->recNo);
    ShowLinkedOrders();
    // The selection stays at the same place, now the following order. After unlinking row 4 of 0
    // to 4, four rows remain and min(4, 3) selects row 3.
    if (!rows_.empty())
        grid_->setCurrentCell(std::min(at, int(rows_.size()) - 1), 0);
}

void CompanyOrderWindow::Save()
{
    if (!gui::CheckDateEdit(host_.messenger(), *date_)) {
        date_->setFocus();
        return;
    }
    order_.setNumber(editNum_->text());
    // Read before save(), which switches the mode to 'k' on success.
    const bool isNew = order_.mode() == QLatin1Char('n');
    // A refused or failed save leaves the window open with the input intact.
    if (!order_.save(save_))
        return;
    // A new order is printed as soon as it is stored. The window closes whether or not the
    // printing succeeded.
    if (isNew)
        order_.print(host_.services(), print_);
    close();
}

void CompanyOrderWindow::Print()
{
    // The document is made from the stored row, so box changes not yet saved do not appear in it.
    order_.print(host_.services(), print_);
}

// grid_ is null until buildWidgets() creates it, hence the test before the reload. The event goes
// on to the base class in either case.
bool CompanyOrderWindow::event(QEvent *event)
{
    // What the record window saved for a linked order shows when the window is active again.
    if (event->type() == QEvent::WindowActivate && grid_ && activationIsOwn())
        ShowLinkedOrders();
    return gui::ChildWindow::event(event);
}

bool CompanyOrderWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_) {
        if (event->type() == QEvent::FocusIn)
            setRowButtons(!rows_.empty());
        else if (event->type() == QEvent::FocusOut)
            setRowButtons(false);
    }
    // The focus events are only observed; the base class decides whether they are consumed, not
    // this filter.
    return gui::ChildWindow::eventFilter(watched, event);
}

bool CompanyOrderWindow::enterMovesFocus(QWidget *focused) const
{
    // Enter in the list is kept out of the base class's moving from box to box.
    return focused != grid_ && gui::ChildWindow::enterMovesFocus(focused);
}

bool CompanyOrderWindow::saveKeyPressed()
{
    Save();
    // The key counts as handled even when Save() refused.
    return true;
}

} // namespace payroll
