#include "reports/report_services.h"

#include "reports/document/document_window_service.h"
#include "reports/runner/runner_window.h"

namespace reports {

gui::Services::Handlers ReportServiceHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h = DocumentWindowHandlers(host);
    h.RunReport = [&host](int massotRecNo) {
        return TFormReport::Open(host, massotRecNo) != nullptr;
    };
    // PrintEmployeeDocument: the one-employee document, once it is built.
    return h;
}

} // namespace reports
