// Where windows stand and how big they are: centred on the screen, grown until their whole
// content shows, kept inside the screen's work area.
#pragma once

#include <QRect>

class QAbstractScrollArea;
class QWidget;

namespace gui {

// The room a window has: the screen's work area for a window of its own (without the desktop's
// panels), the window area for a child window's frame.
QRect RoomFor(const QWidget *window);

// Centres a window on the work area of its screen. Called before the window is shown, the place
// is the window's own and Qt does not centre it over its (perhaps hidden) parent instead.
void CentreOnScreen(QWidget *window);

// Grows `form` (a window, or the frame of a child window) while `view` shows a vertical scroll
// bar, 5 pixels at a time, then while it shows a horizontal one; never past the room the form
// has. The form must be shown (hidden widgets are not laid out).
void GrowFormToFit(QWidget *form, QAbstractScrollArea *view);

// Gives a shown window of its own the work area of its screen, its frame included: maximised
// it fills the screen, and restored it still shows its bottom edge (status bar, window panel).
void FillWorkArea(QWidget *window);

// `wanted` moved and, when it must, shrunk to lie inside `room`.
QRect FitInto(const QRect &wanted, const QRect &room);

} // namespace gui
