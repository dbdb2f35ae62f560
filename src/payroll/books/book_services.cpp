/*
 * Turns a request for a reference book into a new list window and reports whether it opened; the
 * handler keeps a pointer to the host, which must outlive it.
 */
#include "payroll/books/book_services.h"

#include "payroll/books/book_list_window.h"

#include "gui/window_host.h"

namespace payroll {

gui::Services::Handlers ReferenceBookHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    gui::WindowHost *hostPtr = &host;
    h.OpenReferenceBook = [hostPtr](const gui::ReferenceBookRequest &r) {
        BookListWindow::Arguments a;
        a.sysfileRecNo = r.sysfileRecNo;
        a.startValue = r.startValue;
        a.target = r.target;
        return BookListWindow::Execute(*hostPtr, a) != nullptr;
    };
    return h;
}

} // namespace payroll
