// Pictures of the start-up under a real X server (Xvfb): the base chooser, its error callout at
// the "Выбрать" button for a base whose folder is gone, the splash window, the login and the main
// window of the base with its window panel. The program runs as it does for a user, on a fresh data
// root; a timer plays the user's part in each modal window.
//   MARDIAN_HOME=<empty folder> app_road_screenshots <folder>
#include "app/login/login_window.h"
#include "app/main_window.h"
#include "app/program_shell.h"
#include "app/startup/base_chooser.h"
#include "app/startup/base_entry_dialog.h"
#include "app/startup/splash_window.h"
#include "gui/callout_dialog.h"
#include "gui/child_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <set>

namespace {

void grab(const QString &file)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Talvec"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    app::ProgramShell program;
    std::set<QString> done;
    QTimer user;
    user.setInterval(400);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *chooser = qobject_cast<app::BaseChooser *>(modal)) {
            if (done.insert(QStringLiteral("chooser")).second) {
                grab(out + QStringLiteral("/road_chooser.png"));
                // An entry whose folder is gone: choosing it shows the error at the button.
                chooser->setEntryRunner([](app::BaseEntryDialog &d) {
                    d.nameEdit()->setText(QStringLiteral("Филиал (удалена)"));
                    d.folderEdit()->setText(QStringLiteral("/nonexistent/filial/"));
                    d.accept();
                    return d.result();
                });
                // Later, so that this timer is free to answer the callout's own loop.
                QTimer::singleShot(0, chooser, [chooser] {
                    chooser->AddClick();
                    chooser->SelectClick();
                });
            } else if (done.insert(QStringLiteral("chosen")).second) {
                chooser->goToRecno(1);
                chooser->SelectClick();
            }
        } else if (auto *callout = qobject_cast<gui::CalloutDialog *>(modal)) {
            if (done.insert(QStringLiteral("callout")).second) {
                grab(out + QStringLiteral("/road_callout.png"));
                callout->accept();
            }
        } else if (qobject_cast<app::SplashWindow *>(modal)) {
            if (done.insert(QStringLiteral("splash")).second)
                grab(out + QStringLiteral("/road_splash.png"));
        } else if (auto *login = qobject_cast<app::LoginWindow *>(modal)) {
            if (done.insert(QStringLiteral("login")).second) {
                login->passwordField()->setText(QStringLiteral("wurt"));
                grab(out + QStringLiteral("/road_login.png"));
                login->okClicked();
            }
        } else if (!modal && program.mainWindow().isVisible() &&
                   program.mainWindow().windowTitle().startsWith(QStringLiteral("Расчет"))) {
            if (done.insert(QStringLiteral("main")).second) {
                // Two windows give the panel its tabs; the employee list is not there yet.
                for (const char *title : {"Список работников", "Виды оплат"}) {
                    auto *child = new gui::ChildWindow(QStringLiteral("FormDoc"));
                    child->setWindowTitle(QString::fromUtf8(title));
                    child->showInHost(program.mainWindow());
                }
                grab(out + QStringLiteral("/road_main.png"));
                std::printf("caption: %s\n", qPrintable(program.mainWindow().windowTitle()));
                QCoreApplication::exit(0);
            }
        }
    });
    user.start();
    return program.exec();
}
