// The base the opening-data tests work on: the pay-entries base moved to the pay month January
// 2012, with Антонов's (1) archive rows of type 296: January 2010 1000.00, December 2011
// 500.00, and a row of January 2012 (the pay month) of 700.00 that only a closing could have
// left.
#pragma once

#include "../entries/entries_fixture.h"

#include "payroll/history/month_amount.h"
#include "payroll/history/previous_income.h"

namespace historytest {

namespace fs = std::filesystem;
using closingtest::rowsOf;
using closingtest::rowsWhere;
using closingtest::TableRow;
using langbase::Row;

inline void writeOpeningBase(const fs::path &out)
{
    mkbase::BaseSource base = entriestest::entriesSource();
    closingtest::setEverywhere(base, "ZSETUP", "DT_C", "201201");
    closingtest::setEverywhere(base, "PARM", "DTTAR", "20120101");
    const auto nak = [](const char *mes, const char *sm) {
        return Row{{"TN", "1"}, {"MES", mes}, {"VOP", "296"}, {"SM", sm}};
    };
    langbase::addRows(base, "DBF", "ZARARC",
                      {nak("201001", "1000"), nak("201112", "500"), nak("201201", "700")});
    langbase::addRows(base, "DBF", "ARCHIV",
                      {{{"TN", "1"}, {"MES", "201001"}, {"FAM", "Антонов"}},
                       {{"TN", "1"}, {"MES", "201112"}, {"FAM", "Антонов"}}});
    langbase::writeIndexedBase(base, out);
}

inline const fs::path &openingBase()
{
    static const testbase::GeneratedBase base("payroll_history_opening_", writeOpeningBase);
    return base.path();
}

// The type-296 rows of Антонов in a month.
inline std::vector<TableRow> typeRows(const fs::path &base, const std::string &mes)
{
    return rowsWhere(rowsOf(base, "DBF/ZARARC"), {{"TN", "1"}, {"MES", mes}, {"VOP", "296"}});
}

} // namespace historytest
