// Sums over the calculation period (archive and pay month), the employee archive, counting and
// walking an employee's rows, the period set by a program.
#include "pay_fixture.h"

#include "lang/payroll/pay_functions.h"

namespace paytest {
namespace {

using SumsTest = PayTest;

struct SumCase
{
    const char *from, *to, *call;
    double expected;
};

// Employee 1: January +6000 -1000, February +700 -1000 (archive); March +3000 +500 -400 -100.
TEST_F(SumsTest, SumsOverThePeriod)
{
    const SumCase cases[] = {
        // the pay month alone reads only ZARVX
        {"202403", "202403", "СУММАНАЧ()", 3500},
        {"202403", "202403", "СУММАУДЕР()", 500},
        {"202403", "202403", "СУММАВОП()", 3000},
        {"202403", "202403", "СУММАВОП(10, 10)", 6000}, // a type given twice counts twice
        {"202403", "202403", "СУММАВОП(30)", -400},
        {"202403", "202403", "СУММАНАЧ(10, 30)", 3000},
        {"202403", "202403", "СУММАНАРУКИ()", 3000},
        {"202403", "202403", "СУММАДОЛГА()", 0},
        // the month before reads only ZARARC
        {"202402", "202402", "СУММАНАЧ()", 700},
        {"202402", "202402", "СУММАНАРУКИ()", 0},
        {"202402", "202402", "СУММАДОЛГА()", 300},
        // two archived months: each month's net is paid or owed on its own
        {"202401", "202402", "НАРУКИ()", 5000},
        {"202401", "202402", "СУМДОЛГ()", 300},
        {"202401", "202402", "СУМУДЕР()", 2000},
        // the archive and the pay month together
        {"202401", "202403", "СУММАНАЧ()", 10200},
        {"202401", "202403", "СУММАНАРУКИ()", 8000},
        {"202401", "202403", "СУММАДОЛГА()", 300},
        {"202401", "202403", "СУММАВОП()", 7700},
        // a period after the pay month has no rows
        {"202404", "202405", "СУММАНАЧ()", 0},
    };
    for (const SumCase &c : cases) {
        setPeriod(c.from, c.to);
        EXPECT_DOUBLE_EQ(number(QString::fromUtf8(c.call)), c.expected)
            << c.call << " over " << c.from << "-" << c.to;
    }
}

// Month closing's control totals take every employee's pay-month sums from one walk of ZARVX:
// each employee's are those his own walk gives, a net pay below zero counts as none, and an
// employee without rows has none.
TEST_F(SumsTest, EveryEmployeesPayMonthSumsFromOneWalk)
{
    addPayRow("ZARVX", "", 2, 30, "60000.01");
    addPayRow("ZARVX", "", 2, 20, "0.07");
    const std::unordered_map<qint64, lang::PayMonthSums> sums = lang::SumPayMonthByEmployee(dm);
    EXPECT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums.count(3), 0u);
    setPeriod("202403", "202403");
    for (int tn : {1, 2}) {
        SCOPED_TRACE(tn);
        standOn(tn);
        ASSERT_EQ(sums.count(tn), 1u);
        EXPECT_DOUBLE_EQ(sums.at(tn).accrued, number(QStringLiteral("СУММАНАЧ()")));
        EXPECT_DOUBLE_EQ(sums.at(tn).deducted, number(QStringLiteral("СУММАУДЕР()")));
        EXPECT_DOUBLE_EQ(sums.at(tn).netPay, number(QStringLiteral("СУММАНАРУКИ()")));
    }
    EXPECT_DOUBLE_EQ(sums.at(1).accrued, 3500);
    EXPECT_DOUBLE_EQ(sums.at(1).deducted, 500);
    EXPECT_DOUBLE_EQ(sums.at(1).netPay, 3000);
    EXPECT_DOUBLE_EQ(sums.at(2).accrued, 55555.07);
    EXPECT_DOUBLE_EQ(sums.at(2).deducted, 60000.01);
    EXPECT_DOUBLE_EQ(sums.at(2).netPay, 0);
}

TEST_F(SumsTest, SummaByPropertyCodeAndCondition)
{
    const SumCase cases[] = {
        {"202403", "202403", "SUMMA(\"н_у\")", 3500},
        {"202403", "202403", "СУММА(\"ПОЯС\")", 3000},
        {"202403", "202403", "SUMMA(\"ПОДОХ\")", -400}, // a deduction with the property subtracts
        {"202403", "202403", "SUMMA(\"PVP .OR. PNAL\")", 3100},
        {"202401", "202403", "SUMMA(\"Н_У\")", 10200},
        // ZARVX in a condition is the row summed: in the archive part it reads ZARARC
        {"202401", "202403", "SUMMA(\"PVP .AND. ZARVX->SM > 1000\")", 9000},
        {"202401", "202402", "SUMMA(\"pvp\")", 6700},
        // a period whose start is after its end sums nothing
        {"202403", "202401", "SUMMA(\"Н_У\")", 0},
    };
    for (const SumCase &c : cases) {
        setPeriod(c.from, c.to);
        EXPECT_DOUBLE_EQ(number(QString::fromUtf8(c.call)), c.expected)
            << c.call << " over " << c.from << "-" << c.to;
    }
}

TEST_F(SumsTest, SummaLeavesThePayMonthListAlone)
{
    ASSERT_TRUE(dm.OpenApDBF(dm.TableZar,
                             datatest::request(QStringLiteral("DBF\\"), QStringLiteral("ZARVX"),
                                               QStringLiteral("ZAR_2")))
                    .ok());
    dm.TableZar->setFilter("VOP=40");
    dm.TableZar->goTop();
    const uint32_t row = dm.TableZar->recno();
    const std::string order = dm.TableZar->order();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SUMMA(\"Н_У\") + СУММАНАЧ()")), 7000);
    EXPECT_EQ(dm.TableZar->recno(), row);
    EXPECT_EQ(dm.TableZar->order(), order);
    EXPECT_EQ(dm.TableZar->filterText(), "VOP=40");
}

