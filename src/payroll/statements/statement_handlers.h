// The pay-out statement windows, offered to the other subsystems through gui::Services: the
// header of a statement (OpenStatement) and a line of one (OpenStatementLine). app provides
// them at start.
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace payroll {

gui::Services::Handlers StatementHandlers(gui::WindowHost &host);

} // namespace payroll
