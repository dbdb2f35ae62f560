// The runner window's rules without widgets: the period it opens on, the quick choices, the
// year spinners, the keys a definition offers, the key list on a base and the key filter.
#include "../engine/engine_fixture.h"

#include "reports/definitions/report_kinds.h"
#include "reports/runner/runner_rules.h"

#include "data/lookups.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// The rules are plain functions, so most tests are tables of cases that need neither a window nor
// a base. Period ends are passed as text keys, yyyymm by month and yyyymmdd by day, or as dates;
// the functions that change a period write into their from and to arguments, so each case starts
// with fresh ones. KeyListTest alone opens a base, because filling a key list and one form of the
// key filter read the data module's current rows.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Looks the choice up by its caption, so the tables do not depend on the order of the list. An
// unknown caption gives -1.
int item(const char *caption)
{
    return int(QuickChoiceCaptions().indexOf(QString::fromUtf8(caption)));
}

} // namespace

TEST(RunnerRulesTest, QuickChoicesInDayModeTakeTheStartDatesYear)
{
    // Only the year of the start date counts: 31.12.2010 with the first quarter gives 01.01.2010
    // to 31.03.2010, although the start lay after that quarter. The February rows cover a leap
    // year, a common year and 1900, which is divisible by 4 but has no 29 February.
    struct Case
    {
        const char *item;
        QDate start;
        QDate from, to;
    } cases[] = {
        {"III квартал", d(2005, 5, 17), d(2005, 7, 1), d(2005, 9, 30)},
        {"I Квартал", d(2010, 12, 31), d(2010, 1, 1), d(2010, 3, 31)},
        {"IV квартал", d(2010, 1, 1), d(2010, 10, 1), d(2010, 12, 31)},
        {"Полугодие", d(2011, 8, 8), d(2011, 1, 1), d(2011, 6, 30)},
        {"9 месяцев", d(2011, 8, 8), d(2011, 1, 1), d(2011, 9, 30)},
        {"Год", d(2011, 8, 8), d(2011, 1, 1), d(2011, 12, 31)},
        {"Февраль", d(2024, 6, 1), d(2024, 2, 1), d(2024, 2, 29)}, // leap year
        {"Февраль", d(2023, 6, 1), d(2023, 2, 1), d(2023, 2, 28)},
        {"Февраль", d(1900, 6, 1), d(1900, 2, 1), d(1900, 2, 28)}, // no leap year
        {"Декабрь", d(2023, 6, 1), d(2023, 12, 1), d(2023, 12, 31)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.start.toString().toStdString());
        // Stops at a misspelt caption before its -1 is used as a choice.
        ASSERT_GE(item(c.item), 0);
        // The start is input and output at once: its year is read, then it is overwritten. The far
        // end date shows up if the call leaves it untouched.
        QDate from = c.start, to = d(2099, 1, 1);
        QuickDayChoice(item(c.item), from, to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

TEST(RunnerRulesTest, QuickChoicesInMonthModeSetBothEndsInTheStartYear)
{
    struct Case
    {
        const char *item;
        const char *from, *to;
    } cases[] = {
        {"I Квартал", "200501", "200503"},   {"II Квартал", "200504", "200506"},
        {"III квартал", "200507", "200509"}, {"IV квартал", "200510", "200512"},
        {"Полугодие", "200501", "200506"},   {"9 месяцев", "200501", "200509"},
        {"Год", "200501", "200512"},         {"Январь", "200501", "200501"},
        {"Ноябрь", "200511", "200511"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Both old ends lie outside 2005, so the result can be right only if the year comes from
        // the argument and both ends are replaced.
        QString from = QStringLiteral("200408"), to = QStringLiteral("200703");
        QuickMonthChoice(item(c.item), 2005, from, to);
        EXPECT_EQ(from, QString::fromLatin1(c.from));
        EXPECT_EQ(to, QString::fromLatin1(c.to));
    }
    // The constant has to follow the caption list when a choice is added or removed.
    EXPECT_EQ(QuickChoiceCaptions().size(), kQuickChoiceCount);
}

TEST(RunnerRulesTest, YearSpinnersPullTheOtherEndAlongAndStayInRange)
{
    // which is 1 for the start and 2 for the end. The year changes and the month stays, then the
    // other end follows if the order broke. Start 200503 set to 2007 becomes 200703; the end
    // 200605 is now earlier and takes the year, 200705. With 200511 to 200602 and 2006, the year
    // alone would leave 200602 before 200611, so the end takes the month as well. Years outside
    // 1900 to 5000 stop at the limit.
    struct Case
    {
        int which, year;
        const char *from, *to;         // before
        const char *wantFrom, *wantTo; // after
    } cases[] = {
        {1, 2007, "200503", "200605", "200703", "200705"}, // start raised past the end
        {1, 2006, "200511", "200602", "200611", "200611"}, // same year, months kept in order
        {1, 2004, "200503", "200605", "200403", "200605"}, // lowering the start moves nothing
        {2, 2004, "200503", "200605", "200403", "200405"}, // end lowered below the start
        {2, 2008, "200503", "200605", "200503", "200805"},
        {1, 1850, "190003", "190005", "190003", "190005"}, // below 1900
        {2, 6000, "499903", "499905", "499903", "500005"}, // past 5000
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.which) + " " + std::to_string(c.year) + " " + c.from);
        QString from = QString::fromLatin1(c.from), to = QString::fromLatin1(c.to);
        SetPeriodYear(c.which, c.year, from, to);
        EXPECT_EQ(from, QString::fromLatin1(c.wantFrom));
        EXPECT_EQ(to, QString::fromLatin1(c.wantTo));
    }
    // The month lists pull the other end as the spin buttons do.
    QString from = QStringLiteral("200503"), to = QStringLiteral("200505");
    // Start month 9 gives 200509, past the end 200505, which is raised to match. End month 2 then
    // gives 200502 and pulls the start down. Joining the two keys checks both ends in one
    // comparison.
    SetPeriodMonth(1, 9, from, to);
    EXPECT_EQ(from + to, QStringLiteral("200509200509"));
    SetPeriodMonth(2, 2, from, to);
    EXPECT_EQ(from + to, QStringLiteral("200502200502"));
}

TEST(RunnerRulesTest, InitialPeriodFromTheStoredDatesThePayMonthOrToday)
{
    // Today and the pay month, 202403, are far apart, so each result tells which of them was used.
    const QDate today = d(2026, 12, 12);
    // Each end is settled by itself. With only the start stored, its key has eight digits,
    // 20230501, while the end falls back to the pay month 202403 as key and to today as date.
    // NOWDATE ignores stored dates and takes the pay month from its first to its last day.
    struct Case
    {
        const char *name;
        bool nowDate;
        QDate dat1, dat2;
        RunnerPeriod want;
    } cases[] = {
        {"never run", false, {}, {}, {"202403", "202403", today, today}},
        {"stored period",
         false,
         d(2024, 1, 15),
         d(2024, 2, 1),
         {"20240115", "20240201", d(2024, 1, 15), d(2024, 2, 1)}},
        {"only the start stored",
         false,
         d(2023, 5, 1),
         {},
         {"20230501", "202403", d(2023, 5, 1), today}},
        {"the empty date is no stored date",
         false,
         common::EmptyDate(),
         common::EmptyDate(),
         {"202403", "202403", today, today}},
        {"NOWDATE wins over stored dates",
         true,
         d(2023, 5, 1),
         d(2023, 6, 1),
         {"202403", "202403", d(2024, 3, 1), d(2024, 3, 31)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportDefinition def;
        def.NOWDATE = c.nowDate;
        def.DAT1 = c.dat1;
        def.DAT2 = c.dat2;
        EXPECT_EQ(InitialPeriod(def, QStringLiteral("202403"), today), c.want);
    }
}

TEST(RunnerRulesTest, PeriodKeysReadBackInBothModes)
{
    // By month the keys come back as given and the dates stay null; by day the keys are made from
    // the dates.
    EXPECT_EQ(ReadPeriodKeys(false, QStringLiteral("200501"), QStringLiteral("200512"), {}, {}),
              (RunnerPeriod{"200501", "200512", {}, {}}));
    EXPECT_EQ(ReadPeriodKeys(true, {}, {}, d(2005, 7, 1), d(2005, 9, 30)),
              (RunnerPeriod{"20050701", "20050930", d(2005, 7, 1), d(2005, 9, 30)}));
    // An end before the start is moved up to the start, which itself is passed by value and stays.
    QDate to = d(2005, 1, 1);
    KeepDayOrder(d(2005, 3, 1), to);
    EXPECT_EQ(to, d(2005, 3, 1));
}

TEST(RunnerRulesTest, KeysOfferedByTheDefinition)
{
    const QString E = kKeyEnterprise, D = kKeyDepartment, T = kKeyEmployee;
    // k1, k2 and k3 switch on the enterprise, department and employee keys, offered in that order.
    // With none set the enterprise is still offered, so the list is not empty. A run for one
    // employee needs both an algorithm and the employee as the sole key: adding the enterprise key
    // to the same "RAS" row makes it false.
    struct Case
    {
        int k1, k2, k3;
        const char *kind, *family;
        QStringList want;
        bool oneEmployee;
    } cases[] = {
        {0, 0, 0, "SR", "OT", {E}, false},    {1, 0, 0, "SR", "OT", {E}, false},
        {0, 1, 0, "SR", "OT", {D}, false},    {0, 0, 1, "SR", "OT", {T}, false},
        {1, 1, 0, "SR", "OT", {E, D}, false}, {1, 0, 1, "SR", "OT", {E, T}, false},
        {0, 1, 1, "SR", "OT", {D, T}, false}, {1, 1, 1, "SR", "OT", {E, D, T}, false},
        {0, 0, 1, "SR", "RAS", {T}, true},    {1, 0, 1, "SR", "RAS", {E, T}, false},
        {1, 1, 1, "SPI", "OT", {E}, false}, // its rows are no employees
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.k1) + std::to_string(c.k2) + std::to_string(c.k3) + c.kind +
                     c.family);
        ReportDefinition def;
        def.KEY_1 = c.k1;
        def.KEY_2 = c.k2;
        def.KEY_3 = c.k3;
        def.ID_OT = QString::fromLatin1(c.kind);
        def.ID = QString::fromLatin1(c.family);
        EXPECT_EQ(KeyChoices(def), c.want);
        EXPECT_EQ(RunsForOneEmployee(IsAlgorithm(def), KeyChoices(def)), c.oneEmployee);
    }
}

TEST(RunnerRulesTest, KeyFilterInTheThreeModes)
{
    // A default list stands for the whole enterprise and lets everyone pass.
    KeyList enterprise;
    KeyList departments{KeyMode::Department, {{"Бухгалтерия", 1, true}, {"Цех", 2, false}}};
    KeyList employee{KeyMode::Employee, {{"Иванов", 7, true}}};
    KeyList unchecked{KeyMode::Employee, {{"Иванов", 7, false}}};
    // In department mode nc decides: 1 is checked, 2 is listed but unchecked, 3 is not listed, so
    // only 1 passes. In employee mode tn decides: nc 7 with tn 8 fails although 7 is a listed
    // number.
    struct Case
    {
        const KeyList *keys;
        qint64 nc, tn;
        bool passes;
    } cases[] = {
        {&enterprise, 5, 5, true},   {&departments, 1, 9, true}, {&departments, 2, 9, false},
        {&departments, 3, 1, false}, {&employee, 1, 7, true},    {&employee, 7, 8, false},
        {&unchecked, 1, 7, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.keys->mode)) + " " + std::to_string(c.nc) + " " +
                     std::to_string(c.tn));
        EXPECT_EQ(PassesKeyFilter(*c.keys, c.nc, c.tn), c.passes);
    }
}

