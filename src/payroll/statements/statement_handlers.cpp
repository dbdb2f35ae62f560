/*
 * Builds the callbacks that open the two statement windows and report only whether a window came
 * back. Both hold a pointer to the host, so the host must outlive the returned handlers.
 */
#include "payroll/statements/statement_handlers.h"

#include "payroll/statements/statement_line_window.h"
#include "payroll/statements/statement_window.h"

#include "gui/window_host.h"

namespace payroll {

gui::Services::Handlers StatementHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    gui::WindowHost *hostPtr = &host;
    h.OpenStatement = [hostPtr](const gui::StatementRequest &r) {
        return StatementWindow::Execute(*hostPtr, r.recNo, r.mode) != nullptr;
    };
    h.OpenStatementLine = [hostPtr](const gui::StatementLineRequest &r) {
        return StatementLineWindow::Execute(*hostPtr, r) != nullptr;
    };
    return h;
}

} // namespace payroll
