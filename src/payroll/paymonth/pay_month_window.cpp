/*
 * Shows the pay-month window and turns its clicks into calls on the widget-free logic in logic_.
 * The first tab sets a month; the second rolls the base back once the displayed code has been
 * typed. One action button serves both, so its caption and enabled state depend on the current
 * tab. The logic reports back through the hooks of windowHooks() and through a gauge lent for each
 * roll-back. While running_ is set the window refuses to close, because the logic is still using
 * it. After a replacement, finished or interrupted, the window closes and the host enters the base
 * again.
 */
#include "payroll/paymonth/pay_month_window.h"

#include "payroll/shared/service_windows.h"

#include "common/dates.h"
#include "data/numbering.h"
#include "gui/gauge_loan.h"
#include "gui/window_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace payroll {

namespace {

QLabel *label(const QString &text, const char *name, bool bold = false)
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    if (bold) {
        // Changing a copy of the label's font keeps its family and size and alters only the
        // weight.
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A link of the window: underlined blue text whose click runs `run`.
QLabel *link(const QString &text, const char *name)
{
    // The "#" target leads nowhere; it is there so that a click emits linkActivated, whose
    // handlers ignore it. The text is escaped because the label reads it as rich text.
    auto *l = label(
        QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() + QStringLiteral("</a>"), name);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QPushButton *button(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The label of a month: "Март 2025" as the window's labels show it.
QString monthLabel(const QString &month)
{
    return common::MonthYearText(0, common::KeyToDate(month, QStringLiteral("min")));
}

} // namespace

// Returns null both when the host already has this window open and when there is no data module.
// The second check must precede the constructor, which dereferences the module.
PayMonthWindow *PayMonthWindow::Execute(gui::WindowHost &host)
{
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), {}))
        return nullptr;
    if (!host.dataModule())
        return nullptr;
    auto *window = new PayMonthWindow(host);
    window->showInHost(host);
    return window;
}

