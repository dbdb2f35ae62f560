#include "reports/document/document_window_service.h"

#include "gui/editors/rich_text_editor.h"
#include "reports/document/print_form.h"
#include "richtext/page_setup.h"

namespace reports {

TPrintForm *OpenDocumentWindow(gui::WindowHost &host, const gui::DocumentWindowRequest &request,
                               DocumentDialogs *dialogs)
{
    auto *window = new TPrintForm(host, dialogs);
    window->setCaption(request.caption);
    PrintFormLogic &logic = window->logic();
    if (request.marginsMm) {
        richtext::PageSetup page = window->editor().document().pageSetup();
        page.leftMm = request.marginsMm->left();
        page.topMm = request.marginsMm->top();
        page.rightMm = request.marginsMm->right();
        page.bottomMm = request.marginsMm->bottom();
        if (!request.pageSizeMm.isEmpty()) {
            page.widthMm = request.pageSizeMm.width();
            page.heightMm = request.pageSizeMm.height();
        }
        logic.pageSetup = page;
    }
    logic.Orient = request.landscape ? 1 : 0;
    logic.ReadOnlyNote = request.readOnlyNote;
    logic.PageNumbers = request.pageNumbers;
    logic.PageTitle = request.pageTitle;
    logic.DocFileName = request.loadFile;
    logic.SaveFileName = request.saveFile;
    window->setReadOnly(request.readOnly);
    window->ExecuteOt(request.callerName, request.callerEditor);
    return window;
}

gui::Services::Handlers DocumentWindowHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers handlers;
    handlers.OpenDocumentWindow = [&host](const gui::DocumentWindowRequest &request) {
        return OpenDocumentWindow(host, request) != nullptr;
    };
    return handlers;
}

} // namespace reports
