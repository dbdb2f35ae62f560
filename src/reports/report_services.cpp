/*
 * Connects the report windows to callers that reach them through callbacks: service handlers for
 * the shell and hooks for the runner.
 */
#include "reports/report_services.h"

#include "reports/copying/copy_disk_form.h"
#include "reports/document/document_window_service.h"
#include "reports/employee/employee_document_service.h"
#include "reports/reference/ref_doc_window.h"
#include "reports/runner/runner_hooks.h"
#include "reports/runner/runner_window.h"

#include <QApplication>

namespace reports {

gui::Services::Handlers ReportServiceHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h = DocumentWindowHandlers(host);
    // The handlers hold the host by reference, so it must outlive them.
    h.RunReport = [&host](int massotRecNo) {
        return TFormReport::Open(host, massotRecNo) != nullptr;
    };
    h.PrintEmployeeDocument = [&host](int massotRecNo) {
        return PrintEmployeeDocumentFor(host, massotRecNo);
    };
    return h;
}

void ProvideRunnerHooks()
{
    RunnerHooks hooks;
    hooks.OpenDocumentation = [](gui::WindowHost &host, int massotRecNo) {
        TFormInfoDoc::Open(host, massotRecNo);
    };
    hooks.CopyMadeFiles = [](gui::WindowHost &host, const QString &folder) {
        // The dialog gets a local copy of the folder, and whatever that holds afterwards is
        // returned to the runner.
        QString chosen = folder;
        TCopyDiskForm::Execute(host, chosen, QApplication::activeWindow());
        return chosen;
    };
    SetRunnerHooks(hooks);
}

} // namespace reports
