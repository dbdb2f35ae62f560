// The one-employee document as the windows start it (gui::Services::PrintEmployeeDocument):
// the host's messages, the parameter dialog (TFormParms), the shared progress window and the
// document window; the month interval through the asker set at start.
#pragma once

#include <QString>

#include <functional>

namespace gui {
class WindowHost;
}

namespace reports {

// Asks the months of a document (keys "yyyymm", changed in place); true when confirmed. The
// month-interval dialog of the lists binds itself here at start; until one is set a definition
// that asks its months is told that the question is not available yet.
using MonthIntervalAsker =
    std::function<bool(QString &fromKey, QString &toKey, const QString &caption)>;
void SetMonthIntervalAsker(MonthIntervalAsker asker);

// The current employee's document of the MASSOT row (below 1: the row with TYPEOT 1).
bool PrintEmployeeDocumentFor(gui::WindowHost &host, int massotRecNo);

} // namespace reports
