// The splash window shown while the chosen base is checked: a borderless picture with what is
// being checked, the version and, at the end, the time the checks took. The checks and the
// login run at its first showing; it closes a few seconds later, at once when the start was
// refused, or earlier on a key press or a click once the checks are over.
#pragma once

#include "data/startup_checks.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QTimer;

namespace app {

class SplashWindow : public QDialog, public data::StartupSink
{
    Q_OBJECT
public:
    using Checks = std::function<data::StartupResult(data::StartupSink *)>;

    explicit SplashWindow(QWidget *parent = nullptr);

    // Shows the window modally, runs the checks once it is on screen, and answers their result.
    data::StartupResult Execute(const Checks &checks);

    // How long the window stays after successful checks (5 seconds; tests shorten it).
    void setCloseAfterMs(int ms) { closeAfterMs_ = ms; }
    void setVersion(const QString &version);
    // Plays the start sound; the program gives the platform's player.
    void setSoundPlayer(std::function<void(const QString &)> play) { play_ = std::move(play); }

    bool checksDone() const { return checksDone_; }
    QLabel *label1() const { return label1_; }
    QLabel *label2() const { return label2_; }

    // data::StartupSink
    void ShowLabel(const QString &text) override;
    void PlaySound(const QString &file) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void runChecks();
    void tick();

    Checks checks_;
    data::StartupResult result_;
    bool checksStarted_ = false;
    bool checksDone_ = false;
    int closeAfterMs_ = 5000;
    QElapsedTimer elapsed_;
    std::function<void(const QString &)> play_;
    QLabel *label1_;
    QLabel *label2_;
    QLabel *version_;
    QTimer *timer_;
};

} // namespace app
