#include "payroll/closing/end_of_month_window.h"

#include "payroll/closing/closing_text.h"
#include "payroll/shared/service_windows.h"

#include "gui/gauge_loan.h"
#include "gui/window_fit.h"
#include "gui/window_host.h"
#include "richtext/document_view.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

namespace payroll {

namespace {

const QString kHelpTopic = QStringLiteral("zarendmonth.htm");

QPointer<EndOfMonthWindow> &openWindow()
{
    static QPointer<EndOfMonthWindow> window;
    return window;
}

} // namespace

// The stages' progress: the main window's gauge in this window's status bar. While a stage reads
// the cancel request, the window takes the user's input between steps, so "Отменить" and Esc
// reach it.
class EndOfMonthWindow::Progress : public common::ProgressSink
{
public:
    Progress(gui::WindowHost &host, QStatusBar &bar, QWidget *covers) : loan_(host, bar, covers) {}

    void begin(const common::ProgressTexts &texts) override
    {
        cancel_ = false;
        loan_.begin(texts);
        sinceInput_.start();
    }
    using common::ProgressSink::begin;
    void setMaximum(int maximum) override { loan_.setMaximum(maximum); }
    void setPosition(int position) override
    {
        loan_.setPosition(position);
        if (cancellable_ && sinceInput_.elapsed() >= 50) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            sinceInput_.restart();
        }
    }
    void end() override
    {
        loan_.end();
        cancellable_ = false;
    }
    void allowCancel() override { cancellable_ = true; }
    bool cancelRequested() const override { return cancel_; }
    void clearCancel() override { cancel_ = false; }

    void requestCancel() { cancel_ = true; }

private:
    gui::GaugeLoan loan_;
    bool cancel_ = false;
    bool cancellable_ = false;
    QElapsedTimer sinceInput_;
};

EndOfMonthWindow *EndOfMonthWindow::Open()
{
    return openWindow().data();
}

EndOfMonthWindow *EndOfMonthWindow::Execute(gui::WindowHost &host, QWidget *over)
{
    if (EndOfMonthWindow *open = Open()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    if (!host.dataModule())
        return nullptr;
    ClosingHooks hooks;
    hooks.openWindows = [&host] { return int(host.childWindows().size()); };
    hooks.mainCalculation = host.mainCalculation();
    hooks.showPayMonth = [&host] {
        host.ShowPayMonth();
        host.ShowStatusBar();
    };
    auto *window = new EndOfMonthWindow(host, over, std::move(hooks));
    window->start();
    return window;
}

EndOfMonthWindow::EndOfMonthWindow(gui::WindowHost &host, QWidget *over, ClosingHooks hooks)
    : gui::ChildWindow(QString::fromLatin1(kFormId), over), host_(host), doc_(EndOfMonthStyles()),
      view_(new richtext::DocumentView), ok_(new QPushButton(QStringLiteral("Продолжить"))),
      help_(new QPushButton(QStringLiteral("Справка"))),
      esc_(new QPushButton(QStringLiteral("Отменить"))), statusBar_(new QStatusBar),
      status_(new QLabel)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog);
    setWindowModality(Qt::WindowModal);
    setHelpTopic(kHelpTopic);
    // Wide enough for the status bar with the main window's gauge in it.
    resize(660, 480);
    openWindow() = this;

    ok_->setObjectName(QStringLiteral("BitBtnOk"));
    help_->setObjectName(QStringLiteral("BitBtnHelp"));
    esc_->setObjectName(QStringLiteral("BitBtnEsc"));
    view_->setObjectName(QStringLiteral("rv"));
    view_->setRichDocument(&doc_);
    // The text is read only: no caret, and the keys go to the buttons.
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view_->setFocusPolicy(Qt::NoFocus);
    // The text wraps at the window's width; the window grows only downwards to show it all.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addSpacing(10);
    buttons->addWidget(help_);
    buttons->addSpacing(10);
    buttons->addWidget(esc_);
    buttons->addStretch();

    firstPanel_ = SetUpStatusPanels(*statusBar_, *status_, 300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(8, 6, 8, 6);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
    layout->addWidget(statusBar_);

    progress_ = std::make_unique<Progress>(host_, *statusBar_, firstPanel_);
    hooks.status = [this](const QString &text) { status_->setText(text); };
    // Not a window of the main window's area: it is never among those it closes.
    hooks.closeWindows = [this] { return CloseOtherWindows(host_, this); };
    hooks.phaseChanged = [this] { showSteps(); };
    closing_ = std::make_unique<MonthClosing>(*host_.dataModule(), host_.messenger(), hooks);
    closing_->setProgress(progress_.get());
    closing_->setAnchor(ok_);

    connect(ok_, &QPushButton::clicked, this, &EndOfMonthWindow::onContinue);
    connect(help_, &QPushButton::clicked, this, [this] {
        host_.setHelpTopic(kHelpTopic);
        host_.ShowHelp();
    });
    connect(esc_, &QPushButton::clicked, this, &EndOfMonthWindow::onExit);
    // The main window's F1 does not reach a modal window: it offers its own.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, help_, &QPushButton::click);
}

