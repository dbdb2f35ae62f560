// The list windows offered to the other subsystems through gui::Services: a list of a kind
// (brought forward when one of that kind and key is open) and a picker list. app provides them
// at start.
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace lists {

gui::Services::Handlers ListWindowHandlers(gui::WindowHost &host);

} // namespace lists