PayMonthWindow::PayMonthWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      logic_(*host.dataModule(), host.messenger(), windowHooks()), tabs_(new QTabWidget),
      year_(new QSpinBox), month_(new QComboBox),
      readOnly_(new QCheckBox(QStringLiteral("Расчетная дата только на чтение"))),
      labelMes_(label({}, "LabelMes", true)), labelMes1_(label({}, "LabelMes1", true)),
      codeLabel_(label({}, "RzLabel1", true)), codeEdit_(new QLineEdit),
      action_(button(QStringLiteral("Установить"), "BitBtn1")),
      close_(button(QStringLiteral("Закрыть"), "BitBtn2")),
      help_(button(QStringLiteral("Справка"), "BitBtn3")), statusBar_(new QStatusBar),
      status_(new QLabel)
{
    setWindowTitle(QStringLiteral("Установка/изменение расчетной даты"));
    setHelpTopic(QString::fromLatin1(kHelpTopic));
    // Messages of both functions point at this button, as it starts either of them.
    logic_.setAnchor(action_);

    tabs_->setObjectName(QStringLiteral("RzPageControl1"));
    tabs_->addTab(makeSetTab(), QStringLiteral("Установка"));
    tabs_->addTab(makeRollBackTab(), QStringLiteral("Изменение"));
    tabs_->setTabToolTip(0, QStringLiteral("Установка начальной расчетной даты"));
    tabs_->setTabToolTip(1, QStringLiteral("Откат на предыдущий месяц"));
    firstPanel_ = SetUpStatusPanels(*statusBar_, *status_, 300);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(action_);
    buttons->addWidget(close_);
    buttons->addWidget(help_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    layout->addWidget(statusBar_);

    // Connected only after both tabs are in place: adding the first tab already changes the
    // current index, and TabChanged() would run on a window still being built.
    connect(tabs_, &QTabWidget::currentChanged, this, &PayMonthWindow::TabChanged);
    connect(readOnly_, &QCheckBox::toggled, this, [this](bool on) {
        year_->setEnabled(!on);
        month_->setEnabled(!on);
    });
    connect(year_, &QSpinBox::valueChanged, this, &PayMonthWindow::EditDateChange);
    connect(month_, &QComboBox::currentIndexChanged, this, &PayMonthWindow::EditDateChange);
    connect(codeEdit_, &QLineEdit::textChanged, this, &PayMonthWindow::CodeChanged);
    connect(action_, &QPushButton::clicked, this, &PayMonthWindow::BitBtn1Click);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(help_, &QPushButton::clicked, this, [this] {
        host_.setHelpTopic(helpTopic());
        host_.ShowHelp();
    });
    // Ctrl+PageUp and Ctrl+PageDown reach the window from whatever control has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);

    // Opening: the pay month shown read-only, both months' labels and a fresh code.
    ResetPayMonthControls();
    labelMes_->setText(monthLabel(logic_.StartMonth()));
    labelMes1_->setText(monthLabel(logic_.PreviousMonth()));
    // Makes the first code. The first tab is current at this point, so CodeChanged() only paints
    // the label and the action button stays off.
    RzLabel1Click();
}

PayMonthWindow::~PayMonthWindow() = default;

// What the logic asks of the program: the other windows, the main calculation, the caption
// and status bar, and this window's status line. Called while the window is being made: the
// members are used only when the logic runs.
PayMonthHooks PayMonthWindow::windowHooks()
{
    PayMonthHooks hooks;
    hooks.otherWindows = [this] {
        // Each comparison adds 0 or 1: with three child windows open, this one among them, the
        // result is 2 and the roll-back refuses.
        int others = 0;
        for (gui::ChildWindow *child : host_.childWindows())
            others += child != this;
        return others;
    };
    // Read at once, unlike the lambdas, which look at the host only when called; host_ must
    // therefore be set before logic_ is made.
    hooks.mainCalculation = host_.mainCalculation();
    hooks.showPayMonth = [this] {
        host_.ShowPayMonth();
        host_.ShowStatusBar();
    };
    hooks.status = [this](const QString &text) {
        status_->setText(text);
        // Draws the text immediately. The roll-back runs inside the click handler, and setText()
        // alone would leave the drawing to a later turn of the event loop.
        status_->repaint();
    };
    // The today hook is left unset, so the safety archive is named by the system date. The gauge
    // is not given here either; RollBackMonth() lends it for each run.
    return hooks;
}

QWidget *PayMonthWindow::makeSetTab()
{
    auto *page = new QWidget;
    auto *closingLink = link(QStringLiteral("Завершение месяца"), "RzURLLabel1");
    auto *changeLink = link(QStringLiteral("Изменение расчетной даты"), "RzURLLabel2");
    connect(closingLink, &QLabel::linkActivated, this,
            [this] { host_.runCommand(QStringLiteral("EndItemClick")); });
    // The change of tab emits currentChanged, so TabChanged() also renames and resets the action
    // button.
    connect(changeLink, &QLabel::linkActivated, this, [this] { tabs_->setCurrentIndex(1); });

    year_->setObjectName(QStringLiteral("EditDate"));
    // Four digits: the pay month is stored as "yyyymm".
    year_->setRange(1000, 9999);
    month_->setObjectName(QStringLiteral("ComboBoxMes1"));
    // The months go in calendar order, January at index 0, which is why the window adds 1 to the
    // index to get a month number and subtracts 1 to select one.
    for (int m = 1; m <= 12; ++m)
        month_->addItem(common::MonthName(m));
    readOnly_->setObjectName(QStringLiteral("cbRD"));

    // This line finishes the sentence begun in Label3, its last words being a link, so it must
    // directly follow that label on the page.
    auto *closingLine = new QHBoxLayout;
    closingLine->addWidget(label(QStringLiteral("выполнении процедуры"), "Label3b"));
    closingLine->addWidget(closingLink);
    closingLine->addStretch();
    auto *changeLine = new QHBoxLayout;
    changeLine->addWidget(label(QStringLiteral("Если вы хотите откатиться назад, воспользуйтесь "
                                               "функцией"),
                                "Label4"));
    changeLine->addWidget(changeLink);
    changeLine->addStretch();
    auto *date = new QHBoxLayout;
    date->addWidget(label(QStringLiteral("Дата текущего расчета: год"), "Label7"));
    date->addWidget(year_);
    date->addSpacing(12);
    date->addWidget(label(QStringLiteral("Месяц"), "Label8"));
    date->addWidget(month_);
    date->addStretch();

    auto *v = new QVBoxLayout(page);
    v->addWidget(label(QStringLiteral("Установка начальной расчетной даты"), "Label1", true));
    v->addWidget(label(QStringLiteral("Начальная расчетная дата устанавливается один раз в начале "
                                      "работы!"),
                       "Label2"));
    v->addWidget(label(QStringLiteral("      В дальнейшем расчетная дата будет автоматически "
                                      "переходить на следующий  месяц при "),
                       "Label3"));
    v->addLayout(closingLine);
    v->addSpacing(8);
    v->addLayout(changeLine);
    v->addSpacing(12);
    v->addLayout(date);
    v->addWidget(readOnly_);
    v->addStretch();
    return page;
}

QWidget *PayMonthWindow::makeRollBackTab()
{
    auto *page = new QWidget;
    codeLabel_->setToolTip(QStringLiteral("Обновить защитный код"));
    codeLabel_->setCursor(Qt::PointingHandCursor);
    // A label does not paint its Window colour by itself; without this the colour by which
    // CodeChanged() marks a matching code would not be seen.
    codeLabel_->setAutoFillBackground(true);
    codeLabel_->setMargin(3);
    // A label has no click signal, so eventFilter() picks up the mouse release. The constructor's
    // loop installs the same filter again, which does not double it: Qt keeps one entry for each
    // filter object.
    codeLabel_->installEventFilter(this);
    codeEdit_->setObjectName(QStringLiteral("RzEdit1"));
    // Nothing longer than a generated code can be typed, so the comparison in CodeChanged() is
    // always against a text of at most that length.
    codeEdit_->setMaxLength(kCodeLength);

    auto *months = new QGridLayout;
    months->addWidget(label(QStringLiteral("Расчетная дата :"), "Label11"), 0, 0);
    months->addWidget(labelMes_, 0, 1);
    months->addWidget(label(QStringLiteral("Откат на дату :"), "Label13"), 1, 0);
    months->addWidget(labelMes1_, 1, 1);
    months->setColumnStretch(2, 1);
    auto *code = new QHBoxLayout;
    code->addWidget(codeLabel_);
    code->addWidget(codeEdit_);
    code->addStretch();

    auto *v = new QVBoxLayout(page);
    v->addWidget(label(QStringLiteral("Изменение расчетной даты, откат на предыдущий месяц."),
                       "Label5", true));
    v->addWidget(label(
        QStringLiteral("      Эта функция позволяет откатится на один месяц назад относительно "
                       "расчетной даты.\n"
                       "Это может понадобится в том случае, если вы поторопились завершить "
                       "месяц. Функция\n"
                       "восстановит состояние данных, которое было перед закрытием "
                       "предыдущего месяца.\n"
                       "      Изменения, сделанные после закрытия месяца, будут отменены; до "
                       "отката текущие\n"
                       "данные сохраняются в резервном архиве."),
        "Label9"));
    v->addWidget(label(QStringLiteral("Для выполнения этой функции необходим монопольного режима "
                                      "работы.\nЗакройте все окна и убедитесь, что никто не "
                                      "работает с программой."),
                       "Label10", true));
    v->addLayout(months);
    v->addWidget(label(QStringLiteral("Для того, чтобы продолжить выполнение функции,\nвведите "
                                      "защитный код (с учетом регистра)"),
                       "Label12"));
    v->addLayout(code);
    v->addStretch();
    return page;
}

// Brings the first tab back to the logic's pay month, read-only and with the action button off. It
// runs at opening, on each change of tab and after a refused setting.
void PayMonthWindow::ResetPayMonthControls()
{
    const QString start = logic_.StartMonth();
    // "202603" gives the year 2026 and the month 3, which is index 2 in the list. The numbers are
    // kept because EditDateChange() compares the controls with them.
    startYear_ = start.left(4).toInt();
    startMonthNumber_ = start.mid(4, 2).toInt();
    {
        // Without the blockers EditDateChange() would run between the two assignments, on a new
        // year with an old month.
        const QSignalBlocker y(year_), m(month_);
        year_->setValue(startYear_);
        month_->setCurrentIndex(startMonthNumber_ - 1);
    }
    readOnly_->setChecked(true);
    // Disabled here explicitly: when the box is ticked already, setChecked(true) emits no toggled
    // signal and its handler does not run.
    year_->setEnabled(false);
    month_->setEnabled(false);
    action_->setEnabled(false);
}

void PayMonthWindow::EditDateChange()
{
    // On the second tab the button depends on the typed code, so a change of date must not touch
    // it.
    if (tabs_->currentIndex() != 0)
        return;
    // The button is on only while the date differs from the pay month. From March 2026, choosing
    // April enables it (index 3 + 1 is not 3), and going back to March disables it.
    action_->setEnabled(year_->text() != QString::number(startYear_) ||
                        month_->currentIndex() + 1 != startMonthNumber_);
}

void PayMonthWindow::TabChanged()
{
    action_->setText(tabs_->currentIndex() == 1 ? QStringLiteral("Продолжить")
                                                : QStringLiteral("Установить"));
    // This switches the button off for either tab, so CodeChanged() has to come after it to switch
    // it on again when the right code is already typed.
    ResetPayMonthControls();
    if (tabs_->currentIndex() == 1)
        CodeChanged();
}

void PayMonthWindow::NextTab()
{
    // The index wraps round: from the second tab (1 + 1) % 2 gives 0. With two tabs, Ctrl+PageUp
    // and Ctrl+PageDown therefore do the same.
    tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count());
}

