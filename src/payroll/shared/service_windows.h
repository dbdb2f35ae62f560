// What the service windows (month closing, archive, restore, index recovery) share: their status
// bar, the closing of the program's other windows before they touch the base's files, and F1 in
// a modal dialog.
#pragma once

#include <functional>

class QLabel;
class QString;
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

// For an operation that tests the base's files for use elsewhere: when windows of the program
// are open, says `why` and closes them (false, with CloseOtherWindows' message, when one stays
// open), then runs `operation` once the event loop has freed the closed windows, whose own
// cursors would otherwise hold the files and pass for another user. Without an open window
// `operation` runs at once.
bool RunWithoutOwnWindows(gui::WindowHost &host, const QString &why,
                          std::function<void()> operation);

// F1 in `dialog` shows the host's current help topic: the main window's key does not reach a
// modal dialog.
void AddHelpKey(QWidget &dialog, gui::WindowHost &host);

} // namespace payroll
