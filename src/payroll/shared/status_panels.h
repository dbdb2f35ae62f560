// The status bar of the service windows: a first panel of a fixed width (where the main
// window's gauge is placed while an operation runs) and a second one for messages.
#pragma once

class QLabel;
class QStatusBar;

namespace payroll {

// Lays `bar` out as "StatusBar1" with a blank first panel `firstWidth` wide and `second`
// ("StatusPanel2") after it; a long message is cut, it never widens the window. Returns the
// first panel, which the lent gauge covers (gui::GaugeLoan).
QLabel *SetUpStatusPanels(QStatusBar &bar, QLabel &second, int firstWidth);

} // namespace payroll
