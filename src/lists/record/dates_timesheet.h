// A hiring or dismissal date saved inside the pay month reaches the pay month's timesheet.
//
// The month closing fills the new month's timesheet (SPRRAB.DEN and CHAS) from the hiring and
// dismissal dates; a date entered while its month is already the pay month would otherwise leave
// the employee paid for the whole month, or, hired in it, for none. So when the save of an
// employee's card (DATP, DATU) or of a hiring or dismissal order ("Принят с" / "Уволен с",
// DAT1) moves such a date into the pay month, or out of it, the save asks "Заполнить табель ...
// по дате ...?" with the days and hours the closing's rule gives (lang::TimesheetByDates) and
// those the timesheet holds; "Да" writes them into the employee's row and marks him for
// recalculation. The timesheet is never changed without that question, so a row the user has
// corrected keeps its figures unless he says otherwise; nothing is asked when the row already
// holds them, nor for an order of an employee the directory lacks.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QObject;

namespace lang {
struct DatesTimesheet;
} // namespace lang

namespace xbase {
class Table;
} // namespace xbase

namespace data {
class TDMform;
class TableObject;
} // namespace data

namespace lists {

class RecordForm;

class DatesTimesheet
{
public:
    // Reads the dates the record stands on before the save (none for a new record).
    DatesTimesheet(data::TDMform &dm, const RecordForm &form, data::TableObject &table);

    // After the post of the row `recNo`: the question and, on "Да", the write. A write the
    // engine refuses (another workstation holds the row) is told; the saved record stays.
    void Offer(QObject *sender, int recNo);

private:
    // What sets the dates: the employee's own card, or an order that sets one end.
    enum class Source
    {
        None,
        Card,
        Hiring,
        Dismissal,
    };
    // The employee and the ends a saved row sets; an end the row does not set stays unset, an
    // empty date is an invalid one.
    struct Dates
    {
        qint64 tn = 0;
        std::optional<QDate> hired, dismissed;
    };
    std::optional<Dates> readDates(int recNo) const;
    // The ends this save changed that lie in the pay month now or did before, by name.
    QString changedEnds(const Dates &now) const;
    // The figures into the employee's row `sr` stands on, and his mark for recalculation;
    // throws what the engine refuses.
    static void write(xbase::Table &sr, const lang::DatesTimesheet &rule);

    data::TDMform &dm_;
    const RecordForm &form_;
    data::TableObject &table_;
    Source source_ = Source::None;
    std::optional<Dates> before_;
};

} // namespace lists