void PayMonthWindow::RzLabel1Click()
{
    code_ = data::RetCodeString(kCodeLength);
    codeLabel_->setText(code_);
    // A new code makes the typed text stale, but the edit has not changed and sends no signal, so
    // the comparison is made here.
    CodeChanged();
}

void PayMonthWindow::CodeChanged()
{
    // The comparison is exact, upper and lower case included, as the text on the tab tells the
    // user.
    const bool typed = codeEdit_->text() == code_;
    // The colour below is updated on either tab, but the button only on the second: on the first
    // it belongs to EditDateChange(). During a run a matching code must not enable it.
    if (tabs_->currentIndex() == 1)
        action_->setEnabled(typed && !running_);
    QPalette p = codeLabel_->palette();
    // A match gives the label the tooltip colour; otherwise it has the colour of a button.
    p.setColor(QPalette::Window, typed ? QToolTip::palette().color(QPalette::ToolTipBase)
                                       : QApplication::palette().color(QPalette::Button));
    codeLabel_->setPalette(p);
}

void PayMonthWindow::BitBtn1Click()
{
    // Keeps a second run from starting inside the first, and holds for any call that reaches this
    // slot while the button is off.
    if (running_ || !action_->isEnabled())
        return;
    if (tabs_->currentIndex() == 0)
        SetPayMonth();
    else
        RollBackMonth();
}

