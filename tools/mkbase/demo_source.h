// The demonstration base: the empty base's source plus the rows of base/demo/ and the closed
// months of the year, generated from them.
//
// base/demo/<FOLDER>/<NAME>.rows adds rows to the table of that folder and name; a file whose
// first line is "@replace" takes the place of the table's own rows (the settings row, the
// parameters). base/demo/archive-timesheet.md lists the days and hours of closed months that
// differ from the calendar's norm. From the employees, the calendars and the pay month of the
// settings, the months of the year before the pay month are computed by the base's own pay
// rules (demo_payroll.h) and written as the month closing would have left them: ARCHIV and
// ZARARC rows, each month paid out in full; the pay month gets its advance in ZARVX.
#pragma once

#include "base_source.h"
#include "demo_payroll.h"

#include <filesystem>
#include <vector>

namespace mkbase {

// Adds the demonstration rows to a loaded and checked base source. Throws SourceError, naming
// the file and line, for a rows file without its table or a value that does not fit.
void addDemoRows(BaseSource &base, const std::filesystem::path &demoRoot);

// One month of an employee's year as the base's rules compute it.
struct DemoMonth
{
    int month = 0;
    int den = 0;
    double chas = 0;
    double advance = 0;             // deducted in the month before the calculation
    std::vector<demo::PayRow> rows; // the main calculation's rows
    double toPay = 0;               // accruals minus deductions, the advance included
};

// The months from January to the pay month of the employee `tn` of a source that has the demo
// rows: closed months with their timesheets, the pay month with the employee's own timesheet.
// Empty when there is no such employee.
std::vector<DemoMonth> demoYear(const BaseSource &base, const std::filesystem::path &demoRoot,
                                int tn);

} // namespace mkbase
