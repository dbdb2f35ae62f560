// Loading the demonstration rows and generating the closed months of the year.
#include "demo_source.h"

#include "demo_payroll.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

namespace mkbase {
namespace fs = std::filesystem;

namespace {

using demo::Employee;
using demo::PayRow;
using demo::WorkCalendar;
using demo::YearToDate;

// Written into the generated rows: who wrote them and when, fixed so that every run gives the
// same bytes.
const char *const kAuthor = "supervisor";

// Drops a leading "@replace" line (keeping the line count for messages); true when it was there.
bool takeReplaceMark(std::string &text)
{
    std::istringstream in(text);
    std::string line;
    size_t offset = 0;
    while (std::getline(in, line)) {
        std::string t = line;
        t.erase(0, t.find_first_not_of(" \t\r"));
        t.erase(t.find_last_not_of(" \t\r") + 1);
        if (t.empty() || t[0] == '#') {
            offset += line.size() + 1;
            continue;
        }
        if (t != "@replace")
            return false;
        text.replace(offset, line.size(), "#");
        return true;
    }
    return false;
}

double numberOf(const RowSpec &row, const std::string &field)
{
    std::string v = valueOf(row, field);
    return v.empty() ? 0 : std::stod(v);
}

// An empty date is `empty`.
Date dateOf(const RowSpec &row, const std::string &field, Date empty = {1899, 12, 31})
{
    std::string v = valueOf(row, field); // canonical "YYYYMMDD"
    if (v.size() != 8)
        return empty;
    return {std::stoi(v.substr(0, 4)), std::stoi(v.substr(4, 2)), std::stoi(v.substr(6, 2))};
}

std::string money(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string isoDate(const Date &d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string monthKey(int year, int month)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d", year, month);
    return buf;
}

// The stamp of a generated row: the evening of the month's last day.
std::string stampOf(int year, int month)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d 18:00:00", demo::daysInMonth(year, month), month,
                  year);
    return buf;
}

const TableSpec &tableOf(const BaseSource &base, const std::string &name)
{
    if (const TableSpec *t = base.find("DBF", name))
        return *t;
    throw SourceError("в исходниках базы нет таблицы " + name);
}

TableSpec &tableOf(BaseSource &base, const std::string &name)
{
    return const_cast<TableSpec &>(tableOf(std::as_const(base), name));
}

void loadRowsFiles(BaseSource &base, const fs::path &demoRoot)
{
    std::vector<fs::path> files;
    for (const auto &dir : fs::directory_iterator(demoRoot))
        if (dir.is_directory())
            for (const auto &e : fs::directory_iterator(dir.path()))
                if (e.path().extension() == ".rows")
                    files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        const std::string folder = file.parent_path().filename().string();
        TableSpec *table = nullptr;
        for (TableSpec &t : base.tables)
            if (t.folder == folder && t.name == file.stem().string())
                table = &t;
        if (!table)
            throw SourceError(file.string() + ": в базе нет таблицы " + folder + "/" +
                              file.stem().string());
        std::string text = readSourceFile(file);
        if (takeReplaceMark(text))
            table->rows.clear();
        const size_t first = table->rows.size();
        for (RowSpec &row : parseRowsText(text, file.string(), file.parent_path(), demoRoot))
            table->rows.push_back(std::move(row));
        checkRows(*table, first);
    }
}

// (TN, month key) -> days and hours worked, for the closed months that differ from the norm.
using Timesheet = std::map<std::pair<int, std::string>, std::pair<int, double>>;

Timesheet loadTimesheet(const fs::path &file)
{
    Timesheet sheet;
    if (!fs::exists(file))
        return sheet;
    for (const RowSpec &row : parseRowsText(readSourceFile(file), file.string(), file.parent_path(),
                                            file.parent_path())) {
        try {
            sheet[{int(numberOf(row, "TN")), valueOf(row, "MES")}] = {int(numberOf(row, "DEN")),
                                                                      numberOf(row, "CHAS")};
        } catch (const std::exception &) {
            throw SourceError(row.origin + ": TN, DEN и CHAS должны быть числами");
        }
    }
    return sheet;
}

