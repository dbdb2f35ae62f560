// The base's pay rules in C++, step for step as the algorithm texts compute them.
#include "demo_payroll.h"

#include "common/numbers.h"
#include "xbase/dbf_format.h"

#include <algorithm>
#include <stdexcept>

namespace mkbase::demo {

namespace {

double round2(double v)
{
    return common::RoundValue(2, v);
}

double round0(double v)
{
    return common::RoundValue(0, v);
}

int weekday(int dayNo) // Monday = 1 ... Sunday = 7; day 0 (30.12.1899) was a Saturday
{
    return ((dayNo + 5) % 7 + 7) % 7 + 1;
}

// Julian day number of 30.12.1899, day 0 of the base's day numbers.
constexpr int32_t kJulianDayZero = 2415019;

constexpr double kDeductionLimit = 450000;
constexpr double kUnionPercent = 1;
constexpr double kAdvancePercent = 40;

bool isAccrual(int vop)
{
    return vop < 300 && vop != VopIncomeTax;
}

} // namespace

int dayNumber(const Date &d)
{
    return xbase::julianDay(d.year, d.month, d.day) - kJulianDayZero;
}

Date fromDayNumber(int n)
{
    Date d;
    xbase::civilFromJulian(n + kJulianDayZero, d.year, d.month, d.day);
    return d;
}

int daysInMonth(int year, int month)
{
    return dayNumber({month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1}) -
           dayNumber({year, month, 1});
}

WorkCalendar::WorkCalendar(const TableSpec &kalen)
{
    const int nkal = kalen.fieldIndex("NKAL"), mes = kalen.fieldIndex("MES"),
              chas = kalen.fieldIndex("CHAS");
    for (const RowSpec &row : kalen.rows) {
        int calendar = 0;
        std::string key;
        double hours = 0;
        for (const auto &[name, value] : row.values) {
            if (name == kalen.fields[nkal].name)
                calendar = std::stoi(value);
            else if (name == kalen.fields[mes].name)
                key = value;
            else if (name == kalen.fields[chas].name)
                hours = std::stod(value);
        }
        if (key == "--------")
            dayLength_[calendar] = hours;
        else if (key.size() == 8)
            days_[{calendar, dayNumber({std::stoi(key.substr(0, 4)), std::stoi(key.substr(4, 2)),
                                        std::stoi(key.substr(6, 2))})}] = hours;
    }
}

double WorkCalendar::dayHours(int calendar, const Date &day) const
{
    const int n = dayNumber(day);
    if (auto it = days_.find({calendar, n}); it != days_.end())
        return it->second;
    if (weekday(n) >= 6)
        return 0;
    auto len = dayLength_.find(calendar);
    return len == dayLength_.end() ? 8.0 : len->second;
}

int WorkCalendar::workDays(int calendar, const Date &from, const Date &to) const
{
    int days = 0;
    for (int n = dayNumber(from); n <= dayNumber(to); ++n)
        days += dayHours(calendar, fromDayNumber(n)) > 0;
    return days;
}

double WorkCalendar::workHours(int calendar, const Date &from, const Date &to) const
{
    double hours = 0;
    for (int n = dayNumber(from); n <= dayNumber(to); ++n)
        hours += dayHours(calendar, fromDayNumber(n));
    return hours;
}

WorkedSpan workedSpan(const Employee &e, int year, int month)
{
    const Date first{year, month, 1}, last{year, month, daysInMonth(year, month)};
    WorkedSpan s;
    s.from = dayNumber(e.hired) > dayNumber(first) ? e.hired : first;
    s.to = e.dismissed.year != 0 && dayNumber(e.dismissed) < dayNumber(last) ? e.dismissed : last;
    s.employed = dayNumber(s.to) >= dayNumber(first);
    return s;
}

double childDeduction(int children)
{
    double d = 0;
    if (children >= 1)
        d = d + 1400;
    if (children >= 2)
        d = d + 2800;
    if (children >= 3)
        d = d + (children - 2) * 6000;
    return d;
}

double progressiveTax(double base)
{
    if (base <= 2400000)
        return base * 13 / 100;
    if (base <= 5000000)
        return 312000 + (base - 2400000) * 15 / 100;
    if (base <= 20000000)
        return 702000 + (base - 5000000) * 18 / 100;
    if (base <= 50000000)
        return 3402000 + (base - 20000000) * 20 / 100;
    return 9402000 + (base - 50000000) * 22 / 100;
}

double advanceFor(const Employee &e, const WorkCalendar &cal, int year, int month)
{
    const Date first{year, month, 1}, middle{year, month, 15};
    const int calendar = e.calendar == 0 ? 1 : e.calendar;
    const double earnings =
        e.hourly ? e.oklad * cal.workHours(calendar, first, {year, month, daysInMonth(year, month)})
                 : e.oklad;
    const Date start = dayNumber(e.hired) > dayNumber(first) ? e.hired : first;
    const int halfDays = cal.workDays(calendar, first, middle);
    const int workedDays = cal.workDays(calendar, start, middle);
    if (halfDays <= 0)
        return 0;
    return round0(earnings * kAdvancePercent / 100 * workedDays / halfDays);
}

std::vector<PayRow> mainCalculation(const Employee &e, const WorkCalendar &cal, int year, int month,
                                    int den, double chas, YearToDate &ytd)
{
    const int calendar = e.calendar == 0 ? 1 : e.calendar;
    const int normDays =
        cal.workDays(calendar, {year, month, 1}, {year, month, daysInMonth(year, month)});
    std::vector<PayRow> rows;
    auto write = [&rows](int vop, double sm, int days = 0, double hours = 0) {
        if (round2(sm) != 0)
            rows.push_back({vop, round2(sm), days, hours});
    };
    // Sums over the month's rows in the order the pay table keeps them (by payment type).
    auto sumOf = [&rows](auto selected) {
        std::vector<PayRow> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const PayRow &a, const PayRow &b) { return a.vop < b.vop; });
        double s = 0;
        for (const PayRow &r : sorted)
            if (selected(r.vop))
                s = isAccrual(r.vop) ? s + r.sm : s - r.sm;
        return s;
    };
    auto earned = [](int vop) {
        return vop == VopSalary || vop == VopHourly || vop == VopBonus || vop == VopRegional;
    };

    double salary = 0, hourly = 0;
    if (e.hourly) {
        hourly = round2(e.oklad * chas);
        write(VopHourly, hourly, den, chas);
    } else {
        if (normDays > 0)
            salary = round2(e.oklad * den / normDays);
        write(VopSalary, salary, den, chas);
    }
    write(VopBonus, round2((salary + hourly) * e.bonusPercent / 100));
    if (e.regional > 1)
        write(VopRegional, round2(sumOf([](int v) {
                                      return v == VopSalary || v == VopHourly || v == VopBonus;
                                  }) *
                                  (e.regional - 1)));

    // Every accrual written so far counts for the deduction limit and for the tax.
    const double monthIncome = sumOf(earned);
    if (!e.nonResident) {
        ytd.incomeForLimit = ytd.incomeForLimit + monthIncome;
        if (ytd.incomeForLimit <= kDeductionLimit)
            ytd.deductions += childDeduction(e.children);
    }
    for (const PayRow &r : rows)
        ytd.taxableIncome += r.sm;
    const double yearTax = e.nonResident
                               ? std::max(ytd.taxableIncome, 0.0) * 30 / 100
                               : progressiveTax(std::max(ytd.taxableIncome - ytd.deductions, 0.0));
    const double tax = round0(yearTax) - ytd.taxWithheld;
    if (tax > 0) {
        write(VopIncomeTax, tax);
        ytd.taxWithheld += tax;
    }
    if (e.unionMember)
        write(VopUnion, round2(sumOf(earned) * kUnionPercent / 100));
    if (e.alimonyPercent > 0)
        write(VopAlimony,
              round2(std::max(sumOf([&](int v) { return earned(v) || v == VopIncomeTax; }), 0.0) *
                     e.alimonyPercent / 100));
    return rows;
}

double amountToPay(const std::vector<PayRow> &rows, double advance)
{
    double accrued = 0, deducted = advance;
    for (const PayRow &r : rows)
        (isAccrual(r.vop) ? accrued : deducted) += r.sm;
    return round2(accrued - deducted);
}

} // namespace mkbase::demo
