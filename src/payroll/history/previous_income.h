// The income an employee had at his previous employer, month by month over three calendar
// years (36 months from 1 January of the year 24 months before the pay month), entered as
// archive amounts of one payment type (ZSETUP.VOP3, 296 when 0). The window "Ввод доходов с
// предыдущего места работы" is a thin view over it; the tests drive it headless.
//
// Only the months before the pay month are written: month closing replaces an employee's
// ZARARC rows of the month it closes, so an amount saved for the pay month or a later one
// would be lost without a word. Those months are shown and never written.
//
// The logic keeps its own employee: it seeks SPRRAB by its own number before saving and refuses
// with "Не найден табельный номер " when he is not there. A save that stops half way (a locked
// row) names the month and keeps the values and the modified mark; saving again writes the
// rest. A save that changes a month of the pay month's year marks the employee for
// recalculation: the year's income is part of his tax.
#pragma once

#include "payroll/entries/pay_entries.h"
#include "payroll/history/month_amount.h"

#include <QDate>
#include <QString>

#include <array>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

class PreviousIncome
{
public:
    static constexpr int kMonths = 36;

    PreviousIncome(data::TDMform &dm, common::Messenger &messenger);

    // Opens on the employee of `tnText` (the data module's CurrentKey). False when the archive
    // tables cannot be opened (shown).
    bool open(const QString &tnText);

    int vop() const { return vop_; }
    int year() const { return year_; }
    qint64 employee() const { return tn_; }
    QString employeeName() const { return name_; }

    // Month n (0 to 35): its first day, its label ("Январь 2010 года"), whether it is written.
    QDate monthAt(int n) const { return QDate(year_, 1, 1).addMonths(n); }
    QString monthLabel(int n) const;
    bool editable(int n) const;
    double amount(int n) const { return amounts_[size_t(n)]; }
    // A box changed: the amount of an editable month; the modified mark once loaded.
    void setAmount(int n, double value);
    // The sum of year k (0 to 2) and its label "ИТОГО за 2010г.".
    double yearTotal(int k) const;
    QString totalLabel(int k) const;

    bool modified() const { return modified_; }

    // The box above or below month n: Up from the first month of a year goes to its last, Down
    // from the 36th to the first.
    static int MonthAbove(int n);
    static int MonthBelow(int n);

    // The year spinner: the months of that year and the two after it, read again; a box whose
    // value changes marks the window modified (the window asks mayLeaveMonths first).
    void setYear(int year);
    // Found: the months are this employee's now; NotFound: nothing changed (with messages:
    // "Не найден табельный номер " + text).
    using Selected = PayEntries::Selected;
    Selected selectEmployee(const QString &tnText, bool withMessages, QObject *control = nullptr);

    // Before the year or the employee changes: while changes are unsaved, "Хотите сохранить
    // внесенные изменения?" with "Да" (saves), "Нет" (drops them) and "Отмена". False when the
    // change must not happen (cancelled, or the save failed).
    bool mayLeaveMonths(QObject *control = nullptr);
    // "Записать": every editable month in order. False when it stopped (the message was shown;
    // the values and the modified mark stay).
    bool save(QObject *control = nullptr);

private:
    void fill();
    bool changesPayYear();

    data::TDMform &dm_;
    common::Messenger &messenger_;
    MonthAmounts store_;
    int vop_ = 296;
    int year_ = 0;
    qint64 tn_ = 0;
    QString name_;
    std::array<double, kMonths> amounts_{};
    bool loaded_ = false;
    bool modified_ = false;
};

} // namespace payroll
