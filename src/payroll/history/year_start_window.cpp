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

QPushButton *pushButton(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

const char *const kCountCaptions[YearStart::kCounts] = {"Всего детей,\nвкл. взрослых", "Иждивенцев",
                                                        "в т.ч. инвалидов"};
const char *const kAmountCaptions[YearStart::kAmounts] = {"Облагаемый доход", "Материальная помощь",
                                                          "Подоходный налог"};

} // namespace

YearStartWindow *YearStartWindow::Execute(gui::WindowHost &host)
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
    auto *w = new YearStartWindow(host);
    if (!w->data_.open(dm->CurrentKey)) {
        delete w;
        return nullptr;
    }
    w->setWindowKey(dm->CurrentKey);
    w->showing_ = true;
    w->editTn_->setText(dm->CurrentKey);
    w->editFio_->setText(w->data_.employeeName());
    w->year_->setMaximum(w->data_.maxYear());
    w->year_->setValue(w->data_.year());
    w->cbDan_->setChecked(w->data_.copyData());
    w->cbNac_->setChecked(w->data_.copyAmounts());
    w->showing_ = false;
    w->showMonths();
    w->showInHost(host);
    return w;
}

YearStartWindow::YearStartWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      data_(*host.dataModule(), host.messenger())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zararcadd.htm"));
    setWindowTitle(QStringLiteral("Ввод данных с начала года"));
    buildWidgets();
}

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
    top->addWidget(new QLabel(QStringLiteral("Расчетный год")));
    top->addWidget(year_);

    auto *note = new QLabel(QStringLiteral(
        "Функция предназначена для ввода начальных данных, если расчет заработной платы "
        "начат не с начала года"));
    note->setWordWrap(true);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    for (int m = 0; m < YearStart::kMonths; ++m)
        tabs_->addTab(buildMonth(m), common::MonthName(m + 1));

    cbDan_ = new QCheckBox(QStringLiteral("Переносить данные"));
    cbDan_->setObjectName(QStringLiteral("cbDan"));
    cbNac_ = new QCheckBox(QStringLiteral("Переносить начисления"));
    cbNac_->setObjectName(QStringLiteral("cbNac"));
    QPushButton *save = pushButton(QStringLiteral("Записать"), "BitBtnSave");
    QPushButton *help = pushButton(QStringLiteral("Справка"), "BitBtnHelp");
    QPushButton *close = pushButton(QStringLiteral("Закрыть"), "BitBtnClose");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cbDan_);
    buttons->addWidget(cbNac_);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(help);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    resize(900, 330);

    connect(save, &QPushButton::clicked, this, &YearStartWindow::SaveClick);
    connect(help, &QPushButton::clicked, this, [this] { host_.ShowHelp(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(cbDan_, &QCheckBox::toggled, this, [this](bool on) { data_.setCopyData(on); });
    connect(cbNac_, &QCheckBox::toggled, this, [this](bool on) { data_.setCopyAmounts(on); });
    connect(year_, &QSpinBox::valueChanged, this, &YearStartWindow::yearChanged);
    connect(editTn_, &QLineEdit::editingFinished, this, &YearStartWindow::leftTn);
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

// Every month's controls from the logic; the closed months disabled. The box being typed in
// keeps its text (only the boxes of other months are rewritten).
void YearStartWindow::showMonths()
{
    showing_ = true;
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
            if (box != focused || box->value() != month.amounts[size_t(k)])
                box->setValue(month.amounts[size_t(k)]);
        }
    }
    showing_ = false;
}

void YearStartWindow::yearChanged(int year)
{
    if (showing_ || year == data_.year())
        return;
    if (!data_.mayLeave(year_)) {
        showing_ = true;
        year_->setValue(data_.year());
        showing_ = false;
        return;
    }
    data_.setYear(year);
    showMonths();
}

void YearStartWindow::leftTn()
{
    const QString text = editTn_->text().trimmed();
    if (text.isEmpty() || common::TextToInt(text) == data_.employee())
        return;
    if (!data_.mayLeave(editTn_)) {
        editTn_->setText(QString::number(data_.employee()));
        return;
    }
    if (data_.selectEmployee(text, true, editTn_) != PayEntries::Selected::Found) {
        QTimer::singleShot(0, editTn_, [this] { editTn_->setFocus(); });
        return;
    }
    editFio_->setText(data_.employeeName());
    showMonths();
}

void YearStartWindow::SaveClick()
{
    if (!data_.save(this))
        return;
    saved_ = true;
    close();
}

void YearStartWindow::closeEvent(QCloseEvent *event)
{
    if (!saved_ && !data_.mayLeave(this)) {
        event->ignore();
        return;
    }
    gui::ChildWindow::closeEvent(event);
}

bool YearStartWindow::saveKeyPressed()
{
    SaveClick();
    return true;
}

} // namespace payroll
