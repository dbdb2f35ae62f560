#include "app/menu_model.h"

#include "common/key_value.h"
#include "common/paths.h"
#include "reports/definitions/report_look.h"
#include "xbase/table.h"

namespace app {

namespace {

QString text(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 ? QString::fromStdString(t.text(i)).trimmed() : QString();
}

int number(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 ? int(t.number(i)) : 0;
}

bool logical(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 && t.logical(i);
}

QString memo(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 ? QString::fromStdString(t.memoText(i)) : QString();
}

// STYLE_MENU: the style flags of the menu font.
void applyStyle(ItemLook &look, const QString &style)
{
    const reports::StyleFlags flags = reports::ReadStyleFlags(style);
    look.bold = flags.bold;
    look.italic = flags.italic;
    look.underline = flags.underline;
    look.strikeOut = flags.strikeOut;
}

// The report kinds a menu offers; a group ("GRU") only at the top level, as groups do not
// nest.
bool isMemberKind(const QString &idOt)
{
    static const QStringList kinds{QStringLiteral("SR"),  QStringLiteral("DOC"),
                                   QStringLiteral("SUM"), QStringLiteral("RAS"),
                                   QStringLiteral("SRS"), QStringLiteral("SPI")};
    return kinds.contains(idOt);
}

bool isGroup(const MassotRow &r)
{
    return r.idOt == QLatin1String("GRU");
}

MenuNode reportNode(const MassotRow &r, const QString &name, const QString &iconPath)
{
    MenuNode n;
    n.name = name;
    n.caption = r.nameOt;
    n.tag = r.recNo;
    // A caption "-" draws a separator line, as the report lists write it.
    n.kind = r.nameOt == QLatin1String("-") ? MenuItemKind::Separator : MenuItemKind::Report;
    n.iconPath = iconPath;
    n.look = r.look;
    return n;
}

QString iconOf(const MassotRow &r, const IconLocator &locate)
{
    return r.iconFile.isEmpty() || !locate ? QString() : locate(r.iconFile);
}

// The members of a group: rows of the same family whose ID_GR is the group's number.
std::vector<MenuNode> groupMembers(const std::vector<MassotRow> &massot, int group,
                                   const QString &kind, const data::UserInfo &user,
                                   const IconLocator &locate)
{
    std::vector<MenuNode> out;
    for (const MassotRow &r : massot) {
        if (!data::HasAccess(r.acc, user) || r.id != kind || !isMemberKind(r.idOt) ||
            r.idGr != group || !r.mainMenu)
            continue;
        out.push_back(
            reportNode(r, QStringLiteral("mitOt") + QString::number(r.noOt), iconOf(r, locate)));
    }
    if (out.empty()) {
        MenuNode empty;
        empty.kind = MenuItemKind::Empty;
        empty.caption = QStringLiteral("пусто");
        empty.enabled = false;
        out.push_back(empty);
    }
    return out;
}

void addBooksAndJournals(MenuModel &m, const std::vector<SysfileRow> &sysfile,
                         const data::UserInfo &user)
{
    for (const SysfileRow &r : sysfile) {
        if (!data::HasAccess(r.acc, user) || !r.showMenu)
            continue;
        const QString type = r.type.toUpper();
        MenuNode n;
        n.caption = r.name;
        n.tag = r.recNo;
        if (type == QLatin1String("ENU")) {
            n.kind = MenuItemKind::ReferenceBook;
            n.name = QStringLiteral("mitSpr") + QString::number(r.recNo);
            const QString group = r.group.toUpper();
            if (group == QStringLiteral("ОСНОВНЫЕ"))
                m.mainBooks.push_back(n);
            else if (group == QStringLiteral("КЛАССИФИКАТОРЫ"))
                m.classifierBooks.push_back(n);
            else if (group == QStringLiteral("КАДРОВЫЕ"))
                m.hrBooks.push_back(n);
            else
                m.otherBooks.push_back(n);
        } else if (type == QLatin1String("JUR")) {
            n.kind = MenuItemKind::Journal;
            n.name = QStringLiteral("mitDoc") + QString::number(r.recNo);
            m.journals.push_back(n);
        }
    }
}

void addCalculations(MenuModel &m, const std::vector<MassotRow> &massot, const data::UserInfo &user,
                     const IconLocator &locate)
{
    m.calculationVisible =
        user.hasRight(data::RightRunCalculation) && user.UserLevel != QLatin1String("3");
    if (!m.calculationVisible)
        return;
    for (const MassotRow &r : massot) {
        // Top-level algorithms pass the access test like every other item.
        if (r.id != QLatin1String("RAS") || !r.mainMenu || r.idGr != 0 ||
            !data::HasAccess(r.acc, user))
            continue;
        MenuNode n =
            reportNode(r, QStringLiteral("mitRf") + QString::number(r.recNo), iconOf(r, locate));
        if (isGroup(r)) {
            n.kind = MenuItemKind::Submenu;
            n.children = groupMembers(massot, r.noOt, QStringLiteral("RAS"), user, locate);
        }
        m.calculation.push_back(n);
    }
}

void addReports(MenuModel &m, const std::vector<MassotRow> &massot, const data::UserInfo &user,
                const IconLocator &locate)
{
    for (const MassotRow &r : massot) {
        if (!data::HasAccess(r.acc, user) || r.id != QLatin1String("OT") ||
            !(isGroup(r) || isMemberKind(r.idOt)) || r.idGr != 0 || !r.mainMenu)
            continue;
        // Top-level report items carry no picture.
        MenuNode n = reportNode(r, QStringLiteral("mitOt") + QString::number(r.noOt), QString());
        if (isGroup(r)) {
            n.kind = MenuItemKind::Submenu;
            n.children = groupMembers(massot, r.noOt, QStringLiteral("OT"), user, locate);
        }
        m.reports.push_back(n);
    }
}

void addToolbar(MenuModel &m, const std::vector<MassotRow> &massot, const data::UserInfo &user,
                const IconLocator &locate)
{
    for (const MassotRow &r : massot) {
        if (!r.speed || !data::HasAccess(r.acc, user))
            continue;
        // A button is nothing without its picture.
        const QString icon = iconOf(r, locate);
        if (icon.isEmpty())
            continue;
        ToolbarButtonModel b;
        b.name = QStringLiteral("SpeedOt") + QString::number(r.recNo);
        b.tag = r.recNo;
        b.hint = r.nameOt;
        b.iconPath = icon;
        b.separatorBefore = r.lineBefore;
        b.runsCalculation = r.id == QLatin1String("RAS");
        m.toolbar.push_back(b);
    }
}

} // namespace

std::vector<SysfileRow> ReadSysfileRows(xbase::Table &t)
{
    std::vector<SysfileRow> out;
    for (t.goTop(); !t.eof(); t.skip()) {
        SysfileRow r;
        r.recNo = int(t.recno());
        r.acc = text(t, "ACC");
        r.type = text(t, "TYPE");
        r.group = text(t, "GROUP");
        r.name = text(t, "NAME");
        r.imrec = text(t, "IMREC");
        r.num = number(t, "NUM");
        r.showMenu = logical(t, "SHOW_MENU");
        out.push_back(r);
    }
    return out;
}

std::vector<MassotRow> ReadMassotRows(xbase::Table &t)
{
    std::vector<MassotRow> out;
    for (t.goTop(); !t.eof(); t.skip()) {
        MassotRow r;
        r.recNo = int(t.recno());
        r.id = text(t, "ID");
        r.idOt = text(t, "ID_OT");
        r.acc = text(t, "ACC");
        r.nameOt = text(t, "NAMEOT");
        r.idGr = number(t, "ID_GR");
        r.noOt = number(t, "NO_OT");
        r.mainMenu = logical(t, "MAIN_MENU");
        r.speed = logical(t, "SPEED");
        r.lineBefore = logical(t, "LINEBEFOR");
        r.iconFile = common::GetKeyValue(memo(t, "ZAG"), QStringLiteral("MaskIco")).trimmed();
        r.look.showIcon = logical(t, "SHOW_ICO");
        r.look.ownFont = logical(t, "BOLD_MENU");
        applyStyle(r.look, text(t, "STYLE_MENU"));
        r.look.size = number(t, "SIZE_MENU");
        r.look.fontName = text(t, "SRIFT_MENU");
        r.look.color = quint32(number(t, "COLOR_MENU"));
        out.push_back(r);
    }
    return out;
}

MenuModel BuildMenuModel(const std::vector<SysfileRow> &sysfile,
                         const std::vector<MassotRow> &massot, const data::UserInfo &user,
                         const IconLocator &locateIcon)
{
    MenuModel m;
    addBooksAndJournals(m, sysfile, user);
    addCalculations(m, massot, user, locateIcon);
    addReports(m, massot, user, locateIcon);
    addToolbar(m, massot, user, locateIcon);
    return m;
}

IconLocator BaseIconLocator(const QString &baseFolder)
{
    return [baseFolder](const QString &stored) {
        const common::ResolvedPath p = common::ResolveStoredPath(baseFolder, stored);
        return p.ok ? p.path : QString();
    };
}

} // namespace app
