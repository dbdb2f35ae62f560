#include "app/status_bar.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "data/record_services.h"
#include "xbase/error.h"

#include <algorithm>

namespace app {

namespace {

QDate monthStart(const QString &payMonth)
{
    if (payMonth.size() < 6)
        return {};
    bool okYear = false, okMonth = false;
    const int year = payMonth.left(4).toInt(&okYear);
    const int month = payMonth.mid(4, 2).toInt(&okMonth);
    if (!okYear || !okMonth || year <= 0 || month < 1 || month > 12)
        return {};
    return QDate(year, month, 1);
}

QString fieldText(const data::TableObject &t, const char *name)
{
    if (!t.isOpen())
        return {};
    const int i = t->fieldIndex(name);
    return i >= 0 ? QString::fromStdString(t->text(i)).trimmed() : QString();
}

// Writes ZSETUP.NAME_OR; a refusal is reported ("Не могу записать в zsetup!!!") and the old
// name stays.
void writeOrganisationName(data::TDMform &dm, const QString &name)
{
    if (dm.TableSet->fieldIndex("NAME_OR") >= 0)
        data::ReplaceFi(dm, dm.TableSet, QStringLiteral("NAME_OR"), QStringLiteral("zsetup"), name);
}

} // namespace

StatusBarTexts MakeStatusBarTexts(const QString &organisation, const QString &payMonth,
                                  const QString &computer, const QString &operatorDisplayName,
                                  const QString &version)
{
    StatusBarTexts t;
    t.organisation = organisation;
    t.payMonth = PayMonthLabel(payMonth);
    t.computer = computer;
    t.user = operatorDisplayName.isEmpty() ? QStringLiteral("Не задан") : operatorDisplayName;
    t.version = QStringLiteral("вер. ") + version;
    return t;
}

QString PayMonthCaption(const QString &payMonth)
{
    const QDate d = monthStart(payMonth);
    if (!d.isValid())
        return QStringLiteral("Расчет зарплаты");
    return QStringLiteral("Расчет зарплаты за ") + common::MonthName(d.month()) + QLatin1Char(' ') +
           QString::number(d.year()) + QStringLiteral(" года");
}

QString PayMonthLabel(const QString &payMonth)
{
    const QDate d = monthStart(payMonth);
    return d.isValid() ? common::DateToText(7, d) : QString();
}

StatusBarGeometry LayoutStatusBar(const StatusBarWidths &w)
{
    StatusBarGeometry g{};
    g.bevel1 = std::max(w.organisation, 300) + 10;
    auto block = [&w](int bevel, int &image, int &label) {
        image = bevel + w.bevel + 5;
        label = image + w.image + 3;
    };
    block(g.bevel1, g.imageDate, g.labelDate);
    g.bevel2 = g.labelDate + w.date + 3;
    block(g.bevel2, g.imageComputer, g.labelComputer);
    g.bevel3 = g.labelComputer + w.computer + 3;
    block(g.bevel3, g.imageUser, g.labelUser);
    g.keyCaps = g.labelUser + w.user + 3;
    g.keyNum = g.keyCaps + w.caps;
    g.keyInsert = g.keyNum + w.num;
    return g;
}

QString RefreshOrganisationName(data::TDMform &dm)
{
    data::OpenRequest parm;
    parm.folder = QStringLiteral("DBF\\");
    parm.name = QStringLiteral("PARM");
    parm.tag = QStringLiteral("Parm1");
    data::OpenRequest setup;
    setup.folder = QStringLiteral("DBF\\");
    setup.name = QStringLiteral("ZSETUP");
    if (!dm.OpenApDBF(dm.TableSet, setup).ok())
        return {};
    try {
        dm.TableSet->goTop();
        if (dm.OpenApDBF(dm.TableParm, parm).ok() &&
            dm.TableParm->seek(common::CurrentPayMonth().toStdString()) &&
            data::CheckField(dm.TableParm.get(), QStringLiteral("SHORT_NAME"), QStringLiteral("C"),
                             0, 0) == 0) {
            const QString shortName = fieldText(dm.TableParm, "SHORT_NAME");
            if (shortName != fieldText(dm.TableSet, "NAME_OR"))
                writeOrganisationName(dm, shortName);
        }
    } catch (const xbase::Error &) {
        // The name stays as the settings have it; the status bar is no place to stop the
        // program.
    }
    return fieldText(dm.TableSet, "NAME_OR");
}

} // namespace app
