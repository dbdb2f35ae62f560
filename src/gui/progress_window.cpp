#include "gui/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace gui {

namespace {

// How long the work may run between two looks at the window's events.
constexpr int kEventPauseMs = 40;

QString styledLine(const QString &text, const char *style)
{
    return QStringLiteral("<p style=\"margin:0\"><span style=\"%1\">%2</span></p>")
        .arg(QLatin1String(style), text.toHtmlEscaped());
}

} // namespace

ProgressWindow::ProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      text_(new QLabel), gauge_(new QProgressBar),
      cancelButton_(new QPushButton(QStringLiteral("Отменить")))
{
    setObjectName(QStringLiteral("FormProgress"));
    setFixedWidth(514);
    text_->setObjectName(QStringLiteral("rv"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextFormat(Qt::RichText);
    text_->setMinimumHeight(70);
    gauge_->setObjectName(QStringLiteral("Gauge1"));
    gauge_->setValue(0);
    styleGauge(*gauge_);
    cancelButton_->setObjectName(QStringLiteral("BtnCancel"));
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &ProgressWindow::requestCancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(gauge_);
    layout->addLayout(buttons);
}

void ProgressWindow::styleGauge(QProgressBar &gauge)
{
    gauge.setTextVisible(true);
    gauge.setAlignment(Qt::AlignCenter);
    QFont bold = gauge.font();
    bold.setBold(true);
    gauge.setFont(bold);
    // The percentage is drawn white over the bar and dark beside it.
    QPalette palette = gauge.palette();
    palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    gauge.setPalette(palette);
}

void ProgressWindow::begin(const common::ProgressTexts &texts)
{
    if (isVisible())
        hide(); // a window shown for another run: the modality of the new one must take
    cancel_ = false;
    cancellable_ = false;
    cancelButton_->hide();
    setWindowModality(Qt::NonModal);
    setWindowTitle(texts.caption);
    QString html;
    if (!texts.subject.isEmpty())
        html += styledLine(texts.subject, "font-weight:bold; color:#000080");
    if (!texts.action.isEmpty())
        html += styledLine(texts.action, "font-style:italic; color:#800000");
    if (!texts.heading.isEmpty())
        html += styledLine(texts.heading, "font-weight:bold; color:#0000ff");
    text_->setText(html);
    gauge_->setMaximum(100);
    gauge_->setValue(0);
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    letEventsThrough(true);
}

void ProgressWindow::allowCancel()
{
    cancellable_ = true;
    cancelButton_->show();
    // While the work may be stopped the window takes input: nothing else may take it meanwhile.
    const bool shown = isVisible();
    if (shown)
        hide();
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    if (shown)
        show();
    letEventsThrough(true);
}

void ProgressWindow::setMaximum(int maximum)
{
    gauge_->setMaximum(qMax(1, maximum));
    letEventsThrough(false);
}

void ProgressWindow::setPosition(int position)
{
    gauge_->setValue(qBound(0, position, gauge_->maximum()));
    letEventsThrough(position >= gauge_->maximum());
}

void ProgressWindow::end()
{
    hide();
    setWindowModality(Qt::NonModal);
    cancellable_ = false;
    cancelButton_->hide();
}

void ProgressWindow::Execute(int maximum, int position, const common::ProgressTexts &texts)
{
    if (position == 0) {
        begin(texts);
        setMaximum(maximum);
    }
    setPosition(position);
    if (position >= maximum)
        end();
}

common::ProgressTexts ProgressWindow::ReportTexts(const QString &caption, const QString &text,
                                                  const QString &reportName,
                                                  const QString &employeeName)
{
    if (!caption.isEmpty())
        return {caption, caption, text + QStringLiteral("..."), {}};
    return {reportName, reportName, QStringLiteral("Формируем отчет..."), employeeName};
}

void ProgressWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && cancellable_) {
        requestCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    // Only the work closes the window; closing it by hand asks for a stop where one is allowed.
    if (cancellable_)
        requestCancel();
    event->ignore();
}

void ProgressWindow::requestCancel()
{
    if (cancellable_)
        cancel_ = true;
}

void ProgressWindow::letEventsThrough(bool now)
{
    if (!now && sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventPauseMs)
        return;
    sinceEvents_.restart();
    QCoreApplication::processEvents(cancellable_ ? QEventLoop::AllEvents
                                                 : QEventLoop::ExcludeUserInputEvents);
}

} // namespace gui