Employee employeeOf(const RowSpec &r)
{
    Employee e;
    e.tn = int(numberOf(r, "TN"));
    e.nc = int(numberOf(r, "NC"));
    e.oklad = numberOf(r, "OKLAD");
    e.hourly = numberOf(r, "TTAR") == 1;
    e.bonusPercent = numberOf(r, "PREM");
    e.regional = numberOf(r, "RKOEF");
    e.children = int(numberOf(r, "CHILDS"));
    e.nonResident = valueOf(r, "NEREZ") == "T";
    e.unionMember = valueOf(r, "PROF") == "T";
    e.alimonyPercent = numberOf(r, "ALIM");
    e.calendar = int(numberOf(r, "NKAL"));
    e.hired = dateOf(r, "DATP");
    e.dismissed = dateOf(r, "DATU", {});
    return e;
}

std::string fullName(const RowSpec &r)
{
    std::string name;
    for (const char *f : {"FAM", "IMIA", "OTCH"}) {
        std::string part = valueOf(r, f);
        if (!part.empty())
            name += (name.empty() ? "" : " ") + part;
    }
    return name;
}

// The closing's copy of the employee into ARCHIV: every archive field the employee has.
RowSpec archiveRow(const RowSpec &employee, const TableSpec &archiv, const std::string &mes,
                   int den, double chas)
{
    RowSpec row{{{"TN", valueOf(employee, "TN")}, {"MES", mes}}, employee.origin};
    for (const FieldSpec &f : archiv.fields) {
        if (f.name == "TN" || f.name == "MES")
            continue;
        if (f.name == "DEN")
            row.values.emplace_back("DEN", std::to_string(den));
        else if (f.name == "CHAS")
            row.values.emplace_back("CHAS", money(chas));
        else if (std::string v = valueOf(employee, f.name); !v.empty())
            row.values.emplace_back(f.name, v);
    }
    return row;
}

// A pay row of the employee as the payroll function writes it: the department and the name
// are the employee's at the time of writing. `mes` empty: a row of the pay month (ZARVX has no
// MES).
RowSpec payRow(const std::string &mes, const RowSpec &employee, int np, int vop, double sm, int den,
               double chas, const std::string &stamp)
{
    RowSpec row{{{"NP", std::to_string(np)},
                 {"NC", valueOf(employee, "NC")},
                 {"VOP", std::to_string(vop)},
                 {"TN", valueOf(employee, "TN")},
                 {"FIO", fullName(employee)},
                 {"SM", money(sm)},
                 {"DATTIME", stamp},
                 {"AUTHOR", kAuthor}},
                employee.origin};
    if (!mes.empty())
        row.values.insert(row.values.begin(), {"MES", mes});
    if (den)
        row.values.emplace_back("DEN", std::to_string(den));
    if (chas)
        row.values.emplace_back("CHAS", money(chas));
    return row;
}

struct Generated
{
    std::vector<RowSpec> archiv, zararc, zarvx;
};

// The employee's months from January to the pay month; months before the hiring are left out.
std::vector<DemoMonth> computeYear(const RowSpec &employee, const WorkCalendar &cal,
                                   const Timesheet &sheet, int year, int payMonth)
{
    const Employee e = employeeOf(employee);
    const int calendar = e.calendar == 0 ? 1 : e.calendar;
    YearToDate ytd;
    std::vector<DemoMonth> months;
    for (int month = 1; month <= payMonth; ++month) {
        const Date last{year, month, demo::daysInMonth(year, month)};
        if (demo::dayNumber(e.hired) > demo::dayNumber(last))
            continue; // not hired yet
        const demo::WorkedSpan span = demo::workedSpan(e, year, month);
        if (!span.employed)
            break; // dismissed: month closing stopped calculating him
        DemoMonth m;
        m.month = month;
        if (month == payMonth) {
            m.den = int(numberOf(employee, "DEN"));
            m.chas = numberOf(employee, "CHAS");
        } else {
            m.den = cal.workDays(calendar, span.from, span.to);
            m.chas = cal.workHours(calendar, span.from, span.to);
            if (auto it = sheet.find({e.tn, monthKey(year, month)}); it != sheet.end())
                std::tie(m.den, m.chas) = it->second;
        }
        m.advance = demo::advanceFor(e, cal, year, month);
        m.rows = demo::mainCalculation(e, cal, year, month, m.den, m.chas, ytd);
        m.toPay = demo::amountToPay(m.rows, m.advance);
        months.push_back(std::move(m));
    }
    return months;
}

