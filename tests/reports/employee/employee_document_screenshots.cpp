// Pictures of one-employee documents, taken under an X server (not a test): on the demonstration
// base, the pay sheet of an employee as its toolbar button makes it, and the same sheet asked
// month by month for the last quarter (the month-interval question answered by the program).
// Each stays on screen for a few seconds (for a screenshot tool) and is also written to
// <folder>/<name>.png.
#include "../picture_base.h"
#include "../screenshot_pause.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/child_window.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/document/print_form.h"
#include "reports/report_services.h"
#include "reports/workspace/report_workspace.h"

#include <QApplication>

using reportstest::keep;

namespace {

reports::TPrintForm *lastDocument(gui::FakeWindowHost &host)
{
    reports::TPrintForm *last = nullptr;
    for (gui::ChildWindow *w : host.childWindows())
        if (auto *p = qobject_cast<reports::TPrintForm *>(w))
            last = p;
    return last;
}

void show(gui::FakeWindowHost &host, const QString &out, const QString &name)
{
    if (reports::TPrintForm *w = lastDocument(host)) {
        w->resize(900, 760);
        w->move(20, 20);
        keep(w, out, name);
        w->close();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
    reportstest::PictureBase pictures;
    gui::FakeWindowHost &host = pictures.host;
    data::TDMform &dm = pictures.dm;
    if (!dm.OpenAll() || !lang::OpenWorkAreaTables(dm))
        return 1;
    lang::BaseWorkAreas areas(dm);
    lang::SetDefaultWorkAreas(&areas);
    lang::MainCalculation calc(dm);
    if (!calc.FindSystemAlgorithm(reports::kMainCalculationId) || !calc.CompileMainCalc())
        return 1;
    host.calculation = &calc;
    reports::ReportWorkspace workspace(host.messages);
    reports::SetProcessWorkspace(&workspace);
    host.serviceSet.provide(reports::ReportServiceHandlers(host));

    data::FindSR(dm, 1003);
    host.services().PrintEmployeeDocument(0);
    show(host, out, QStringLiteral("pay_sheet"));

    // The same sheet asked for the last quarter, one sheet a month.
    const int recNo = reports::FindStandardStatement(dm);
    if (std::optional<reports::ReportDefinition> def = reports::LoadDefinition(dm, recNo)) {
        reports::ReportDefinition changed = *def;
        changed.PUT_DATE = changed.MONTH = true;
        reports::WriteDefinition(dm, changed, *def);
    }
    host.serviceSet.provide(
        {.AskMonthInterval = [](QString &from, QString &to, const QString &, const QString &) {
            from = QStringLiteral("202510");
            to = QStringLiteral("202512");
            return true;
        }});
    data::FindSR(dm, 1010);
    host.services().PrintEmployeeDocument(0);
    show(host, out, QStringLiteral("pay_sheet_by_month"));

    reports::SetProcessWorkspace(nullptr);
    lang::SetDefaultWorkAreas(nullptr);
    dm.CloseAllFiles();
    return 0;
}
