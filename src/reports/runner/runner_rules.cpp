/*
 * Works out which period and which employees a run covers. Month keys are texts of the form
 * YYYYMM; InitialPeriod proposes the bounds, the quick choices and setters change them in place,
 * and ReadPeriodKeys turns the final input into keys and dates. On the employee side the chosen
 * key text becomes a KeyMode, which decides both what FillKeyList loads and which number
 * PassesKeyFilter compares.
 */
#include "reports/runner/runner_rules.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"

#include "common/dates.h"
#include "common/month_presets.h"
#include "common/text_routines.h"
#include "data/lookups.h"
#include "data/table_fields.h"

#include <algorithm>

namespace reports {

namespace {

// The empty date counts as absent just like an invalid one.
bool stored(const QDate &date)
{
    return date.isValid() && date != common::EmptyDate();
}

int yearOf(const QString &key)
{
    return key.left(4).toInt();
}

int monthOf(const QString &key)
{
    return key.mid(4, 2).toInt();
}

// Zero padding keeps the parts at the fixed places yearOf and monthOf read: 2024 and 3 give
// "202403".
QString monthKey(int year, int month)
{
    return QStringLiteral("%1%2")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace

// NOWDATE overrides the stored dates and takes the whole pay month. Otherwise each bound is
// replaced on its own; one without a stored date keeps the pay month as its key and today as its
// date.
RunnerPeriod InitialPeriod(const ReportDefinition &def, const QString &payMonth, const QDate &today)
{
    RunnerPeriod p{payMonth, payMonth, today, today};
    if (def.NOWDATE) {
        p.fromDate = common::KeyToDate(payMonth, QStringLiteral("min"));
        p.toDate = common::KeyToDate(payMonth, QStringLiteral("max"));
        return p;
    }
    if (stored(def.DAT1)) {
        p.fromKey = common::DateToKey(false, def.DAT1);
        p.fromDate = def.DAT1;
    }
    if (stored(def.DAT2)) {
        p.toKey = common::DateToKey(false, def.DAT2);
        p.toDate = def.DAT2;
    }
    return p;
}

const QStringList &QuickChoiceCaptions()
{
    return common::MonthPresetCaptions();
}

void QuickMonthChoice(int item, int year, QString &fromKey, QString &toKey)
{
    if (item < 0 || item >= kQuickChoiceCount)
        return;
    // A span of months 1 to 3 in 2024 gives "202401" and "202403"; an item out of range has
    // already returned with both keys untouched.
    const auto [first, last] = common::MonthPresetSpan(item);
    fromKey = monthKey(year, first);
    toKey = monthKey(year, last);
}

void QuickDayChoice(int item, QDate &from, QDate &to)
{
    if (item < 0 || item >= kQuickChoiceCount || !from.isValid())
        return;
    // The year of the first day rules both ends, so it is read before that date is overwritten;
    // the old year of the last day is dropped.
    const int year = from.year();
    const auto [first, last] = common::MonthPresetSpan(item);
    from = QDate(year, first, 1);
    to = QDate(year, last, common::DaysInMonth(last, year));
}

// The end being edited wins (1 is the first, anything else the last) and the other follows only if
// its year is now on the wrong side. With "202311" to "202402", setting the first year to 2024
// gives "202411" and leaves "202402", the case the final call is for.
void SetPeriodYear(int which, int year, QString &fromKey, QString &toKey)
{
    year = std::clamp(year, kFirstYear, kLastYear);
    if (which == 1) {
        fromKey = monthKey(year, monthOf(fromKey));
        if (yearOf(toKey) < year)
            toKey = monthKey(year, monthOf(toKey));
    } else {
        toKey = monthKey(year, monthOf(toKey));
        if (yearOf(fromKey) > year)
            fromKey = monthKey(year, monthOf(fromKey));
    }
    // Within one year the months may now be the wrong way round.
    common::ShiftPeriod(which, 0, fromKey, toKey);
}

void SetPeriodMonth(int which, int month, QString &fromKey, QString &toKey)
{
    month = std::clamp(month, 1, 12);
    if (which == 1)
        fromKey = monthKey(yearOf(fromKey), month);
    else
        toKey = monthKey(yearOf(toKey), month);
    // A shift of zero months, made for the order of the two ends as in SetPeriodYear.
    common::ShiftPeriod(which, 0, fromKey, toKey);
}

// Only the last day moves; when either date is invalid nothing changes.
void KeepDayOrder(const QDate &from, QDate &to)
{
    if (from.isValid() && to.isValid() && from > to)
        to = from;
}

RunnerPeriod ReadPeriodKeys(bool dayMode, const QString &monthFrom, const QString &monthTo,
                            const QDate &dayFrom, const QDate &dayTo)
{
    // Month mode returns null dates, so only the keys can be used then.
    if (!dayMode)
        return {monthFrom.left(6), monthTo.left(6), {}, {}};
    return {common::DateToKey(false, dayFrom), common::DateToKey(false, dayTo), dayFrom, dayTo};
}

QStringList KeyChoices(const ReportDefinition &def)
{
    // This kind ignores the three key flags.
    if (KindOf(def.ID_OT) == ReportKind::SPI)
        return {kKeyEnterprise};
    QStringList keys;
    if (def.KEY_1 == 1)
        keys << kKeyEnterprise;
    if (def.KEY_2 == 1)
        keys << kKeyDepartment;
    if (def.KEY_3 == 1)
        keys << kKeyEmployee;
    // Keeps the result from being empty, so there is always a key to choose.
    if (keys.isEmpty())
        keys << kKeyEnterprise;
    return keys;
}

// An unknown or empty text means the whole enterprise, that is, no filtering.
KeyMode KeyModeOf(const QString &keyText)
{
    if (keyText == kKeyDepartment)
        return KeyMode::Department;
    if (keyText == kKeyEmployee)
        return KeyMode::Employee;
    return KeyMode::Enterprise;
}

bool RunsForOneEmployee(bool algorithm, const QStringList &offeredKeys)
{
    // The size is tested first because front() on an empty list is undefined.
    return algorithm && offeredKeys.size() == 1 &&
           KeyModeOf(offeredKeys.front()) == KeyMode::Employee;
}

// Employee mode gives one checked item from the current TableSR row, while departments start
// unchecked and pass nobody until they are checked. A closed table or a failed read gives an empty
// list that keeps its mode, so the filter then lets nobody through.
KeyList FillKeyList(data::TDMform &dm, const QString &keyText)
{
    namespace d = data::detail;
    KeyList list;
    list.mode = KeyModeOf(keyText);
    if (list.mode == KeyMode::Employee) {
        if (!dm.TableSR.isOpen())
            return list;
        try {
            const qint64 tn = d::intOf(*dm.TableSR.get(), "TN");
            list.items.push_back({data::pFio(dm, 0), tn, true});
        } catch (const std::exception &e) {
            d::reportError(dm, e);
        }
        return list;
    }
    if (list.mode != KeyMode::Department)
        return list;
    d::ScratchTable book(dm, "SPRONE", "ONE_3");
    if (!book.isOpen())
        return list;
    try {
        xbase::Table &t = *book;
        const std::string id = common::PadRight(QStringLiteral("NC"), 15).toStdString();
        // Equal bounds limit the walk to the entries filed under this one key.
        t.setScope(id, id);
        const int npp = d::fieldOf(t, "NPP");
        const int name = d::fieldOf(t, "NAME");
        for (t.goTop(); !t.eof(); t.skip(1))
            list.items.push_back(
                {QString::fromStdString(t.text(name)).trimmed(), qint64(t.number(npp)), false});
    } catch (const std::exception &e) {
        d::reportError(dm, e);
        // Drops the departments read before the error, so a partial list is not offered as
        // complete.
        list.items.clear();
    }
    return list;
}

bool PassesKeyFilter(const KeyList &keys, qint64 department, qint64 tn)
{
    if (keys.mode == KeyMode::Enterprise)
        return true;
    const qint64 wanted = keys.mode == KeyMode::Department ? department : tn;
    return std::any_of(keys.items.begin(), keys.items.end(),
                       [wanted](const KeyItem &i) { return i.checked && i.value == wanted; });
}

// Tests the row TableSR stands on, so the table must already be positioned on the employee.
// Enterprise mode is answered before the table is needed.
bool PassesKeyFilter(const KeyList &keys, data::TDMform &dm)
{
    if (keys.mode == KeyMode::Enterprise)
        return true;
    if (!dm.TableSR.isOpen())
        return false;
    const xbase::Table &t = *dm.TableSR.get();
    return PassesKeyFilter(keys, data::detail::intOf(t, "NC"), data::detail::intOf(t, "TN"));
}

} // namespace reports
