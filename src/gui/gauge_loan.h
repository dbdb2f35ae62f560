// The main window's progress gauge lent to a window for one long run: the window shows it in
// its own status bar while the run lasts, as a progress sink, and the gauge goes back to the
// main window, hidden, when the loan ends (the loan's end, or its destruction with the window).
// Keep the loan as a member of the window, so that it ends before the window's status bar goes.
// Given the status bar's first panel, the gauge takes that panel's place and width while the
// loan lasts, so the window does not widen; else it stands at the bar's right end.
#pragma once

#include "common/progress_sink.h"

#include <QDateTime>
#include <QPointer>
#include <QSize>

class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

namespace gui {

class WindowHost;

class GaugeLoan : public common::ProgressSink
{
public:
    GaugeLoan(WindowHost &host, QStatusBar &into, QWidget *covers = nullptr);
    ~GaugeLoan() override;
    GaugeLoan(const GaugeLoan &) = delete;
    GaugeLoan &operator=(const GaugeLoan &) = delete;

    // common::ProgressSink: begin takes the gauge (the texts are the window's own business),
    // end gives it back.
    void begin(const common::ProgressTexts &texts) override;
    using common::ProgressSink::begin;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void end() override;

    // When the run began.
    QDateTime started() const { return started_; }
    QProgressBar *gauge() const { return gauge_; }

private:
    WindowHost &host_;
    QStatusBar &into_;
    QPointer<QWidget> covers_;
    QPointer<QProgressBar> gauge_;
    QSize minimum_, maximum_; // the gauge's own, given back with it
    QDateTime started_;
};

// Shows the time a run has taken since `started` in `elapsed` and the time it will still take,
// judged by the gauge's position against its maximum, in `remaining`. Report runs call it
// between employees.
void ShowTimeEstimate(QLabel &elapsed, QLabel &remaining, const QDateTime &started,
                      const QProgressBar &gauge);

} // namespace gui
