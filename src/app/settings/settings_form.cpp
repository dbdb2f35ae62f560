#include "app/settings/settings_form.h"

#include "app/shell_settings.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "data/lookups.h"
#include "xbase/table.h"

#include <cmath>
#include <exception>

namespace app {

namespace {

constexpr const char *kVopFields[4] = {"VOP1", "VOP2", "VOP3", "VOP4"};
constexpr int kVopDefaults[4] = {kDefaultVop1, kDefaultVop2, kDefaultVop3, kDefaultVop4};

// The numeric fields of the settings row, rounded to whole numbers as the controls hold them.
int intField(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? int(std::lround(t.number(i))) : 0;
}

bool boolField(const xbase::Table &t, const char *field, bool fallback = false)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? t.logical(i) : fallback;
}

// Fields missing from an older table are left out.
void setNumber(xbase::Table &t, const char *field, double value)
{
    if (const int i = t.fieldIndex(field); i >= 0)
        t.setNumber(i, value);
}

void setLogical(xbase::Table &t, const char *field, bool value)
{
    if (const int i = t.fieldIndex(field); i >= 0)
        t.setLogical(i, value);
}

void cancelEdit(xbase::Table &t)
{
    if (t.state() != xbase::Table::State::Browse)
        t.cancel();
}

QDate firstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

} // namespace

SettingsForm::SettingsForm(data::TDMform &dm, ShellSettings &shell, common::Messenger &messenger)
    : dm_(dm), shell_(shell), messenger_(messenger), list_(dm, table_)
{
}

SettingsForm::~SettingsForm()
{
    closeBaseList();
}

bool SettingsForm::load()
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("ZSETUP");
    if (!dm_.OpenApDBF(dm_.TableSet, r).ok())
        return false;
    SettingsValues v;
    try {
        xbase::Table &t = *dm_.TableSet.get();
        t.goTop();
        if (t.eof()) {
            messenger_.ErrorBox(nullptr, QStringLiteral("В таблице установок ZSETUP нет записи"));
            return false;
        }
        for (int k = 0; k < 4; ++k) {
            const int code = intField(t, kVopFields[k]);
            v.vop[size_t(k)] = code == 0 ? kVopDefaults[k] : code;
        }
        v.VOPDEL = boolField(t, "VOPDEL");
        v.VOPFIND = boolField(t, "VOPFIND");
        hasIgnoreSt_ =
            data::CheckField(&t, QStringLiteral("IGNOREST"), QStringLiteral("L"), 0, 0) == 0;
        v.IGNOREST = hasIgnoreSt_ && boolField(t, "IGNOREST");
        PanelSettings &p = v.panel;
        p.PANELVIEW = intField(t, "PANELVIEW");
        p.CORNERS = boolField(t, "CORNERS", p.CORNERS);
        p.COLORBUT = boolField(t, "COLORBUT", p.COLORBUT);
        p.MSGBOLD = boolField(t, "MSGBOLD", p.MSGBOLD);
        p.TABDRAG = boolField(t, "TABDRAG", p.TABDRAG);
        p.COLORWIN = quint32(intField(t, "COLORWIN"));
        p.PANELOR = intField(t, "PANELOR");
        p.PANELHV = intField(t, "PANELHV");
        p.PANELLEN = intField(t, "PANELLEN");
        if (p.PANELLEN == 0)
            p.PANELLEN = kDefaultPanelLength;
        p.PANELH = intField(t, "PANELH");
        p.HINT = intField(t, "HINT") == 1 ? 1 : 0;
        p.CORNER = intField(t, "CORNER");
        if (p.CORNER < 0 || p.CORNER > 4 || p.HINT == 0)
            p.CORNER = 0;
        p.COLORHINT = quint32(intField(t, "COLORHINT"));
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QStringLiteral("Не могу прочитать установки ZSETUP: ") +
                                         QString::fromUtf8(e.what()));
        return false;
    }
    v.CLOSEMSG = shell_.askBeforeExit();
    values_ = v;
    stopMonth_ = stopMonthLimit();
    if (list_.open())
        readStartFlags();
    stored_ = values_;
    return true;
}

QString SettingsForm::vopName(const QString &typed)
{
    const int code = codeOf(typed);
    return code == 0 ? QString() : data::NameVOP(dm_, code, false);
}

int SettingsForm::codeOf(const QString &typed)
{
    bool ok = false;
    const int code = typed.trimmed().toInt(&ok);
    return ok && code > 0 ? code : 0;
}

