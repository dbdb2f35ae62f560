// The HR orders with windows of their own, offered to the other subsystems through gui::Services:
// the company-wide order (OpenCompanyOrder) and the staff-change order (OpenStaffChangeOrder,
// mode 'k' on its own KADRS row). app provides them at start.
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace payroll {

gui::Services::Handlers OrderWindowHandlers(gui::WindowHost &host);

} // namespace payroll
