// Pictures of the report and algorithm list, taken under an X server (not a test): on the
// demonstration base with a few reports added, the report list inside a group, the "Новый"
// dialog over it, the "Группа" dialog, and the algorithm list. Each stays on screen for a few
// seconds (for a screenshot tool) and is also written to <folder>/<name>.png.
#include "../picture_base.h"
#include "../screenshot_pause.h"
#include "list_fixture.h"

#include "data/data_module.h"
#include "reports/definitions/definition_record.h"
#include "reports/list/definition_list_window.h"
#include "reports/list/list_dialogs.h"
#include "xbase/environment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <filesystem>

using reportstest::keep;

namespace {

reports::ReportDefinition report(const char *kind, qint64 number, const QString &name,
                                 int group = 0, bool menu = true)
{
    reports::ReportDefinition d;
    d.ID = QStringLiteral("OT");
    d.ID_OT = QString::fromLatin1(kind);
    d.NO_OT = number;
    d.NPP = number;
    d.NAMEOT = name;
    d.ID_GR = group;
    d.MAIN_MENU = menu;
    return d;
}

void select(reports::TFormListOffOt &w, const QString &name)
{
    w.grid()->setCurrentIndex(w.grid()->model()->index(reportstest::rowNamed(w.list(), name), 2));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    reportstest::PictureBase pictures;
    gui::FakeWindowHost &host = pictures.host;
    data::TDMform &dm = pictures.dm;
    for (const reports::ReportDefinition &d :
         {report("SR", 1, QStringLiteral("Список работников по отделам")),
          report("SRS", 2, QStringLiteral("Начисления и удержания за месяц")),
          report("GRU", 3, QStringLiteral("Кадровые отчеты")),
          report("SR", 4, QStringLiteral("Стаж работников"), 3),
          report("SPI", 5, QStringLiteral("Штатное расписание"), 3),
          report("DOC", 6, QStringLiteral("-"), 3),
          report("DOC", 7, QStringLiteral("Справка с места работы"), 3, false),
          report("SUM", 8, QStringLiteral("Свод по видам оплат"))})
        if (reports::AppendDefinition(dm, d) == 0)
            return 1;

    reports::TFormListOffOt::Open(host, QStringLiteral("ot"));
    auto *list = static_cast<reports::TFormListOffOt *>(host.childWindows().value(0));
    if (!list)
        return 1;
    list->resize(720, 360);
    list->move(40, 40);
    select(*list, QStringLiteral("Кадровые отчеты"));
    list->enterRow();
    select(*list, QStringLiteral("Штатное расписание"));
    keep(list, out, QStringLiteral("report_list_group"));

    list->newClicked();
    if (reports::TFormOtNew *d = list->newDialog()) {
        d->move(list->geometry().right() - 200, list->geometry().top() + 120);
        keep(d, out, QStringLiteral("new_dialog"));
        d->close();
    }
    list->enterRow(); // the back row: out of the group
    select(*list, QStringLiteral("Кадровые отчеты"));
    list->openClicked();
    if (reports::TFormOtEditGroup *d = list->groupDialog()) {
        d->move(list->geometry().right() - 200, list->geometry().top() + 120);
        keep(d, out, QStringLiteral("group_dialog"));
        d->close();
    }

    reports::TFormListOffOt::Open(host, QStringLiteral("ras"));
    auto *algorithms = static_cast<reports::TFormListOffOt *>(host.childWindows().value(1));
    if (!algorithms)
        return 1;
    algorithms->resize(720, 300);
    algorithms->move(80, 120);
    keep(algorithms, out, QStringLiteral("algorithm_list"));
    return 0;
}
