// A small base for the tests of calendars, HR orders, names and tables of algorithms: the empty
// base of the repository (calendar 1 with the public holidays of 2025-2027) with calendars 2
// (no rows at all) and 3 (a 0-hour Monday, a 6-hour Saturday and a 0-hour last Tuesday of June
// 2026), two employees with their HR orders, reference-book rows, a staff unit and a tiny
// address classifier. Generated once per test program and copied for each test.
#pragma once

#include "generated_base.h"
#include "lang_test_util.h"

#include "common/dates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace smallbase {

namespace fs = std::filesystem;

using langbase::addRows;
using langbase::Row;

inline void addCalendars(mkbase::BaseSource &base)
{
    addRows(base, "DBF", "KALEN",
            {{{"NKAL", "3"}, {"MES", "--------"}, {"CHAS", "8"}},
             {{"NKAL", "3"}, {"MES", "20260608"}, {"CHAS", "0"}},
             {{"NKAL", "3"}, {"MES", "20260613"}, {"CHAS", "6"}},
             {{"NKAL", "3"}, {"MES", "20260630"}, {"CHAS", "0"}},
             {{"NKAL", "4"}, {"MES", "--------"}, {"CHAS", "6"}}});
}

// Employee 7 has three orders (hiring, a leave, another leave), employee 8 one; two of them
// belong to company-wide order "П-12".
inline void addPeopleAndOrders(mkbase::BaseSource &base)
{
    addRows(base, "DBF", "SPRRAB",
            {{{"TN", "7"}, {"FAM", "Орлова"}, {"IMIA", "Вера"}, {"NC", "2"}},
             {{"TN", "8"}, {"FAM", "Котов"}, {"IMIA", "Ян"}, {"NC", "5"}}});
    addRows(
        base, "DBF", "KADRS",
        {{{"TN", "7"}, {"ID", "ОТПУСК"}, {"NUMP", "3"}, {"DATP", "10.07.2025"}, {"PARENT", "П-12"}},
         {{"TN", "7"}, {"ID", "ПРИЕМ"}, {"NUMP", "1"}, {"DATP", "01.02.2024"}},
         {{"TN", "8"}, {"ID", "ОТПУСК"}, {"NUMP", "4"}, {"DATP", "12.07.2025"}, {"PARENT", "П-12"}},
         {{"TN", "7"}, {"ID", "ОТПУСК"}, {"NUMP", "9"}, {"DATP", "05.03.2026"}}});
    addRows(base, "DBF", "SPRONE",
            {{{"ID", "NC"}, {"NPP", "2"}, {"NAME", "Бухгалтерия"}},
             {{"ID", "NC"}, {"NPP", "5"}, {"NAME", "Склад"}},
             {{"ID", "DOLJ"}, {"NPP", "12"}, {"NAME", "Кладовщик"}},
             {{"ID", "ZT"}, {"CODC", "20.01"}, {"NAME", "Основное производство"}}});
    addRows(base, "DBF", "MANTABLE",
            {{{"NC", "5"}, {"DOLJ", "12"}, {"KOLS", "2"}},
             {{"NC", "2"}, {"DOLJ", "3"}, {"KOLS", "1"}}});
}

// Region 77 (Moscow) with a city-level street, region 50 with a district, a city, a village
// and streets in the city and the village.
inline void addClassifier(mkbase::BaseSource &base)
{
    addRows(base, "KLADR", "DISTRICT", {{{"NAME", "Раменский"}, {"CODE", "50031000000"}}});
    addRows(base, "KLADR", "CITY", {{{"NAME", "Раменское"}, {"CODE", "50031001000"}}});
    addRows(base, "KLADR", "VILLAGE", {{{"NAME", "Кратово"}, {"CODE", "50031001002"}}});
    addRows(base, "KLADR", "STREET",
            {{{"NAME", "Тверская"}, {"CODE", "77000000000000100"}},
             {{"NAME", "Советская"}, {"CODE", "50031001000000200"}},
             {{"NAME", "Лесная"}, {"CODE", "50031001002000300"}}});
}

inline mkbase::BaseSource fixtureSource()
{
    mkbase::BaseSource base = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    addCalendars(base);
    addPeopleAndOrders(base);
    addClassifier(base);
    return base;
}

inline const fs::path &pristineBase()
{
    static const testbase::GeneratedBase base("small_base_", [](const fs::path &out) {
        langbase::writeIndexedBase(fixtureSource(), out);
    });
    return base.path();
}

// A data module over a fresh copy of the base with the language's work areas, the pay month
// June 2026 and employee 7 current.
class SmallBaseTest : public ::testing::Test, protected langbase::BaseCopy
{
protected:
    SmallBaseTest() : BaseCopy(pristineBase(), "small_base_") {}

    void SetUp() override
    {
        common::SetPayMonthProvider([] { return QStringLiteral("202606"); });
        open();
        if (HasFatalFailure())
            return;
        dm->PeriodFrom = dm->PeriodTo = QStringLiteral("202606");
        dm->PeriodFromDate = dm->PeriodToDate = QDate(2026, 6, 1);
        standOn(7);
    }
    void TearDown() override
    {
        close();
        common::SetPayMonthProvider({});
    }

    // The outcome of one program run.
    langtest::Outcome outcome(const QString &source)
    {
        lang::TVars vars;
        return langtest::compileAndRun(source, vars, areas.get());
    }
    // The result as the calculator shows it, or the error text.
    QString run(const QString &source) { return langtest::shown(outcome(source)); }
};

} // namespace smallbase
