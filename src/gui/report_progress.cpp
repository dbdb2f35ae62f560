#include "gui/report_progress.h"

#include "gui/progress_window.h"
#include "gui/window_host.h"

#include "data/data_module.h"
#include "data/lookups.h"
#include "data/table_fields.h"

namespace gui {

namespace {

// NAMEOT of MASSOT's current row; empty when the table is closed or on no row.
QString currentDefinitionName(data::TDMform &dm)
{
    if (!dm.TableOt.isOpen())
        return {};
    const xbase::Table &t = *dm.TableOt.get();
    const int field = t.fieldIndex("NAMEOT");
    if (field < 0 || t.eof())
        return {};
    return QString::fromStdString(t.text(field)).trimmed();
}

QString currentEmployeeName(data::TDMform &dm)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return {};
    return data::pFio(dm, 0);
}

} // namespace

void ExecuteProgress(ProgressWindow &window, data::TDMform *dm, int maximum, int position,
                     const QString &caption, const QString &text)
{
    common::ProgressTexts texts;
    if (position == 0) {
        QString name, employee;
        if (caption.isEmpty() && dm) {
            try {
                name = currentDefinitionName(*dm);
                employee = currentEmployeeName(*dm);
            } catch (const std::exception &) {
                // A row that cannot be read leaves the lines empty; the gauge still runs.
            }
        }
        texts = ProgressWindow::ReportTexts(caption, text, name, employee);
    }
    window.Execute(maximum, position, texts);
}

void ExecuteProgress(WindowHost &host, int maximum, int position, const QString &caption,
                     const QString &text)
{
    ExecuteProgress(host.progressWindow(), host.dataModule(), maximum, position, caption, text);
}

} // namespace gui
