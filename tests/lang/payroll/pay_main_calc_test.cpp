// The main pay calculation: finding and compiling it, running it for one employee, and what a
// run leaves behind on every path.
#include "pay_fixture.h"

#include "lang/payroll/pay_main_calc.h"

namespace paytest {
namespace {

using Result = lang::MainCalculation::RunResult;

class MainCalcTest : public PayTest
{
protected:
    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }
    lang::MainCalculation calc{dm};
};

TEST_F(MainCalcTest, FindsAlgorithmsByIdentifierInAnyCase)
{
    add("MASSOT", {{"ID", "RAS"},
                   {"NAMEOT", "Тест"},
                   {"ID_SYSTEM", "мой расчет"},
                   {"FORMULA", "ФОРМИРОВАТЬ(1, 10)"}});
    EXPECT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("МОЙ РАСЧЕТ")));
    EXPECT_TRUE(calc.CompileMainCalc());
    EXPECT_TRUE(calc.HasProgram());
    EXPECT_GT(calc.MainCalcCount(), 0);
    // The snapshot starts with the two predefined variables, both the pay month's first day.
    ASSERT_GE(calc.MainCalcVars().Count(), 2);
    EXPECT_EQ(calc.MainCalcVars().GetName(0), QStringLiteral("ДАТА"));
    EXPECT_EQ(calc.MainCalcVars().GetName(1), QStringLiteral("ТЕКДАТА"));
    EXPECT_EQ(calc.MainCalcVars().GetValue(1).toQString(), QStringLiteral("01.03.2024"));

    EXPECT_FALSE(calc.FindSystemAlgorithm(QStringLiteral("НЕТТАКОГО")));
    EXPECT_TRUE(errors().empty());
    // The base's own main calculation compiles.
    EXPECT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    EXPECT_TRUE(calc.CompileMainCalc()) << calc.StartupError().toStdString();
}

TEST_F(MainCalcTest, MissingAlgorithmsAreReported)
{
    {
        xbase::OpenOptions o;
        o.path = file("DBF/MASSOT").string();
        o.exclusive = true;
        auto t = env.open(o);
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            t->remove();
        }
    }
    EXPECT_FALSE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    EXPECT_FALSE(calc.FindSystemAlgorithm(QStringLiteral("ЗАВЕРШИТЬМЕСЯЦ")));
    EXPECT_EQ(errors(),
              (std::vector<QString>{QStringLiteral("Не нахожу основной расчет зарплаты!!!"),
                                    QStringLiteral("Не нахожу процедуру завершения месяца!!!")}));
}

TEST_F(MainCalcTest, CalculatesAnEmployee)
{
    ASSERT_TRUE(calc.CompileText(QStringLiteral("ФОРМИРОВАТЬ(1234.567, 10)\nФОРМИРОВАТЬ(5, 60)")));
    dm.CalcNp = 0;
    EXPECT_EQ(calc.RunMainCalc(), Result::Calculated);
    EXPECT_TRUE(noRas(1));
    EXPECT_EQ(dm.CalcNp, 0);
    // The previous results (10 and 30 of mark 99999) are gone; the rows of mark 99998 stay.
    const auto live = liveRows(1, 10);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_DOUBLE_EQ(live[0].sm, 1234.57);
    EXPECT_EQ(live[0].np, 99999);
    EXPECT_EQ(live[0].dattime.size(), 19);
    EXPECT_TRUE(liveRows(1, 30).empty());
    EXPECT_EQ(liveRows(1, 20).size(), 1u);
    EXPECT_EQ(liveRows(1, 60).size(), 1u);
    EXPECT_EQ(dm.PeriodFrom, QStringLiteral("202403"));
}

TEST_F(MainCalcTest, AnUpToDateEmployeeIsLeftAlone)
{
    ASSERT_TRUE(calc.CompileText(QStringLiteral("ФОРМИРОВАТЬ(1, 10)")));
    setNoRas(1, true);
    const auto before = rows("ZARVX");
    EXPECT_EQ(calc.RunMainCalc(), Result::UpToDate);
    const auto after = rows("ZARVX");
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].deleted, before[i].deleted);
        EXPECT_DOUBLE_EQ(after[i].sm, before[i].sm);
    }
}

