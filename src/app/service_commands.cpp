#include "app/service_commands.h"

#include "app/login/operator_services.h"
#include "app/main_window.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "gui/services.h"
#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace app {

namespace {

using Entry = gui::Services::Entry;

struct ListCommand
{
    const char *handler;
    const char *kind;
};

// The lists the fixed commands open, without a key.
constexpr ListCommand kListCommands[] = {
    {"SprRabExecute", "SR"},       {"SprFLExecute", "PSR"},     {"SprVopExecute", "VOP"},
    {"ActionTabExecute", "TAB"},   {"ActionVedExecute", "VED"}, {"ActionKadrJurExecute", "KADRS"},
    {"ActionZarVxExecute", "ZAR"}, {"RasArcItemClick", "ARC"},
};

// The SYSFILE row the menus were built from: its book code (IMREC) and journal number (NUM).
struct SysfileRow
{
    bool found = false;
    QString imrec;
    int num = 0;
};

bool openSysfile(data::TDMform &dm)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SYSFILE");
    r.tag = QStringLiteral("sys1");
    return dm.OpenApDBF(dm.TableSys, r).ok();
}

SysfileRow sysfileRow(data::TDMform &dm, int recNo)
{
    SysfileRow row;
    if (!openSysfile(dm))
        return row;
    try {
        xbase::Table &t = *dm.TableSys.get();
        if (recNo < 1 || uint32_t(recNo) > t.recCount())
            return row;
        t.goTo(uint32_t(recNo));
        row.found = true;
        row.imrec = QString::fromStdString(t.text(t.fieldIndex("IMREC"))).trimmed();
        row.num = int(t.number(t.fieldIndex("NUM")));
    } catch (const xbase::Error &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        row.found = false;
    }
    return row;
}

