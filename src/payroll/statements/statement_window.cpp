/*
 * Edits the header of one statement: its document, name, comment and month. StatementHeader holds
 * the data and the rules; the window copies the fields out of it at opening and hands them back on
 * saving. The month is not among those fields: the arrows step it inside header_, and the display
 * is read from there after each step. A successful save closes the window, a refused one leaves it
 * open with what was typed.
 */
#include "payroll/statements/statement_window.h"

#include "gui/date_edit.h"
#include "gui/services.h"
#include "gui/window_host.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

QPushButton *pushButton(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit *lineEdit(const char *name, int maxLength)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

StatementWindow *StatementWindow::Execute(gui::WindowHost &host, int recNo, QChar mode)
{
    // The constructor dereferences the data module for header_, so a host without one must be
    // turned away first.
    if (!host.dataModule())
        return nullptr;
    auto *w = new StatementWindow(host);
    // A window that failed to open was never shown and never closes, so it has to be deleted here.
    if (!w->header_.open(recNo, mode)) {
        delete w;
        return nullptr;
    }
    w->setWindowTitle(w->header_.caption());
    // The list is opened by the row number in header_, and only mode 'k' offers it.
    w->list_->setEnabled(w->header_.mode() == QLatin1Char('k'));
    w->FillHeader();
    w->showInHost(host);
    w->cbDoc_->setFocus();
    return w;
}

StatementWindow::StatementWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      header_(*host.dataModule(), host.messenger())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zarved.htm"));
    buildWidgets();
}