void PayMonthWindow::SetPayMonth()
{
    switch (logic_.SetPayMonth(year_->value(), month_->currentIndex() + 1)) {
    case PayMonth::SetOutcome::Set:
        close();
        break;
    case PayMonth::SetOutcome::Refused:
        // The logic may have read a newer pay month before it refused, so the controls are filled
        // from StartMonth() again and not merely put back to what they showed.
        ResetPayMonthControls();
        break;
    case PayMonth::SetOutcome::Declined:
        break;
    }
}

void PayMonthWindow::EnableButtons(bool enabled)
{
    action_->setEnabled(enabled);
    close_->setEnabled(enabled);
    help_->setEnabled(enabled);
}

void PayMonthWindow::RollBackMonth()
{
    // The code is compared once more right before the run, independently of the button's state.
    if (codeEdit_->text() != code_)
        return;
    // Set before anything else happens: closing, Escape and another start all test it, should
    // events be handled during the run.
    running_ = true;
    EnableButtons(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    gauge_ = std::make_unique<gui::GaugeLoan>(host_, *statusBar_, firstPanel_);
    logic_.setProgress(gauge_.get());
    const PayMonth::RollBackOutcome outcome = logic_.RollBackMonth();
    // The logic must let go of the gauge before it is destroyed on the next line, or it would keep
    // a dangling pointer.
    logic_.setProgress(nullptr);
    gauge_.reset();
    QApplication::restoreOverrideCursor();
    // Must be cleared before what follows: CodeChanged() would otherwise leave the button off, and
    // closeEvent() would ignore the close().
    running_ = false;
    if (outcome == PayMonth::RollBackOutcome::Refused) {
        // The window stays for another try: the three buttons work again, the months are the
        // base's as the roll-back found them.
        labelMes_->setText(monthLabel(logic_.StartMonth()));
        labelMes1_->setText(monthLabel(logic_.PreviousMonth()));
        EnableButtons(true);
        // EnableButtons(true) has switched the action button on unconditionally; this ties it to
        // the typed code again.
        CodeChanged();
        return;
    }
    // The tables were replaced (or are finished by the recovery): the program goes on with the
    // previous month's base, its menus, operators and main calculation. The window closes first
    // (its tab goes with it before the login is asked); entering again runs once this click has
    // returned.
    gui::WindowHost *host = &host_;
    // Copied now, because the window may be gone by the time the timer fires. The lambda takes
    // this copy and the host pointer, never `this`.
    const QString safety = logic_.SafetyArchive();
    close();
    // The application object is the timer's context, not the window: a destroyed context would
    // cancel the call. A delay of 0 means the next turn of the event loop.
    QTimer::singleShot(0, qApp, [host, safety] { host->EnterBaseAgain(safety); });
}

bool PayMonthWindow::saveKeyPressed()
{
    if (action_->isEnabled())
        action_->click();
    return true;
}

bool PayMonthWindow::escapeCloses(QWidget *focused) const
{
    // During a run Escape is refused without asking the base class, whichever control has the
    // focus.
    return !running_ && gui::ChildWindow::escapeCloses(focused);
}

void PayMonthWindow::closeEvent(QCloseEvent *event)
{
    if (running_) {
        // An ignored close event leaves the window open. The logic is still writing to its status
        // line and gauge, which must outlive the run.
        event->ignore();
        return;
    }
    gui::ChildWindow::closeEvent(event);
}

bool PayMonthWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl; with Shift or Alt added, the key goes on to the
        // control.
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
            NextTab();
            // The key is used up here, so the focused control, such as the year's spin box, does
            // not act on it as well.
            return true;
        }
    }
    // Only the release of the left button over the code label makes a new code; other mouse events
    // go on to the base class.
    if (watched == codeLabel_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        RzLabel1Click();
        return true;
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

} // namespace payroll
