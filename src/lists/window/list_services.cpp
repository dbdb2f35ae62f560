/*
 * Builds the two handlers, OpenList and PickRecord, that turn a request into ListWindow arguments
 * and report whether a window came of it.
 */
#include "lists/window/list_services.h"

#include "lists/window/list_window.h"

#include "gui/window_host.h"

namespace lists {

gui::Services::Handlers ListWindowHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    // The handlers keep this pointer, so the host must outlive them.
    gui::WindowHost *hostPtr = &host;
    h.OpenList = [hostPtr](const gui::ListRequest &r) {
        // The window's constructor dereferences the data module, so without one the request is
        // refused here.
        if (!hostPtr->dataModule())
            return false;
        ListWindow::Arguments a;
        a.kind = r.kind;
        a.key = r.key;
        a.statementRecNo = r.statementRecNo;
        return ListWindow::Execute(*hostPtr, a) != nullptr;
    };
    h.PickRecord = [hostPtr](const gui::PickRequest &r) {
        if (!hostPtr->dataModule())
            return false;
        ListWindow::Arguments a;
        a.kind = r.kind;
        a.key = r.current;
        a.target = r.target;
        a.callerName = r.callerName;
        a.caller = r.caller;
        return ListWindow::Execute(*hostPtr, a) != nullptr;
    };
    return h;
}

} // namespace lists
