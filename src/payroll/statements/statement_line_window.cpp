/*
 * Carries one pay line between the screen and StatementLine, which does the checking and the
 * writing. Execute and ExecuteArc build the window, open the logic, fill the fields and set ready_
 * last, so that the employee lookup and the checks on leaving a field stay quiet while values are
 * loaded. After that, typing refreshes the names beside the fields, focus changes start the
 * checks, and BitBtnOkClick collects the fields and saves them. A written statement line leaves
 * the window open for the next one, while a written archive row closes it.
 */
#include "payroll/statements/statement_line_window.h"

#include "common/field_types.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/button_edit.h"
#include "gui/date_edit.h"
#include "gui/numeric_edit.h"
#include "gui/window_host.h"
#include "payroll/entries/entry_pickers.h"
#include "payroll/entries/entry_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace payroll {

namespace {

// The edit mask of a number field of that many digits, as the tables' number fields have.
void maskNumber(QLineEdit *edit, int digits)
{
    // The stored mask has parts separated by semicolons. Only the first is kept, and Qt's own
    // ending, a semicolon and the blank character, is put after it. With a space as the blank,
    // unfilled places look empty.
    const QString stored = common::FieldEditMask(QStringLiteral("N"), digits, 0, QString());
    edit->setInputMask(stored.section(QLatin1Char(';'), 0, 0) + QStringLiteral("; "));
}

// Like the helpers below, this returns a widget without a parent. It gets its owner when its
// layout is attached to the window at the end of buildWidgets.
gui::ButtonEdit *buttonEdit(const char *name, const QString &hint)
{
    auto *e = new gui::ButtonEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->buttonAction()->setToolTip(hint);
    return e;
}

// A field that only shows a looked-up name. Without focus it is skipped by Tab and never counts as
// the field the user went to.
QLineEdit *nameField(const char *name)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

gui::NumericEdit *numberField(const char *name)
{
    auto *e = new gui::NumericEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(2);
    return e;
}

QPushButton *pushButton(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- opening ----

StatementLineWindow *StatementLineWindow::Execute(gui::WindowHost &host,
                                                  const gui::StatementLineRequest &request)
{
    // This must come before the constructor, which dereferences the data module to build line_.
    if (!host.dataModule())
        return nullptr;
    auto *w = new StatementLineWindow(host);
    // The window has not been shown yet, so it is deleted directly: WA_DeleteOnClose acts only on
    // a close.
    if (!w->line_.open(request.recNo, request.mode, request.statementRecNo)) {
        delete w;
        return nullptr;
    }
    // The caller is matched by object name without regard to case, and the last match wins. With
    // an empty listName caller_ stays null and RefreshCaller does nothing.
    for (gui::ChildWindow *child : host.childWindows())
        if (!request.listName.isEmpty() &&
            child->objectName().compare(request.listName, Qt::CaseInsensitive) == 0)
            w->caller_ = child;
    w->FillLine();
    w->showInHost(host);
    w->editTn_->setFocus();
    // Set after setFocus, so that the focus moves of the opening itself start no field check.
    w->ready_ = true;
    return w;
}

// No caller is looked up here, so caller_ stays null and this window refreshes no list.
StatementLineWindow *StatementLineWindow::ExecuteArc(gui::WindowHost &host, const QString &month,
                                                     qint64 tn, QChar mode, int recNo)
{
    if (!host.dataModule())
        return nullptr;
    auto *w = new StatementLineWindow(host);
    if (!w->line_.openArchive(month, tn, mode, recNo)) {
        delete w;
        return nullptr;
    }
    w->setWindowTitle(w->line_.archiveCaption());
    w->FillLine();
    // The employee is fixed by the archive. Disabling the field also switches off EditTnExit and
    // keeps a refused save from sending the focus here.
    w->editTn_->setEnabled(false);
    w->showInHost(host);
    w->editDay_->setFocus();
    w->ready_ = true;
    return w;
}

StatementLineWindow::StatementLineWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      line_(*host.dataModule(), host.messenger())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zarved.htm"));
    setWindowTitle(QStringLiteral("Ввод начислений-удержаний"));
    buildWidgets();
    wire();
}

// ---- building ----

void StatementLineWindow::buildWidgets()
{
    editTn_ = buttonEdit("EditTn", QStringLiteral("Искать"));
    maskNumber(editTn_, 6);
    editTn_->setMaximumWidth(110);
    labelFio_ = new QLabel;
    labelFio_->setObjectName(QStringLiteral("LabelFIO"));
    // Room for two lines, because the employee label is "name, department" above the position. The
    // fields below keep their place when the label is empty.
    labelFio_->setMinimumHeight(2 * labelFio_->fontMetrics().lineSpacing());
    QPalette navy = labelFio_->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    labelFio_->setPalette(navy);

    cbDoc_ = new QComboBox;
    cbDoc_->setObjectName(QStringLiteral("cbDoc"));
    cbDoc_->setEditable(true);
    cbDoc_->setInsertPolicy(QComboBox::NoInsert);
    cbDoc_->addItems({QStringLiteral("Касса"), QStringLiteral("Банк"), QStringLiteral("Премия"),
                      QStringLiteral("Договор"), QStringLiteral("Удержание")});
    cbDoc_->lineEdit()->setMaxLength(20);
    editNum_ = new QLineEdit;
    editNum_->setObjectName(QStringLiteral("EditNum"));
    editNum_->setMaxLength(10);
    dateEdit1_ = new gui::DateEdit;
    dateEdit1_->setObjectName(QStringLiteral("DateEdit1"));
    dateEdit1_->setMaximumWidth(110);
    dateEdit1_->checkOnLeave(host_.messenger());

    editDay_ = new QLineEdit;
    editDay_->setObjectName(QStringLiteral("EditDay"));
    // Up to three digits or nothing at all, so the text runs from empty to "999" with no sign or
    // decimal point.
    editDay_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    editHour_ = numberField("EditHour");
    editVop_ = buttonEdit("EditVop", QStringLiteral("Список видов оплаты"));
    maskNumber(editVop_, 3);
    editMsgVop_ = nameField("EditMsgVop");
    editSum_ = numberField("EditSum");
    editZt_ = buttonEdit("EditZT", QStringLiteral("Список шифров затрат"));
    editZt_->setMaxLength(8);
    editMsgZt_ = nameField("EditMsgZt");

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Табельный")), 0, 0);
    top->addWidget(editTn_, 0, 1);
    top->addWidget(labelFio_, 1, 0, 1, 3);
    top->setColumnStretch(2, 1);

    auto *doc = new QGroupBox(QStringLiteral("Документ"));
    auto *docRow = new QHBoxLayout(doc);
    docRow->addWidget(new QLabel(QStringLiteral("Ведомость")));
    docRow->addWidget(cbDoc_, 2);
    docRow->addWidget(new QLabel(QStringLiteral("Номер")));
    docRow->addWidget(editNum_, 1);
    docRow->addWidget(new QLabel(QStringLiteral("Дата")));
    docRow->addWidget(dateEdit1_);

    auto *g = new QGridLayout;
    const auto caption = [&](const QString &text, int row, int col) {
        g->addWidget(new QLabel(text), row, col, Qt::AlignRight);
    };
    caption(QStringLiteral("Дни"), 0, 0);
    g->addWidget(editDay_, 0, 1);
    caption(QStringLiteral("Часы"), 0, 2);
    g->addWidget(editHour_, 0, 3);
    caption(QStringLiteral("Вид оплаты"), 1, 0);
    g->addWidget(editVop_, 1, 1);
    g->addWidget(editMsgVop_, 1, 2, 1, 2);
    caption(QStringLiteral("Сумма"), 2, 0);
    g->addWidget(editSum_, 2, 1);
    caption(QStringLiteral("Шифр затрат"), 3, 0);
    g->addWidget(editZt_, 3, 1);
    g->addWidget(editMsgZt_, 3, 2, 1, 2);
    g->setColumnStretch(3, 1);

    ok_ = pushButton(QStringLiteral("Записать"), "BitBtnOk");
    close_ = pushButton(QStringLiteral("Закрыть"), "BitBtnClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(close_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(doc);
    layout->addLayout(g);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(560, 330);
}

void StatementLineWindow::wire()
{
    connect(ok_, &QPushButton::clicked, this, &StatementLineWindow::BitBtnOkClick);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // setText raises this signal as well as typing does, hence the test of ready_. The lookup runs
    // at each change without messages, since a half-typed number is often unknown.
    connect(editTn_, &QLineEdit::textChanged, this, [this] {
        if (ready_)
            ShowEmployee(false);
    });
    connect(editVop_, &QLineEdit::textChanged, this, &StatementLineWindow::EditVopChange);
    connect(editZt_, &QLineEdit::textChanged, this, &StatementLineWindow::ShowCostCodeName);
    ConnectEntryPickers(host_, *this, editTn_, editVop_, editZt_);
    editVop_->installEventFilter(this);
    // The signal covers the whole application, so the slot has to sort out the changes that
    // concern this window.
    connect(qApp, &QApplication::focusChanged, this, &StatementLineWindow::focusChanged);
}

// ---- the fields ----

void StatementLineWindow::FillLine()
{
    // The order matters. ShowEmployee puts a default into the cost code field, and the code from
    // startFields must come after it, or a corrected or copied line would lose its own code.
    const LineFields f = line_.startFields(host_.dataModule()->CurrentKey);
    const bool wasReady = ready_;
    ready_ = false; // the employee is shown once, below
    editTn_->setText(f.tn);
    // Put back as it was, not set to true: the opening calls this before the window is ready.
    ready_ = wasReady;
    ShowEmployee(false);
    cbDoc_->setCurrentText(f.kind);
    editNum_->setText(f.number);
    dateEdit1_->setDate(f.date);
    editDay_->setText(f.days);
    editHour_->setValue(f.hours);
    editVop_->setText(f.vop);
    editSum_->setValue(f.amount);
    editZt_->setText(f.costCode);
    // Called outright because textChanged is not raised when the new text equals the old one, as
    // with an empty type in an empty field.
    EditVopChange();
    ShowCostCodeName();
}

LineFields StatementLineWindow::typedFields() const
{
    LineFields f;
    f.tn = editTn_->text().trimmed();
    f.kind = cbDoc_->currentText();
    f.number = editNum_->text();
    f.date = dateEdit1_->date();
    f.days = editDay_->text();
    f.hours = editHour_->value();
    f.vop = editVop_->text().trimmed();
    f.amount = editSum_->value();
    f.costCode = editZt_->text().trimmed();
    return f;
}

// Shows the employee and, when one is found, replaces the cost code, even one typed by hand.
// Typing 123 looks up 1, 12 and 123 in turn, and each number that exists sets its own code. A
// number not found empties the label and leaves the code alone.
void StatementLineWindow::ShowEmployee(bool withMessages)
{
    const StatementLine::Employee e = line_.showEmployee(editTn_->text(), withMessages, editTn_);
    labelFio_->setText(e.label);
    if (!e.found)
        return;
    // DefaultCostCode: the type's cost code, else the employee's. An employee without one starts
    // with none: the code the previous line left in the field is another employee's.
    editZt_->setText(
        DefaultCostCode(*host_.dataModule(), e.costCode, editVop_->text()).value_or(QString()));
    ShowCostCodeName();
}

void StatementLineWindow::ShowCostCodeName()
{
    const QString code = editZt_->text().trimmed();
    editMsgZt_->setText(code.isEmpty() ? QString() : data::NameSPZ(*host_.dataModule(), code));
}

void StatementLineWindow::EditVopChange()
{
    editMsgVop_->setText(CheckVop(*host_.dataModule(), editVop_->text()).name);
}

// Runs once the focus has settled, so it asks where the focus is now. An empty number brings the
// focus back silently, an unknown one after a message. Going to the close button is let through.
void StatementLineWindow::EditTnExit()
{
    if (!ready_ || lastKey_ == Qt::Key_Escape || !editTn_->isEnabled())
        return;
    const QWidget *now = QApplication::focusWidget();
    if (now == close_)
        return;
    if (editTn_->text().trimmed().isEmpty()) {
        editTn_->setFocus();
        return;
    }
    // Asks line_ directly instead of going through ShowEmployee, so that leaving the number does
    // not overwrite a cost code entered since.
    const StatementLine::Employee e = line_.showEmployee(editTn_->text(), true, editTn_);
    if (!e.found)
        editTn_->setFocus();
}

void StatementLineWindow::EditVopExit(QWidget *next)
{
    // "Записать" checks the type itself: one message, not two.
    if (lastKey_ == Qt::Key_Escape || next == close_ || next == ok_)
        return;
    data::TDMform &dm = *host_.dataModule();
    if (CheckVop(dm, editVop_->text()).known) {
        // A type with a cost code of its own puts it in the field. A type without one leaves the
        // employee's or the typed code standing.
        const QString zt = VopCostCode(dm, editVop_->text());
        if (!zt.isEmpty())
            editZt_->setText(zt);
        ShowCostCodeName();
        return;
    }
    host_.messenger().ErrorBox(editVop_, NoVopMessage());
    editVop_->setFocus();
}

// ---- saving ----

void StatementLineWindow::BitBtnOkClick()
{
    // Checked here too, because the save key can arrive while the date field still has the focus.
    if (!gui::CheckDateEdit(host_.messenger(), *dateEdit1_)) {
        dateEdit1_->setFocus();
        return;
    }
    const LineFields fields = typedFields();
    const StatementLine::Saved saved = line_.save(fields, editTn_, editVop_);
    if (saved == StatementLine::Saved::Refused) {
        // A line deleted or changed meanwhile: the list shows it as it is now, the fields keep
        // what was typed, and an archive row's caption says when it goes in as a new one.
        RefreshCaller();
        if (line_.archive())
            setWindowTitle(line_.archiveCaption());
        // The result does not say which field was refused, so the type is checked again. An
        // unknown type gets the focus; any other refusal sends it to the number, or leaves it
        // where it is in archive mode.
        if (!CheckVop(*host_.dataModule(), fields.vop).known)
            editVop_->setFocus();
        else if (editTn_->isEnabled())
            editTn_->setFocus();
        return;
    }
    // The engine's message has been shown. The window and what was typed stay, so the save can be
    // repeated.
    if (saved != StatementLine::Saved::Written)
        return;
    if (line_.archive()) {
        close();
        return;
    }
    RefreshCaller();
    // Brings the window to the front again after the list was refreshed and starts the next line
    // at the number. The other fields keep their values.
    if (QMdiSubWindow *frame = subWindow())
        frame->raise();
    activateWindow();
    editTn_->setFocus();
}

// caller_ is a QPointer and turns null when the list window is destroyed, so a list closed
// meanwhile is skipped.
void StatementLineWindow::RefreshCaller()
{
    if (caller_)
        caller_->refreshRows();
}

// ---- focus and keys ----

void StatementLineWindow::focusChanged(QWidget *old, QWidget *now)
{
    if (!ready_ || !now || !(now == this || isAncestorOf(now)))
        return; // a message or another window took the focus
    // The type is checked at once, since its check needs the widget that takes the focus. The
    // number's check waits for the event loop, because it reads the focus after the move is
    // complete and may send it back. With this as context, the timer call is dropped if the window
    // is destroyed first.
    if (old == editVop_ && now != editVop_)
        EditVopExit(now);
    if (old == editTn_ && now != editTn_)
        QTimer::singleShot(0, this, [this] { EditTnExit(); });
}

// Only watches: each event goes on to the base class. A recorded key replaces the one before, so
// an Escape noted earlier stops counting at the next key. The caret is moved by a timer because
// the field handles the click after this filter and would place the caret itself.
bool StatementLineWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        lastKey_ = static_cast<QKeyEvent *>(event)->key();
    // A click into an empty type field puts the caret at its start.
    if (event->type() == QEvent::MouseButtonPress && watched == editVop_ &&
        editVop_->text().trimmed().isEmpty())
        QTimer::singleShot(0, editVop_, [this] { editVop_->home(false); });
    return gui::ChildWindow::eventFilter(watched, event);
}

// The mark is set before the base class answers, so it is in place when closing moves the focus.
// The method is const, which is why lastKey_ is mutable.
bool StatementLineWindow::escapeCloses(QWidget *focused) const
{
    // The window closes: leaving a field on the way checks nothing.
    lastKey_ = Qt::Key_Escape;
    return gui::ChildWindow::escapeCloses(focused);
}

// Same path as the button, but the focus stays in the current field and its check on leaving has
// not run. Saving therefore cannot rely on those checks.
bool StatementLineWindow::saveKeyPressed()
{
    BitBtnOkClick();
    return true;
}

} // namespace payroll
