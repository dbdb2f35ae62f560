// Draws the help viewer, the about box, the quick-start guide, the exit window and the formula
// calculator and saves a picture of each: a look at the real thing under an X server (Xvfb).
//   app_help_screenshots <folder>
#include "app/extras/about_box.h"
#include "app/extras/exit_window.h"
#include "app/extras/formula_calculator_window.h"
#include "app/extras/help_services.h"
#include "app/extras/help_viewer.h"
#include "app/extras/quick_start_guide.h"
#include "app/main_window.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

namespace {

QString folder;

void grab(const QString &name, const QWidget *window)
{
    QApplication::processEvents();
    QRect area = window->frameGeometry().adjusted(-12, -12, 12, 12);
    area &= QGuiApplication::primaryScreen()->geometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(folder + QLatin1Char('/') + name);
}

void later(int ms, std::function<void()> step)
{
    QTimer::singleShot(ms, std::move(step));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    app::MainWindow main;
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.show();
    main.setCommand(QStringLiteral("SprRabExecute"), [] {});
    app::HelpServices &help = main.helpServices();

    later(400, [&] {
        help.helpViewer().ShowTopic(QStringLiteral("zarcalc.htm"));
        help.helpViewer().window()->move(200, 60);
    });
    later(900, [&] {
        grab(QStringLiteral("help_viewer.png"), help.helpViewer().window());
        help.helpViewer().CloseHelp();
        auto *about = new app::FormAbout(&main);
        about->Execute();
        later(400, [about] {
            grab(QStringLiteral("about_box.png"), about);
            about->close();
        });
    });
    later(1800, [&] {
        help.StartItemClick();
        auto *guide = qobject_cast<app::FormStart *>(main.childWindows().value(0));
        guide->showStep(5);
        guide->subWindow()->resize(640, 440);
        guide->subWindow()->move(20, 20);
        later(400, [&] { grab(QStringLiteral("guide.png"), &main); });
    });
    later(2800, [&] {
        app::FormCalc &calc = help.calculator();
        calc.move(300, 200);
        calc.Execute();
        calc.formulaPane()->setPlainText(QStringLiteral(
            "2*3=\nX = 10\nX/4\n.T.\n\"abc\"\nDATE()\n1/0\n10^25\nSUBSTR(\"Мардиан\", 1, 3)"));
        calc.resize(560, 260);
        calc.Calculate();
        later(400, [&calc] { grab(QStringLiteral("calculator.png"), &calc); });
    });
    later(3800, [&] {
        auto *exitWindow = new app::FormClosePGM(&main);
        later(500, [exitWindow] {
            grab(QStringLiteral("exit_window.png"), exitWindow);
            exitWindow->noButton()->click();
        });
        exitWindow->Execute();
        delete exitWindow;
        QApplication::quit();
    });
    return application.exec();
}
