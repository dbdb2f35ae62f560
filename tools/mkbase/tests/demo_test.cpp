// The demonstration base: the pay month that the year's rules lead to agrees with the table
// computed by hand (base/demo/EXPECTED.md), the closed months are consistent with what month
// closing leaves behind, and the base is the same bytes on every run and reads back.
#include "demo_source.h"

#include "base_writer.h"
#include "test_files.h"

#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using mkbase::valueOf;
using mkbasetest::baseSource;
using mkbasetest::filesUnder;
using mkbasetest::TempDir;

const fs::path kDemo = MARDIAN_SOURCE_DIR "/base/demo";

const mkbase::BaseSource &demoSource()
{
    static const mkbase::BaseSource s = [] {
        mkbase::BaseSource b = baseSource();
        mkbase::addDemoRows(b, kDemo);
        return b;
    }();
    return s;
}

// December 2025, computed by hand in base/demo/EXPECTED.md (norm 22 days, 176 hours).
struct Expected
{
    int tn;
    std::map<int, double> rows; // payment type -> amount of the main calculation
    double advance, toPay;
};

const Expected kDecember[] = {
    // Deduction limit: 440 000 by November, 480 000 in December: no December deduction.
    // Tax (480000 - 11 * 4200) * 13% = 56394 less (440000 - 46200) * 13% = 51194 withheld.
    {1003, {{110, 40000}, {302, 5200}}, 16000, 18800},
    // Scale: 2 310 000 by November, 2 520 000 in December:
    // 312000 + 120000 * 15% = 330000 less 2310000 * 13% = 300300 withheld.
    {1001, {{110, 200000}, {120, 10000}, {302, 29700}}, 80000, 100300},
    // Hired on 16 December: 60000 * 11 / 22; one child, 1400; (30000 - 1400) * 13%; no advance.
    {1025, {{110, 30000}, {302, 3718}}, 0, 26282},
    // Hourly: 350 * 168; tax 648200 * 13% - 589400 * 13% = 84266 - 76622; advance 350*176*40%.
    {1010, {{111, 58800}, {302, 7644}}, 24640, 26516},
    // Alimony: (52000 - 6760) * 25%.
    {1008, {{110, 52000}, {302, 6760}, {340, 11310}}, 20800, 13130},
    // Union dues: 65000 * 1%.
    {1005, {{110, 65000}, {302, 8450}, {330, 650}}, 26000, 29900},
    // Regional coefficient 143000 * 0.15; deductions January and February only (8 400);
    // (1973400 - 8400) * 13% = 255450 less round(1800550 * 13%) = 234072 withheld.
    {1019, {{110, 130000}, {120, 13000}, {130, 21450}, {302, 21378}}, 52000, 91072},
    // Dismissed on 19 December: 300 * 120 hours (1-19 December) and 15% on it; tax
    // round(649980 * 13%) = 84497 less round(608580 * 13%) = 79115; the advance of the whole
    // first half, 300 * 176 * 40%.
    {1022, {{111, 36000}, {130, 5400}, {302, 5382}}, 21120, 14898},
};

TEST(DemoBase, PayMonthAgreesWithTheHandComputedTable)
{
    for (const Expected &e : kDecember) {
        SCOPED_TRACE(e.tn);
        auto year = mkbase::demoYear(demoSource(), kDemo, e.tn);
        ASSERT_FALSE(year.empty());
        const mkbase::DemoMonth &december = year.back();
        ASSERT_EQ(december.month, 12);
        std::map<int, double> rows;
        for (const auto &r : december.rows)
            rows[r.vop] += r.sm;
        EXPECT_EQ(rows, e.rows);
        EXPECT_EQ(december.advance, e.advance);
        EXPECT_EQ(december.toPay, e.toPay);
    }
}

// Closed months of 2025 that the decreed calendar decides, computed by hand in
// base/demo/EXPECTED.md: February 160 hours, March 21 days and 167 hours, May 144 hours and
// June 19 days (13 June a day off), November 151 hours (1 November a 7-hour Saturday).
struct ArchiveCase
{
    int tn;
    const char *mes;
    int vop;
    double sm;
};