TEST_F(MainCalcTest, AnEmployeeOutsideTheCalculationLosesOnlyOldResults)
{
    ASSERT_TRUE(calc.CompileText(QStringLiteral("ФОРМИРОВАТЬ(1, 10)")));
    standOn(3);
    dm.CalcNp = 99999;
    run(QStringLiteral("ФОРМИРОВАТЬ(77, 10)")); // an old result of employee 3
    dm.CalcNp = 0;
    ASSERT_EQ(liveRows(3, 10).size(), 1u);
    EXPECT_EQ(calc.RunMainCalc(), Result::NotCounted);
    EXPECT_TRUE(liveRows(3, 10).empty());
    EXPECT_FALSE(noRas(3));
}

TEST_F(MainCalcTest, ACompileErrorIsKeptAndRunsChangeNothing)
{
    EXPECT_FALSE(calc.CompileText(QStringLiteral("IF .T.\nФОРМИРОВАТЬ(1, 10)")));
    EXPECT_FALSE(calc.HasProgram());
    EXPECT_EQ(calc.MainCalcCount(), 0);
    EXPECT_TRUE(calc.StartupError().startsWith(
        QStringLiteral("Основной расчет зарплаты. Ошибка этапа компиляции!!!")));
    const auto before = rows("ZARVX");
    EXPECT_EQ(calc.RunMainCalc(), Result::NoProgram);
    standOn(2);
    EXPECT_EQ(calc.RunMainCalc(), Result::NoProgram);
    EXPECT_EQ(rows("ZARVX").size(), before.size());
    EXPECT_EQ(liveRows(1, 10).size(), 1u);
    EXPECT_FALSE(noRas(1));
    EXPECT_EQ(errors().size(), 1u); // reported once, not for every employee
}

TEST_F(MainCalcTest, ARunTimeErrorLeavesTheEmployeeToRecalculate)
{
    ASSERT_TRUE(calc.CompileText(QStringLiteral("ФОРМИРОВАТЬ(5, 60)\nX = 1 / 0")));
    EXPECT_EQ(calc.RunMainCalc(), Result::Failed);
    EXPECT_FALSE(noRas(1));
    EXPECT_EQ(dm.CalcNp, 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors()[0].contains(QStringLiteral("Ошибка этапа выполнения!!!")));
    EXPECT_EQ(errors()[0], calc.StartupError());
}

TEST_F(MainCalcTest, TwoEmployeesInARowGiveWhatEachGivesAlone)
{
    // Writes the accruals of the period and the days since the compile-time "Дата", then moves
    // both the period and "Дата": neither may reach the next employee.
    ASSERT_TRUE(calc.CompileText(
        QStringLiteral("ФОРМИРОВАТЬ(СУММАНАЧ() + (Дата - CTOD(\"01.03.2024\")), 90)\n"
                       "УСТДАТ(CTOD(\"01.01.2024\"), CTOD(\"01.02.2024\"))\n"
                       "Дата = Дата + 10")));
    EXPECT_EQ(calc.RunMainCalc(), Result::Calculated);
    const double alone = liveRows(1, 90).at(0).sm;
    EXPECT_DOUBLE_EQ(alone, 500); // the 99998 row of type 20 stays; type 10 was deleted

    setNoRas(1, false);
    standOn(2);
    EXPECT_EQ(calc.RunMainCalc(), Result::Calculated);
    standOn(1);
    EXPECT_EQ(calc.RunMainCalc(), Result::Calculated);
    const auto live = liveRows(1, 90);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_DOUBLE_EQ(live[0].sm, alone);
}

} // namespace
} // namespace paytest

