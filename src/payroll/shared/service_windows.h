// What the service windows (month closing, archive, restore, index recovery) share: their status
// bar, the closing of the program's other windows before they touch the base's files, and F1 in
// a modal dialog.
#pragma once

class QLabel;
class QStatusBar;
class QWidget;

namespace gui {
class ChildWindow;
class WindowHost;
} // namespace gui

namespace payroll {

// Lays `bar` out as "StatusBar1" with a blank first panel `firstWidth` wide and `second`
// ("StatusPanel2") after it; a long message is cut, it never widens the window. Returns the
// first panel, which the lent gauge covers (gui::GaugeLoan).
QLabel *SetUpStatusPanels(QStatusBar &bar, QLabel &second, int firstWidth);

// Closes every child window of the program but `except`. When one refuses (its user kept it
// open), says so and returns false: the operation does not begin.
bool CloseOtherWindows(gui::WindowHost &host, gui::ChildWindow *except = nullptr);

// F1 in `dialog` shows the host's current help topic: the main window's key does not reach a
// modal dialog.
void AddHelpKey(QWidget &dialog, gui::WindowHost &host);

} // namespace payroll
