#include "gui/gauge_loan.h"

#include "gui/window_host.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace gui {

GaugeLoan::GaugeLoan(WindowHost &host, QStatusBar &into, QWidget *covers)
    : host_(host), into_(into), covers_(covers)
{
}

GaugeLoan::~GaugeLoan()
{
    end();
}

void GaugeLoan::begin(const common::ProgressTexts &)
{
    gauge_ = host_.ProgressGauge();
    if (!gauge_)
        return;
    minimum_ = gauge_->minimumSize();
    maximum_ = gauge_->maximumSize();
    if (covers_) {
        // As wide as the panel it covers, as high as the bar less 2.
        gauge_->setFixedSize(covers_->width(), qMax(1, into_.height() - 2));
        covers_->hide();
        into_.insertWidget(0, gauge_);
    } else {
        into_.addPermanentWidget(gauge_);
    }
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->show();
    started_ = QDateTime::currentDateTime();
}

void GaugeLoan::setMaximum(int maximum)
{
    if (gauge_)
        gauge_->setMaximum(qMax(1, maximum));
}

void GaugeLoan::setPosition(int position)
{
    if (!gauge_)
        return;
    gauge_->setValue(qBound(gauge_->minimum(), position, gauge_->maximum()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GaugeLoan::end()
{
    if (!gauge_)
        return;
    into_.removeWidget(gauge_);
    gauge_->setMinimumSize(minimum_);
    gauge_->setMaximumSize(maximum_);
    if (covers_)
        covers_->show();
    gauge_ = nullptr;
    host_.giveBackProgressGauge();
}

void ShowTimeEstimate(QLabel &elapsed, QLabel &remaining, const QDateTime &started,
                      const QProgressBar &gauge)
{
    const qint64 seconds = started.secsTo(QDateTime::currentDateTime());
    const common::TimeEstimate t = common::EstimateTime(seconds, gauge.maximum(), gauge.value());
    elapsed.setText(t.elapsed);
    remaining.setText(t.remaining);
}

} // namespace gui