TEST_F(SumsTest, ABadConditionEndsTheRunWithAMessage)
{
    langtest::Outcome o = langtest::compileAndRun(QStringLiteral("SUMMA(\"NOSUCHFIELD\")"));
    EXPECT_FALSE(o.ran);
    EXPECT_TRUE(o.error.contains(QStringLiteral("NOSUCHFIELD"))) << o.error.toStdString();
    o = langtest::compileAndRun(QStringLiteral("SUMMA(\"VOP + 1\")"));
    EXPECT_FALSE(o.ran);
}

TEST_F(SumsTest, ArchiveExpressionWithTheMonthsParameters)
{
    setPeriod("202401", "202402");
    // 10000 * 100 / 100 + 12000 * 200 / 100; employee 2's month is not counted
    EXPECT_DOUBLE_EQ(number(QStringLiteral("АРХИВ(\"OKLAD * PRM->MROT / 100\")")), 34000);
    ASSERT_TRUE(dm.TableParm.isOpen());
    EXPECT_EQ(dm.TableParm->text(dm.TableParm->fieldIndex("DTTAR")), "01.03.2024");
    setPeriod("202402", "202401");
    EXPECT_DOUBLE_EQ(number(QStringLiteral("ARCHIV(\"OKLAD\")")), 0);
}

// An archive expression is compiled once and kept by its text; the fields it reads must still
// be found when a table is made anew with its fields elsewhere in the record (the archive
// itself, or a table an alias in it names), and a text that does not compile fails every time.
TEST_F(SumsTest, AKeptArchiveExpressionFollowsTheTablesAsTheyAreNow)
{
    setPeriod("202401", "202402");
    const QString oklad = QStringLiteral("АРХИВ(\"OKLAD\")");
    const QString withParameters = QStringLiteral("АРХИВ(\"OKLAD * PRM->MROT / 100\")");
    EXPECT_DOUBLE_EQ(number(oklad), 22000);
    EXPECT_DOUBLE_EQ(number(withParameters), 34000);

    // A table made anew: a field of its own first, so every other one moves; a blank value in
    // that field would be what an expression read at the old places.
    auto remake = [&](const char *table, std::vector<xbase::FieldInfo> fields,
                      const std::vector<std::map<std::string, std::string>> &rows,
                      const std::vector<std::pair<std::string, std::string>> &tags) {
        dm.TableARC.close();
        dm.TableParm.close();
        const std::string relative = std::string("DBF/") + table + ".dbf";
        std::filesystem::remove(file(relative));
        std::filesystem::remove(file(std::string("DBF/") + table + ".cdx"));
        fields.insert(fields.begin(), xbase::FieldInfo{"SPARE", 'N', 0, 12, 2});
        env.createTable(file(relative).string(), fields);
        for (auto row : rows) {
            row["SPARE"] = "999999";
            appendRow(relative, row);
        }
        makeIndex(relative, tags);
    };
    remake("ARCHIV", {{"OKLAD", 'N', 0, 12, 2}, {"MES", 'C', 0, 6, 0}, {"TN", 'N', 0, 6, 0}},
           {{{"TN", "1"}, {"MES", "202401"}, {"OKLAD", "10000"}},
            {{"TN", "1"}, {"MES", "202402"}, {"OKLAD", "12000"}}},
           {{"ARC_1", "str(TN,6)+MES"}});
    EXPECT_DOUBLE_EQ(number(oklad), 22000);
    EXPECT_DOUBLE_EQ(number(withParameters), 34000);
    remake("PARM", {{"MROT", 'N', 0, 10, 2}, {"DTTAR", 'D', 0, 8, 0}},
           {{{"DTTAR", "01.01.2024"}, {"MROT", "1"}}, {{"DTTAR", "01.02.2024"}, {"MROT", "2"}}},
           {{"Parm1", "dtos(DTTAR)"}});
    EXPECT_DOUBLE_EQ(number(withParameters), 340);

    for (int attempt = 0; attempt < 2; ++attempt) {
        const langtest::Outcome o = langtest::compileAndRun(QStringLiteral("АРХИВ(\"NOSUCH\")"));
        EXPECT_FALSE(o.ran);
        EXPECT_TRUE(o.error.contains(QStringLiteral("NOSUCH"))) << o.error.toStdString();
    }
}

