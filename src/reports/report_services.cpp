#include "reports/report_services.h"

#include "reports/document/document_window_service.h"

namespace reports {

gui::Services::Handlers ReportServiceHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h = DocumentWindowHandlers(host);
    // RunReport: the runner window, once it is built.
    // PrintEmployeeDocument: the one-employee document, once it is built.
    return h;
}

} // namespace reports