// The record number of the reference book with the code, 0 when there is none.
int sysfileBook(data::TDMform &dm, const QString &code)
{
    if (!openSysfile(dm))
        return 0;
    try {
        xbase::Table &t = *dm.TableSys.get();
        const int imrec = t.fieldIndex("IMREC");
        for (t.goTop(); !t.eof(); t.skip())
            if (QString::fromStdString(t.text(imrec))
                    .trimmed()
                    .compare(code, Qt::CaseInsensitive) == 0)
                return int(t.recno());
    } catch (const xbase::Error &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    return 0;
}

void openList(MainWindow &main, const QString &kind, const QString &key = {})
{
    if (!main.ShowOpenDoc(kind, key))
        main.services().OpenList({kind, key, 0});
}

void openReferenceBook(MainWindow &main, int recNo, const QString &code)
{
    if (!main.ShowOpenChild(QStringLiteral("FormSprOne"), code))
        main.services().OpenReferenceBook({recNo, {}, {}, nullptr});
}

QString currentKey(MainWindow &main)
{
    return main.dataModule() ? main.dataModule()->CurrentKey : QString();
}

// The organisation parameters of the pay month in their record window.
void openParameters(MainWindow &main)
{
    data::TDMform *dm = main.dataModule();
    if (!dm || !data::SetDateOt(*dm, common::CurrentPayMonth()))
        return;
    dm->EditKind = QStringLiteral("PRM");
    dm->EditId1.clear();
    main.services().OpenRecordWindow(
        {QStringLiteral("PRM"), {}, QLatin1Char('k'), 0, int(dm->TableParm->recno())});
}

void openDepartments(MainWindow &main)
{
    data::TDMform *dm = main.dataModule();
    if (!dm)
        return;
    const int recNo = sysfileBook(*dm, QStringLiteral("NC"));
    if (recNo == 0) {
        main.messenger().ErrorBox(nullptr, QStringLiteral("Не нахожу справочник подразделений"));
        return;
    }
    openReferenceBook(main, recNo, QStringLiteral("NC"));
}

// Whether the MASSOT row is a one-employee document ("DOC"); other kinds would make an empty one.
bool isEmployeeDocument(data::TDMform *dm, int recNo)
{
    if (!dm)
        return true;
    const std::optional<reports::ReportDefinition> def = reports::LoadDefinition(*dm, recNo);
    return !def || reports::KindOf(def->ID_OT) == reports::ReportKind::DOC;
}

void runBuiltItem(MainWindow &main, MenuItemKind kind, int tag, bool calculation)
{
    gui::Services &services = main.services();
    data::TDMform *dm = main.dataModule();
    switch (kind) {
    case MenuItemKind::Report:
        // A toolbar button of a document makes the current employee's document; everything
        // else starts the runner, also the button of a report of another kind, whose
        // one-employee document would be empty.
        if (calculation || !isEmployeeDocument(dm, tag))
            services.RunReport(tag);
        else
            services.PrintEmployeeDocument(tag);
        return;
    case MenuItemKind::ReferenceBook:
        if (dm)
            if (const SysfileRow row = sysfileRow(*dm, tag); row.found)
                openReferenceBook(main, tag, row.imrec);
        return;
    case MenuItemKind::Journal:
        if (dm)
            if (const SysfileRow row = sysfileRow(*dm, tag); row.found)
                openList(main, QStringLiteral("JUR") + QString::number(row.num));
        return;
    default:
        return;
    }
}

bool builtItemAvailable(const gui::Services &services, MenuItemKind kind, bool calculation)
{
    switch (kind) {
    case MenuItemKind::Report:
        return services.available(calculation ? Entry::RunReport : Entry::PrintEmployeeDocument);
    case MenuItemKind::ReferenceBook:
        return services.available(Entry::OpenReferenceBook);
    case MenuItemKind::Journal:
        return services.available(Entry::OpenList);
    default:
        return false;
    }
}

void registerAvailable(MainWindow &main)
{
    gui::Services &services = main.services();
    auto offer = [&main](const char *handler, std::function<void()> run) {
        const QString name = QString::fromLatin1(handler);
        if (!main.hasCommand(name))
            main.setCommand(name, std::move(run));
    };
    MainWindow *m = &main;
    if (services.available(Entry::OpenList)) {
        for (const ListCommand &c : kListCommands) {
            const QString kind = QString::fromLatin1(c.kind);
            offer(c.handler, [m, kind] { openList(*m, kind); });
        }
        // The employee is the data module's current one (the employee list's row), whose name
        // the window shows, whatever list was active.
        offer("ActionKadrJurTnExecute", [m] {
            if (m->dataModule())
                openList(*m, QStringLiteral("KADRS"), data::RetKey(*m->dataModule(), 0));
        });
    }
    if (services.available(Entry::OpenRecordWindow))
        offer("ActionParmOrgExecute", [m] { openParameters(*m); });
    if (services.available(Entry::OpenPayEntries)) {
        offer("ActionHandExecute",
              [m] { m->services().OpenPayEntries(0, gui::PayEntriesMode::NewEntry); });
        offer("ActionZarVxTnExecute", [m] {
            if (!m->ShowOpenChild(QStringLiteral("FormZarVx"), currentKey(*m)))
                m->services().OpenPayEntries(0, gui::PayEntriesMode::Browse);
        });
    }
    if (services.available(Entry::OpenEmployeeArchive))
        offer("ActionArcTnExecute", [m] {
            if (!m->ShowOpenChild(QStringLiteral("FormArchivTn"), currentKey(*m)))
                m->services().OpenEmployeeArchive();
        });
    if (services.available(Entry::OpenReferenceBook))
        offer("ItemNcClick", [m] { openDepartments(*m); });

    main.operatorServices().menus().setBuiltItemHandler(
        [m](MenuItemKind kind, int tag, bool calculation) {
            runBuiltItem(*m, kind, tag, calculation);
        },
        [m](MenuItemKind kind, bool calculation) {
            return builtItemAvailable(m->services(), kind, calculation);
        });
}

} // namespace

void ConnectServiceCommands(MainWindow &main)
{
    registerAvailable(main);
    QObject::connect(&main.services(), &gui::Services::changed, &main,
                     [&main] { registerAvailable(main); });
}

} // namespace app