const ArchiveCase kArchive[] = {
    {1010, "202502", 111, 56000},    // 350 * 160
    {1010, "202503", 111, 58450},    // 350 * 167
    {1010, "202505", 111, 50400},    // 350 * 144
    {1010, "202505", 310, 20160},    // 350 * 144 * 40%, all 7 days of the first half
    {1010, "202506", 111, 52850},    // 350 * 151
    {1010, "202511", 111, 52850},    // 350 * 151
    {1013, "202503", 110, 35714.29}, // 50000 * 15 / 21 (15 days by the timesheet)
    {1018, "202506", 110, 40526.32}, // 70000 * 11 / 19, hired on 16 June
    {1018, "202506", 302, 5268},     // 40526.32 * 13%, in whole roubles
    {1018, "202506", 320, 35258.32}, // paid out: no advance before the hiring
};

TEST(DemoBase, ClosedMonthsFollowTheDecreedCalendar)
{
    const auto &zararc = demoSource().find("DBF", "ZARARC")->rows;
    for (const ArchiveCase &c : kArchive) {
        SCOPED_TRACE(std::to_string(c.tn) + " " + c.mes + " " + std::to_string(c.vop));
        double sum = 0;
        int found = 0;
        for (const auto &r : zararc)
            if (valueOf(r, "TN") == std::to_string(c.tn) && valueOf(r, "MES") == c.mes &&
                valueOf(r, "VOP") == std::to_string(c.vop)) {
                sum += std::stod(valueOf(r, "SM"));
                ++found;
            }
        EXPECT_EQ(found, 1);
        EXPECT_NEAR(sum, c.sm, 0.001);
    }
}

TEST(DemoBase, TimesheetRowsCarryDaysAndHours)
{
    auto hired = mkbase::demoYear(demoSource(), kDemo, 1025);
    ASSERT_EQ(hired.size(), 1u); // no closed month before the hiring
    ASSERT_EQ(hired[0].rows.at(0).vop, 110);
    EXPECT_EQ(hired[0].rows.at(0).den, 11);
    EXPECT_EQ(hired[0].rows.at(0).chas, 88);
    // Hired on 16 June: June counts the working days from the 16th on, 16-20, 23-27 and 30 June.
    auto june = mkbase::demoYear(demoSource(), kDemo, 1018);
    ASSERT_EQ(june.front().month, 6);
    EXPECT_EQ(june.front().den, 11);
    EXPECT_EQ(june.front().chas, 88);
    EXPECT_TRUE(mkbase::demoYear(demoSource(), kDemo, 999).empty());
}

// The closed months end where month closing stops calculating a dismissed employee: his last
// month has the calendar's days up to the dismissal, and no month follows it.
TEST(DemoBase, ClosedMonthsEndWithTheDismissal)
{
    mkbase::BaseSource b = demoSource();
    for (auto &t : b.tables)
        if (t.folder == "DBF" && t.name == "SPRRAB")
            for (auto &r : t.rows)
                if (valueOf(r, "TN") == "1022") {
                    std::erase_if(r.values, [](const auto &v) { return v.first == "DATU"; });
                    r.values.emplace_back("DATU", "20250618");
                }
    const auto year = mkbase::demoYear(b, kDemo, 1022);
    ASSERT_EQ(year.size(), 6u);
    // 2-6, 9-11 (the 11th a 7-hour eve of the holiday) and 16-18 June.
    EXPECT_EQ(year.back().month, 6);
    EXPECT_EQ(year.back().den, 11);
    EXPECT_EQ(year.back().chas, 87);
    EXPECT_EQ(year.back().rows.at(0).chas, 87);
}

