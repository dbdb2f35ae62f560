// The main window's commands that open the report engine's own windows: "Редактор отчетов "
// and "Редактор алгоритмов" open the list of reports or of algorithms, one of each.
#pragma once

namespace app {

class MainWindow;

void ProvideReportCommands(MainWindow &main);

} // namespace app
