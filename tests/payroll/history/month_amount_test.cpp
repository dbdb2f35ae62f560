// The archive amount of a month and payment type, as the opening-data windows read and write
// it: the cases of a save, the employee it needs, and a save stopped by a locked row that
// saving again completes.
#include "../entries/entries_fixture.h"

#include "payroll/history/month_amount.h"

#include <QDateTime>
#include <QProcess>

namespace historytest {

namespace fs = std::filesystem;
namespace {

using closingtest::rowsOf;
using closingtest::rowsWhere;
using closingtest::TableRow;
using langbase::Row;

// Антонов (1) of the pay-entries base with archive rows of type 296: January 2025 100.00 (and
// his ARCHIV row), February 2025 two rows of 50.00 and 70.00.
void writeBase(const fs::path &out)
{
    mkbase::BaseSource base = entriestest::entriesSource();
    const auto nak = [](const char *mes, const char *sm) {
        return Row{{"TN", "1"}, {"MES", mes}, {"VOP", "296"}, {"SM", sm}};
    };
    // January has one row, February two. The February pair lets a save show that it merges rows,
    // and gives the locked-row test a second row to hold.
    langbase::addRows(base, "DBF", "ZARARC",
                      {nak("202501", "100"), nak("202502", "50"), nak("202502", "70")});
    // Both months already have their ARCHIV row, so a save into them must not add another; the
    // cases below expect exactly one.
    langbase::addRows(base, "DBF", "ARCHIV",
                      {{{"TN", "1"}, {"MES", "202501"}, {"FAM", "Антонов"}},
                       {{"TN", "1"}, {"MES", "202502"}, {"FAM", "Антонов"}}});
    langbase::writeIndexedBase(base, out);
}

// Built at the first call and shared by the tests after it. They count on a Session's writes not
// reaching it: the locked-row test looks for the 70.00 row of February, which a case of the first
// test has already merged away in its own session.
const fs::path &pristine()
{
    static const testbase::GeneratedBase base("payroll_history_amounts_", writeBase);
    return base.path();
}

// Reads the table by its path and not through MonthAmounts, so the checks see the stored rows
// rather than a figure the object reports.
std::vector<TableRow> typeRows(const fs::path &base, const char *mes)
{
    return rowsWhere(rowsOf(base, "DBF/ZARARC"), {{"TN", "1"}, {"MES", mes}, {"VOP", "296"}});
}

// Each case reads the month, saves, reads it back, then looks at the stored rows. A zero adds no
// row where there was none, but an existing row stays with 0.00, and its ARCHIV row stays too.
TEST(MonthAmounts, ASaveLeavesOneRowOfTheAmountOrNone)
{
    const struct
    {
        const char *what;
        int year, month;
        double amount;
        // What MonthAmount gives before the save. Several rows of one type are summed: February's
        // 50 and 70 read as 120.
        double before;
        std::vector<std::string> rows; // SM of the type's rows after the save
        bool archiveRow;               // an ARCHIV row of the month after the save
    } cases[] = {
        {"0 without a row", 2024, 12, 0, 0, {}, false},
        {"an existing row set to 0", 2025, 1, 0, 100, {"0.00"}, true},
        {"a new amount", 2024, 12, 1500.5, 0, {"1500.50"}, true},
        {"two rows of the type", 2025, 2, 300, 120, {"300.00"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        entriestest::Session s(pristine());
        payroll::MonthAmounts amounts(s.dm());
        ASSERT_TRUE(amounts.isOpen());
        const QDate month(c.year, c.month, 1);
        EXPECT_DOUBLE_EQ(amounts.MonthAmount(1, 296, month), c.before);
        amounts.SaveMonthAmount(1, 296, c.amount, month);
        EXPECT_DOUBLE_EQ(amounts.MonthAmount(1, 296, month), c.amount);
        // Has to be the text the MES column holds, such as 202412 for December 2024, because the
        // rows are picked by it.
        const std::string mes = common::DateToKey(true, month).toStdString();
        std::vector<std::string> sums;
        for (const TableRow &r : typeRows(s.path(), mes.c_str()))
            sums.push_back(r.at("SM"));
        EXPECT_EQ(sums, c.rows);
        const auto archive = rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"TN", "1"}, {"MES", mes}});
        // Stops the test on a wrong count, since archive[0] is read next.
        ASSERT_EQ(archive.size(), c.archiveRow ? 1u : 0u);
        if (c.archiveRow) {
            EXPECT_EQ(archive[0].at("FAM"), "Антонов");
        }
        // Saving the same amount again changes nothing.
        const auto before = rowsOf(s.path(), "DBF/ZARARC");
        // The whole table is compared, so a repeated save may neither add a row nor touch one of
        // another month, type or employee.
        amounts.SaveMonthAmount(1, 296, c.amount, month);
        EXPECT_EQ(rowsOf(s.path(), "DBF/ZARARC"), before);
    }

