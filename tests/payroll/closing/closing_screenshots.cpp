// Pictures of the month-closing window over a main window, taken from the screen of an X server
// (not a test): after the pre-check, with the control totals, after the month was closed.
//
//   payroll_closing_screenshots OUT_DIR      (DISPLAY set, e.g. an Xvfb)
#include "closing_fixture.h"

#include "fake_window_host.h"
#include "payroll/closing/end_of_month_window.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
}

void shoot(const QString &file)
{
    settle();
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: payroll_closing_screenshots OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    closingtest::ClosingSession session;
    gui::FakeWindowHost host;
    host.dm = &session.dm();
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Расчет зарплаты за Март 2025 года"));
    main.resize(1000, 700);
    main.show();
    payroll::ClosingHooks hooks;
    hooks.clock = [] { return closingtest::ClosingSession::kClock; };
    auto *w = new payroll::EndOfMonthWindow(host, &main, hooks);
    w->start();
    shoot(out + QStringLiteral("/closing_precheck.png"));
    w->continueButton()->click();
    shoot(out + QStringLiteral("/closing_totals.png"));
    w->continueButton()->click();
    shoot(out + QStringLiteral("/closing_closed.png"));
    w->close();
    settle();
    return 0;
}
