// Pictures of the record windows of every kind the base ships, on a base folder (the demo base
// made by `mkbase --demo`): each window opened through the Services entry as a list opens it,
// every page of it grabbed. Run under an X server; not a test.
//   lists_record_screenshots <base folder> <picture folder>
#include "lists/record/record_services.h"
#include "lists/record/record_window.h"

#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "fake_window_host.h"
#include "gui/services.h"
#include "xbase/table.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

namespace {

struct Shot
{
    const char *kind, *subKind;
    char mode;
    const char *table, *row; // the row the window opens on (a condition), or none
    const char *file;
};

const Shot kShots[] = {
    {"SR", "", 'k', "SPRRAB", "TN = 1003", "sr_edit"},
    {"SR", "", 'n', "SPRRAB", "TN = 1003", "sr_new"},
    {"PSR", "", 'n', nullptr, nullptr, "psr_new"},
    {"VOP", "", 'k', "SPRVOP", "VOP = 110", "vop_edit"},
    {"PRM", "", 'k', "PARM", "DTOS(DTTAR) = '20251201'", "prm_edit"},
    {"ARC", "", 'k', "ARCHIV", "TN = 1003 .AND. MES = '202511'", "arc_edit"},
    {"KADRS", "ПРИЕМ", 'n', nullptr, nullptr, "kadrs_priem"},
    {"KADRS", "УВОЛЬНЕНИЕ", 'n', nullptr, nullptr, "kadrs_uvolnenie"},
    {"KADRS", "ПЕРЕВОД", 'n', nullptr, nullptr, "kadrs_perevod"},
    {"KADRS", "ОТПУСК", 'n', nullptr, nullptr, "kadrs_otpusk"},
    {"KADRS", "КОМАНДИРОВКА", 'n', nullptr, nullptr, "kadrs_komandirovka"},
    {"JUR1", "", 'n', nullptr, nullptr, "jur1_new"},
};

int rowOf(data::TDMform &dm, const Shot &s)
{
    if (!s.table)
        return 0;
    data::TableObject t(QStringLiteral("probe"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(s.table);
    if (!dm.OpenApDBF(t, r).ok())
        return 0;
    const int row = int(t->locate(s.row));
    dm.CloseTable(t);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    xbase::Environment env;
    gui::FakeWindowHost host;
    data::TDMform dm(env, host.messages, QString::fromLocal8Bit(argv[1]));
    dm.SetBaseFolder(QString::fromLocal8Bit(argv[1]));
    host.dm = &dm;
    host.services().provide(lists::RecordWindowHandlers(host));
    data::FindSR(dm, 1003);
    for (const Shot &s : kShots) {
        dm.EditKind = QString::fromLatin1(s.kind);
        dm.EditId1 = QString::fromUtf8(s.subKind);
        host.services().OpenRecordWindow(
            {dm.EditKind, dm.EditId1, QLatin1Char(s.mode), 0, rowOf(dm, s)});
        auto *w = qobject_cast<lists::RecordWindow *>(host.childWindows().last());
        for (int page = 0; page < w->pages()->count(); ++page) {
            w->pages()->setCurrentIndex(page);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            w->grab().save(out +
                           QStringLiteral("/%1_%2.png").arg(QString::fromLatin1(s.file)).arg(page));
        }
        delete w;
    }
    for (const common::MessageRequest &m : host.messages.messages)
        qWarning("%s", qPrintable(m.text));
    dm.CloseAllFiles();
    return host.messages.messages.empty() ? 0 : 1;
}
