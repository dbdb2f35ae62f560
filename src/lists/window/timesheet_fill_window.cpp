/*
 * Lets the user choose departments and a number, then hands both to TimesheetFill to write into
 * one employee field. Execute builds the window, and fill() loads the departments and looks the
 * field up before anything is shown. From then on the tick boxes are the only record of the
 * choice: choice() reads them afresh both for enabling the continue button and for the run itself.
 * The ticking_ flag separates ticks set by code from ticks set by the user, because both arrive
 * through the same itemChanged signal.
 */
#include "lists/window/timesheet_fill_window.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/numeric_edit.h"
#include "gui/progress_window.h"
#include "gui/window_host.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lists {

TimesheetFillWindow *TimesheetFillWindow::Execute(gui::WindowHost &host, const QString &fieldName,
                                                  bool readOnly)
{
    // No delete is needed: WA_DeleteOnClose, set in the constructor, frees the window when it
    // closes, so the returned pointer must not be used after that.
    auto *window = new TimesheetFillWindow(host, fieldName, readOnly);
    window->fill();
    window->showInHost(host);
    window->value_->setFocus();
    return window;
}

// The host must already have a data module, since logic_ is built from the dereferenced pointer.
// Only the name and the read-only flag of field_ are set here; fill() needs both to look the rest
// up.
TimesheetFillWindow::TimesheetFillWindow(gui::WindowHost &host, const QString &fieldName,
                                         bool readOnly)
    : gui::ChildWindow(QStringLiteral("FormInitTab")), host_(host), logic_(*host.dataModule())
{
    field_.name = fieldName;
    field_.readOnly = readOnly;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Инициализация табельных данных"));
    setHelpTopic(QStringLiteral("zartab.htm"));
    buildWidgets();
}

void TimesheetFillWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *explain =
        new QLabel(QStringLiteral("Значение будет записано в поле всех сотрудников отмеченных "
                                  "подразделений."),
                   this);
    explain->setWordWrap(true);
    layout->addWidget(explain);

    departments_ = new QTreeWidget(this);
    departments_->setObjectName(QStringLiteral("RxCheckListBoxKey"));
    departments_->setColumnCount(2);
    departments_->setHeaderLabels({QStringLiteral("Подразделение"), QStringLiteral("Код")});
    departments_->setRootIsDecorated(false);
    departments_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    departments_->header()->setStretchLastSection(false);
    // itemChanged reports every change of an item, not only a user's click, hence the ticking_
    // test first. Ticking the last open row by hand does not set "all" again; the choice then
    // carries every code in its ticked list instead.
    connect(departments_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (ticking_)
            return;
        // A department the user unticks is left out: "all" no longer holds.
        if (item->checkState(0) != Qt::Checked)
            all_->setChecked(false);
        UpdateContinue();
    });
    layout->addWidget(departments_, 1);

    all_ = new QCheckBox(QStringLiteral("По всем подразделениям"), this);
    all_->setObjectName(QStringLiteral("cbOtdAll"));
    all_->setChecked(true);
    // Connected to clicked, not toggled: clicked is not emitted by setChecked. With toggled,
    // unticking one department would clear "all" through the handler above, and cbOtdAllClick
    // would then untick every other department too.
    connect(all_, &QCheckBox::clicked, this, &TimesheetFillWindow::cbOtdAllClick);
    layout->addWidget(all_);

    auto *form = new QGridLayout;
    caption_ = new QLineEdit(this);
    caption_->setObjectName(QStringLiteral("RzEdit1"));
    caption_->setReadOnly(true);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    QPalette info = caption_->palette();
    info.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    caption_->setPalette(info);
    caption_->setFocusPolicy(Qt::NoFocus);
    form->addWidget(new QLabel(QStringLiteral("Поле"), this), 0, 0);
    form->addWidget(caption_, 0, 1);
    value_ = new gui::NumericEdit(this);
    value_->setObjectName(QStringLiteral("CurrencyEdit1"));
    form->addWidget(new QLabel(QStringLiteral("Значение"), this), 1, 0);
    form->addWidget(value_, 1, 1);
    layout->addLayout(form);

    onlyCalculated_ =
        new QCheckBox(QStringLiteral("Только для \"расчитываемых\" сотрудников"), this);
    onlyCalculated_->setObjectName(QStringLiteral("cbYesRas"));
    onlyCalculated_->setChecked(true);
    layout->addWidget(onlyCalculated_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    continue_ = new QPushButton(QStringLiteral("Продолжить"), this);
    continue_->setObjectName(QStringLiteral("BitBtn1"));
    connect(continue_, &QPushButton::clicked, this, &TimesheetFillWindow::BitBtn1Click);
    auto *cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(continue_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

QSize TimesheetFillWindow::sizeHint() const
{
    // The minimum hint wins where it is larger, so big fonts or long labels are not cut off.
    return QSize(460, 420).expandedTo(minimumSizeHint());
}

// The departments ticked, the field looked up and its caption shown.
void TimesheetFillWindow::fill()
{
    // An item is already in the tree when its flags are set, before it has a tick. Without
    // ticking_ the handler would see it as unticked and clear "all" while the list is still
    // loading.
    ticking_ = true;
    departments_->clear();
    for (const FillDepartment &d : logic_.Departments()) {
        auto *item = new QTreeWidgetItem(departments_, {d.name, QString::number(d.code)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        // The code is kept as a number beside its displayed text; choice() reads this value back,
        // not the text.
        item->setData(1, Qt::UserRole, d.code);
    }
    ticking_ = false;
    // Describe returns a whole new FillField, so the name and the read-only flag are passed in
    // again to survive the assignment.
    field_ = logic_.Describe(field_.name, field_.readOnly);
    caption_->setText(TimesheetFill::CaptionText(field_));
    caption_->setCursorPosition(0);
    value_->setDecimals(field_.found ? field_.decimals : 0);
    UpdateContinue();
}

void TimesheetFillWindow::cbOtdAllClick()
{
    // Held back here so that UpdateContinue, which walks the whole list, runs once at the end and
    // not once for each row.
    ticking_ = true;
    for (int i = 0; i < departments_->topLevelItemCount(); ++i)
        departments_->topLevelItem(i)->setCheckState(0, all_->isChecked() ? Qt::Checked
                                                                          : Qt::Unchecked);
    ticking_ = false;
    UpdateContinue();
}

FillChoice TimesheetFillWindow::choice() const
{
    FillChoice c;
    // The ticked codes are collected even when "all" is set. With three departments and one
    // unticked, allDepartments is false and ticked holds two codes.
    c.allDepartments = all_->isChecked();
    c.onlyCalculated = onlyCalculated_->isChecked();
    for (int i = 0; i < departments_->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem *item = departments_->topLevelItem(i);
            item->checkState(0) == Qt::Checked)
            c.ticked.push_back(item->data(1, Qt::UserRole).toLongLong());
    return c;
}

// "Продолжить" needs a field that takes a number and a department ticked (all of them, when the
// book has none).
void TimesheetFillWindow::UpdateContinue()
{
    const FillChoice c = choice();
    const bool someone =
        !c.ticked.empty() || (c.allDepartments && departments_->topLevelItemCount() == 0);
    continue_->setEnabled(field_.fillable() && someone);
}

void TimesheetFillWindow::BitBtn1Click()
{
    // The method is public and can be called without the button, so the button's state is tested
    // here as well.
    if (!continue_->isEnabled())
        return;
    const double value = value_->value();
    if (const QString unfit = TimesheetFill::Unfit(field_, value); !unfit.isEmpty()) {
        host_.messenger().ErrorBox(value_, unfit);
        value_->setFocus();
        return;
    }
    if (!host_.messenger().ConfirmBox(continue_, TimesheetFill::Question(field_, value), 10, -10))
        return;
    // Together with the test at the top, this keeps a second press during the run from starting
    // another. UpdateContinue afterwards works the state out again from the field and the ticks,
    // as the window stays open for a further run.
    continue_->setEnabled(false);
    lastRun_ = logic_.Run(field_, value, choice(), &host_.progressWindow());
    UpdateContinue();
}

} // namespace lists