// One employee's closed months, as month closing leaves them in ARCHIV and ZARARC, and the
// advance of the pay month in ZARVX.
void generateEmployee(const RowSpec &employee, const WorkCalendar &cal, const TableSpec &archiv,
                      const Timesheet &sheet, int year, int payMonth, Generated &out)
{
    for (const DemoMonth &m : computeYear(employee, cal, sheet, year, payMonth)) {
        const std::string stamp = stampOf(year, m.month);
        if (m.month == payMonth) {
            if (m.advance <= 0)
                continue;
            // The advance of the pay month, paid in its middle, waits in the month's pay table.
            char paid[48];
            std::snprintf(paid, sizeof paid, "15.%02d.%04d 12:00:00", payMonth, year);
            out.zarvx.push_back(
                payRow("", employee, 99998, demo::VopAdvance, m.advance, 0, 0, paid));
            continue;
        }
        const std::string mes = monthKey(year, m.month);
        if (m.toPay < 0)
            throw SourceError(employee.origin + ": в месяце " + mes +
                              " удержаний больше, чем начислено");
        for (const PayRow &r : m.rows)
            out.zararc.push_back(payRow(mes, employee, 99999, r.vop, r.sm, r.den, r.chas, stamp));
        if (m.advance > 0)
            out.zararc.push_back(
                payRow(mes, employee, 99998, demo::VopAdvance, m.advance, 0, 0, stamp));
        if (m.toPay > 0) {
            // The rest is paid in full by the bank statement of the month, so nothing is
            // carried into the next month.
            RowSpec row = payRow(mes, employee, 1, demo::VopPayout, m.toPay, 0, 0, stamp);
            row.values.emplace_back("IDDOC", "Банк");
            row.values.emplace_back("NUMDOC", std::to_string(m.month));
            row.values.emplace_back("DATDOC",
                                    isoDate({year, m.month, demo::daysInMonth(year, m.month)}));
            out.zararc.push_back(std::move(row));
        }
        out.archiv.push_back(archiveRow(employee, archiv, mes, m.den, m.chas));
    }
}

bool takesPart(const RowSpec &employee)
{
    return numberOf(employee, "TN") > 0 && numberOf(employee, "IS_FOLDER") == 0 &&
           valueOf(employee, "YES_RAS") == "T";
}

std::pair<int, int> payMonthOf(const BaseSource &base)
{
    const TableSpec &zsetup = tableOf(base, "ZSETUP");
    const std::string payMonth = zsetup.rows.empty() ? "" : valueOf(zsetup.rows[0], "DT_C");
    if (payMonth.size() != 6)
        throw SourceError("в установках демонстрационной базы нет расчетного месяца DT_C");
    return {std::stoi(payMonth.substr(0, 4)), std::stoi(payMonth.substr(4, 2))};
}

void appendChecked(TableSpec &table, std::vector<RowSpec> &&rows)
{
    const size_t first = table.rows.size();
    for (RowSpec &r : rows)
        table.rows.push_back(std::move(r));
    checkRows(table, first);
}

} // namespace

void addDemoRows(BaseSource &base, const fs::path &demoRoot)
{
    if (!fs::is_directory(demoRoot))
        throw SourceError("нет папки демонстрационных данных " + demoRoot.string());
    loadRowsFiles(base, demoRoot);
    const Timesheet sheet = loadTimesheet(demoRoot / "archive-timesheet.md");
    const auto [year, month] = payMonthOf(base);
    const WorkCalendar cal(tableOf(base, "KALEN"));
    TableSpec &archiv = tableOf(base, "ARCHIV");
    Generated out;
    for (const RowSpec &employee : tableOf(base, "SPRRAB").rows)
        if (takesPart(employee))
            generateEmployee(employee, cal, archiv, sheet, year, month, out);
    appendChecked(archiv, std::move(out.archiv));
    appendChecked(tableOf(base, "ZARARC"), std::move(out.zararc));
    appendChecked(tableOf(base, "ZARVX"), std::move(out.zarvx));
}

std::vector<DemoMonth> demoYear(const BaseSource &base, const fs::path &demoRoot, int tn)
{
    const auto [year, month] = payMonthOf(base);
    const WorkCalendar cal(tableOf(base, "KALEN"));
    for (const RowSpec &employee : tableOf(base, "SPRRAB").rows)
        if (takesPart(employee) && numberOf(employee, "TN") == tn)
            return computeYear(employee, cal, loadTimesheet(demoRoot / "archive-timesheet.md"),
                               year, month);
    return {};
}

} // namespace mkbase