TEST_F(SumsTest, CountAndGoToArchivedRows)
{
    EXPECT_EQ(run(QStringLiteral("COUNTREC(\"ZARARC\", \"202401\", \"202403\")")).toInteger(), 4);
    const std::string list = lang::payRunState().CountRecList;
    EXPECT_EQ(QString::fromStdString(list).count(QLatin1Char(',')), 4);
    // In key order the second row is January's deduction.
    EXPECT_TRUE(run(QStringLiteral("ПЕРЕЙТИ(\"ZARARC\", 2)")).toCondition());
    xbase::Table &arc = *dm.TableZarArc.get();
    EXPECT_EQ(int(arc.number(arc.fieldIndex("VOP"))), 30);
    EXPECT_EQ(arc.text(arc.fieldIndex("MES")), "202401");
    EXPECT_EQ(QString::fromStdString(list).split(',').value(1).toUInt(), arc.recno());
    EXPECT_FALSE(run(QStringLiteral("GOREC(\"ZARARC\", 5)")).toCondition());
    EXPECT_FALSE(run(QStringLiteral("GOREC(\"ZARARC\", 0)")).toCondition());

    const struct
    {
        const char *call;
        int expected;
    } cases[] = {
        {"COUNTREC(\"ZARARC\", \"202402\")", 2}, // to defaults to from
        {"COUNTREC(\"ZARARC\")", 4},
        {"КОЛЗАП(\"ZARVX\")", 4},
        {"COUNTREC(\"zarvx\")", 0}, // names compare exactly
        {"COUNTREC(\"SPRRAB\")", 0},
        {"COUNTREC(\"JUR0\")", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.call)).toInteger(), c.expected) << c.call;
    EXPECT_FALSE(run(QStringLiteral("ПЕРЕЙТИ(\"NOTABLE\", 1)")).toCondition());
}

TEST_F(SumsTest, SetDateMakesThePeriod)
{
    EXPECT_TRUE(
        run(QStringLiteral("УСТДАТ(CTOD(\"15.01.2024\"), CTOD(\"01.02.2024\"))")).toCondition());
    EXPECT_EQ(dm.PeriodFrom, QStringLiteral("202401"));
    EXPECT_EQ(dm.PeriodTo, QStringLiteral("202402"));
    EXPECT_EQ(dm.PeriodFromDate, QDate(2024, 1, 15)); // stored as given
    EXPECT_DOUBLE_EQ(number(QStringLiteral("НАРУКИ()")), 5000);

    run(QStringLiteral("SETDATE(CTOD(\"01.03.2024\"))"));
    EXPECT_EQ(dm.PeriodFrom, QStringLiteral("202403"));
    EXPECT_EQ(dm.PeriodTo, QStringLiteral("202403"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("СУММАНАЧ()")), 3500);

    EXPECT_EQ(run(QStringLiteral("VARDATE(CTOD(\"05.01.2005\"), 2)")).toQString(),
              QStringLiteral("05 января 2005 года"));
}

class StatementLinesTest : public PayTest
{
protected:
    void SetUp() override
    {
        PayTest::SetUp();
        addPayRow("ZARVED", "202403", 1, 10, "100");
        addPayRow("ZARVED", "202403", 1, 30, "40");
        addPayRow("ZARVED", "202404", 1, 20, "7");
        addPayRow("ZARVED", "202403", 2, 10, "999");
    }
};

TEST_F(StatementLinesTest, SumsTheEmployeesLinesOfThePeriod)
{
    const SumCase cases[] = {
        {"202403", "202403", "СУММАВОПВЕД(\"Н\")", 100},
        {"202403", "202403", "СУММАВОПВЕД(\"у\")", 40},
        {"202403", "202403", "СУММАВОПВЕД(\"Х\", 10, 30)", 60},
        {"202403", "202403", "СУММАВОПВЕД(\"Х\")", 0},
        {"202403", "202404", "СУМВОПВЕД(\"Н\")", 107},
    };
    for (const SumCase &c : cases) {
        setPeriod(c.from, c.to);
        EXPECT_DOUBLE_EQ(number(QString::fromUtf8(c.call)), c.expected) << c.call;
    }
    // Its own object: the statement window's table is not touched.
    EXPECT_FALSE(dm.TableVed.isOpen());
}

} // namespace
} // namespace paytest