// What month closing would have left: one ARCHIV row per employee and closed month, pay rows
// keyed by month, every closed month paid out to the kopeck (nothing carried over), and the
// advance of the pay month waiting in ZARVX.
TEST(DemoBase, ClosedMonthsAreConsistent)
{
    const auto &b = demoSource();
    EXPECT_EQ(valueOf(b.find("DBF", "ZSETUP")->rows.at(0), "DT_C"), "202512");
    ASSERT_EQ(b.find("DBF", "ZSETUP")->rows.size(), 1u); // replaced, not added to
    EXPECT_EQ(b.find("DBF", "PARM")->rows.size(), 12u);
    const auto &sprrab = *b.find("DBF", "SPRRAB");
    EXPECT_EQ(sprrab.rows.size(), 25u);

    // Every pay row names the employee's department and name, as the payroll function does.
    std::map<std::string, std::pair<std::string, std::string>> who; // TN -> (NC, FIO)
    for (const auto &e : sprrab.rows)
        who[valueOf(e, "TN")] = {valueOf(e, "NC"), valueOf(e, "FAM") + " " + valueOf(e, "IMIA") +
                                                       " " + valueOf(e, "OTCH")};
    std::map<std::pair<std::string, std::string>, double> net; // (TN, MES) -> accrued - deducted
    for (const auto &r : b.find("DBF", "ZARARC")->rows) {
        EXPECT_EQ(std::make_pair(valueOf(r, "NC"), valueOf(r, "FIO")), who.at(valueOf(r, "TN")));
        const int vop = std::stoi(valueOf(r, "VOP"));
        const double sm = std::stod(valueOf(r, "SM"));
        net[{valueOf(r, "TN"), valueOf(r, "MES")}] += (vop < 300 ? sm : -sm);
    }
    size_t archived = 0;
    for (const auto &r : b.find("DBF", "ARCHIV")->rows) {
        ++archived;
        auto it = net.find({valueOf(r, "TN"), valueOf(r, "MES")});
        ASSERT_NE(it, net.end()) << valueOf(r, "TN") << " " << valueOf(r, "MES");
        EXPECT_NEAR(it->second, 0, 0.001) << valueOf(r, "TN") << " " << valueOf(r, "MES");
        EXPECT_LT(valueOf(r, "MES"), "202512");
    }
    EXPECT_EQ(archived, net.size());
    // 23 employees all year, one from June (7 months), one from December (none).
    EXPECT_EQ(archived, 23u * 11 + 6);

    const auto &zarvx = *b.find("DBF", "ZARVX");
    EXPECT_EQ(zarvx.rows.size(), 24u); // everyone but the one hired after the 15th
    for (const auto &r : zarvx.rows) {
        EXPECT_EQ(valueOf(r, "VOP"), "310");
        EXPECT_EQ(valueOf(r, "NP"), "99998");
        EXPECT_EQ(std::make_pair(valueOf(r, "NC"), valueOf(r, "FIO")), who.at(valueOf(r, "TN")));
    }
}

TEST(DemoBase, ToolBuildsTheSameBytesAndTheTablesReadBack)
{
    TempDir dir;
    const std::string tool = MARDIAN_BINARY_DIR "/bin/mkbase --demo ";
    for (const char *name : {"a", "b"})
        ASSERT_EQ(std::system((tool + (dir.path() / name).string() + " >/dev/null").c_str()), 0);
    auto a = filesUnder(dir.path() / "a");
    EXPECT_TRUE(a == filesUnder(dir.path() / "b"));
    EXPECT_TRUE(a.count("DBF/ZARARC.cdx")); // the index files are built too
    EXPECT_TRUE(a.count("Sablon/SR.rtf"));  // and the files shipped beside the tables

    xbase::Environment env;
    for (const char *name : {"SPRRAB", "ARCHIV", "ZARARC", "ZARVX", "ZSETUP"}) {
        SCOPED_TRACE(name);
        const mkbase::TableSpec &tableSpec = *demoSource().find("DBF", name);
        xbase::OpenOptions o;
        o.path = (dir.path() / "a" / "DBF" / name).string();
        o.readOnly = true;
        o.codePage = tableSpec.codePage;
        auto t = env.open(o);
        EXPECT_EQ(t->recCount(), tableSpec.rows.size());
    }
    xbase::OpenOptions o;
    o.path = (dir.path() / "a" / "DBF" / "SPRRAB").string();
    o.readOnly = true;
    auto sr = env.open(o);
    sr->goTop();
    EXPECT_EQ(sr->text(sr->fieldIndex("FAM")).substr(0, 12), "Волков");
}

TEST(DemoSource, RowsFileWithoutItsTableIsRefusedByName)
{
    TempDir dir;
    fs::create_directories(dir.path() / "DBF");
    std::ofstream(dir.path() / "DBF" / "NOSUCH.rows") << "| A |\n|---|\n| 1 |\n";
    mkbase::BaseSource b = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    try {
        mkbase::addDemoRows(b, dir.path());
        FAIL() << "no error";
    } catch (const mkbase::SourceError &e) {
        EXPECT_NE(std::string(e.what()).find("NOSUCH.rows"), std::string::npos) << e.what();
    }
    // A value that does not fit its field names the file and line.
    fs::remove(dir.path() / "DBF" / "NOSUCH.rows");
    std::ofstream(dir.path() / "DBF" / "SPRRAB.rows") << "\n| TN | DEN |\n|---|---|\n| 7 | x |\n";
    try {
        mkbase::addDemoRows(b, dir.path());
        FAIL() << "no error";
    } catch (const mkbase::SourceError &e) {
        EXPECT_NE(std::string(e.what()).find("SPRRAB.rows:4"), std::string::npos) << e.what();
    }
}

} // namespace
