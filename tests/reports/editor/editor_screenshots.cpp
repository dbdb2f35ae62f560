// Pictures of the definition editor, taken under an X server (not a test): on the demonstration
// base, "Свод по видам оплат" on its general, table and template pages, its columns, and the
// main calculation's code. Each stays on screen for a few seconds (for a screenshot tool) and is
// also written to <folder>/<name>.png.
#include "../picture_base.h"
#include "../screenshot_pause.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/editor/definition_editor_window.h"

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>

using reportstest::keep;

namespace {

int rowNamed(data::TDMform &dm, const QString &name)
{
    if (!dm.OpenAll())
        return 0;
    xbase::Table &ot = *dm.TableOt.get();
    for (ot.goTop(); !ot.eof(); ot.skip())
        if (QString::fromStdString(ot.text(ot.fieldIndex("NAMEOT"))).trimmed() == name &&
            QString::fromStdString(ot.text(ot.fieldIndex("ID_OT"))).trimmed() != "GRU")
            return int(ot.recno());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    reportstest::PictureBase pictures;
    gui::FakeWindowHost &host = pictures.host;
    data::TDMform &dm = pictures.dm;

    reports::TFormOtParms *w =
        reports::TFormOtParms::Open(host, rowNamed(dm, QStringLiteral("Свод по видам оплат")));
    if (!w)
        return 1;
    w->resize(980, 680);
    w->move(20, 20);
    const std::pair<int, const char *> pages[] = {
        {reports::TFormOtParms::PageGeneral, "page0_general"},
        {reports::TFormOtParms::PageTable, "page1_table"},
        {reports::TFormOtParms::PageTemplates, "page2_templates"},
        {reports::TFormOtParms::PageColumns, "page6_columns"},
        {reports::TFormOtParms::PageSums, "page7_sums"}};
    for (const auto &[page, name] : pages) {
        w->pages()->setCurrentIndex(page);
        if (page == reports::TFormOtParms::PageColumns && w->columnList()->count() > 1)
            w->columnList()->setCurrentRow(1);
        keep(w, out, QString::fromLatin1(name));
    }
    delete w;

    reports::TFormOtParms *calc =
        reports::TFormOtParms::Open(host, reports::FindDefinition(dm, reports::kMainCalculationId));
    if (!calc)
        return 1;
    calc->resize(980, 680);
    calc->move(20, 20);
    calc->pages()->setCurrentIndex(reports::TFormOtParms::PageCode);
    keep(calc, out, QStringLiteral("page4_code"));
    calc->pages()->setCurrentIndex(reports::TFormOtParms::PageGeneral);
    keep(calc, out, QStringLiteral("algorithm_page0"));
    delete calc;
    return 0;
}
