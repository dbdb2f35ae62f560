// The base the statement tests work on: the pay-entries base (pay month March 2025; employees
// 1 Антонов with the cost code "E1", 2 Борисова, 12 Волков; type 120 with the cost code "Z120")
// with these statements in VED:
//   February 2025 (closed)  NP 1
//   March 2025 (pay month)  NP 1 ... 4; NP 1 "Касса" No 7 of 15.03.2025 has a ZARVX line of
//                           Антонов, type 320, 1000.00
//   April 2025              NP 3 and 10; NP 10 "Банк" has a ZARVED line of Волков, type 320,
//                           700.00
// and a ZARARC row of Антонов in February 2025 (NP 7, "Банк" No 3 of 20.02.2025, type 320).
#pragma once

#include "../entries/entries_fixture.h"

#include "payroll/statements/statement_header.h"
#include "payroll/statements/statement_line.h"

namespace statementstest {

namespace fs = std::filesystem;
using closingtest::rowsOf;
using closingtest::rowsWhere;
using closingtest::TableRow;
using langbase::Row;

// VED record numbers of the fixture's statements.
constexpr int kClosedStatement = 1;
constexpr int kPayMonthStatement = 2; // March, NP 1
constexpr int kLaterStatement = 7;    // April, NP 10

inline mkbase::BaseSource statementsSource()
{
    mkbase::BaseSource base = entriestest::entriesSource();
    const auto ved = [](const char *mes, const char *np, const char *kind, const char *num,
                        const char *date) {
        return Row{{"MES", mes},    {"NP", np},       {"IDDOC", kind},
                   {"NUMDOC", num}, {"DATDOC", date}, {"NAME", std::string(kind) + " № " + num}};
    };
    langbase::addRows(base, "DBF", "VED",
                      {ved("202502", "1", "Касса", "1", "2025-02-10"),
                       ved("202503", "1", "Касса", "7", "2025-03-15"),
                       ved("202503", "2", "Банк", "8", "2025-03-16"),
                       ved("202503", "3", "Аванс", "9", "2025-03-17"),
                       ved("202503", "4", "Банк", "10", "2025-03-18"),
                       ved("202504", "3", "Касса", "2", "2025-04-01"),
                       ved("202504", "10", "Банк", "5", "2025-04-05")});
    langbase::addRows(base, "DBF", "ZARVX",
                      {{{"TN", "1"},
                        {"NP", "1"},
                        {"VOP", "320"},
                        {"SM", "1000"},
                        {"NC", "5"},
                        {"IDDOC", "Касса"},
                        {"NUMDOC", "7"}}});
    langbase::addRows(base, "DBF", "ZARVED",
                      {{{"MES", "202504"},
                        {"TN", "12"},
                        {"NP", "10"},
                        {"VOP", "320"},
                        {"SM", "700"},
                        {"NC", "5"}}});
    langbase::addRows(base, "DBF", "ZARARC",
                      {{{"MES", "202502"},
                        {"TN", "1"},
                        {"NP", "7"},
                        {"VOP", "320"},
                        {"SM", "300"},
                        {"IDDOC", "Банк"},
                        {"NUMDOC", "3"},
                        {"DATDOC", "2025-02-20"}}});
    return base;
}

inline void writeStatementsBase(const fs::path &out)
{
    langbase::writeIndexedBase(statementsSource(), out);
    for (const char *folder : {"WORK", "ARC", "BACK", "TXT"})
        fs::create_directories(out / folder);
}

inline const fs::path &statementsBase()
{
    static const testbase::GeneratedBase base("payroll_statements_base_", writeStatementsBase);
    return base.path();
}

// A workstation on a fresh copy of the statements base.
class Session : public entriestest::Session
{
public:
    explicit Session(const fs::path &pristine = statementsBase()) : entriestest::Session(pristine)
    {
    }

    std::vector<TableRow> rows(const char *table) { return rowsOf(path(), table); }
    // The record number of the first row of the table whose fields have those values; 0: none.
    uint32_t recNoOf(const char *table, const std::map<std::string, std::string> &where)
    {
        const auto all = rows(table);
        for (size_t i = 0; i < all.size(); ++i) {
            bool match = true;
            for (const auto &[field, value] : where)
                match = match && all[i].at(field) == value;
            if (match)
                return uint32_t(i + 1);
        }
        return 0;
    }
};

} // namespace statementstest
