// The main calculation reads each employee's archive once: every sum of the run must still give
// what reading the tables gives, for the period the program has set at that moment, for the
// employee being calculated, and never from an earlier run.
#include "pay_fixture.h"

#include "lang/payroll/pay_archive_snapshot.h"
#include "lang/payroll/pay_main_calc.h"

#include <optional>

namespace paytest {
namespace {

using Result = lang::MainCalculation::RunResult;

// The fixture's archive plus December 2023 of employee 1, before the pay month's year: a period
// reaching back there needs more months than the calculation read first.
class ArchiveSnapshotTest : public PayTest
{
protected:
    void SetUp() override
    {
        PayTest::SetUp();
        addPayRow("ZARARC", "202312", 1, 10, "50");
        add("ARCHIV", {{"TN", "1"}, {"MES", "202312"}, {"OKLAD", "9000"}});
        add("PARM", {{"DTTAR", "01.12.2023"}, {"MROT", "10"}});
    }

    // The amount of the employee's row of a type, written as 100000 + the sum so that a sum of 0
    // still leaves a row.
    double written(int tn, int vop)
    {
        const auto live = liveRows(tn, vop);
        if (live.size() != 1u) {
            ADD_FAILURE() << "employee " << tn << " type " << vop << ": " << live.size() << " rows";
            return -1;
        }
        return live[0].sm - 100000;
    }

    // Appends a row through the data module's own (shared) object of the table, as another
    // window of the program would while the base is open.
    void appendShared(data::TableObject &object, const char *mes,
                      const std::map<std::string, double> &numbers)
    {
        ASSERT_TRUE(object.isOpen());
        xbase::Table &t = *object.get();
        t.append();
        t.setText(t.fieldIndex("MES"), mes);
        for (const auto &[field, value] : numbers)
            t.setNumber(t.fieldIndex(field), value);
        t.post();
    }

