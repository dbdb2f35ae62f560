// An employee's data from the start of the year ("Ввод данных с начала года"), month by month
// up to the month before the pay month: the counts of children, dependants and disabled
// dependants and the single-parent mark of his ARCHIV row of the month, and three archive
// amounts (taxable income of ZSETUP.VOP4, 100 when 0; material aid 122; income tax 302). The
// window TFormStartDohod is a thin view over it; the tests drive it headless.
//
// Only open months (the year and month before the pay month) are read and written. A change the
// user makes marks the data modified, whatever the month or box; with "Переносить данные" a
// count or the mark of January to November is copied into every later open month, with
// "Переносить начисления" the taxable income likewise. The logic keeps its own employee and
// refuses to save for a number SPRRAB lacks; a save stopped half way names the month and keeps
// the values and the modified mark, and saving again completes it. A save that changes a month
// of the pay month's year marks the employee for recalculation: his tax reads those months.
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

class YearStart
{
public:
    static constexpr int kMonths = 12;
    static constexpr int kCounts = 3;  // CHILDS, KOLIJD, KOLIJDINV
    static constexpr int kAmounts = 3; // taxable income, material aid, income tax

    struct Month
    {
        std::array<int, kCounts> counts{};
        bool onePar = false;
        std::array<double, kAmounts> amounts{};
    };

    YearStart(data::TDMform &dm, common::Messenger &messenger);

    // Opens on the employee of `tnText` (the data module's CurrentKey) and the pay month's year.
    // False when the archive cannot be opened or ARCHIV lacks one of the fields (shown:
    // "Поле CHILDS Поле отсутствует в архиве").
    bool open(const QString &tnText);

    int year() const { return year_; }
    int maxYear() const;
    qint64 employee() const { return tn_; }
    QString employeeName() const { return name_; }
    // The payment types of the three amounts.
    int amountVop(int k) const { return vops_[size_t(k)]; }

    // Month m (0 January to 11 December) of the year is before the pay month.
    bool monthOpen(int m) const;
    const Month &month(int m) const { return months_[size_t(m)]; }

    bool copyData() const { return copyData_; }
    bool copyAmounts() const { return copyAmounts_; }
    void setCopyData(bool on) { copyData_ = on; }
    void setCopyAmounts(bool on) { copyAmounts_ = on; }

    // What the user changes in an open month.
    void setCount(int m, int k, int value);
    void setOnePar(int m, bool on);
    void setAmount(int m, int k, double value);

    bool modified() const { return modified_; }

    // LoadYearData for another year (the window asks mayLeave first).
    void setYear(int year);
    PayEntries::Selected selectEmployee(const QString &tnText, bool withMessages,
                                        QObject *control = nullptr);
    // Before the year or the employee changes, and on closing: "Хотите сохранить внесенные
    // изменения?" while changes are unsaved. False when the values must stay.
    bool mayLeave(QObject *control = nullptr);
    // SaveYearData ("Записать"): every open month, January to December. False when it stopped
    // (the message named the month; the values and the modified mark stay).
    bool save(QObject *control = nullptr);

    static const char *const kCountFields[kCounts];

private:
    void load();
    void markModified();
    bool changesPayYear();

    data::TDMform &dm_;
    common::Messenger &messenger_;
    MonthAmounts store_;
    std::array<int, kAmounts> vops_{100, 122, 302};
    int year_ = 0;
    qint64 tn_ = 0;
    QString name_;
    std::array<Month, kMonths> months_{};
    bool copyData_ = true;
    bool copyAmounts_ = false;
    bool loaded_ = false;
    bool modified_ = false;
};

} // namespace payroll
