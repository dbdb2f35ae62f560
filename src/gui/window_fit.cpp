#include "gui/window_fit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>

namespace gui {

namespace {

// Lets a resize reach the view: the layouts place it, and it decides on its scroll bars.
void settle(QWidget *form)
{
    if (QLayout *l = form->layout())
        l->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

QRect RoomFor(const QWidget *window)
{
    if (auto *frame = qobject_cast<const QMdiSubWindow *>(window))
        if (const QMdiArea *area = frame->mdiArea())
            return area->viewport()->rect();
    const QScreen *screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CentreOnScreen(QWidget *window)
{
    if (!window->isVisible())
        window->adjustSize();
    const QRect room = RoomFor(window);
    // The frame the window manager adds is not known before the window is shown; its title bar
    // is small beside the window.
    window->move(room.center() - window->rect().center());
}

void GrowFormToFit(QWidget *form, QAbstractScrollArea *view)
{
    // A window's frame takes room too (a child window's frame is the form itself).
    const QSize frame = form->frameGeometry().size() - form->size();
    const QRect room = RoomFor(form);
    const int maxHeight = room.height() - frame.height();
    const int maxWidth = room.width() - frame.width();
    constexpr int kStep = 5;
    settle(form);
    while (view->verticalScrollBar()->isVisible() && form->height() + kStep <= maxHeight) {
        form->resize(form->width(), form->height() + kStep);
        settle(form);
    }
    while (view->horizontalScrollBar()->isVisible() && form->width() + kStep <= maxWidth) {
        form->resize(form->width() + kStep, form->height());
        settle(form);
    }
    // Grown past the bottom or right of its room, it moves back in.
    form->move(FitInto(form->frameGeometry(), room).topLeft());
}

void FillWorkArea(QWidget *window)
{
    // The frame comes from the window manager once the window is on the screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    window->setGeometry(RoomFor(window).marginsRemoved(frame));
}

QRect FitInto(const QRect &wanted, const QRect &room)
{
    QRect r = wanted;
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    if (r.right() > room.right())
        r.moveRight(room.right());
    if (r.bottom() > room.bottom())
        r.moveBottom(room.bottom());
    if (r.left() < room.left())
        r.moveLeft(room.left());
    if (r.top() < room.top())
        r.moveTop(room.top());
    return r;
}

} // namespace gui
