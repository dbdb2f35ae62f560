/*
 * Shows the logic's months in a grid of boxes and passes what is typed back to it. Execute opens
 * the logic before the window is shown, and showMonths fills the controls from it. After that an
 * edit runs from its box through boxChanged into income_, and the totals are read back from there,
 * so the amounts live in the logic and the boxes display them. An event filter on the boxes turns
 * the arrow keys into moves between months.
 */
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

QString money(double value)
{
    return common::FormatNumber(10, 2, QLatin1Char('.'), value, true);
}

} // namespace

PreviousIncomeWindow *PreviousIncomeWindow::Execute(gui::WindowHost &host)
{
    data::TDMform *dm = NewWindowForCurrentEmployee(host, kFormId);
    if (!dm)
        return nullptr;
    auto *w = new PreviousIncomeWindow(host);
    // open comes before anything is displayed: it reads the payment type, the year and the amounts
    // the controls show. When it fails the window has not been given to the host yet, so it is
    // deleted here.
    if (!w->income_.open(dm->CurrentKey)) {
        delete w;
        return nullptr;
    }
    w->vopLabel_->setText(
        QStringLiteral("отражаются в архиве видом оплаты %1").arg(w->income_.vop()));
    w->showOpened(dm->CurrentKey, 3000);
    w->showInHost(host);
    // The editable months are those before a bound, so the first enabled box is January of the
    // first year; with none enabled the focus is not set here.
    for (int n = 0; n < PreviousIncome::kMonths; ++n)
        if (w->boxes_[size_t(n)]->isEnabled()) {
            w->boxes_[size_t(n)]->setFocus();
            break;
        }
    return w;
}

PreviousIncomeWindow::PreviousIncomeWindow(gui::WindowHost &host)
    : OpeningDataWindow(kFormId, host), income_(*host.dataModule(), host.messenger())
{
    setHelpTopic(QStringLiteral("zarnaco.htm"));
    setWindowTitle(QStringLiteral("Ввод доходов с предыдущего места работы"));
    buildWidgets();
}

void PreviousIncomeWindow::buildWidgets()
{
    QHBoxLayout *top = buildEmployeeRow(QStringLiteral("Начиная с года"));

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
        // Each year takes two grid columns, labels beside boxes: n = 25 gives label column 4, box
        // column 5, row 1. Row 12 stays free for the totals.
        const int column = 2 * (n / 12), row = n % 12;
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(box, row, column + 1);
        labels_[size_t(n)] = label;
        boxes_[size_t(n)] = box;
        // textEdited is emitted for the user's typing and not for setText; n is captured by value
        // because the loop variable is gone when the signal arrives.
        connect(box, &QLineEdit::textEdited, this, [this, n] { boxChanged(n); });
    }
    for (int k = 0; k < 3; ++k) {
        totalLabels_[size_t(k)] = new QLabel;
        totalLabels_[size_t(k)]->setObjectName(QStringLiteral("LabelSum%1").arg(k + 1));
        totals_[size_t(k)] = new QLineEdit;
        totals_[size_t(k)]->setObjectName(QStringLiteral("CurrencyEditSum%1").arg(k + 1));
        totals_[size_t(k)]->setReadOnly(true);
        // Without a focus policy the totals are passed over by Tab and by clicks.
        totals_[size_t(k)]->setFocusPolicy(Qt::NoFocus);
        totals_[size_t(k)]->setAlignment(Qt::AlignRight);
        grid->addWidget(totalLabels_[size_t(k)], 12, 2 * k, Qt::AlignRight);
        grid->addWidget(totals_[size_t(k)], 12, 2 * k + 1);
    }
    vopLabel_ = new QLabel;
    vopLabel_->setObjectName(QStringLiteral("LabelVop"));

    QHBoxLayout *buttons = buildButtonRow({vopLabel_});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(820, 520);
}

void PreviousIncomeWindow::showMonths()
{
    // While showing_ is set boxChanged returns at once, so filling a box cannot write back into
    // the logic or mark it modified.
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
    // The logic takes the amount before showTotals runs, since the totals are summed from its
    // amounts and not from the boxes.
    income_.setAmount(n, box->value());
    QFont f = box->font();
    f.setBold(box->value() != 0);
    box->setFont(f);
    showTotals();
}

bool PreviousIncomeWindow::changeEmployee(const QString &text, QObject *control)
{
    return income_.selectEmployee(text, true, control) == PreviousIncome::Selected::Found;
}

bool PreviousIncomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast is valid only because the event type was tested first.
        const int key = static_cast<QKeyEvent *>(event)->key();
        for (int n = 0; n < PreviousIncome::kMonths; ++n) {
            if (watched != boxes_[size_t(n)] || (key != Qt::Key_Up && key != Qt::Key_Down))
                continue;
            const int next =
                key == Qt::Key_Up ? PreviousIncome::MonthAbove(n) : PreviousIncome::MonthBelow(n);
            // Selected on arrival, as Tab leaves it: what is typed replaces the amount.
            boxes_[size_t(next)]->setFocus(Qt::TabFocusReason);
            boxes_[size_t(next)]->selectAll();
            // The key is consumed here, so the edit does not handle it as well.
            return true;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

} // namespace payroll
