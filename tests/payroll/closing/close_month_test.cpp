// A whole month closing on the fixture base, and what is left when stage 3 fails.
#include "closing_fixture.h"

#include "data/record_services.h"
#include "lang/payroll/pay_main_calc.h"
#include "payroll/closing/closing_files.h"

namespace closingtest {
namespace {

using payroll::MonthClosing;

std::string fieldOf(const std::vector<TableRow> &rows, const TableRow &match, const std::string &f)
{
    const auto found = rowsWhere(rows, match);
    return found.size() == 1 ? found.front().at(f) : "(" + std::to_string(found.size()) + " rows)";
}

TEST(CloseMonth, ArchivesCarriesAndMovesToTheNextMonth)
{
    ClosingSession s;
    const auto before = dumpBase(s.path());
    ASSERT_TRUE(s.closeMonth()) << s.lastMessage();
    s.station.close();

    // ARCHIV: one row of March per employee, none for the group; the earlier attempt's row of A
    // updated, not doubled.
    const auto archiv = rowsOf(s.path(), "DBF/ARCHIV");
    EXPECT_EQ(rowsWhere(archiv, {{"MES", "202503"}}).size(), 3u);
    EXPECT_EQ(rowsWhere(archiv, {{"TN", "0"}}).size(), 0u);
    EXPECT_EQ(fieldOf(archiv, {{"TN", "1"}, {"MES", "202503"}}, "OKLAD"), "50000.00");
    EXPECT_EQ(fieldOf(archiv, {{"TN", "1"}, {"MES", "202503"}}, "FAM"), "Антонов");
    EXPECT_EQ(fieldOf(archiv, {{"TN", "1"}, {"MES", "202503"}}, "DEN"), "20");
    EXPECT_EQ(fieldOf(archiv, {{"TN", "1"}, {"MES", "202503"}}, "CHAS"), "160.00");
    EXPECT_EQ(fieldOf(archiv, {{"TN", "2"}, {"MES", "202503"}}, "OKLAD"), "30000.00");

    // ZARARC: March's rows of ZARVX with NC and FIO, without LABEL; the stale row gone, February
    // untouched.
    const auto zararc = rowsOf(s.path(), "DBF/ZARARC");
    EXPECT_EQ(rowsWhere(zararc, {{"MES", "202503"}}).size(), 4u);
    EXPECT_EQ(rowsWhere(zararc, {{"VOP", "999"}}).size(), 0u);
    EXPECT_EQ(rowsWhere(zararc, {{"MES", "202502"}, {"SM", "48000.00"}}).size(), 1u);
    const TableRow salary = {{"MES", "202503"}, {"TN", "1"}, {"VOP", "110"}};
    EXPECT_EQ(fieldOf(zararc, salary, "FIO"), "Антонов Андрей Андреевич");
    EXPECT_EQ(fieldOf(zararc, salary, "NC"), "5");
    EXPECT_EQ(fieldOf(zararc, salary, "NP"), "99999");
    EXPECT_EQ(fieldOf(zararc, salary, "DATTIME"), "31.03.2025 10:00:00");
    EXPECT_EQ(fieldOf(zararc, salary, "LABEL"), "");
    const TableRow bonus = {{"MES", "202503"}, {"TN", "1"}, {"VOP", "120"}};
    EXPECT_EQ(fieldOf(zararc, bonus, "NUMDOC"), "7");
    EXPECT_EQ(fieldOf(zararc, bonus, "IDDOC"), "Приказ");
    EXPECT_EQ(fieldOf(zararc, bonus, "DATDOC"), "20.03.2025");
    EXPECT_EQ(fieldOf(zararc, bonus, "AUTHOR"), "Бухгалтер");
    EXPECT_EQ(rowsWhere(zararc, {{"MES", "202503"}, {"TN", "2"}, {"SM", "3000.00"}}).size(), 1u);

    // The new ZARVX: the algorithm's debt row of A (NP 0, the closing's moment), B's balance
    // carried alike although the algorithm does not run for him, the April lines of A and of B
    // (not calculated, but an employee), not May's.
    const auto zarvx = rowsOf(s.path(), "DBF/ZARVX");
    EXPECT_EQ(zarvx.size(), 4u);
    const TableRow debt = {{"TN", "1"}, {"VOP", "299"}};
    EXPECT_EQ(fieldOf(zarvx, debt, "SM"), "44500.00");
    EXPECT_EQ(fieldOf(zarvx, debt, "NP"), "0");
    EXPECT_EQ(fieldOf(zarvx, debt, "DATTIME"), "01.04.2025 09:30:15");
    EXPECT_EQ(fieldOf(zarvx, debt, "AUTHOR"), "Тест");
    const TableRow debtB = {{"TN", "2"}, {"VOP", "299"}};
    for (const auto &[field, value] : TableRow{{"SM", "3000.00"},
                                               {"NP", "0"},
                                               {"NC", "6"},
                                               {"FIO", "Борисова Вера Петровна"},
                                               {"DATTIME", "01.04.2025 09:30:15"},
                                               {"AUTHOR", "Тест"}})
        EXPECT_EQ(fieldOf(zarvx, debtB, field), value) << field;
    const TableRow lineA = {{"TN", "1"}, {"VOP", "310"}};
    EXPECT_EQ(fieldOf(zarvx, lineA, "SM"), "100.00");
    EXPECT_EQ(fieldOf(zarvx, lineA, "NP"), "5");
    EXPECT_EQ(fieldOf(zarvx, lineA, "NC"), "5");
    EXPECT_EQ(fieldOf(zarvx, lineA, "FIO"), "Антонов Андрей Андреевич");
    EXPECT_EQ(fieldOf(zarvx, lineA, "IDDOC"), "Касса");
    EXPECT_EQ(fieldOf(zarvx, lineA, "NUMDOC"), "15");
    EXPECT_EQ(fieldOf(zarvx, lineA, "DATDOC"), "10.04.2025");
    EXPECT_EQ(fieldOf(zarvx, lineA, "AUTHOR"), "Кассир");
    EXPECT_EQ(fieldOf(zarvx, {{"TN", "2"}, {"VOP", "120"}}, "SM"), "200.00");
    EXPECT_EQ(fieldOf(zarvx, {{"TN", "2"}, {"VOP", "120"}}, "FIO"), "Борисова Вера Петровна");
    EXPECT_EQ(rowsWhere(zarvx, {{"VOP", "110"}}).size(), 0u);
    // The statement lines stay where they were.
    EXPECT_EQ(rowsOf(s.path(), "DBF/ZARVED").size(), 3u);

    // The closed month's ZARVX is kept, as it was.
    EXPECT_EQ(dumpTable(QString::fromStdString(s.file("Arc/Zar202503.dbf").string())),
              before.at("DBF/ZARVX.DBF"));

    // The pay month, its parameters and the employees of the new month.
    EXPECT_EQ(fieldOf(rowsOf(s.path(), "DBF/ZSETUP"), {}, "DT_C"), "202504");
    const auto parm = rowsOf(s.path(), "DBF/PARM");
    ASSERT_EQ(parm.size(), 2u);
    TableRow march = parm[0], april = parm[1];
    EXPECT_EQ(april.at("DTTAR"), "01.04.2025");
    march.erase("DTTAR");
    april.erase("DTTAR");
    EXPECT_EQ(march, april);
    const auto sprrab = rowsOf(s.path(), "DBF/SPRRAB");
    EXPECT_EQ(rowsWhere(sprrab, {{"NO_RAS", "T"}}).size(), 0u);
    EXPECT_EQ(fieldOf(sprrab, {{"TN", "1"}}, "DEN"), "17");
    EXPECT_EQ(fieldOf(sprrab, {{"TN", "1"}}, "CHAS"), "0.00");
    EXPECT_EQ(fieldOf(sprrab, {{"TN", "2"}}, "DEN"), "0");
    EXPECT_EQ(fieldOf(sprrab, {{"TN", "1"}}, "OKLAD"), "50000.00");

    // The archive of the month holds the base as it was; nothing of the closing's own stays.
    EXPECT_TRUE(fs::exists(s.file("ARC/202503.zip")));
    EXPECT_FALSE(fs::exists(s.file("WORK/End0.dbf")));
    EXPECT_FALSE(fs::exists(s.file("WORK/CloseMonth.operation")));
}

// A closing algorithm that moves the employees' table (to its first row, past its last) after
// writing: every employee is still closed once, and the lines carried for him carry his own
// department and name.
TEST(CloseMonth, AnAlgorithmThatMovesTheEmployeesChangesNothingOfTheLoop)
{
    for (const char *move : {"X = SELECT('SR')\r\nGO()\r\n",
                             "X = SELECT('SR')\r\nDO WHILE !EOF()\r\n  SKIP()\r\nENDDO\r\n"}) {
        SCOPED_TRACE(move);
        const VariantBase variant([&](mkbase::BaseSource &b) {
            setClosingAlgorithm(b, kClosingAlgorithm.toStdString() + move);
        });
        ClosingSession s(variant.path());
        ASSERT_TRUE(s.closeMonth()) << s.lastMessage();
        s.station.close();
        EXPECT_EQ(rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"MES", "202503"}}).size(), 3u);
        const auto zarvx = rowsOf(s.path(), "DBF/ZARVX");
        EXPECT_EQ(zarvx.size(), 4u);
        EXPECT_EQ(rowsWhere(zarvx, {{"VOP", "299"}}).size(), 2u);
        const TableRow lineA = {{"TN", "1"}, {"VOP", "310"}};
        EXPECT_EQ(fieldOf(zarvx, lineA, "FIO"), "Антонов Андрей Андреевич");
        EXPECT_EQ(fieldOf(zarvx, lineA, "NC"), "5");
        EXPECT_EQ(fieldOf(zarvx, {{"TN", "2"}, {"VOP", "120"}}, "FIO"), "Борисова Вера Петровна");
        const auto sprrab = rowsOf(s.path(), "DBF/SPRRAB");
        EXPECT_EQ(fieldOf(sprrab, {{"TN", "1"}}, "DEN"), "17");
        EXPECT_EQ(fieldOf(sprrab, {{"TN", "3"}}, "DEN"), "17");
    }
}