namespace paytest {
namespace {

// A run reads the payment types once; a type changed, added or removed between two employees'
// runs must still be seen by the second.
TEST_F(MainCalcTest, PaymentTypesChangedBetweenRunsAreSeen)
{
    ASSERT_TRUE(calc.CompileText(QStringLiteral("ФОРМИРОВАТЬ(IIF(НАЧИСЛЕНИЕ(20), 1, 2), 91)\n"
                                                "ФОРМИРОВАТЬ(IIF(НАЧИСЛЕНИЕ(50), 1, 2), 92)\n"
                                                "ФОРМИРОВАТЬ(IIF(ПРИЗНАК(10, \"PPK\"), 1, 2), 93)\n"
                                                "ФОРМИРОВАТЬ(IIF(НАЧИСЛЕНИЕ(1000), 1, 2), 94)\n")));
    auto flags = [&](int tn) {
        std::vector<double> out;
        for (int vop = 91; vop <= 94; ++vop) {
            const auto live = liveRows(tn, vop);
            out.push_back(live.size() == 1u ? live[0].sm : -1);
        }
        return out;
    };
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    EXPECT_EQ(flags(1), (std::vector<double>{1, 2, 1, 2}));

    // The payment types list stands on type 30 and edits it; a new type 50 is an accrual.
    xbase::Table &vop = *dm.TableVOP.get();
    ASSERT_TRUE(vop.seek(" 30"));
    const uint32_t listRow = vop.recno();
    for (vop.goTop(); !vop.eof(); vop.skip())
        if (int(vop.number(vop.fieldIndex("VOP"))) == 20) {
            vop.edit();
            vop.setLogical(vop.fieldIndex("PVP"), false);
            vop.post();
        } else if (int(vop.number(vop.fieldIndex("VOP"))) == 10) {
            vop.remove();
        }
    vop.append();
    vop.setNumber(vop.fieldIndex("VOP"), 50);
    vop.setLogical(vop.fieldIndex("PVP"), true);
    vop.post();
    vop.goTo(listRow);

    standOn(2);
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    EXPECT_EQ(flags(2), (std::vector<double>{2, 1, 2, 2}));
    EXPECT_EQ(vop.recno(), listRow); // the list's row is where it was
}

} // namespace
} // namespace paytest

namespace paytest {
namespace {

// SUMMA keeps, for a condition on the type's own row, what each type adds, and the sums of
// accruals and deductions whether each type is an accrual; a type whose properties changed
// between two employees' runs must be summed by the second as it is now: both whether it meets
// the condition and whether it adds or subtracts.
TEST_F(MainCalcTest, SummaSeesPaymentTypesChangedBetweenRuns)
{
    ASSERT_TRUE(
        calc.CompileText(QStringLiteral("УСТДАТ(CTOD(\"01.01.2024\"), CTOD(\"01.03.2024\"))\n"
                                        "Начислено = СУММАНАЧ()\n"
                                        "Удержано = СУММАУДЕР()\n"
                                        "ФОРМИРОВАТЬ(SUMMA(\"PVP\"), 95)\n"
                                        "ФОРМИРОВАТЬ(SUMMA(\"PNAL\"), 96)\n"
                                        "ФОРМИРОВАТЬ(Начислено, 97)\n"
                                        "ФОРМИРОВАТЬ(Удержано, 98)\n")));
    auto sums = [&] {
        std::vector<double> out;
        for (int vop : {95, 96, 97, 98}) {
            const auto live = liveRows(1, vop);
            out.push_back(live.size() == 1u ? live[0].sm : -1);
        }
        return out;
    };
    // Accruals 10 (6000 and 700 archived) and 20 (500 this month); the tax 30 (1000 twice
    // archived; this month's row is the calculation's own and goes) subtracts.
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    // Deductions: the tax and this month's advance (40, 100).
    EXPECT_EQ(sums(), (std::vector<double>{7200, -2000, 7200, 2100}));

    // Type 10 is no accrual any more, the tax becomes one.
    xbase::Table &vop = *dm.TableVOP.get();
    for (vop.goTop(); !vop.eof(); vop.skip()) {
        const int type = int(vop.number(vop.fieldIndex("VOP")));
        if (type == 10 || type == 30) {
            vop.edit();
            vop.setLogical(vop.fieldIndex("PVP"), type == 30);
            vop.post();
        }
    }
    setNoRas(1, false);
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    EXPECT_EQ(sums(), (std::vector<double>{2500, 2000, 2500, 6800}));
}

} // namespace
} // namespace paytest
