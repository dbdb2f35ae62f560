// The base's own closing algorithm fills the new month's timesheet from the hiring and dismissal
// dates: the calendar's days and hours from the later of the hiring and the month's first day to
// the earlier of the dismissal and its last day; whoever left before the new month gets none and
// is no longer calculated.
#include "closing_fixture.h"

#include "lang/payroll/cal_calendar.h"

namespace closingtest {
namespace {

// The closing algorithm the repository's base ships.
std::string shippedClosingAlgorithm()
{
    const mkbase::BaseSource base = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    for (const mkbase::TableSpec &t : base.tables)
        if (t.folder == "DBF" && t.name == "MASSOT")
            for (const mkbase::RowSpec &r : t.rows)
                if (mkbase::valueOf(r, "ID_SYSTEM") == "ЗАВЕРШИТЬМЕСЯЦ")
                    return mkbase::valueOf(r, "FORMULA");
    return {};
}

// March 2025 closes into April 2025: calendar 1 has 22 working days and 175 hours (30 April is a
// 7-hour eve of a holiday).
struct TimesheetCase
{
    int tn;
    const char *hired;     // DATP, empty when before the new month
    const char *dismissed; // DATU, empty while he works
    const char *den, *chas, *calculated;
};

const TimesheetCase kCases[] = {
    {11, "", "", "22", "175.00", "T"},                    // the whole month
    {12, "2025-04-14", "", "13", "103.00", "T"},          // hired in the middle: 14-30 April
    {13, "2025-04-01", "", "22", "175.00", "T"},          // hired on the first day
    {14, "2025-05-05", "", "0", "0.00", "T"},             // hired after the month: waits for it
    {15, "", "2025-04-15", "11", "88.00", "T"},           // dismissed in the middle: 1-15 April
    {16, "", "2025-04-01", "1", "8.00", "T"},             // dismissed on the first day
    {17, "", "2025-04-30", "22", "175.00", "T"},          // dismissed on the last day
    {18, "", "2025-03-20", "0", "0.00", "F"},             // dismissed in the closed month
    {19, "", "2025-03-31", "0", "0.00", "F"},             // ... on its last day
    {20, "2025-04-07", "2025-04-18", "10", "80.00", "T"}, // both within the month
};

void addCases(mkbase::BaseSource &b)
{
    setClosingAlgorithm(b, shippedClosingAlgorithm());
    std::vector<Row> rows;
    for (const TimesheetCase &c : kCases) {
        Row r = {{"TN", std::to_string(c.tn)},
                 {"FAM", "Сотрудник" + std::to_string(c.tn)},
                 {"NC", "5"},
                 {"OKLAD", "10000"},
                 {"DEN", "5"},
                 {"CHAS", "40"},
                 {"YES_RAS", "T"},
                 {"NO_RAS", "T"}};
        if (*c.hired)
            r.emplace_back("DATP", c.hired);
        if (*c.dismissed)
            r.emplace_back("DATU", c.dismissed);
        rows.push_back(r);
    }
    langbase::addRows(b, "DBF", "SPRRAB", rows);
    // The last pay of the one who left in March, not yet paid out.
    langbase::addRows(b, "DBF", "ZARVX",
                      {{{"TN", "18"}, {"NC", "5"}, {"NP", "0"}, {"VOP", "110"}, {"SM", "5000"}}});
}

TEST(NewMonthTimesheet, FollowsTheHiringAndDismissalDates)
{
    const VariantBase variant(addCases);
    ClosingSession s(variant.path());
    ASSERT_TRUE(s.closeMonth()) << s.lastMessage();
    s.station.close();
    const auto employees = rowsOf(s.path(), "DBF/SPRRAB");
    for (const TimesheetCase &c : kCases) {
        SCOPED_TRACE(c.tn);
        const auto row = rowsWhere(employees, {{"TN", std::to_string(c.tn)}});
        ASSERT_EQ(row.size(), 1u); // a dismissed employee's row stays
        EXPECT_EQ(row[0].at("DEN"), c.den);
        EXPECT_EQ(row[0].at("CHAS"), c.chas);
        EXPECT_EQ(row[0].at("YES_RAS"), c.calculated);
    }
    // Whoever left is still owed his last pay: the balance goes on into the new month.
    const auto debt = rowsWhere(rowsOf(s.path(), "DBF/ZARVX"), {{"TN", "18"}, {"VOP", "299"}});
    ASSERT_EQ(debt.size(), 1u);
    EXPECT_EQ(debt[0].at("SM"), "5000.00");
}

// Saving a hiring or dismissal date inside the pay month fills its timesheet by the same rule.
TEST(NewMonthTimesheet, ThePayMonthsTimesheetFollowsTheSameRule)
{
    ClosingSession s;
    for (const TimesheetCase &c : kCases) {
        SCOPED_TRACE(c.tn);
        const lang::DatesTimesheet t =
            lang::TimesheetByDates(s.dm(), 0, QDate::fromString(c.hired, Qt::ISODate),
                                   QDate::fromString(c.dismissed, Qt::ISODate), QDate(2025, 4, 1));
        EXPECT_EQ(std::to_string(t.days), c.den);
        EXPECT_EQ(QString::number(t.hours, 'f', 2).toStdString(), c.chas);
        EXPECT_EQ(t.works ? "T" : "F", std::string(c.calculated));
    }
}

} // namespace
} // namespace closingtest
