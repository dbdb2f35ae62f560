// A month added by hand to an employee's archive ("Новый месяц архива"): his ARCHIV row of a
// month before the pay month, empty (his number, the month and his name) or as a copy of another
// of his months through the engine's record image (memo texts copied, never shared). The
// month's ZARARC rows are never copied. The window TFormArchivTnIns is a thin view over it.
//
// The year is four digits from 1900 to the pay month's year ("Год задан неверно!!!" otherwise):
// another length would make a month key that the comparison with the pay month lets through
// and MES cuts to a wrong month. The month is sought again under ARCHIV's header lock, so two
// workstations never add one month twice. A month of the pay month's year marks the employee
// for recalculation before it is written: his tax reads that year's months.
#pragma once

#include "data/table_object.h"

#include <QChar>
#include <QString>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

class ArchiveMonthAdd
{
public:
    ArchiveMonthAdd(data::TDMform &dm, common::Messenger &messenger);
    ~ArchiveMonthAdd();
    ArchiveMonthAdd(const ArchiveMonthAdd &) = delete;
    ArchiveMonthAdd &operator=(const ArchiveMonthAdd &) = delete;

    // A month of employee tn, mode 'n' empty or 'c' a copy of the ARCHIV row sourceRecNo. Clears
    // the hand-over NewArchivRecNo. False when ARCHIV cannot be read (shown).
    bool open(qint64 tn, uint32_t sourceRecNo, QChar mode);

    QChar mode() const { return mode_; }
    qint64 employee() const { return tn_; }
    // "Новый месяц архива " + his name, with " : копия" for a copy.
    QString caption() const { return caption_; }
    // FillNewMonth: the year and month (1 to 12) the fields start with: the pay month's.
    int startYear() const;
    int startMonth() const;

    // "Сохранить": the refusals point at yearControl (the year) or button (the rest). The new
    // row's record number, also left in NewArchivRecNo; 0 when refused (the message was shown).
    uint32_t save(const QString &yearText, int month, QObject *yearControl = nullptr,
                  QObject *button = nullptr);

    static QString BadYearMessage(); // "Год задан неверно!!!"

private:
    uint32_t append(const std::string &mes);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    data::TableObject archiv_;
    QChar mode_ = QLatin1Char('n');
    qint64 tn_ = 0;
    uint32_t source_ = 0;
    QString caption_;
};

} // namespace payroll