// Adds nothing to the engine fixture; it only gives these tests a suite of their own.
class KeyListTest : public enginetest::EngineTest
{
};

TEST_F(KeyListTest, DepartmentsByNameAndTheCurrentEmployeeChecked)
{
    // The rows are written while the module has its files closed, and OpenAll() then opens them
    // with the new rows in place.
    dm.CloseAllFiles();
    // Neither the insertion order nor the numbers follow the alphabet, so the expected order 3, 1,
    // 2 can come only from sorting by name.
    for (auto [npp, name] : {std::pair{2, "Цех"}, {1, "Бухгалтерия"}, {3, "Администрация"}})
        appendRow("DBF/SPRONE", {{"ID", "NC"},
                                 {"NPP", std::to_string(npp)},
                                 {"CODC", std::to_string(npp)},
                                 {"NAME", name}});
    // This row has another ID in the same table and must not turn up among the departments.
    appendRow("DBF/SPRONE", {{"ID", "DOLJ"}, {"NPP", "1"}, {"NAME", "Бухгалтер"}});
    ASSERT_TRUE(dm.OpenAll());

    const KeyList departments = FillKeyList(dm, kKeyDepartment);
    EXPECT_EQ(
        departments,
        (KeyList{KeyMode::Department,
                 {{"Администрация", 3, false}, {"Бухгалтерия", 1, false}, {"Цех", 2, false}}}));

    // The employee list holds just the current row, already checked, so the row must be found
    // before the list is filled.
    ASSERT_TRUE(data::FindSR(dm, 3));
    const KeyList employee = FillKeyList(dm, kKeyEmployee);
    EXPECT_EQ(employee, (KeyList{KeyMode::Employee, {{"Козлов Олег ", 3, true}}}));
    EXPECT_TRUE(PassesKeyFilter(employee, dm));
    // This form of the filter reads the current row: the list made for number 3 refuses number 4
    // once the table has moved.
    ASSERT_TRUE(data::FindSR(dm, 4));
    EXPECT_FALSE(PassesKeyFilter(employee, dm));

    EXPECT_EQ(FillKeyList(dm, kKeyEnterprise), KeyList{});
    EXPECT_TRUE(messenger.messages.empty());
}
