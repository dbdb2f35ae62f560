// The progress window as the report engine and the windows of lists and payroll call it:
// ExecuteProgress(maximum, position, caption, text). Position 0 sets the shared window up with
// the caption and text + "..." or, without a caption, with the name of the current definition
// (MASSOT's current row) as caption and heading, the current employee above it and "Формируем
// отчет..."; every call moves the gauge, and a position at or past the maximum closes the window.
#pragma once

#include <QString>

namespace data {
class TDMform;
}

namespace gui {

class ProgressWindow;
class WindowHost;

void ExecuteProgress(ProgressWindow &window, data::TDMform *dm, int maximum, int position,
                     const QString &caption, const QString &text);
// The same on the host's progress window and data module.
void ExecuteProgress(WindowHost &host, int maximum, int position, const QString &caption,
                     const QString &text);

} // namespace gui