    lang::MainCalculation calc{dm};
};

struct PeriodSum
{
    const char *from, *to; // first days of the months, dd.mm.yyyy
    const char *call;
    double expected;
    bool archiveOnly; // the same outside a run (the pay month's rows differ inside one)
};

// Employee 1 archive: December 2023 +50; January +6000 -1000 (OKLAD 10000, MROT 100); February
// +700 -1000 (OKLAD 12000, MROT 200); December's OKLAD 9000, MROT 10. In the run the pay month
// keeps only the rows of mark 99998: +500 (type 20) and -100.
const PeriodSum kPeriodSums[] = {
    {"01.02.2024", "01.02.2024", "СУММАНАЧ()", 700, true},
    {"01.01.2024", "01.02.2024", "SUMMA(\"PVP .AND. ZARARC->SM > 1000\")", 6000, true},
    // 10000 * 100 / 100 + 12000 * 200 / 100
    {"01.01.2024", "01.02.2024", "АРХИВ(\"OKLAD * PRM->MROT / 100\")", 34000, true},
    {"01.02.2024", "01.02.2024", "АРХИВ(\"OKLAD * PRM->MROT / 100\")", 24000, true},
    {"01.01.2024", "01.02.2024", "СУММАНАРУКИ()", 5000, true},
    {"01.01.2024", "01.02.2024", "СУММАДОЛГА()", 300, true},
    {"01.01.2024", "01.01.2024", "SUMMA(\"ПОДОХ\")", -1000, true},
    // back into the year before: 50 + 6000 + 700; 9000 * 10 / 100 + 10000 * 100 / 100
    {"01.12.2023", "01.02.2024", "СУММАНАЧ()", 6750, true},
    {"01.12.2023", "01.01.2024", "АРХИВ(\"OKLAD * PRM->MROT / 100\")", 10900, true},
    {"01.02.2024", "01.02.2024", "SUMMA(\"PVP\")", 700, true},
    // 6000 + 700 archived, 500 of the pay month
    {"01.01.2024", "01.03.2024", "СУММАНАЧ()", 7200, false},
    {"01.03.2024", "01.03.2024", "АРХИВ(\"OKLAD\")", 0, true},
};

QString periodSumProgram()
{
    QString text;
    int vop = 901;
    for (const PeriodSum &c : kPeriodSums)
        text +=
            QStringLiteral("УСТДАТ(CTOD(\"%1\"), CTOD(\"%2\"))\nФОРМИРОВАТЬ(100000 + %3, %4)\n")
                .arg(QString::fromUtf8(c.from), QString::fromUtf8(c.to), QString::fromUtf8(c.call))
                .arg(vop++);
    return text;
}

TEST_F(ArchiveSnapshotTest, EverySumOfARunTakesThePeriodSetAtThatMoment)
{
    for (const PeriodSum &c : kPeriodSums) {
        if (!c.archiveOnly)
            continue;
        run(QStringLiteral("УСТДАТ(CTOD(\"%1\"), CTOD(\"%2\"))")
                .arg(QString::fromUtf8(c.from), QString::fromUtf8(c.to)));
        EXPECT_DOUBLE_EQ(number(QString::fromUtf8(c.call)), c.expected)
            << "outside a run: " << c.call << " over " << c.from << "-" << c.to;
    }

    ASSERT_TRUE(calc.CompileText(periodSumProgram()));
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    int vop = 901;
    for (const PeriodSum &c : kPeriodSums)
        EXPECT_DOUBLE_EQ(written(1, vop++), c.expected)
            << "in a run: " << c.call << " over " << c.from << "-" << c.to;
    // The archive sums leave the parameters on the pay month, as they do outside a run.
    ASSERT_TRUE(dm.TableParm.isOpen());
    EXPECT_EQ(dm.TableParm->text(dm.TableParm->fieldIndex("DTTAR")), "01.03.2024");
    EXPECT_EQ(lang::pay::activeArchiveSnapshot(), nullptr);
}

const QString kTwoSums = QStringLiteral("УСТДАТ(CTOD(\"01.01.2024\"), CTOD(\"01.02.2024\"))\n"
                                        "ФОРМИРОВАТЬ(100000 + СУММАНАЧ(), 901)\n"
                                        "ФОРМИРОВАТЬ(100000 + АРХИВ(\"OKLAD\"), 902)\n");

// The same alone and in a month run, whose batch keeps the archive held from one employee to
// the next: a write of the archive by this process between two employees (another window, or
// the calculation itself) goes through, and the next employee reads it.
class ArchiveSnapshotRunTest : public ArchiveSnapshotTest,
                               public ::testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(AloneAndInAMonthRun, ArchiveSnapshotRunTest, ::testing::Bool());

TEST_P(ArchiveSnapshotRunTest, EachRunReadsItsOwnEmployeesArchiveAsItIsNow)
{
    std::optional<lang::MainCalculation::MonthRun> month;
    if (GetParam())
        month.emplace(calc);
    ASSERT_TRUE(calc.CompileText(kTwoSums));
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    EXPECT_DOUBLE_EQ(written(1, 901), 6700);
    EXPECT_DOUBLE_EQ(written(1, 902), 22000);

    standOn(2);
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    EXPECT_DOUBLE_EQ(written(2, 901), 99999);
    EXPECT_DOUBLE_EQ(written(2, 902), 77777);

    // A month closed again between two runs: the next run of employee 1 sees it.
    appendShared(dm.TableZarArc, "202401", {{"TN", 1}, {"VOP", 20}, {"SM", 1}, {"NP", 99999}});
    appendShared(dm.TableARC, "202402", {{"TN", 1}, {"OKLAD", 3}});
    setNoRas(1, false);
    ASSERT_EQ(calc.RunMainCalc(), Result::Calculated);
    EXPECT_DOUBLE_EQ(written(1, 901), 6701);
    EXPECT_DOUBLE_EQ(written(1, 902), 22003);
}

TEST_F(ArchiveSnapshotTest, AFailedRunLeavesNoSnapshotBehind)
{
    ASSERT_TRUE(calc.CompileText(kTwoSums + QStringLiteral("X = 1 / 0\n")));
    EXPECT_EQ(calc.RunMainCalc(), Result::Failed);
    EXPECT_EQ(lang::pay::activeArchiveSnapshot(), nullptr);
    // A report's sums read the tables every time.
    setPeriod("202401", "202402");
    EXPECT_DOUBLE_EQ(number(QStringLiteral("СУММАНАЧ()")), 6700);
    appendShared(dm.TableZarArc, "202402", {{"TN", 1}, {"VOP", 10}, {"SM", 5}, {"NP", 99999}});
    EXPECT_DOUBLE_EQ(number(QStringLiteral("СУММАНАЧ()")), 6705);
}

} // namespace
} // namespace paytest
