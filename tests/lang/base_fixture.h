// A small base for the tests of the language over real tables: the empty base of the
// repository with a few employees, one pay row of the month and one of the archive, generated
// once per test program and copied for each test; a data module with the tables of the work
// areas open and the language's work areas installed.
#pragma once

#include "generated_base.h"
#include "lang_test_util.h"

#include <string>

namespace basetest {

namespace fs = std::filesystem;

using langbase::Row;

inline void addRows(mkbase::BaseSource &base, const std::string &table,
                    const std::vector<Row> &rows)
{
    langbase::addRows(base, "DBF", table, rows);
}

// Employees in an order other than their numbers, so that finding one needs the index.
inline mkbase::BaseSource fixtureSource()
{
    mkbase::BaseSource base = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    addRows(base, "SPRRAB",
            {{{"TN", "105"},
              {"FAM", "Сидоров"},
              {"IMIA", "Пётр"},
              {"DATP", "2021-06-01"},
              {"OKLAD", "50000.5"},
              {"PROF", "T"}},
             {{"TN", "101"}, {"FAM", "Иванов"}, {"IMIA", "Иван"}, {"OKLAD", "30000"}},
             {{"TN", "102"},
              {"FAM", "Петрова"},
              {"IMIA", "Анна"},
              {"DATP", "15.03.2020"},
              {"OKLAD", "40000"}}});
    addRows(base, "ZARVX",
            {{{"NP", "99999"},
              {"TN", "101"},
              {"VOP", "110"},
              {"SM", "1000.50"},
              {"FIO", "Иванов Иван"}}});
    addRows(
        base, "ZARARC",
        {{{"MES", "202411"}, {"NP", "99999"}, {"TN", "101"}, {"VOP", "110"}, {"SM", "900.25"}}});
    return base;
}

inline void writeFixtureBase(const fs::path &out)
{
    langbase::writeIndexedBase(fixtureSource(), out);
}

inline const fs::path &pristineBase()
{
    static const testbase::GeneratedBase base("lang_base_", writeFixtureBase);
    return base.path();
}

// The rows the source gives a table (the payment types of the empty base, for instance).
inline size_t sourceRows(const std::string &table)
{
    return fixtureSource().find("DBF", table)->rows.size();
}

// A data module over a fresh copy of the fixture base, opened as the program opens a base.
class BaseSession : public langbase::BaseCopy
{
public:
    BaseSession() : BaseCopy(pristineBase(), "lang_base_") { open(); }

    // Compiles and runs a program against the base; the result as the calculator shows it, or
    // the error text.
    QString run(const QString &source, bool archive = false)
    {
        lang::TVars vars;
        return langtest::shown(langtest::compileAndRun(source, vars, areas.get(), archive));
    }
};

} // namespace basetest
