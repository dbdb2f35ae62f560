// One offscreen GUI application for the whole fuzzing run: documents need fonts.
#pragma once

#include <QGuiApplication>
#include <cstdlib>

inline void ensureApplication()
{
    static QGuiApplication *app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}
