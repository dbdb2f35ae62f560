// The progress window: a small stay-on-top window in the middle of the screen with up to three
// centred lines (for whom, what is done, on what) and a blue gauge with its percentage. It is the
// program's progress sink for long work: the main window keeps one for every subsystem
// (WindowHost::progressWindow), and the index rebuild has one of its own, since a table may need
// its index rebuilt while another run shows its progress.
//
// The work runs on the window's thread, so the window lets events through while the gauge moves
// (at most every few hundredths of a second, so that a fast loop stays fast). When the work
// allows a stop (allowCancel), the window shows "Отменить", takes Esc, and keeps the rest of the
// program from input while it is up; pressing either only sets the cancel request, which the
// work reads between its steps.
#pragma once

#include "common/progress_sink.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace gui {

class ProgressWindow : public QWidget, public common::ProgressSink
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);

    // common::ProgressSink
    void begin(const common::ProgressTexts &texts) override;
    using common::ProgressSink::begin;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void end() override;
    bool cancelRequested() const override { return cancel_; }
    void clearCancel() override { cancel_ = false; }
    // The work reads the cancel request: "Отменить" and Esc are offered until end().
    void allowCancel() override;

    // The shared window's classic entry: position 0 sets the window up with the texts and a
    // gauge running to `maximum`; every call moves the gauge; a position at or past the
    // maximum closes the window.
    void Execute(int maximum, int position, const common::ProgressTexts &texts);
    // The texts of a report's progress: with a caption, the caption and `text` + "..."; without
    // one, the report's name as caption and heading, the employee above and "Формируем
    // отчет...".
    static common::ProgressTexts ReportTexts(const QString &caption, const QString &text,
                                             const QString &reportName,
                                             const QString &employeeName);

    // The look of the program's gauges: a blue bar with its percentage in bold, centred.
    static void styleGauge(QProgressBar &gauge);

    QProgressBar *gauge() const { return gauge_; }
    QLabel *textArea() const { return text_; }
    QPushButton *cancelButton() const { return cancelButton_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void requestCancel();
    // Lets the window repaint (and, when a stop is allowed, take the user's input); `now`
    // skips the pause between two updates.
    void letEventsThrough(bool now);

    QLabel *text_;
    QProgressBar *gauge_;
    QPushButton *cancelButton_;
    bool cancel_ = false;
    bool cancellable_ = false;
    QElapsedTimer sinceEvents_;
};

} // namespace gui
