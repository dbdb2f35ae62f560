// Pictures of the runner window, taken under an X server (not a test): on the demonstration base
// with a few reports added, a report in month mode with the department key, one in day mode, the
// main calculation, the parameter dialog, the window while a run lasts and the progress window.
// Each stays on screen for a few seconds (for a screenshot tool) and is also written to
// <folder>/<name>.png.
#include "../picture_base.h"
#include "../screenshot_pause.h"

#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/progress_window.h"
#include "gui/report_progress.h"
#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/report_services.h"
#include "reports/runner/parms_form.h"
#include "reports/runner/runner_window.h"
#include "richtext/document.h"
#include "richtext/rvf_format.h"
#include "xbase/environment.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTextCursor>

#include <filesystem>

using reportstest::keep;

namespace {

// The pictures are made one after another on a single base: main() opens it, registers the report
// services, appends two definitions and opens a window on each by its record number. Later
// pictures build on earlier state, as the month window is used again for the running view and its
// definition again for the progress window. If the base, a definition or one of the two report
// windows fails, the program ends with 1; a main calculation that does not open only costs its own
// picture.
reports::ReportDefinition report(const char *kind, qint64 number, const QString &name)
{
    reports::ReportDefinition d;
    d.ID = QStringLiteral("OT");
    d.ID_OT = QString::fromLatin1(kind);
    d.NO_OT = number;
    d.NPP = number;
    d.NAMEOT = name;
    // All three keys are set so that the key box offers enterprise, department and employee, in
    // that order; main() picks the department by its index.
    d.KEY_1 = d.KEY_2 = d.KEY_3 = 1;
    return d;
}

// Turns plain text into the RVF bytes that a definition's PRIM field is given here. The temporary
// cursor writes straight into the document.
QByteArray note(const QString &text)
{
    richtext::Document doc;
    QTextCursor(doc.textDocument()).insertText(text);
    return richtext::writeRvf(doc);
}

// Gives null when the window cannot be opened, so callers have to check. The fixed size keeps the
// pictures alike.
reports::TFormReport *open(gui::FakeWindowHost &host, int recNo, int x, int y)
{
    reports::TFormReport *w = reports::TFormReport::Open(host, recNo);
    if (w) {
        w->resize(620, 560);
        w->move(x, y);
    }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the picture base and its host, since Qt allows no widget without an
    // application object.
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    reportstest::PictureBase pictures;
    gui::FakeWindowHost &host = pictures.host;
    data::TDMform &dm = pictures.dm;
    if (!dm.OpenAll())
        return 1;
    host.serviceSet.provide(reports::ReportServiceHandlers(host));

    reports::ReportDefinition monthly =
        report("SR", 91, QStringLiteral("Список работников по отделам"));
    monthly.DAT1 = QDate(2025, 7, 1);
    monthly.DAT2 = QDate(2025, 9, 1);
    monthly.PRIM = note(QStringLiteral("Отчет строится по подразделениям; итоги по каждому "
                                       "подразделению и по предприятию."));
    reports::ReportDefinition daily =
        report("SR", 92, QStringLiteral("Больничные листы за период"));
    // This sets the second definition apart from the first: it opens by day, so its end is a full
    // date, 31 December.
    daily.TYPEDAT = 1;
    daily.DAT1 = QDate(2025, 10, 1);
    daily.DAT2 = QDate(2025, 12, 31);
    const int monthlyNo = reports::AppendDefinition(dm, monthly);
    const int dailyNo = reports::AppendDefinition(dm, daily);
    // AppendDefinition() gives the record number of the new row; 0 means that nothing was added.
    if (monthlyNo == 0 || dailyNo == 0)
        return 1;

    reports::TFormReport *m = open(host, monthlyNo, 40, 40);
    if (!m)
        return 1;
    // Index 1 is the department, the second of the three keys offered.
    if (auto *key = m->findChild<QComboBox *>(QStringLiteral("cbKey")))
        key->setCurrentIndex(1);
    keep(m, out, QStringLiteral("runner_month"));

    reports::TFormReport *d = open(host, dailyNo, 80, 60);
    if (!d)
        return 1;
    keep(d, out, QStringLiteral("runner_day"));

    // The main calculation of the base (the first algorithm row).
    dm.TableSR->goTop();
    // Makes the fourth row current before the calculation is opened, because an employee key list
    // is filled from the current row.
    dm.TableSR->skip(3);
    int calcNo = 0;
    // Records count from 1, which leaves 0 free to mean "not found yet" and to end the loop at the
    // first match. Rows that give no definition are passed over.
    for (int r = 1; r <= int(dm.TableOt->recCount()) && calcNo == 0; ++r)
        if (std::optional<reports::ReportDefinition> def = reports::LoadDefinition(dm, r);
            def && reports::IsAlgorithm(*def) &&
            def->ID_SYSTEM.toUpper() == reports::kMainCalculationId)
            calcNo = r;
    if (reports::TFormReport *a = open(host, calcNo, 120, 80))
        keep(a, out, QStringLiteral("runner_algorithm"));

    // A run as it shows: the buttons waiting, the times, the gauge in the status bar.
    m->raise();
    // No run is started: the window's host calls are made by hand, in the order start, gauge,
    // status, times. The gauge stands at 17 of 40.
    m->RunStarted();
    if (common::ProgressSink *gauge = m->progress()) {
        gauge->begin(QStringLiteral("x"), QString());
        gauge->setMaximum(40);
        gauge->setPosition(17);
    }
    m->ShowStatus(QStringLiteral("Выполняется отчет...ТабНом=17"));
    m->ShowTimeEstimate(QStringLiteral("00:00:07"), QStringLiteral("00:00:09"));
    keep(m, out, QStringLiteral("runner_running"));
    // The gauge is closed before the run is declared over, which undoes the two calls in reverse
    // order.
    if (common::ProgressSink *gauge = m->progress())
        gauge->end();
    m->RunEnded();

    std::vector<reports::InfoParm> params(4);
    // The values are, in order, label, name, type, length, decimals, initial value and list.
    // Initial value 1 is an index from zero, so the second entry, "Зарплата", is shown.
    params[0] = {QStringLiteral("Вид выплаты"),
                 QStringLiteral("Вид"),
                 QStringLiteral("N"),
                 1,
                 0,
                 QStringLiteral("1"),
                 QStringLiteral("Аванс;Зарплата;Премия")};
    params[1] = {QStringLiteral("Сумма не менее"),
                 QStringLiteral("Сумма"),
                 QStringLiteral("N"),
                 10,
                 2,
                 QStringLiteral("1000.00"),
                 {}};
    params[2] = {QStringLiteral("Дата выплаты"),
                 QStringLiteral("Дата"),
                 QStringLiteral("D"),
                 10,
                 0,
                 QStringLiteral("10.01.2026"),
                 {}};
    params[3] = {
        {}, QStringLiteral("Примечание"), QStringLiteral("C"), 40, 0, QStringLiteral("за декабрь"),
        {}};
    reports::TFormParms dialog(params, 4, QStringLiteral("ot"), monthly.NAMEOT, host.messages);
    dialog.move(200, 200);
    // Shown without Execute(), whose modal loop would hold the program here until someone
    // answered.
    dialog.show();
    keep(&dialog, out, QStringLiteral("parameter_dialog"));
    dialog.hide();

    // Without a caption the progress window takes its title from the current definition, so that
    // row is selected first.
    dm.TableOt->goTo(uint32_t(monthlyNo));
    gui::ExecuteProgress(host, 10, 0, {}, {});
    // Position 0 brings the window up and 4 moves the gauge for the picture; the last call reaches
    // the maximum of 10, which closes it.
    gui::ExecuteProgress(host, 10, 4, {}, {});
    keep(&host.progress, out, QStringLiteral("progress_window"));
    gui::ExecuteProgress(host, 10, 10, {}, {});
    return 0;
}
