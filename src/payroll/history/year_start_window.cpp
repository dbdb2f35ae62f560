/*
 * Lets the user enter opening payroll figures for one employee, month by month, when payroll did
 * not start in January. Execute opens the data first and only then fills and shows the window, so
 * the controls start from loaded values. An edit goes from a control into data_, and for most
 * controls showMonths then writes all twelve months back from data_. The showing_ flag marks that
 * write-back, so the signals it raises are not taken for user input. Year, employee and save
 * requests arrive through the overrides of OpeningDataWindow and are answered from the same data_.
 */
#include "payroll/history/year_start_window.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "gui/button_edit.h"
#include "gui/numeric_edit.h"
#include "gui/services.h"
#include "gui/window_host.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace payroll {

namespace {

const char *const kCountCaptions[YearStart::kCounts] = {"Всего детей,\nвкл. взрослых", "Иждивенцев",
                                                        "в т.ч. инвалидов"};
const char *const kAmountCaptions[YearStart::kAmounts] = {"Облагаемый доход", "Материальная помощь",
                                                          "Подоходный налог"};

} // namespace

YearStartWindow *YearStartWindow::Execute(gui::WindowHost &host)
{
    // A null result covers two cases: no current employee, and a window already open for this one.
    // Either way nothing is created here.
    data::TDMform *dm = NewWindowForCurrentEmployee(host, kFormId);
    if (!dm)
        return nullptr;
    auto *w = new YearStartWindow(host);
    // The window has not been shown yet, so a failed open can simply delete it, along with the
    // child controls the constructor built.
    if (!w->data_.open(dm->CurrentKey)) {
        delete w;
        return nullptr;
    }
    // Both boxes are set after the open because the flags come from data_. If a box changes, its
    // toggled handler writes the same value straight back, which does no harm.
    w->cbDan_->setChecked(w->data_.copyData());
    w->cbNac_->setChecked(w->data_.copyAmounts());
    w->showOpened(dm->CurrentKey, w->data_.maxYear());
    w->showInHost(host);
    return w;
}

// The data module is dereferenced while data_ is being constructed, so the host must already have
// one.
YearStartWindow::YearStartWindow(gui::WindowHost &host)
    : OpeningDataWindow(kFormId, host), data_(*host.dataModule(), host.messenger())
{
    setHelpTopic(QStringLiteral("zararcadd.htm"));
    setWindowTitle(QStringLiteral("Ввод данных с начала года"));
    buildWidgets();
}

// Here m counts from 0, while object names and month captions count from 1: m = 2 builds TabSheet3
// with RzSpinEdit3_1 to RzSpinEdit3_3. The controls are also stored in the member arrays under the
// zero-based indexes, which is how showMonths and the accessors find them.
QWidget *YearStartWindow::buildMonth(int m)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet%1").arg(m + 1));
    auto *grid = new QGridLayout(page);
    for (int k = 0; k < YearStart::kCounts; ++k) {
        auto *spin = new QSpinBox;
        spin->setObjectName(QStringLiteral("RzSpinEdit%1_%2").arg(m + 1).arg(k + 1));
        spin->setRange(0, 100);
        grid->addWidget(new QLabel(QString::fromUtf8(kCountCaptions[k])), k, 0);
        grid->addWidget(spin, k, 1);
        counts_[size_t(m)][size_t(k)] = spin;
        // valueChanged also fires when the program calls setValue, so without the showing_ test a
        // redraw would feed its own values back into data_ and start another redraw. After a real
        // edit all months are redrawn, which shows whatever setCount changed besides this one
        // count.
        connect(spin, &QSpinBox::valueChanged, this, [this, m, k](int value) {
            if (showing_)
                return;
            data_.setCount(m, k, value);
            showMonths();
        });
    }
    auto *check = new QCheckBox(QStringLiteral("Единственный родитель"));
    check->setObjectName(QStringLiteral("RzCheckBox%1").arg(m + 1));
    grid->addWidget(check, YearStart::kCounts, 0, 1, 2);
    onePar_[size_t(m)] = check;
    connect(check, &QCheckBox::toggled, this, [this, m](bool on) {
        if (showing_)
            return;
        data_.setOnePar(m, on);
        showMonths();
    });
    for (int k = 0; k < YearStart::kAmounts; ++k) {
        auto *box = new gui::NumericEdit;
        box->setObjectName(QStringLiteral("CurrencyEdit%1_%2").arg(m + 1).arg(k + 1));
        box->setDecimals(2);
        grid->addWidget(new QLabel(QString::fromUtf8(kAmountCaptions[k])), k, 2);
        grid->addWidget(box, k, 3);
        amounts_[size_t(m)][size_t(k)] = box;
        // textEdited reports typing and not setText. Of the three amounts only the first redraws
        // the months; the other two are stored and the display is left as typed.
        connect(box, &QLineEdit::textEdited, this, [this, m, k, box] {
            if (showing_)
                return;
            data_.setAmount(m, k, box->value());
            if (k == 0)
                showMonths();
        });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(YearStart::kCounts + 1, 1);
    return page;
}