void SettingsForm::setHint(int hint)
{
    values_.panel.HINT = hint == 1 ? 1 : 0;
    if (!cornerEnabled(values_.panel.HINT))
        values_.panel.CORNER = 0;
}

// ---- the base list ----

std::vector<BaseEntry> SettingsForm::bases()
{
    return list_.entries();
}

bool SettingsForm::askFlagForced()
{
    return list_.count() >= 2;
}

bool SettingsForm::deleteEnabled()
{
    return list_.count() >= 2;
}

void SettingsForm::applyBaseCountRule()
{
    if (askFlagForced())
        values_.startFlags[0] = true;
}

bool SettingsForm::removeBase(uint32_t recno)
{
    if (!deleteEnabled() || !list_.remove(recno))
        return false;
    applyBaseCountRule();
    return true;
}

void SettingsForm::readStartFlags()
{
    const std::vector<BaseEntry> all = list_.entries();
    if (all.empty())
        return;
    for (int k = 0; k < 4; ++k)
        values_.startFlags[size_t(k)] = list_.positionFlag(k + 1);
    applyBaseCountRule();
}

void SettingsForm::closeBaseList()
{
    list_.close();
}

// ---- the edit-stop month ----

QDate SettingsForm::stopMonthLimit() const
{
    return firstOfMonth(common::PayMonthDate(QStringLiteral("min"))).addMonths(-1);
}

void SettingsForm::raiseStopMonth()
{
    if (canRaiseStopMonth())
        stopMonth_ = stopMonth_.addMonths(1);
}

void SettingsForm::lowerStopMonth()
{
    stopMonth_ = stopMonth_.addMonths(-1);
}

// ---- saving ----

SettingsSaveResult SettingsForm::save()
{
    SettingsSaveResult result;
    QString error;
    result.settingsWritten = writeSettingsRow(error);
    if (!result.settingsWritten) {
        messenger_.ErrorBox(nullptr, QStringLiteral("Программные настройки не записаны: ") + error);
        return result;
    }
    stored_ = values_;
    result.flagsWritten = !baseListOpen() || writeStartFlags(error);
    if (!result.flagsWritten)
        messenger_.ErrorBox(nullptr, QStringLiteral("Программные настройки записаны, но флаги "
                                                    "запуска в списке информационных баз не "
                                                    "записаны: ") +
                                         error);
    return result;
}

bool SettingsForm::writeSettingsRow(QString &error)
{
    if (!dm_.TableSet.isOpen()) {
        error = QStringLiteral("таблица установок ZSETUP закрыта");
        return false;
    }
    xbase::Table &t = *dm_.TableSet.get();
    const SettingsValues &v = values_;
    const PanelSettings &p = v.panel;
    try {
        t.goTop();
        t.edit();
        for (int k = 0; k < 4; ++k)
            setNumber(t, kVopFields[k], v.vop[size_t(k)]);
        setLogical(t, "VOPDEL", v.VOPDEL);
        setLogical(t, "VOPFIND", v.VOPFIND);
        if (hasIgnoreSt_)
            setLogical(t, "IGNOREST", v.IGNOREST);
        setLogical(t, "CLOSEMSG", v.CLOSEMSG);
        setNumber(t, "PANELVIEW", p.PANELVIEW);
        setLogical(t, "CORNERS", p.CORNERS);
        setLogical(t, "COLORBUT", p.COLORBUT);
        setLogical(t, "MSGBOLD", p.MSGBOLD);
        setNumber(t, "COLORWIN", p.COLORWIN);
        setLogical(t, "TABDRAG", p.TABDRAG);
        setNumber(t, "PANELOR", p.PANELOR);
        setNumber(t, "PANELHV", p.PANELHV);
        setNumber(t, "PANELLEN", p.PANELLEN);
        setNumber(t, "PANELH", p.PANELH);
        setNumber(t, "HINT", p.HINT);
        setNumber(t, "CORNER", p.CORNER);
        setNumber(t, "COLORHINT", p.COLORHINT);
        t.post();
        return true;
    } catch (const std::exception &e) {
        cancelEdit(t);
        error = QString::fromUtf8(e.what());
        return false;
    }
}

bool SettingsForm::writeStartFlags(QString &error)
{
    QString flags = list_.flags().leftJustified(10, QLatin1Char('0'), true);
    for (int k = 0; k < 4; ++k)
        flags[k] = values_.startFlags[size_t(k)] ? QLatin1Char('1') : QLatin1Char('0');
    try {
        list_.setFlags(flags);
        return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace app
