// The pay rules of the base's own algorithms (memo/main_calc.prg and memo/advance.prg), written
// once more in C++ so that the demonstration base can carry closed months of the year that those
// algorithms would have produced: year-to-date tax, deductions and the advance of the pay month
// then come out of the archive as they would in a base that had been used all year.
//
// Every step keeps the order and the rounding of the algorithm text (amounts to kopecks, the
// tax and the advance to whole roubles, halves away from zero), so that the archive and a fresh
// calculation agree to the kopeck.
#pragma once

#include "base_source.h"

#include <map>
#include <string>
#include <vector>

namespace mkbase::demo {

// Payment types of the base (base/DBF/SPRVOP.rows).
enum Vop : int
{
    VopSalary = 110,
    VopHourly = 111,
    VopBonus = 120,
    VopRegional = 130,
    VopIncomeTax = 302,
    VopAdvance = 310,
    VopPayout = 320,
    VopUnion = 330,
    VopAlimony = 340,
};

// Day count from 30.12.1899, the language's date numbers; weekdays Monday = 1.
int dayNumber(const Date &d);
Date fromDayNumber(int n);
int daysInMonth(int year, int month);

// Work calendars of KALEN: the day length of a calendar and its own day rows; any other day has
// the day length on Monday to Friday and no hours at the weekend.
class WorkCalendar
{
public:
    explicit WorkCalendar(const TableSpec &kalen);
    double dayHours(int calendar, const Date &day) const;
    // Working days (hours above 0) and their hours from `from` to `to` inclusive.
    int workDays(int calendar, const Date &from, const Date &to) const;
    double workHours(int calendar, const Date &from, const Date &to) const;

private:
    std::map<int, double> dayLength_;
    std::map<std::pair<int, int>, double> days_; // (calendar, day number) -> hours
};

struct Employee
{
    int tn = 0;
    int nc = 0;
    double oklad = 0; // monthly salary, or the hourly rate when hourly
    bool hourly = false;
    double bonusPercent = 0;
    double regional = 0; // regional coefficient, none when not above 1
    int children = 0;
    bool nonResident = false;
    bool unionMember = false;
    double alimonyPercent = 0;
    int calendar = 1;
    Date hired;
    Date dismissed; // year 0 while he works
};

// The days of a month that month closing gives an employee's timesheet: from the later of the
// hiring and the month's first day to the earlier of the dismissal and its last day. `employed`
// is false for a month that begins after the dismissal: no timesheet and no calculation then.
struct WorkedSpan
{
    bool employed = false;
    Date from, to;
};
WorkedSpan workedSpan(const Employee &e, int year, int month);

// What the year has accumulated before the month being calculated.
struct YearToDate
{
    double incomeForLimit = 0; // NYEAR accruals, compared with the deduction limit
    double taxableIncome = 0;  // P13 accruals
    double deductions = 0;     // child deductions granted
    double taxWithheld = 0;    // income tax deducted
};

struct PayRow
{
    int vop = 0;
    double sm = 0;
    int den = 0;
    double chas = 0;
};

double childDeduction(int children);
// Tax for the year-to-date base of a resident at the progressive scale of 2025, not rounded.
double progressiveTax(double base);

// The advance of a month as memo/advance.prg computes it.
double advanceFor(const Employee &e, const WorkCalendar &cal, int year, int month);

// One month of the main calculation for the timesheet `den`/`chas`, with the advance already
// deducted in that month. Returns the rows in the order the algorithm writes them (the advance
// is not among them) and moves `ytd` past the month.
std::vector<PayRow> mainCalculation(const Employee &e, const WorkCalendar &cal, int year, int month,
                                    int den, double chas, YearToDate &ytd);

// Sum of accruals minus deductions of the rows plus a deducted advance: what is left to pay.
double amountToPay(const std::vector<PayRow> &rows, double advance);

} // namespace mkbase::demo