void YearStartWindow::buildWidgets()
{
    QHBoxLayout *top = buildEmployeeRow(QStringLiteral("Расчетный год"));

    auto *note = new QLabel(QStringLiteral(
        "Функция предназначена для ввода начальных данных, если расчет заработной платы "
        "начат не с начала года"));
    note->setWordWrap(true);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    // The pages have to exist before the first showMonths, which uses the control arrays without
    // null checks.
    for (int m = 0; m < YearStart::kMonths; ++m)
        tabs_->addTab(buildMonth(m), common::MonthName(m + 1));

    cbDan_ = new QCheckBox(QStringLiteral("Переносить данные"));
    cbDan_->setObjectName(QStringLiteral("cbDan"));
    cbNac_ = new QCheckBox(QStringLiteral("Переносить начисления"));
    cbNac_->setObjectName(QStringLiteral("cbNac"));
    QHBoxLayout *buttons = buildButtonRow({cbDan_, cbNac_});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    resize(900, 330);

    // These two handlers need no showing_ test, because showMonths does not touch the copy boxes.
    connect(cbDan_, &QCheckBox::toggled, this, [this](bool on) { data_.setCopyData(on); });
    connect(cbNac_, &QCheckBox::toggled, this, [this](bool on) { data_.setCopyAmounts(on); });
}

// Every month's controls from the logic; the closed months disabled. The box being typed in
// keeps its text (only the boxes of other months are rewritten).
void YearStartWindow::showMonths()
{
    // Qt delivers these signals inside the setter calls, so the flag is up for exactly as long as
    // the redraw can raise them.
    showing_ = true;
    // Taken before the loop, since disabling a tab page can move the focus away from the box being
    // typed in.
    QWidget *focused = focusWidget();
    for (int m = 0; m < YearStart::kMonths; ++m) {
        const bool open = data_.monthOpen(m);
        tabs_->setTabEnabled(m, open);
        const YearStart::Month &month = data_.month(m);
        for (int k = 0; k < YearStart::kCounts; ++k)
            counts_[size_t(m)][size_t(k)]->setValue(month.counts[size_t(k)]);
        onePar_[size_t(m)]->setChecked(month.onePar);
        for (int k = 0; k < YearStart::kAmounts; ++k) {
            gui::NumericEdit *box = amounts_[size_t(m)][size_t(k)];
            // Boxes without the focus are rewritten, those of the same month included. The focused
            // one is rewritten only if its value differs from the stored one, so a figure that is
            // still being typed is not reformatted under the cursor.
            if (box != focused || box->value() != month.amounts[size_t(k)])
                box->setValue(month.amounts[size_t(k)]);
        }
    }
    showing_ = false;
}

// Anything but Found counts as no change of employee for the base class.
bool YearStartWindow::changeEmployee(const QString &text, QObject *control)
{
    return data_.selectEmployee(text, true, control) == PayEntries::Selected::Found;
}

} // namespace payroll
