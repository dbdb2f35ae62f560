// The one-employee document as the windows start it (gui::Services::PrintEmployeeDocument):
// the host's messages, the parameter dialog (TFormParms), the shared progress window and the
// document window; the month interval through gui::Services::AskMonthInterval (the month-interval
// dialog of payroll and personnel operations).
#pragma once

#include <QString>

namespace gui {
class WindowHost;
}

namespace reports {

// The current employee's document of the MASSOT row (below 1: the row with TYPEOT 1).
bool PrintEmployeeDocumentFor(gui::WindowHost &host, int massotRecNo);

} // namespace reports
