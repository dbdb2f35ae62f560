/*
 * Fills the gui::Services handler that opens the current employee's archive, reporting whether a
 * new window opened.
 */
#include "payroll/history/history_handlers.h"

#include "payroll/history/employee_archive_window.h"

namespace payroll {

gui::Services::Handlers EmployeeArchiveHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    // The handler keeps this pointer, so the host must outlive it.
    gui::WindowHost *hostPtr = &host;
    h.OpenEmployeeArchive = [hostPtr] {
        return EmployeeArchiveWindow::Execute(*hostPtr) != nullptr;
    };
    return h;
}

} // namespace payroll
