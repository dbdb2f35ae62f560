#include "payroll/history/previous_income_window.h"

#include "common/field_types.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "gui/button_edit.h"
#include "gui/numeric_edit.h"
#include "gui/services.h"
#include "gui/window_host.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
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

QString money(double value)
{
    return common::FormatNumber(10, 2, QLatin1Char('.'), value, true);
}

} // namespace

PreviousIncomeWindow *PreviousIncomeWindow::Execute(gui::WindowHost &host)
{
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    if (common::TextToInt(dm->CurrentKey) == 0) {
        host.messenger().InfoBox(nullptr, QStringLiteral("Не выбран сотрудник"));
        return nullptr;
    }
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), dm->CurrentKey))
        return nullptr;
    auto *w = new PreviousIncomeWindow(host);
    if (!w->income_.open(dm->CurrentKey)) {
        delete w;
        return nullptr;
    }
    w->setWindowKey(dm->CurrentKey);
    w->showing_ = true;
    w->editTn_->setText(dm->CurrentKey);
    w->editFio_->setText(w->income_.employeeName());
    w->year_->setValue(w->income_.year());
    w->vopLabel_->setText(
        QStringLiteral("отражаются в архиве видом оплаты %1").arg(w->income_.vop()));
    w->showing_ = false;
    w->showMonths();
    w->showInHost(host);
    for (int n = 0; n < PreviousIncome::kMonths; ++n)
        if (w->boxes_[size_t(n)]->isEnabled()) {
            w->boxes_[size_t(n)]->setFocus();
            break;
        }
    return w;
}

PreviousIncomeWindow::PreviousIncomeWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      income_(*host.dataModule(), host.messenger())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zarnaco.htm"));
    setWindowTitle(QStringLiteral("Ввод доходов с предыдущего места работы"));
    buildWidgets();
}

void PreviousIncomeWindow::buildWidgets()
{
    editTn_ = new gui::ButtonEdit;
    editTn_->setObjectName(QStringLiteral("EditTn"));
    const QString mask = common::FieldEditMask(QStringLiteral("N"), 6, 0, QString());
    editTn_->setInputMask(mask.section(QLatin1Char(';'), 0, 0) + QStringLiteral("; "));
    editTn_->setMaximumWidth(110);
    editTn_->buttonAction()->setToolTip(QStringLiteral("Список сотрудников"));
    editFio_ = new QLineEdit;
    editFio_->setObjectName(QStringLiteral("EditFIO"));
    editFio_->setReadOnly(true);
    editFio_->setFocusPolicy(Qt::NoFocus);
    year_ = new QSpinBox;
    year_->setObjectName(QStringLiteral("SpinEditYear"));
    year_->setRange(2000, 3000);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Табельный")));
    top->addWidget(editTn_);
    top->addWidget(editFio_, 1);
    top->addWidget(new QLabel(QStringLiteral("Начиная с года")));
    top->addWidget(year_);

    auto *group = new QGroupBox(QStringLiteral(
        "Доходы, облагаемые страховыми взносами за два предшествующих года относительно даты"));
    auto *grid = new QGridLayout(group);
    for (int n = 0; n < PreviousIncome::kMonths; ++n) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("Label%1").arg(n + 1));
        auto *box = new gui::NumericEdit;
        box->setObjectName(QStringLiteral("EditSum%1").arg(n + 1));
        box->setDecimals(2);
        box->installEventFilter(this);
        const int column = 2 * (n / 12), row = n % 12;
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(box, row, column + 1);
        labels_[size_t(n)] = label;
        boxes_[size_t(n)] = box;
        connect(box, &QLineEdit::textEdited, this, [this, n] { boxChanged(n); });
    }
    for (int k = 0; k < 3; ++k) {
        totalLabels_[size_t(k)] = new QLabel;
        totalLabels_[size_t(k)]->setObjectName(QStringLiteral("LabelSum%1").arg(k + 1));
        totals_[size_t(k)] = new QLineEdit;
        totals_[size_t(k)]->setObjectName(QStringLiteral("CurrencyEditSum%1").arg(k + 1));
        totals_[size_t(k)]->setReadOnly(true);
        totals_[size_t(k)]->setFocusPolicy(Qt::NoFocus);
        totals_[size_t(k)]->setAlignment(Qt::AlignRight);
        grid->addWidget(totalLabels_[size_t(k)], 12, 2 * k, Qt::AlignRight);
        grid->addWidget(totals_[size_t(k)], 12, 2 * k + 1);
    }
    vopLabel_ = new QLabel;
    vopLabel_->setObjectName(QStringLiteral("LabelVop"));

    QPushButton *save = pushButton(QStringLiteral("Записать"), "BitBtnSave");
    QPushButton *help = pushButton(QStringLiteral("Справка"), "BitBtnHelp");
    QPushButton *close = pushButton(QStringLiteral("Закрыть"), "BitBtnClose");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(vopLabel_);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(help);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    connect(save, &QPushButton::clicked, this, &PreviousIncomeWindow::SaveClick);
    connect(help, &QPushButton::clicked, this, [this] { host_.ShowHelp(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(year_, &QSpinBox::valueChanged, this, &PreviousIncomeWindow::yearChanged);
    connect(editTn_, &QLineEdit::editingFinished, this, &PreviousIncomeWindow::leftTn);
    connect(editTn_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!showing_)
            setWindowKey(text.trimmed());
    });
    connect(editTn_, &gui::ButtonEdit::buttonClicked, this, [this] {
        gui::PickRequest r;
        r.kind = QStringLiteral("SR");
        r.current = editTn_->text().trimmed();
        r.target = editTn_;
        r.callerName = objectName();
        r.caller = this;
        host_.services().PickRecord(r);
    });
}

