/*
 * Holds one employee's twelve months of a year in months_ and moves them between the archive and
 * the window. open checks the archive's fields, then sets the payment types, the year and the
 * number that load reads by. The setters change memory only, and save writes the months back.
 * monthOpen decides throughout which months are read, changed, compared and written, so a closed
 * month stays at zero and is left alone in the archive.
 */
#include "payroll/history/year_start.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "payroll/history/archive_keys.h"
#include "payroll/history/employee_lookup.h"
#include "payroll/history/unsaved_changes.h"

namespace payroll {

// The position in this list is the index k of Month::counts; load, changesPayYear and save pair
// the two by it, so the order matters to setCount's callers.
const char *const YearStart::kCountFields[kCounts] = {"CHILDS", "KOLIJD", "KOLIJDINV"};

namespace {

const char *const kOneParField = "ONEPAR";

// Months count from 0 here and from 1 in QDate: m = 0 gives 1 January, m = 11 gives 1 December.
QDate monthDate(int year, int m)
{
    return QDate(year, m + 1, 1);
}

} // namespace

YearStart::YearStart(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), store_(dm)
{
}

bool YearStart::open(const QString &tnText)
{
    loaded_ = modified_ = false;
    if (!store_.isOpen())
        return false;
    // The counts and the mark are configured fields of the archive; without one of them the
    // months could not be kept.
    const xbase::Table *arc = store_.archiveTable();
    const struct
    {
        const char *name;
        const char *type;
    } needed[] = {{"CHILDS", "N"}, {"KOLIJD", "N"}, {"KOLIJDINV", "N"}, {kOneParField, "L"}};
    // The first field that fails the check ends the opening, before the year, the number or the
    // months are touched.
    for (const auto &f : needed) {
        const int code =
            data::CheckField(arc, QString::fromLatin1(f.name), QString::fromLatin1(f.type), 0, 0);
        if (code != 0) {
            messenger_.ErrorBox(nullptr, QStringLiteral("Поле ") + QString::fromLatin1(f.name) +
                                             QLatin1Char(' ') + common::StructureErrorText(code) +
                                             QStringLiteral(" в архиве"));
            return false;
        }
    }
    // Only the first payment type is configurable; the other two keep their initial values. It
    // must be set before load, which reads the amounts by vops_.
    vops_[0] = SettingsVop(dm_, "VOP4", 100);
    year_ = common::PayMonthYear();
    tn_ = common::TextToInt(tnText);
    name_ = data::FindSR(dm_, tn_) ? data::pFio(dm_, 0) : QString();
    copyData_ = true;
    copyAmounts_ = false;
    load();
    loaded_ = true;
    return true;
}

int YearStart::maxYear() const
{
    return common::PayMonthYear();
}

// The range test runs first, so an m outside 0 to 11 never reaches monthDate, and the setters rely
// on it before indexing months_. With the pay month March 2012, year 2012 has m = 0 and 1 open,
// 2011 has all twelve and 2013 has none.
bool YearStart::monthOpen(int m) const
{
    return m >= 0 && m < kMonths &&
           common::DateToKey(true, monthDate(year_, m)) < common::CurrentPayMonth();
}

// LoadYearData: every month cleared, the open ones read; nothing is copied forward and the
// modified mark is left as it is.
void YearStart::load()
{
    for (int m = 0; m < kMonths; ++m) {
        Month &month = months_[size_t(m)];
        // Cleared before the open test, so a month that is closed in the new year does not keep
        // the values of the year shown before.
        month = Month{};
        if (!monthOpen(m))
            continue;
        const QDate date = monthDate(year_, m);
        for (int k = 0; k < kCounts; ++k)
            month.counts[size_t(k)] =
                int(store_.ReadArchiveField(tn_, kCountFields[k], date).toDouble());
        const QVariant onePar = store_.ReadArchiveField(tn_, kOneParField, date);
        // A value that is not a Bool, such as an empty one, counts as no mark.
        month.onePar = onePar.typeId() == QMetaType::Bool && onePar.toBool();
        for (int k = 0; k < kAmounts; ++k)
            month.amounts[size_t(k)] = store_.MonthAmount(tn_, vops_[size_t(k)], date);
    }
}

void YearStart::markModified()
{
    if (loaded_)
        modified_ = true;
}

// Marks the data modified even when the value is the same. With copying on, the later open months
// lose their own count: if June is the pay month, setting March (m = 2) also overwrites April and
// May.
void YearStart::setCount(int m, int k, int value)
{
    if (!monthOpen(m) || k < 0 || k >= kCounts)
        return;
    months_[size_t(m)].counts[size_t(k)] = value;
    markModified();
    if (copyData_ && m < kMonths - 1)
        for (int j = m + 1; j < kMonths; ++j)
            if (monthOpen(j))
                months_[size_t(j)].counts[size_t(k)] = value;
}

// Follows copyData_ like the counts, not copyAmounts_.
void YearStart::setOnePar(int m, bool on)
{
    if (!monthOpen(m))
        return;
    months_[size_t(m)].onePar = on;
    markModified();
    if (copyData_ && m < kMonths - 1)
        for (int j = m + 1; j < kMonths; ++j)
            if (monthOpen(j))
                months_[size_t(j)].onePar = on;
}

void YearStart::setAmount(int m, int k, double value)
{
    if (!monthOpen(m) || k < 0 || k >= kAmounts)
        return;
    months_[size_t(m)].amounts[size_t(k)] = value;
    markModified();
    // Only the taxable income is carried forward; aid and tax differ month by month.
    if (k == 0 && copyAmounts_ && m < kMonths - 1)
        for (int j = m + 1; j < kMonths; ++j)
            if (monthOpen(j))
                months_[size_t(j)].amounts[0] = value;
}

void YearStart::setYear(int year)
{
    if (year == year_)
        return;
    year_ = year;
    load();
    // load leaves the mark as it is, so it is cleared here: the months now show what is stored.
    modified_ = false;
}

PayEntries::Selected YearStart::selectEmployee(const QString &tnText, bool withMessages,
                                               QObject *control)
{
    qint64 tn = tn_;
    const PayEntries::Selected found =
        LookUpEmployee(dm_, messenger_, tnText, withMessages, control, tn);
    if (found != PayEntries::Selected::Found)
        return found;
    name_ = data::pFio(dm_, 0);
    // For the same number only the name is refreshed; unsaved months and their mark survive.
    if (tn != tn_) {
        tn_ = tn;
        load();
        modified_ = false;
    }
    return PayEntries::Selected::Found;
}

bool YearStart::mayLeave(QObject *control)
{
    return MayDropChanges(messenger_, control, modified_, [&] { return save(control); });
}

// Whether what an open month of the pay year shows differs from what is stored.
bool YearStart::changesPayYear()
{
    // Compares with the store instead of trusting modified_, so a value typed and then typed back
    // causes no recalculation.
    for (int m = 0; m < kMonths; ++m) {
        const QDate date = monthDate(year_, m);
        if (!monthOpen(m) || !InPayYear(common::DateToKey(true, date)))
            continue;
        const Month &month = months_[size_t(m)];
        for (int k = 0; k < kCounts; ++k)
            if (store_.ReadArchiveField(tn_, kCountFields[k], date).toDouble() !=
                month.counts[size_t(k)])
                return true;
        // Read by the same rule as in load, so an empty stored mark does not pass for a change.
        const QVariant onePar = store_.ReadArchiveField(tn_, kOneParField, date);
        if ((onePar.typeId() == QMetaType::Bool && onePar.toBool()) != month.onePar)
            return true;
        for (int k = 0; k < kAmounts; ++k)
            if (store_.MonthAmount(tn_, vops_[size_t(k)], date) != month.amounts[size_t(k)])
                return true;
    }
    return false;
}

bool YearStart::save(QObject *control)
{
    // The employee is marked before the months are written and again after: a save that stops
    // half way (or another workstation's calculation that ran meanwhile) costs one more
    // calculation, never a tax computed from the old months.
    const bool marks = changesPayYear();
    // If this marking fails, nothing has been written yet and the save can simply be repeated.
    if (marks && !data::MarkForRecalculation(dm_, {tn_}))
        return false;
    for (int m = 0; m < kMonths; ++m) {
        if (!monthOpen(m))
            continue;
        const Month &month = months_[size_t(m)];
        const QDate date = monthDate(year_, m);
        try {
            for (int k = 0; k < kCounts; ++k)
                store_.WriteArchiveField(tn_, kCountFields[k], month.counts[size_t(k)], date);
            store_.WriteArchiveField(tn_, kOneParField, month.onePar, date);
            for (int k = 0; k < kAmounts; ++k)
                store_.SaveMonthAmount(tn_, vops_[size_t(k)], month.amounts[size_t(k)], date);
        } catch (const std::exception &e) {
            messenger_.ErrorBox(control, common::DateToText(7, date) + QStringLiteral(": ") +
                                             QString::fromStdString(e.what()));
            // What was written before the failure stays in the archive, even within this month;
            // the next save writes every open month again from January.
            return false;
        }
    }
    if (marks)
        data::MarkForRecalculation(dm_, {tn_});
    // Reached only after all open months are written; each earlier return keeps the mark, so
    // leaving the window's year or employee still asks.
    modified_ = false;
    return true;
}

} // namespace payroll