void StatementWindow::buildWidgets()
{
    cbDoc_ = new QComboBox;
    cbDoc_->setObjectName(QStringLiteral("cbDoc"));
    cbDoc_->setEditable(true);
    cbDoc_->addItems({QStringLiteral("Касса"), QStringLiteral("Аванс"), QStringLiteral("Банк")});
    // The kind takes 20 characters and the number 10, the same limits as in the line window, whose
    // lines start with the statement's document fields.
    cbDoc_->lineEdit()->setMaxLength(20);
    cbDoc_->setInsertPolicy(QComboBox::NoInsert);
    editNum_ = lineEdit("EditNum", 10);
    dateEdit1_ = new gui::DateEdit;
    dateEdit1_->setObjectName(QStringLiteral("DateEdit1"));
    dateEdit1_->setMaximumWidth(110);
    dateEdit1_->checkOnLeave(host_.messenger());
    editName_ = lineEdit("EditName", 100);
    editMsg_ = lineEdit("EditMsg", 100);

    auto *doc = new QGroupBox(QStringLiteral("Документ"));
    auto *docRow = new QHBoxLayout(doc);
    docRow->addWidget(cbDoc_, 2);
    docRow->addWidget(new QLabel(QStringLiteral("Номер")));
    docRow->addWidget(editNum_, 1);
    docRow->addWidget(new QLabel(QStringLiteral("Дата")));
    docRow->addWidget(dateEdit1_);

    sbMinus_ = new QToolButton;
    sbMinus_->setObjectName(QStringLiteral("SbMinus"));
    sbMinus_->setToolTip(QStringLiteral("Уменьшить на месяц"));
    sbMinus_->setArrowType(Qt::LeftArrow);
    // Without focus, a click on an arrow leaves the cursor in the field being edited and does not
    // end its editing.
    sbMinus_->setFocusPolicy(Qt::NoFocus);
    editDate_ = new QLineEdit;
    editDate_->setObjectName(QStringLiteral("EditDate"));
    editDate_->setReadOnly(true);
    editDate_->setFocusPolicy(Qt::NoFocus);
    editDate_->setAlignment(Qt::AlignCenter);
    sbPlus_ = new QToolButton;
    sbPlus_->setObjectName(QStringLiteral("SbPlus"));
    sbPlus_->setToolTip(QStringLiteral("Увеличить на месяц"));
    sbPlus_->setArrowType(Qt::RightArrow);
    sbPlus_->setFocusPolicy(Qt::NoFocus);
    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("Дата ведомости")));
    monthRow->addWidget(sbMinus_);
    monthRow->addWidget(editDate_, 1);
    monthRow->addWidget(sbPlus_);

    auto *note = new QLabel(
        QStringLiteral("Ведомость составляется за расчетный месяц или за один из следующих "
                       "месяцев. Месяц задается при создании ведомости и больше не меняется."));
    note->setObjectName(QStringLiteral("LabelNote"));
    note->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование"), editName_);
    form->addRow(QStringLiteral("Комментарий"), editMsg_);

    save_ = pushButton(QStringLiteral("Записать"), "RzBitBtn1");
    QPushButton *help = pushButton(QStringLiteral("Справка"), "RzBitBtn2");
    QPushButton *close = pushButton(QStringLiteral("Закрыть"), "RzBitBtn3");
    list_ = pushButton(QStringLiteral("Список начислений"), "BitBtnList");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(list_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(help);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(doc);
    layout->addLayout(form);
    layout->addLayout(monthRow);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(560, 270);

    connect(sbMinus_, &QToolButton::clicked, this, &StatementWindow::SbMinusClick);
    connect(sbPlus_, &QToolButton::clicked, this, &StatementWindow::SbPlusClick);
    // Qt raises editingFinished on Enter as well as on leaving the field, so the name may be
    // filled in before the focus moves.
    connect(editNum_, &QLineEdit::editingFinished, this, &StatementWindow::EditNumExit);
    connect(save_, &QPushButton::clicked, this, &StatementWindow::RzBitBtn1Click);
    connect(help, &QPushButton::clicked, this, [this] { host_.ShowHelp(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(list_, &QPushButton::clicked, this, &StatementWindow::BitBtnListClick);
}

// Ends with EditDateChange, which shows the month and sets both arrows for the first time.
void StatementWindow::FillHeader()
{
    const StatementFields &f = header_.fields();
    cbDoc_->setCurrentText(f.kind);
    editNum_->setText(f.number);
    dateEdit1_->setDate(f.date);
    editName_->setText(f.name);
    editMsg_->setText(f.comment);
    EditDateChange();
}

// Must follow each change of the month. It disables an arrow at the end of the permitted range,
// and that is what keeps the click handlers, which test nothing themselves, from asking for a step
// beyond it.
void StatementWindow::EditDateChange()
{
    editDate_->setText(header_.monthText());
    sbMinus_->setEnabled(header_.mayStepBack());
    sbPlus_->setEnabled(header_.mayStepForward());
}

void StatementWindow::SbMinusClick()
{
    header_.stepMonth(-1);
    EditDateChange();
}

void StatementWindow::SbPlusClick()
{
    header_.stepMonth(1);
    EditDateChange();
}

// Proposes a name only while the field is empty. Changing the number from 15 to 16 later keeps the
// name made from 15; clearing the name and leaving the number again makes a new one.
void StatementWindow::EditNumExit()
{
    if (editName_->text().isEmpty())
        editName_->setText(StatementHeader::DefaultName(cbDoc_->currentText(), editNum_->text()));
}

// Carries no month: header_ already holds the one last stepped to and uses its own when saving.
StatementFields StatementWindow::typedFields() const
{
    StatementFields f;
    f.kind = cbDoc_->currentText();
    f.number = editNum_->text();
    f.date = dateEdit1_->date();
    f.name = editName_->text();
    f.comment = editMsg_->text();
    return f;
}

void StatementWindow::RzBitBtn1Click()
{
    // The save key can come while the date is still being typed, before the check on leaving has
    // run.
    if (!gui::CheckDateEdit(host_.messenger(), *dateEdit1_)) {
        dateEdit1_->setFocus();
        return;
    }
    // save_ is passed as the control for messages. Closing also deletes the window, so nothing may
    // follow it here.
    if (header_.save(typedFields(), save_))
        close();
}

// Opens the lines of the statement's row in VED. Nothing is saved on the way: changes typed here
// stay in this window, which remains open.
void StatementWindow::BitBtnListClick()
{
    gui::ListRequest r;
    r.kind = QStringLiteral("ZARVED");
    r.statementRecNo = int(header_.recNo());
    host_.services().OpenList(r);
}

bool StatementWindow::saveKeyPressed()
{
    RzBitBtn1Click();
    return true;
}

} // namespace payroll
