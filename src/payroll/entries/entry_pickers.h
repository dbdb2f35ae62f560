// The search buttons of an entry's personnel-number, payment-type and cost-code fields, as the
// pay-month entries window and the statement-line window both have them: the employee and
// payment-type lists as pickers, and the cost-code book "ZT" as a picker. Each writes the chosen
// code into its field, whose change handlers react.
#pragma once

class QLineEdit;

namespace gui {
class ButtonEdit;
class ChildWindow;
class WindowHost;
} // namespace gui

namespace payroll {

void ConnectEntryPickers(gui::WindowHost &host, gui::ChildWindow &window, gui::ButtonEdit *tn,
                         gui::ButtonEdit *vop, gui::ButtonEdit *costCode);

} // namespace payroll