EndOfMonthWindow::~EndOfMonthWindow()
{
    // The closing gives the base back before the gauge goes home.
    closing_.reset();
    progress_.reset();
    host_.setHelpTopic(savedTopic_.isEmpty() ? host_.HelpTopic() : savedTopic_);
}

void EndOfMonthWindow::start()
{
    savedTopic_ = host_.HelpTopic();
    const bool ready = closing_->PrepareEndOfMonth();
    setWindowTitle(closing_->Caption());
    ok_->setEnabled(ready);
    showSteps();
    placeOverParent();
    show();
    gui::GrowFormToFit(this, view_);
    raise();
    activateWindow();
    (ready ? ok_ : esc_)->setFocus();
}

void EndOfMonthWindow::placeOverParent()
{
    QWidget *over = parentWidget();
    if (!over || !over->isVisible()) {
        gui::CentreOnScreen(this);
        return;
    }
    QRect place(QPoint(), size());
    place.moveCenter(over->frameGeometry().center());
    setGeometry(gui::FitInto(place, gui::RoomFor(this)));
}

void EndOfMonthWindow::showSteps()
{
    ShowEndOfMonthSteps(doc_, closing_->phase(), closing_->showsTotals(), closing_->Totals());
    if (closing_->phase() == ClosingPhase::TotalsPassed) {
        ok_->setText(QStringLiteral("Продолжить завершение месяца"));
        layOutButtons();
    }
    if (closing_->phase() == ClosingPhase::Closed)
        esc_->setText(QStringLiteral("Выход"));
    if (isVisible())
        gui::GrowFormToFit(this, view_);
    const bool busy = closing_->running();
    ok_->setEnabled(!busy && (closing_->stage() == MonthClosing::Stage::Totals ||
                              closing_->stage() == MonthClosing::Stage::Archive));
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    esc_->setCursor(busy ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void EndOfMonthWindow::layOutButtons()
{
    // "Продолжить завершение месяца" is wider: the button takes its text's width.
    const int width = QFontMetrics(ok_->font()).horizontalAdvance(ok_->text()) + 20;
    ok_->setMinimumWidth(qMax(ok_->sizeHint().width(), width));
}

void EndOfMonthWindow::onContinue()
{
    ok_->setEnabled(false);
    const bool stay = closing_->Continue();
    if (!stay) {
        close();
        return;
    }
    showSteps();
}

void EndOfMonthWindow::onExit()
{
    if (closing_->running()) {
        if (closing_->cancellable())
            progress_->requestCancel();
        return;
    }
    close();
}

bool EndOfMonthWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        host_.setHelpTopic(kHelpTopic);
    return gui::ChildWindow::event(event);
}

void EndOfMonthWindow::closeEvent(QCloseEvent *event)
{
    // A stage that runs is never left half done by closing its window.
    if (closing_ && closing_->running()) {
        if (closing_->cancellable())
            progress_->requestCancel();
        event->ignore();
        return;
    }
    gui::ChildWindow::closeEvent(event);
}

} // namespace payroll
