// The reports side of gui::Services, provided by the shell at start:
//   services.provide(reports::ReportServiceHandlers(host));
// OpenDocumentWindow opens the document window (document/document_window_service.h), RunReport
// the runner window on a MASSOT row (runner/runner_window.h) and PrintEmployeeDocument the
// current employee's document (employee/employee_document_service.h).
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace reports {

gui::Services::Handlers ReportServiceHandlers(gui::WindowHost &host);

// Registers the runner's "Документация" (the reference documents window) and "Копировать" with
// the copy at the end of a run (the copy dialog) in runner/runner_hooks.h; the shell calls it
// once at start.
void ProvideRunnerHooks();

} // namespace reports
