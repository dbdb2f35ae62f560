// The application object the widget tests share, the program's own kind. It lives until the process
// ends and is never destroyed: tearing Qt down among the other static objects at exit crashes in
// Qt's input devices.
#pragma once

#include "app/guarded_application.h"
#include "app/main_window.h"

#include <QApplication>

#include <memory>

inline QApplication &testApp()
{
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new app::GuardedApplication(argc, argv);
    return *app;
}

// A main window at the size the window tests lay their children out in, shown on the test
// platform.
inline std::unique_ptr<app::MainWindow> shownMainWindow()
{
    testApp();
    auto main = std::make_unique<app::MainWindow>();
    main->resize(1000, 700);
    main->show();
    return main;
}
