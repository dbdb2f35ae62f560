#include "app/report_commands.h"

#include "app/main_window.h"
#include "reports/list/definition_list_window.h"

namespace app {

void ProvideReportCommands(MainWindow &main)
{
    MainWindow *host = &main;
    main.setCommand(QStringLiteral("EditOtItemClick"),
                    [host] { reports::TFormListOffOt::Open(*host, QStringLiteral("ot")); });
    main.setCommand(QStringLiteral("EditRasItemClick"),
                    [host] { reports::TFormListOffOt::Open(*host, QStringLiteral("ras")); });
}

} // namespace app
