#include "payroll/orders/order_handlers.h"

#include "payroll/orders/company_order_window.h"
#include "payroll/staff/staff_windows.h"

#include "gui/window_host.h"

namespace payroll {

gui::Services::Handlers OrderWindowHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    gui::WindowHost *hostPtr = &host;
    h.OpenCompanyOrder = [hostPtr](const gui::OrderRequest &r) {
        return CompanyOrderWindow::Execute(*hostPtr, r.mode, uint32_t(std::max(r.recNo, 0))) !=
               nullptr;
    };
    // Mode 'n' writes a change order for the staff unit of the MANTABLE row; mode 'k' opens the
    // change order of the KADRS row itself.
    h.OpenStaffChangeOrder = [hostPtr](const gui::OrderRequest &r) {
        return StaffChangeWindow::Execute(*hostPtr, r.mode, uint32_t(std::max(r.recNo, 0))) !=
               nullptr;
    };
    return h;
}

} // namespace payroll
