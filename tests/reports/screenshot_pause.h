// What the picture programs of the report windows share: a window is kept on screen for a
// screenshot tool and also written to <folder>/<name>.png.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

namespace reportstest {

inline void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

inline void keep(QWidget *w, const QString &folder, const QString &name)
{
    wait(1500);
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    wait(2500);
}

} // namespace reportstest
