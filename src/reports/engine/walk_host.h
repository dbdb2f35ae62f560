// What the walks of a run ask of the run around them: the gauge and status line, letting events
// through, the user's stop request, the key filter of the runner window and the code run for
// each employee. The run implements it over its window (or headless); tests script it.
#pragma once

#include <QString>

namespace reports {

class WalkHost
{
public:
    virtual ~WalkHost() = default;

    // A walk starts: the gauge's maximum.
    virtual void StartGauge(int maximum) = 0;
    // Status panel 1.
    virtual void ShowStatus(const QString &text) = 0;
    // Before each employee of a walk over the driving table: when a stop was requested the
    // user is asked; false when he confirmed it, and the walk ends at once, without output.
    // Otherwise the employee is counted: events are let through, the gauge moves to `counted`
    // and the time estimate is shown.
    virtual bool NextEmployee(int counted) = 0;
    // Whether the current employee passes the runner window's key (enterprise, departments,
    // personnel numbers).
    virtual bool PassesKeyFilter() = 0;
    // For the current employee: the status line ("ТабНом=" and the number) and the
    // definition's code for each employee (FORMULA).
    virtual void RunEmployeeCode() = 0;
    // Each output row: events, gauge and time estimate.
    virtual void NextOutputRow(int counted) = 0;
};

} // namespace reports
