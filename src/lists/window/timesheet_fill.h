// The timesheet's bulk fill: one number written into one field of every employee who qualifies
// (by department and by the calculation mark), kept apart from its window so that tests drive
// it headless. Every row written is posted at once under its record lock and marks its employee
// for calculation, as a typed timesheet cell does; a record another workstation holds, or the
// user's stop, ends the run there and the rows written so far stay. Days and hours worked (DEN,
// CHAS) go only to the days an employee is employed in the pay month, by the month closing's rule
// (lang::TimesheetByDates): none to one dismissed before it, no more than that rule gives to one
// hired or dismissed inside it.
#pragma once

#include <QString>

#include <vector>

namespace common {
class ProgressSink;
}
namespace data {
class TDMform;
}

namespace lists {

struct FillDepartment
{
    QString name;
    qint64 code = 0;
};

// The field to fill as the field dictionary describes it.
struct FillField
{
    QString name; // as asked for
    bool found = false;
    QString stored;  // FIELD_NAME, trimmed
    QString caption; // FIELD_MSG, trimmed
    QChar type;
    int width = 0;
    int decimals = 0;
    // Not to be changed from the timesheet: the personnel number, or a column the layout makes
    // read-only. One value written into every employee's would wipe them out.
    bool readOnly = false;
    // Only numbers and characters take the value: a date or logical field cannot hold a number.
    bool fillable() const
    {
        return found && !readOnly &&
               (type == QLatin1Char('N') || type == QLatin1Char('F') || type == QLatin1Char('C'));
    }
};

// Whom the value goes to.
struct FillChoice
{
    bool allDepartments = true;
    std::vector<qint64> ticked; // department codes, when not all
    bool onlyCalculated = true; // only employees with YES_RAS
};

// Whether a row of the employee table takes the value. Group rows never do.
bool FillQualifies(const FillChoice &choice, bool group, bool yesRas, qint64 department);

// The value's shortest text with "." as the separator: 8 as "8", 1.5 as "1.5".
QString FillValueText(double value);

class TimesheetFill
{
public:
    explicit TimesheetFill(data::TDMform &dm) : dm_(dm) {}

    // The departments of book NC in name order; empty when the book cannot be read (told).
    std::vector<FillDepartment> Departments();
    // The employee table's field of that name in the field dictionary; `readOnly` for a column
    // the timesheet does not let be typed into (TN always is).
    FillField Describe(const QString &fieldName, bool readOnly = false);
    // What the caption edit shows for the field.
    static QString CaptionText(const FillField &field);
    // The question before the run.
    static QString Question(const FillField &field, double value);
    // Why the value cannot go into the field (its caption and width named): a number wider than
    // the field would stop the run at the first employee. Empty when it fits.
    static QString Unfit(const FillField &field, double value);

    struct Result
    {
        bool completed = false; // every row was looked at (false: stopped, the reason told)
        int written = 0;
    };
    // Walks the employee table writing the value; progress may be null.
    Result Run(const FillField &field, double value, const FillChoice &choice,
               common::ProgressSink *progress);

private:
    data::TDMform &dm_;
};

} // namespace lists