void PreviousIncomeWindow::showMonths()
{
    showing_ = true;
    for (int n = 0; n < PreviousIncome::kMonths; ++n) {
        labels_[size_t(n)]->setText(income_.monthLabel(n));
        gui::NumericEdit *box = boxes_[size_t(n)];
        box->setValue(income_.amount(n));
        box->setEnabled(income_.editable(n));
        QFont f = box->font();
        f.setBold(income_.amount(n) != 0);
        box->setFont(f);
    }
    for (int k = 0; k < 3; ++k)
        totalLabels_[size_t(k)]->setText(income_.totalLabel(k));
    showing_ = false;
    showTotals();
}

void PreviousIncomeWindow::showTotals()
{
    for (int k = 0; k < 3; ++k)
        totals_[size_t(k)]->setText(money(income_.yearTotal(k)));
}

void PreviousIncomeWindow::boxChanged(int n)
{
    if (showing_)
        return;
    gui::NumericEdit *box = boxes_[size_t(n)];
    income_.setAmount(n, box->value());
    QFont f = box->font();
    f.setBold(box->value() != 0);
    box->setFont(f);
    showTotals();
}

void PreviousIncomeWindow::yearChanged(int year)
{
    if (showing_ || year == income_.year())
        return;
    if (!income_.mayLeaveMonths(year_)) {
        showing_ = true;
        year_->setValue(income_.year());
        showing_ = false;
        return;
    }
    income_.setYear(year);
    showMonths();
}

void PreviousIncomeWindow::leftTn()
{
    const QString text = editTn_->text().trimmed();
    if (text.isEmpty() || common::TextToInt(text) == income_.employee())
        return;
    if (!income_.mayLeaveMonths(editTn_)) {
        editTn_->setText(QString::number(income_.employee()));
        return;
    }
    if (income_.selectEmployee(text, true, editTn_) != PreviousIncome::Selected::Found) {
        QTimer::singleShot(0, editTn_, [this] { editTn_->setFocus(); });
        return;
    }
    editFio_->setText(income_.employeeName());
    showMonths();
}

void PreviousIncomeWindow::SaveClick()
{
    if (!income_.save(this))
        return;
    saved_ = true;
    close();
}

void PreviousIncomeWindow::closeEvent(QCloseEvent *event)
{
    if (!saved_ && !income_.mayLeaveMonths(this)) {
        event->ignore();
        return;
    }
    gui::ChildWindow::closeEvent(event);
}

bool PreviousIncomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        for (int n = 0; n < PreviousIncome::kMonths; ++n) {
            if (watched != boxes_[size_t(n)] || (key != Qt::Key_Up && key != Qt::Key_Down))
                continue;
            const int next =
                key == Qt::Key_Up ? PreviousIncome::MonthAbove(n) : PreviousIncome::MonthBelow(n);
            boxes_[size_t(next)]->setFocus();
            return true;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

bool PreviousIncomeWindow::saveKeyPressed()
{
    SaveClick();
    return true;
}

} // namespace payroll
