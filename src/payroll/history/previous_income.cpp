/*
 * Keeps one employee's 36 monthly amounts in memory between the archive and the window. open
 * settles the payment type, the first year and the number before fill reads the amounts; setAmount
 * then changes them in memory only, and save writes the editable ones back. setYear and
 * selectEmployee read other months over what is held, so mayLeaveMonths has to be asked before
 * them.
 */
#include "payroll/history/previous_income.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "payroll/history/archive_keys.h"
#include "payroll/history/employee_lookup.h"
#include "payroll/history/unsaved_changes.h"

namespace payroll {

PreviousIncome::PreviousIncome(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), store_(dm)
{
}

bool PreviousIncome::open(const QString &tnText)
{
    loaded_ = modified_ = false;
    if (!store_.isOpen())
        return false;
    vop_ = SettingsVop(dm_, "VOP3", 296);
    // With a bound in March 2012 this gives 2010, so the months run from January 2010 to December
    // 2012 and those up to February 2012 (n = 25) are editable.
    year_ = common::PayMonthBound(QStringLiteral("min")).addMonths(-24).year();
    tn_ = common::TextToInt(tnText);
    name_ = data::FindSR(dm_, tn_) ? data::pFio(dm_, 0) : QString();
    // loaded_ is still false here, so the first reading does not count as a change.
    fill();
    loaded_ = true;
    return true;
}

QString PreviousIncome::monthLabel(int n) const
{
    return common::DateToText(7, monthAt(n));
}

bool PreviousIncome::editable(int n) const
{
    return monthAt(n) < common::PayMonthBound(QStringLiteral("min"));
}

void PreviousIncome::setAmount(int n, double value)
{
    // The range test comes first because amounts_ is indexed without a check; an equal value
    // leaves the modified mark alone.
    if (n < 0 || n >= kMonths || !editable(n) || amounts_[size_t(n)] == value)
        return;
    amounts_[size_t(n)] = value;
    if (loaded_)
        modified_ = true;
}

double PreviousIncome::yearTotal(int k) const
{
    double sum = 0;
    for (int n = 12 * k; n < 12 * (k + 1); ++n)
        sum += amounts_[size_t(n)];
    return sum;
}

QString PreviousIncome::totalLabel(int k) const
{
    return QStringLiteral("ИТОГО за %1г.").arg(year_ + k);
}

// Up stays within its year, 12 going to 23, while MonthBelow runs on from 11 to 12, January of the
// next year.
int PreviousIncome::MonthAbove(int n)
{
    return n % 12 == 0 ? n + 11 : n - 1;
}

int PreviousIncome::MonthBelow(int n)
{
    return (n + 1) % kMonths;
}

// Every box is read again; once the window is loaded, a box whose value this changes marks it
// modified, as typing would.
void PreviousIncome::fill()
{
    for (int n = 0; n < kMonths; ++n) {
        const double stored = store_.MonthAmount(tn_, vop_, monthAt(n));
        if (loaded_ && stored != amounts_[size_t(n)])
            modified_ = true;
        amounts_[size_t(n)] = stored;
    }
}

void PreviousIncome::setYear(int year)
{
    if (year == year_)
        return;
    year_ = year;
    fill();
}

PreviousIncome::Selected PreviousIncome::selectEmployee(const QString &tnText, bool withMessages,
                                                        QObject *control)
{
    qint64 tn = tn_;
    const Selected found = LookUpEmployee(dm_, messenger_, tnText, withMessages, control, tn);
    if (found != Selected::Found)
        return found;
    name_ = data::pFio(dm_, 0);
    // Typing the same number again refreshes the name but keeps the unsaved amounts.
    if (tn != tn_) {
        tn_ = tn;
        fill();
    }
    return Selected::Found;
}

bool PreviousIncome::mayLeaveMonths(QObject *control)
{
    return MayDropChanges(messenger_, control, modified_, [&] { return save(control); });
}

// Whether an editable month of the pay year shows another amount than the one stored.
bool PreviousIncome::changesPayYear()
{
    for (int n = 0; n < kMonths; ++n)
        if (editable(n) && InPayYear(common::DateToKey(true, monthAt(n))) &&
            store_.MonthAmount(tn_, vop_, monthAt(n)) != amounts_[size_t(n)])
            return true;
    return false;
}

bool PreviousIncome::save(QObject *control)
{
    // Marked before the months are written and again after, as the year's opening data are.
    const bool marks = changesPayYear();
    // marks has to be worked out before the loop below: once the months are written, the store and
    // amounts_ agree and no change would be found.
    if (marks && !data::MarkForRecalculation(dm_, {tn_}))
        return false;
    for (int n = 0; n < kMonths; ++n) {
        if (!editable(n))
            continue;
        try {
            store_.SaveMonthAmount(tn_, vop_, amounts_[size_t(n)], monthAt(n));
        } catch (const std::exception &e) {
            messenger_.ErrorBox(control, monthLabel(n) + QStringLiteral(": ") +
                                             QString::fromStdString(e.what()));
            // Months before this one stay written and modified_ stays set, so the next save goes
            // through them all again.
            return false;
        }
    }
    if (marks)
        data::MarkForRecalculation(dm_, {tn_});
    modified_ = false;
    return true;
}

} // namespace payroll