    // A new month's row carries the employee's name and the operator.
    entriestest::Session s(pristine());
    // November 2024 has neither kind of row in this base, so the save has to create both.
    payroll::MonthAmounts amounts(s.dm());
    amounts.SaveMonthAmount(1, 296, 10, QDate(2024, 11, 1));
    const TableRow r = typeRows(s.path(), "202411").at(0);
    EXPECT_EQ(r.at("AUTHOR"), "Тест");
    // Filtered by month alone, so the count of one also rules out a row added for somebody else.
    const auto archive = rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"MES", "202411"}});
    ASSERT_EQ(archive.size(), 1u);
    EXPECT_EQ(archive[0].at("IMIA"), "Андрей");
    EXPECT_EQ(archive[0].at("OTCH"), "Ильич");
}

TEST(MonthAmounts, AnEmployeeTheDirectoryLacksIsRefused)
{
    entriestest::Session s(pristine());
    payroll::MonthAmounts amounts(s.dm());
    const auto before = rowsOf(s.path(), "DBF/ZARARC");
    // Written out instead of EXPECT_THROW because the text of the error matters as well as its
    // type: it has to name the number that was not found.
    try {
        amounts.SaveMonthAmount(777, 296, 10, QDate(2024, 11, 1));
        ADD_FAILURE() << "saved";
    } catch (const xbase::Error &e) {
        EXPECT_EQ(std::string(e.what()), "Не найден табельный номер 777");
    }
    EXPECT_EQ(rowsOf(s.path(), "DBF/ZARARC"), before);
}

// The lock is on one of the two rows the save must merge, so the save cannot finish. The test
// fixes no state for the moment after the failure, only that repeating the save ends in the right
// one.
TEST(MonthAmounts, ASaveStoppedByALockedRowCompletesWhenRepeated)
{
    entriestest::Session s(pristine());
    payroll::MonthAmounts amounts(s.dm());
    const QDate february(2025, 2, 1);
    const auto all = rowsOf(s.path(), "DBF/ZARARC");
    // Record numbers start at 1 and vector indexes at 0, so the row at index 4 is record 5. That
    // leaves 0 free to mean that the row was not found.
    uint32_t second = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].at("MES") == "202502" && all[i].at("SM") == "70.00")
            second = uint32_t(i + 1);
    ASSERT_NE(second, 0u);
    {
        // The inner block sets how long the lock lasts: it is let go at the closing brace, before
        // the save is repeated. Without the check that it is held, a failed lock would look like a
        // fault of the save.
        datatest::Holder other(s.file("DBF/ZARARC.DBF"), false, second);
        ASSERT_TRUE(other.holding());
        EXPECT_THROW(amounts.SaveMonthAmount(1, 296, 300, february), xbase::Error);
    }
    amounts.SaveMonthAmount(1, 296, 300, february);
    std::vector<std::string> sums;
    for (const TableRow &r : typeRows(s.path(), "202502"))
        sums.push_back(r.at("SM"));
    EXPECT_EQ(sums, std::vector<std::string>{"300.00"});
}

// Two workstations saving the same months at the same moments (tests/payroll/history/
// opening_station.cpp): each month gets one ARCHIV row and one row of the type.
TEST(MonthAmounts, TwoWorkstationsSavingOneMonthAddItOnce)
{
    // One folder for both processes; they have to meet in the same tables for the test to mean
    // anything.
    closingtest::BaseFolder base(pristine());
    const int years = 10;
    // The 1.5 seconds are for both programs to start and open the base. Each sleeps until this
    // moment; one that is late does not wait and begins at once.
    const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
    const QString station = MARDIAN_BINARY_DIR "/bin/payroll_opening_station";
    QProcess a, b;
    // Both are started before either is waited for; waiting inside this loop would run them one
    // after the other.
    for (QProcess *p : {&a, &b})
        p->start(station, {base.qpath(), QStringLiteral("1"), QString::number(years), start});
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("done"));
    }
    const auto archive = rowsWhere(rowsOf(base.path(), "DBF/ARCHIV"), {{"TN", "1"}});
    const auto amounts =
        rowsWhere(rowsOf(base.path(), "DBF/ZARARC"), {{"TN", "1"}, {"VOP", "296"}});
    int doubled = 0;
    // Repeats the station's own sequence: ten years from 2000, 120 months, each with 1000 plus the
    // month number. March 2004 is therefore 200403 with 1003.00, whichever station wrote it.
    for (int y = 2000; y < 2000 + years; ++y)
        for (int m = 1; m <= 12; ++m) {
            const std::string mes =
                QStringLiteral("%1%2").arg(y).arg(m, 2, 10, QLatin1Char('0')).toStdString();
            const size_t months = rowsWhere(archive, {{"MES", mes}}).size();
            const auto rows = rowsWhere(amounts, {{"MES", mes}});
            EXPECT_EQ(months, 1u) << mes;
            ASSERT_EQ(rows.size(), 1u) << mes;
            EXPECT_EQ(rows[0].at("SM"), std::to_string(1000 + m) + ".00") << mes;
            // Counts a month without an ARCHIV row as well as one with two.
            doubled += months != 1;
        }
    EXPECT_EQ(doubled, 0);
}

} // namespace
} // namespace historytest