// The parameters row of the new month: the closed month's copied over a row already there, or,
// without a row of the closed month, the latest one's; the pay month moves on either way.
TEST(CloseMonth, TheNextMonthsParametersAreTheClosedMonthsOrTheLatest)
{
    struct Case
    {
        const char *name;
        std::function<void(mkbase::BaseSource &)> change;
        const char *from; // DTTAR of the row April's is a copy of
    };
    const Case cases[] = {
        {"an April row there",
         [](mkbase::BaseSource &b) {
             langbase::addRows(b, "DBF", "PARM",
                               {{{"DTTAR", "2025-04-01"}, {"SHORT_NAME", "Старое"}, {"MROT", "1"}}});
         },
         "01.03.2025"},
        {"no March row",
         [](mkbase::BaseSource &b) { setEverywhere(b, "PARM", "DTTAR", "20250201"); },
         "01.02.2025"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VariantBase variant(c.change);
        ClosingSession s(variant.path());
        const auto before = rowsOf(s.path(), "DBF/PARM");
        ASSERT_TRUE(s.closeMonth()) << s.lastMessage();
        s.station.close();
        EXPECT_EQ(fieldOf(rowsOf(s.path(), "DBF/ZSETUP"), {}, "DT_C"), "202504");
        const auto parm = rowsOf(s.path(), "DBF/PARM");
        EXPECT_EQ(parm.size(), rowsWhere(before, {{"DTTAR", "01.04.2025"}}).empty()
                                   ? before.size() + 1
                                   : before.size());
        auto from = rowsWhere(before, {{"DTTAR", c.from}});
        auto april = rowsWhere(parm, {{"DTTAR", "01.04.2025"}});
        ASSERT_EQ(from.size(), 1u);
        ASSERT_EQ(april.size(), 1u);
        from[0].erase("DTTAR");
        april[0].erase("DTTAR");
        EXPECT_EQ(april[0], from[0]);
    }
}

TEST(CloseMonth, TheWindowsTextFollowsTheStages)
{
    ClosingSession s;
    auto c = s.closing();
    ASSERT_TRUE(c->PrepareEndOfMonth());
    EXPECT_EQ(c->Caption(), QStringLiteral("Завершить Март 2025 года"));
    EXPECT_EQ(c->phase(), payroll::ClosingPhase::Ready);
    EXPECT_EQ(c->stage(), MonthClosing::Stage::Totals);
    ASSERT_TRUE(c->Continue());
    EXPECT_EQ(c->phase(), payroll::ClosingPhase::TotalsPassed);
    EXPECT_TRUE(c->showsTotals());
    EXPECT_EQ(c->stage(), MonthClosing::Stage::Archive);
    ASSERT_TRUE(c->Continue());
    EXPECT_EQ(c->phase(), payroll::ClosingPhase::Closed);
    EXPECT_EQ(c->stage(), MonthClosing::Stage::Closed);
    EXPECT_TRUE(s.errors().empty()) << s.lastMessage();
}

} // namespace
} // namespace closingtest

