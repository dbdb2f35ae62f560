/*
 * Gathers what the user enters in two small windows above the list and passes it to the list's
 * DefinitionList for writing. Execute builds a dialog, shows it and then sets the first focus;
 * continueClicked writes under an Asking guard, has the list show its rows and closes the dialog
 * if the write succeeded. In the new-row dialog the state lives in form_: widget signals change
 * it, and showForm copies the result back. event() closes a dialog that loses activation, so a
 * call that may raise a message needs the guard first.
 */
#include "reports/list/list_dialogs.h"

#include "reports/list/definition_list_window.h"

#include "common/messenger.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <algorithm>

namespace reports {

namespace {

QSpinBox *nppBox()
{
    auto *box = new QSpinBox;
    box->setObjectName(QStringLiteral("EditNpp"));
    box->setRange(0, 999999999); // NPP holds ten digits
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

// ---- what both share ----

ListToolDialog::ListToolDialog(TFormListOffOt &list, const QString &formId, const QString &caption)
    : QWidget(&list, Qt::Tool | Qt::WindowStaysOnTopHint), list_(&list)
{
    setObjectName(formId);
    // Closing also deletes the dialog, so a pointer from Execute must not be used after that. The
    // deletion waits for the event loop, which lets continueClicked return normally after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
}

void ListToolDialog::showOverList()
{
    // Over the list's grid, a little in from its left edge, so the rows stay in sight.
    adjustSize();
    if (list_) {
        // x is half of the spare width: a grid 800 wide and a dialog 300 wide give 250. For a
        // dialog wider than the grid the difference is negative and max makes it 0. The width is
        // right only after adjustSize().
        const QWidget *grid = list_->grid();
        move(grid->mapToGlobal(QPoint(std::max(0, (grid->width() - width()) / 2), 24)));
    }
    show();
    activateWindow();
}

// continueButton() and cancelButton() are null until this has run, so the constructors call it
// before they connect to the first of them.
void ListToolDialog::addButtons(QBoxLayout *layout)
{
    continue_ = new QPushButton(QStringLiteral("Продолжить"));
    continue_->setObjectName(QStringLiteral("BitBtnOk"));
    cancel_ = new QPushButton(QStringLiteral("Отменить"));
    cancel_->setObjectName(QStringLiteral("BitBtnCancel"));
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(continue_);
    row->addWidget(cancel_);
    layout->addLayout(row);
}

bool ListToolDialog::event(QEvent *event)
{
    // The focus went to another window: the dialog has done its part. A message the dialog
    // shows takes the focus too, and the dialog stays for it.
    if (event->type() == QEvent::WindowDeactivate && !asking_)
        close();
    return QWidget::event(event);
}

void ListToolDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses a focused push button; on other controls, a check box included, it moves
        // on, so Enter in a field writes nothing.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- "Новый" ----

TFormOtNew *TFormOtNew::Execute(TFormListOffOt &list)
{
    auto *d = new TFormOtNew(list);
    d->showOverList();
    d->what_->setFocus();
    return d;
}

// form_ copies the list's state here, so moving to another row while the dialog is open changes
// neither the group nor the source of a copy.
TFormOtNew::TFormOtNew(TFormListOffOt &list)
    : ListToolDialog(list, QStringLiteral("FormOtNew"), QStringLiteral("Новый")),
      form_(list.list()), what_(new QComboBox), type_(new QComboBox), name_(new QLineEdit),
      npp_(nppBox()), copy_(new QCheckBox(QStringLiteral("Скопировать из текущего документа")))
{
    what_->setObjectName(QStringLiteral("ComboWhat"));
    type_->setObjectName(QStringLiteral("ComboType"));
    name_->setObjectName(QStringLiteral("EditName"));
    name_->setMaxLength(100); // NAMEOT
    copy_->setObjectName(QStringLiteral("CheckCopy"));
    what_->addItems(form_.whatItems());
    // Three choices mean the top level, where the group comes first and the definition is item 1;
    // inside a group the definition is item 0. This has to agree with the choice the form made in
    // its own constructor.
    what_->setCurrentIndex(form_.choices().size() == 3 ? 1 : 0);
    npp_->setValue(int(form_.npp));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Что создать"), what_);
    fields->addRow(QStringLiteral("Тип"), type_);
    fields->addRow(QStringLiteral("Наименование"), name_);
    fields->addRow(QStringLiteral("№ п/п"), npp_);
    fields->addRow(copy_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    addButtons(layout);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 34);

    // activated, like clicked on the check box below, is not sent when code sets the index or the
    // tick, so showForm does not call these handlers again. textChanged does fire on setText, but
    // then it stores the text form_ already has.
    connect(what_, &QComboBox::activated, this, [this](int index) {
        form_.choose(index);
        showForm();
    });
    connect(type_, &QComboBox::activated, this, [this](int index) {
        form_.setTypeIndex(index);
        showForm();
    });
    connect(copy_, &QCheckBox::clicked, this, [this](bool on) {
        form_.setCopy(on);
        showForm();
    });
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString &text) { form_.name = text; });
    connect(continueButton(), &QPushButton::clicked, this, [this] { continueClicked(); });
    name_->installEventFilter(this);
    showForm();
}

void TFormOtNew::showForm()
{
    type_->clear();
    type_->addItems(form_.typeItems());
    type_->setCurrentIndex(form_.typeIndex());
    type_->setEnabled(form_.typeEnabled());
    // An unchanged name is left alone, as setText would lose the cursor position and the undo
    // history.
    if (name_->text() != form_.name)
        name_->setText(form_.name);
    name_->setEnabled(form_.nameEnabled());
    copy_->setEnabled(form_.copyEnabled());
    copy_->setChecked(form_.copyChecked());
}

bool TFormOtNew::checkName()
{
    form_.name = name_->text();
    const QString refusal = form_.nameRefusal();
    if (refusal.isEmpty() || !list_)
        return true;
    // Held to the end of the function: the message box deactivates the dialog, which would
    // otherwise close before name_ gets the focus back.
    const Asking asking(*this);
    list_->list().messenger().ErrorBox(name_, refusal);
    name_->setFocus();
    return false;
}

// When FocusOut arrives, focusWidget() already names the control that takes over. If it is null or
// in another window, the user is leaving the dialog and no message is raised.
bool TFormOtNew::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the name empty is told at once, unless the user is going to "Отменить" (or to
    // "Продолжить", which tells it itself).
    if (watched == name_ && event->type() == QEvent::FocusOut && isVisible() &&
        QApplication::focusWidget() != cancelButton() &&
        QApplication::focusWidget() != continueButton() && QApplication::focusWidget() &&
        QApplication::focusWidget()->window() == this)
        checkName();
    return ListToolDialog::eventFilter(watched, event);
}

bool TFormOtNew::continueClicked()
{
    if (!list_ || !checkName())
        return false;
    form_.npp = npp_->value();
    int recNo = 0;
    {
        // The guard's destructor sets asking_ to false outright, so guards must not nest; the one
        // in checkName has ended by now.
        const Asking asking(*this);
        recNo = list_->list().AppendRow(form_.request());
    }
    list_->showRows();
    // Record number 0 means that no row was written; the dialog stays with its fields as they
    // were.
    if (recNo == 0)
        return false;
    close();
    return true;
}

// ---- "Группа" ----

TFormOtEditGroup *TFormOtEditGroup::Execute(TFormListOffOt &list)
{
    const ListRow *row = list.list().currentRow();
    if (!row || !IsGroupRow(*row))
        return nullptr;
    auto *d = new TFormOtEditGroup(list, *row);
    d->showOverList();
    d->name_->setFocus();
    return d;
}

// group is read only during construction. recNo_ is kept so that the write names this record even
// if the list's current row has moved since.
TFormOtEditGroup::TFormOtEditGroup(TFormListOffOt &list, const ListRow &group)
    : ListToolDialog(list, QStringLiteral("FormOtEditGroup"), QStringLiteral("Группа")),
      recNo_(group.recNo), npp_(nppBox()), name_(new QLineEdit),
      mainMenu_(new QCheckBox(QStringLiteral("Выдавать в головном меню")))
{
    name_->setObjectName(QStringLiteral("EditName"));
    name_->setMaxLength(100);
    mainMenu_->setObjectName(QStringLiteral("CheckMainMenu"));
    npp_->setValue(int(group.NPP));
    name_->setText(group.NAMEOT);
    mainMenu_->setChecked(group.MAIN_MENU);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("№ п/п"), npp_);
    fields->addRow(QStringLiteral("Название"), name_);
    fields->addRow(mainMenu_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    addButtons(layout);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 28);
    connect(continueButton(), &QPushButton::clicked, this, [this] { continueClicked(); });
}

bool TFormOtEditGroup::continueClicked()
{
    if (!list_)
        return false;
    bool written = false;
    {
        const Asking asking(*this);
        written =
            list_->list().WriteGroup(recNo_, npp_->value(), name_->text(), mainMenu_->isChecked());
    }
    list_->showRows();
    if (written)
        close();
    return written;
}

} // namespace reports
