// What the employee archive offers through gui::Services: the archive of the current employee
// (OpenEmployeeArchive). app provides it at start.
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace payroll {

gui::Services::Handlers EmployeeArchiveHandlers(gui::WindowHost &host);

} // namespace payroll
