// The application object the widget tests share. It lives until the process ends and is never
// destroyed: tearing Qt down among the other static objects at exit crashes in Qt's input
// devices.
#pragma once

#include <QApplication>

inline QApplication &testApp()
{
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
