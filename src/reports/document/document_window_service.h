// The document window as the other subsystems open it, through gui::Services:
//   host.services().OpenDocumentWindow(request);
// The entry is provided at start by the shell (DocumentWindowHandlers). Windows of the report
// engine may also create a TPrintForm themselves (print_form.h).
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace reports {

class DocumentDialogs;
class TPrintForm;

// Creates, fills and shows a document window as the request says (ExecuteOt with the caller's
// name and editor). `dialogs` replaces the file and print dialogs (tests).
TPrintForm *OpenDocumentWindow(gui::WindowHost &host, const gui::DocumentWindowRequest &request,
                               DocumentDialogs *dialogs = nullptr);

// The entries of gui::Services this folder provides: OpenDocumentWindow.
gui::Services::Handlers DocumentWindowHandlers(gui::WindowHost &host);

} // namespace reports