namespace closingtest {
namespace {

// A main calculation of one row for A, run after the closing: its row lands in ZARVX.
void expectMainCalculationWritesIntoZarvx(ClosingSession &s)
{
    EXPECT_FALSE(s.dm().PayRowsToWork);
    lang::MainCalculation calc(s.dm());
    ASSERT_TRUE(calc.CompileText(QStringLiteral("ФОРМИРОВАТЬ(123.45, 130)\r\n")));
    s.dm().SetOrder(s.dm().TableSR, QStringLiteral("SR_1"));
    ASSERT_TRUE(s.dm().TableSR->seek("     1"));
    ASSERT_TRUE(data::CheckPer(s.dm(), s.dm().TableSR, false));
    EXPECT_EQ(calc.RunMainCalc(), lang::MainCalculation::RunResult::Calculated);
    s.dm().CloseAllFiles();
    EXPECT_EQ(rowsWhere(rowsOf(s.path(), "DBF/ZARVX"), {{"TN", "1"}, {"VOP", "130"}}).size(), 1u);
}

TEST(ClosingMode, IsOffAfterAClosing)
{
    ClosingSession s;
    ASSERT_TRUE(s.closeMonth());
    expectMainCalculationWritesIntoZarvx(s);
}

TEST(ClosingMode, IsOffWhenTheWindowClosesAfterStageOne)
{
    ClosingSession s;
    {
        auto c = s.closing();
        ASSERT_TRUE(c->PrepareEndOfMonth());
        ASSERT_TRUE(c->CheckControlTotals());
    }
    EXPECT_FALSE(fs::exists(s.file("WORK/End0.dbf")));
    expectMainCalculationWritesIntoZarvx(s);
}

// The closing algorithm fails for C, the second employee it runs for: the base goes back to what
// it was before the closing, and the message names him.
TEST(ClosingMode, IsOffAfterTheClosingAlgorithmFailed)
{
    const VariantBase variant([](mkbase::BaseSource &b) {
        setClosingAlgorithm(b,
                            (kClosingAlgorithm + QStringLiteral("IF SR.TN = 3\r\n"
                                                                "  REPLACE SR.DEN WITH 123456\r\n"
                                                                "ENDIF\r\n"))
                                .toStdString());
    });
    ClosingSession s(variant.path());
    const auto before = dumpBase(s.path());
    {
        auto c = s.closing();
        ASSERT_TRUE(c->PrepareEndOfMonth());
        ASSERT_TRUE(c->Continue());
        EXPECT_TRUE(c->Continue());
        EXPECT_EQ(c->stage(), MonthClosing::Stage::Stopped);
        ASSERT_EQ(s.errors().size(), 1u);
        const QString error = s.errors()[0];
        EXPECT_TRUE(error.startsWith(QStringLiteral("Алгоритм \"Завершение месяца\".\nОшибка этапа "
                                                    "выполнения!!!\nТабельный номер 3: ")))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("Завершение месяца отменено: база возвращена в "
                                                  "состояние до его начала.")));
        // The base is open again, in March.
        EXPECT_TRUE(s.dm().TableSR.isOpen());
        EXPECT_EQ(common::CurrentPayMonth(), QStringLiteral("202503"));
    }
    s.station.close();
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
    EXPECT_TRUE(fs::exists(s.file("ARC/202503.zip")));
    EXPECT_FALSE(fs::exists(s.file("WORK/CloseMonth.operation")));
    ASSERT_TRUE(s.station.open());
    expectMainCalculationWritesIntoZarvx(s);
}

} // namespace
} // namespace closingtest
