/*
 * Makes a record window for a request and wraps that as the handler the other subsystems call.
 */
#include "lists/record/record_services.h"

#include "lists/record/record_window.h"

#include "gui/services.h"
#include "gui/window_host.h"

namespace lists {

bool OpenRecordWindow(gui::WindowHost &host, const gui::RecordRequest &request)
{
    // The window's constructor dereferences the data module, so no window may be made without one.
    if (!host.dataModule())
        return false;
    auto *window = new RecordWindow(host);
    // Set before Execute, so the opener is known before the user can save.
    window->setCaller(request.caller);
    window->Execute(
        {request.kind, request.subKind, request.mode, request.parentGroup, request.recNo});
    return true;
}

gui::Services::Handlers RecordWindowHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers handlers;
    handlers.OpenRecordWindow = [&host](const gui::RecordRequest &request) {
        return OpenRecordWindow(host, request);
    };
    return handlers;
}

} // namespace lists
