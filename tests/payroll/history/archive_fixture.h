// The base the employee-archive tests work on: the pay-entries base (pay month March 2025) with
// a memo field PRIM in ARCHIV and the archive of Антонов (1):
//   January 2025  OKLAD 1000, CHILDS 2, PRIM "январская заметка"; rows 299 = 1000.00,
//                 100 = 5000.00, 200 = 650.00, 325 = 300.00
//   October 2024  one row of type 555, which SPRVOP lacks
// Волков (12) has no archive months.
#pragma once

#include "../entries/entries_fixture.h"

#include "common/messenger.h"

namespace archivetest {

namespace fs = std::filesystem;
using closingtest::rowsOf;
using closingtest::rowsWhere;
using closingtest::TableRow;
using langbase::Row;

inline void writeArchiveBase(const fs::path &out)
{
    mkbase::BaseSource base = entriestest::entriesSource();
    mkbase::FieldSpec memo;
    memo.name = "PRIM";
    memo.type = 'M';
    memo.width = 10;
    memo.caption = "Примечание";
    closingtest::tableOf(base, "ARCHIV").fields.push_back(memo);
    const auto nak = [](const char *mes, const char *vop, const char *sm) {
        return Row{{"TN", "1"}, {"MES", mes}, {"VOP", vop}, {"SM", sm}};
    };
    langbase::addRows(base, "DBF", "ZARARC",
                      {nak("202501", "299", "1000"), nak("202501", "100", "5000"),
                       nak("202501", "200", "650"), nak("202501", "325", "300"),
                       nak("202410", "555", "50")});
    langbase::addRows(base, "DBF", "ARCHIV",
                      {{{"TN", "1"}, {"MES", "202410"}, {"FAM", "Антонов"}, {"OKLAD", "900"}},
                       {{"TN", "1"},
                        {"MES", "202501"},
                        {"FAM", "Антонов"},
                        {"IMIA", "Андрей"},
                        {"NC", "5"},
                        {"OKLAD", "1000"},
                        {"CHILDS", "2"},
                        {"PRIM", "январская заметка"}}});
    langbase::writeIndexedBase(base, out);
}

inline const fs::path &archiveBase()
{
    static const testbase::GeneratedBase base("payroll_history_archive_", writeArchiveBase);
    return base.path();
}

inline const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_history_demo_", basefiles::writeDemoBase);
    return base.path();
}

// The pay-entries base moved to the pay month April 2012, with Антонов's (1) January 2012
// archive row (1 child, single parent) and his February rows of type 100 (3000.00) and 302
// (390.00).
inline void writeYearStartBase(mkbase::BaseSource &base)
{
    closingtest::setEverywhere(base, "ZSETUP", "DT_C", "201204");
    closingtest::setEverywhere(base, "PARM", "DTTAR", "20120401");
    langbase::addRows(
        base, "DBF", "ARCHIV",
        {{{"TN", "1"}, {"MES", "201201"}, {"FAM", "Антонов"}, {"CHILDS", "1"}, {"ONEPAR", "T"}}});
    const auto nak = [](const char *vop, const char *sm) {
        return Row{{"TN", "1"}, {"MES", "201202"}, {"VOP", vop}, {"SM", sm}};
    };
    langbase::addRows(base, "DBF", "ZARARC", {nak("100", "3000"), nak("302", "390")});
}

inline const fs::path &yearStartBase()
{
    static const testbase::GeneratedBase base("payroll_history_year_", [](const fs::path &out) {
        mkbase::BaseSource base = entriestest::entriesSource();
        writeYearStartBase(base);
        langbase::writeIndexedBase(base, out);
    });
    return base.path();
}

// The same base with ARCHIV lacking KOLIJD.
inline const fs::path &baseWithoutKolijd()
{
    static const testbase::GeneratedBase base("payroll_history_nokolijd_", [](const fs::path &out) {
        mkbase::BaseSource base = entriestest::entriesSource();
        writeYearStartBase(base);
        auto &fields = closingtest::tableOf(base, "ARCHIV").fields;
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const mkbase::FieldSpec &f) { return f.name == "KOLIJD"; }),
                     fields.end());
        langbase::writeIndexedBase(base, out);
    });
    return base.path();
}

// The record number of an employee's ARCHIV row of a month; 0 when none.
inline uint32_t archiveRecNo(const fs::path &base, const std::string &tn, const std::string &mes)
{
    const auto all = rowsOf(base, "DBF/ARCHIV");
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].at("TN") == tn && all[i].at("MES") == mes)
            return uint32_t(i + 1);
    return 0;
}

inline std::vector<QString> errors(const common::RecordingMessenger &m)
{
    return m.texts(common::MessageKind::Error);
}

} // namespace archivetest
