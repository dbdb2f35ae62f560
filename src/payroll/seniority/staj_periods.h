// The length of service of the seniority window: periods of employment from a work record book,
// each ticked or not, their lengths and total (only ticked periods count), the date for
// sick-leave benefits, the check of a period about to be added, and the .stj files the periods
// are kept in.
//
// Both ends of a period are days worked: a period's length is CalcStaj from its start to the day
// after its end, so 01.01.2000 - 31.12.2000 is one year and a one-day period one day, and two
// adjacent periods add up to the period they split. Periods may not share a day.
//
// A .stj file is text in the Windows code page with CR LF line ends: "Записи о стаже " and the
// calculation date (dd.mm.yyyy) on its first line, then one line per period: start, " - ", end
// (dd.mm.yyyy each, columns 1-23), a blank and "X" when the period is ticked.
#pragma once

#include "common/dates.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class QObject;

namespace common {
class Messenger;
}

namespace payroll {

struct StajInterval
{
    QDate start;
    QDate end;
    bool ticked = true;
    bool operator==(const StajInterval &) const = default;
};

// The length of a period, both ends counted.
common::StajPeriod IntervalLength(const QDate &start, const QDate &end);
// "01.01.2000 - 31.12.2000 = 1 год, 0 месяцев, 0 дней": the list item of a period.
QString IntervalText(const StajInterval &interval);
// The calculation date moved back by the total: its months first (a day the target month lacks
// becomes its last day), then its days.
QDate SickLeaveDate(const common::StajPeriod &total, const QDate &calculationDate);

// The check of the period typed in the start and end fields.
struct IntervalCheck
{
    enum Verdict
    {
        BadDate,  // "Ошибка в дате"
        Reversed, // "Дата увольнения < даты поступления"
        Overlap,  // "Пересечение интервалов"
        Ok,       // the period's length
    };
    bool startValid = false;
    bool endValid = false;
    Verdict verdict = BadDate;
    QString text;
    bool canAdd() const { return verdict == Ok; }
};

// What a .stj file held.
struct StajFile
{
    QString calculationDate;     // dd.mm.yyyy; empty when the first line has no valid date
    QList<StajInterval> periods; // the valid lines, in file order
    QList<int> skippedLines;     // line numbers (the first line is 1) without two valid dates
};

// The first line's mark of a .stj file.
QString StajFileMark();       // "Записи о стаже"
QString BadStajFileMessage(); // "Неверный формат файла"
// The bytes of a .stj file.
QByteArray StajFileBytes(const QString &calculationDate, const QList<StajInterval> &periods);
// Reads the bytes of a .stj file; false when they do not begin with the mark.
bool ParseStajFile(const QByteArray &bytes, StajFile &out);
// A file name the employee's name can be saved under: "/" and control characters become "_".
QString StajFileName(const QString &name);

class StajPeriods
{
public:
    const QList<StajInterval> &periods() const { return periods_; }
    int count() const { return int(periods_.size()); }
    bool isEmpty() const { return periods_.isEmpty(); }

    IntervalCheck CheckInterval(const QString &startText, const QString &endText) const;
    // Adds the period typed (ticked) when its check allows it; false otherwise.
    bool Add(const QString &startText, const QString &endText);
    void setTicked(int index, bool ticked);
    // Removes the period; an index outside the list does nothing.
    void Remove(int index);
    void Clear() { periods_.clear(); }
    void Replace(const QList<StajInterval> &periods) { periods_ = periods; }

    int TickedCount() const;
    common::StajPeriod Total() const;

    // Writes the periods into `path` (a scratch file renamed over it, so a failed write leaves
    // an earlier file as it was). False with the message at `control`.
    bool SaveStajFile(const QString &path, const QString &calculationDate,
                      common::Messenger &messenger, QObject *control) const;
    // Reads the periods of `path` in place of the list. False, with the message, when the
    // file cannot be read or is no .stj file: the list is then as it was. Lines without two
    // valid dates are skipped and named in one information message. `calculationDate` gets
    // the file's date when it has a valid one.
    bool LoadStajFile(const QString &path, QString &calculationDate, common::Messenger &messenger,
                      QObject *control);

private:
    QList<StajInterval> periods_;
};

} // namespace payroll
