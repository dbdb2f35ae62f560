#include "payroll/orders/order_print.h"

#include "data/record_services.h"
#include "data/table_fields.h"
#include "gui/services.h"

namespace payroll {

using namespace data::detail;

namespace {

int reportOrSay(data::TDMform &dm, const QString &reportId, QObject *control)
{
    const int massot = data::FindOt(dm, reportId);
    if (massot == 0)
        dm.messenger().ErrorBox(control, MissingReportText(reportId));
    return massot;
}

} // namespace

QString MissingReportText(const QString &reportId)
{
    return QStringLiteral("Не нахожу отчет \"") + reportId + QLatin1Char('"');
}

bool PrintOrderDocument(data::TDMform &dm, gui::Services &services, const QString &reportId,
                        uint32_t kadrsRecNo, QObject *control)
{
    const int massot = reportOrSay(dm, reportId, control);
    if (massot == 0)
        return false;
    if (!openBase(dm, dm.TableKadrs, "KADRS", "KD1"))
        return false;
    try {
        dm.TableKadrs->goTo(kadrsRecNo);
    } catch (const std::exception &e) {
        return reportError(dm, e);
    }
    return services.PrintEmployeeDocument(massot) == gui::ServiceAnswer::Done;
}

bool OpenReportById(data::TDMform &dm, gui::Services &services, const QString &reportId,
                    QObject *control)
{
    const int massot = reportOrSay(dm, reportId, control);
    return massot != 0 && services.RunReport(massot) == gui::ServiceAnswer::Done;
}

} // namespace payroll
