// The data from the start of the year headless: the open months, copy forward, what a save
// writes, the fields it needs, the employee it needs, a save stopped by a locked row, and the
// demonstration base's employee hired in December.
#include "archive_fixture.h"

#include "payroll/history/year_start.h"

#include <QProcess>

namespace archivetest {
namespace {

using common::DialogResult;
using payroll::YearStart;

// Each test opens an employee in YearStart, in some tests switches the year, edits months through
// the setters, then checks the values held in memory or calls save() and reads ARCHIV and ZARARC
// back from the session's folder. Months are counted from zero, so 0 is January and 11 December.
// The second index of an amount picks one of three row types: 0 is 100, 1 is 122 and 2 is 302.
// Questions and errors go to the session's messenger, so an answer has to be scripted before the
// call that asks.
struct YearSession : entriestest::Session
{
    // The base class is built before the member data and destroyed after it, so dm() and messenger
    // exist for as long as the YearStart that works on them.
    YearSession(const fs::path &base = yearStartBase())
        : entriestest::Session(base), data(dm(), messenger)
    {
    }
    YearStart data;
};

// Gathers the flags, January first, so that a test can compare the whole year in one expectation.
std::vector<bool> openMonths(const YearStart &y)
{
    std::vector<bool> out;
    for (int m = 0; m < YearStart::kMonths; ++m)
        out.push_back(y.monthOpen(m));
    return out;
}

TEST(YearStart, OpensTheMonthsBeforeThePayMonthWithTheirStoredData)
{
    YearSession s;
    ASSERT_TRUE(s.data.open(QStringLiteral("1")));
    EXPECT_EQ(s.data.year(), 2012);
    EXPECT_EQ(s.data.maxYear(), 2012);
    EXPECT_EQ(s.data.amountVop(0), 100);
    EXPECT_EQ(s.data.amountVop(1), 122);
    EXPECT_EQ(s.data.amountVop(2), 302);
    EXPECT_EQ(s.data.employeeName(), QStringLiteral("Антонов Андрей Ильич"));
    // In 2012 the open months are January to March; the tests below that stay in this year edit
    // those three.
    EXPECT_EQ(openMonths(s.data), (std::vector<bool>{true, true, true, false, false, false, false,
                                                     false, false, false, false, false}));
    EXPECT_EQ(s.data.month(0).counts[0], 1);
    EXPECT_TRUE(s.data.month(0).onePar);
    EXPECT_FALSE(s.data.month(1).onePar);
    EXPECT_DOUBLE_EQ(s.data.month(1).amounts[0], 3000);
    // Index 2 is the tax: 13% of the 3000 of income is 390.
    EXPECT_DOUBLE_EQ(s.data.month(1).amounts[2], 390);
    EXPECT_FALSE(s.data.modified());

    // Changing the year loads that year's data in place of the current one. This employee has
    // nothing stored for the 2011 months read here, so the values of 2012 must give way to zeros,
    // and the reload must not count as a change.
    s.data.setYear(2011);
    EXPECT_EQ(openMonths(s.data), std::vector<bool>(12, true));
    EXPECT_EQ(s.data.month(0).counts[0], 0);
    EXPECT_DOUBLE_EQ(s.data.month(1).amounts[0], 0);
    EXPECT_FALSE(s.data.modified());
}

TEST(YearStart, CopiesForwardOnlyWhatTheBoxesAllow)
{
    YearSession s;
    ASSERT_TRUE(s.data.open(QStringLiteral("1")));
    // The starting state of the two boxes: counts and marks are copied forward, amounts are not.
    // The steps below depend on it.
    EXPECT_TRUE(s.data.copyData());
    EXPECT_FALSE(s.data.copyAmounts());

    // Two children in January: February and March follow, the closed months do not.
    s.data.setCount(0, 0, 2);
    EXPECT_EQ(s.data.month(1).counts[0], 2);
    EXPECT_EQ(s.data.month(2).counts[0], 2);
    EXPECT_EQ(s.data.month(3).counts[0], 0);
    EXPECT_TRUE(s.data.modified());
    // Copying runs forward only: the mark cleared in February reaches March, while January before
    // it keeps its own.
    s.data.setOnePar(1, false);
    EXPECT_TRUE(s.data.month(0).onePar);
    EXPECT_FALSE(s.data.month(2).onePar);

    // Amounts only with "Переносить начисления", and only the taxable income.
    s.data.setAmount(0, 0, 500);
    // January's 500 stays in January, so February still shows its stored 3000.
    EXPECT_DOUBLE_EQ(s.data.month(1).amounts[0], 3000);
    s.data.setCopyAmounts(true);
    s.data.setAmount(0, 0, 700);
    EXPECT_DOUBLE_EQ(s.data.month(1).amounts[0], 700);
    EXPECT_DOUBLE_EQ(s.data.month(2).amounts[0], 700);
    // The box for amounts is on by now, yet the tax is left out of the copying: February keeps 390
    // and does not take 91.
    s.data.setAmount(0, 2, 91);
    EXPECT_DOUBLE_EQ(s.data.month(1).amounts[2], 390);

    // Without "Переносить данные" a count stays in its month.
    s.data.setCopyData(false);
    s.data.setCount(0, 1, 3);
    EXPECT_EQ(s.data.month(1).counts[1], 0);
    // A closed month takes nothing.
    s.data.setCount(5, 0, 4);
    EXPECT_EQ(s.data.month(5).counts[0], 0);
}

// The cases run in 2011 because all its months are open; in 2012 a change to April, May or
// December would be ignored. December matters because no month follows it, so the mark of
// modification has to come from the change itself and not from copying. Each case has its own
// session, so modified() starts out false.
TEST(YearStart, EveryChangeMarksItModifiedAndLeavingAsks)
{
    const struct
    {
        const char *what;
        std::function<void(YearStart &)> change;
    } cases[] = {
        {"December's count", [](YearStart &y) { y.setCount(11, 0, 1); }},
        {"December's mark", [](YearStart &y) { y.setOnePar(11, true); }},
        {"income tax", [](YearStart &y) { y.setAmount(4, 2, 10); }},
        {"material aid", [](YearStart &y) { y.setAmount(4, 1, 10); }},
        {"a count", [](YearStart &y) { y.setCount(3, 2, 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        YearSession s;
        ASSERT_TRUE(s.data.open(QStringLiteral("1")));
        s.data.setYear(2011);
        c.change(s.data);
        EXPECT_TRUE(s.data.modified());
        // Cancel forbids leaving. The second question is answered No, which allows it and drops
        // the modified mark without a save.
        s.messenger.scriptAnswer(DialogResult::Cancel);
        EXPECT_FALSE(s.data.mayLeave());
        EXPECT_EQ(s.messenger.texts(common::MessageKind::ConfirmCancel).back(),
                  QStringLiteral("Хотите сохранить внесенные изменения?"));
        s.messenger.scriptAnswer(DialogResult::No);
        EXPECT_TRUE(s.data.mayLeave());
        EXPECT_FALSE(s.data.modified());
    }
}

TEST(YearStart, SavesEveryOpenMonthAndNothingElse)
{
    YearSession s;
    ASSERT_TRUE(s.data.open(QStringLiteral("1")));
    // Count 0 is stored as CHILDS and count 1 as KOLIJD. The 2 set in February is copied to March,
    // so both rows must show it, while January keeps its 1.
    s.data.setCount(1, 0, 2);  // February and March: 2 children
    s.data.setCount(2, 1, 1);  // March: one dependant
    s.data.setOnePar(2, true); // March: single parent
    s.data.setAmount(2, 0, 2500);
    s.data.setAmount(1, 2, 0); // February's tax row is kept with 0
    ASSERT_TRUE(s.data.save());
    EXPECT_FALSE(s.data.modified());

    const auto archive = rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"TN", "1"}});
    std::map<std::string, TableRow> byMonth;
    for (const TableRow &r : archive)
        byMonth[r.at("MES")] = r;
    ASSERT_EQ(byMonth.size(), 3u);
    EXPECT_EQ(byMonth.at("201201").at("CHILDS"), "1");
    EXPECT_EQ(byMonth.at("201201").at("ONEPAR"), "T");
    EXPECT_EQ(byMonth.at("201202").at("CHILDS"), "2");
    EXPECT_EQ(byMonth.at("201202").at("FAM"), "Антонов");
    EXPECT_EQ(byMonth.at("201202").at("IMIA"), "Андрей");
    EXPECT_EQ(byMonth.at("201203").at("CHILDS"), "2");
    EXPECT_EQ(byMonth.at("201203").at("KOLIJD"), "1");
    EXPECT_EQ(byMonth.at("201203").at("ONEPAR"), "T");

    std::vector<std::string> rows;
    // Rows of other years are left out, since the test is about the months of 2012 alone.
    for (const TableRow &r : rowsWhere(rowsOf(s.path(), "DBF/ZARARC"), {{"TN", "1"}}))
        if (r.at("MES").rfind("2012", 0) == 0)
            rows.push_back(r.at("MES") + " " + r.at("VOP") + " " + r.at("SM"));
    // Sorting makes the comparison independent of the order in which the save placed the rows.
    std::sort(rows.begin(), rows.end());
    // January has a row in ARCHIV but none here, because no amount was entered for it. February's
    // tax, changed from 390 to 0, stays as a row with 0.00.
    EXPECT_EQ(rows, (std::vector<std::string>{"201202 100 3000.00", "201202 302 0.00",
                                              "201203 100 2500.00"}));
}

TEST(YearStart, RefusesAnArchiveWithoutItsFieldsAndAnUnknownEmployee)
{
    {
        YearSession s(baseWithoutKolijd());
        EXPECT_FALSE(s.data.open(QStringLiteral("1")));
        EXPECT_EQ(errors(s.messenger),
                  std::vector<QString>{QStringLiteral("Поле KOLIJD Поле отсутствует в архиве")});
    }
    YearSession s;
    // Opening does not check that the employee exists; the save does. January is the first open
    // month, so the error names it.
    ASSERT_TRUE(s.data.open(QStringLiteral("777")));
    // Both tables are copied before the save, to prove that a refused save writes nothing to
    // either.
    const auto archive = rowsOf(s.path(), "DBF/ARCHIV");
    const auto nak = rowsOf(s.path(), "DBF/ZARARC");
    s.data.setAmount(0, 0, 100);
    EXPECT_FALSE(s.data.save());
    EXPECT_EQ(errors(s.messenger).back(),
              QStringLiteral("Январь 2012 года: Не найден табельный номер 777"));
    EXPECT_TRUE(s.data.modified());
    EXPECT_EQ(rowsOf(s.path(), "DBF/ARCHIV"), archive);
    EXPECT_EQ(rowsOf(s.path(), "DBF/ZARARC"), nak);
}

TEST(YearStart, ASaveStoppedByALockedRowCompletesWhenRepeated)
{
    YearSession s;
    ASSERT_TRUE(s.data.open(QStringLiteral("1")));
    const auto all = rowsOf(s.path(), "DBF/ZARARC");
    uint32_t february = 0;
    // Records are numbered from 1, so row i is record i + 1, and 0 is left to mean that no such
    // row was found.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].at("MES") == "201202" && all[i].at("VOP") == "100")
            february = uint32_t(i + 1);
    ASSERT_NE(february, 0u);
    s.data.setAmount(0, 0, 100);
    s.data.setAmount(1, 0, 200);
    s.data.setAmount(2, 0, 300);
    {
        // The record stays locked to the end of this block, so the first save meets the lock and
        // the second does not.
        datatest::Holder other(s.file("DBF/ZARARC.DBF"), false, february);
        ASSERT_TRUE(other.holding());
        EXPECT_FALSE(s.data.save());
        EXPECT_TRUE(errors(s.messenger).back().startsWith(QStringLiteral("Февраль 2012 года: ")))
            << errors(s.messenger).back().toStdString();
        // The data must stay marked as modified after the failure, so that the save can be
        // repeated.
        EXPECT_TRUE(s.data.modified());
    }
    ASSERT_TRUE(s.data.save());
    std::vector<std::string> sums;
    // One sum per month is expected. A January row added once by the stopped save and again by the
    // repeated one would show as an extra 100.00.
    for (const char *mes : {"201201", "201202", "201203"})
        for (const TableRow &r :
             rowsWhere(rowsOf(s.path(), "DBF/ZARARC"), {{"TN", "1"}, {"MES", mes}, {"VOP", "100"}}))
            sums.push_back(r.at("SM"));
    EXPECT_EQ(sums, (std::vector<std::string>{"100.00", "200.00", "300.00"}));
}

// Новикова (1025) was hired in December 2025, the pay month: her income of November saved here
// is a row of type 100 that December's calculation counts in the year's income, so her tax of
// December grows by 13% of it.
TEST(YearStartDemo, NovemberIncomeOfAnEmployeeHiredInDecemberReachesHerTax)
{
    // Runs the calculation as a separate process on the given folder and returns the employee's
    // tax for the month. Error output is merged into the normal output so that a failed run can
    // print both.
    const auto decemberTax = [](const fs::path &base) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/payroll_closing_tool"),
                {QStringLiteral("calculate"), QString::fromStdString(base.string())});
        EXPECT_TRUE(p.waitForFinished(300000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        const auto tax =
            rowsWhere(rowsOf(base, "DBF/ZARVX"), {{"TN", "1025"}, {"VOP", "302"}, {"NP", "99999"}});
        EXPECT_EQ(tax.size(), 1u);
        // A fatal assertion cannot be used in a lambda that returns a value, so a missing row is
        // reported by the check above and 0 is returned instead of reading past the end.
        return tax.empty() ? 0.0 : std::stod(tax[0].at("SM"));
    };
    closingtest::BaseFolder before(demoBase());
    const double without = decemberTax(before.path());

    YearSession s(demoBase());
    ASSERT_TRUE(s.data.open(QStringLiteral("1025")));
    EXPECT_EQ(s.data.year(), 2025);
    EXPECT_EQ(openMonths(s.data), (std::vector<bool>{true, true, true, true, true, true, true, true,
                                                     true, true, true, false}));
    // Index 10 is November, the last open month.
    s.data.setAmount(10, 0, 10000);
    ASSERT_TRUE(s.data.save());
    const auto rows =
        rowsWhere(rowsOf(s.path(), "DBF/ZARARC"), {{"TN", "1025"}, {"MES", "202511"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("VOP"), "100");
    EXPECT_EQ(rows[0].at("SM"), "10000.00");
    // The session lets go of the base before the tool opens the same folder from another process.
    s.station.close();
    // 13% of 10000 is 1300; the tolerance is half of a hundredth.
    EXPECT_NEAR(decemberTax(s.path()) - without, 1300.0, 0.005);
}

} // namespace
} // namespace archivetest
