// The reference-book list offered to the other subsystems through gui::Services
// (OpenReferenceBook): a book's list to maintain it, or with a target edit a picker that writes
// the chosen code into that edit. Every call opens a new list; the main window's commands bring
// an open list of the same book forward themselves first. app provides it at start.
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace payroll {

gui::Services::Handlers ReferenceBookHandlers(gui::WindowHost &host);

} // namespace payroll
