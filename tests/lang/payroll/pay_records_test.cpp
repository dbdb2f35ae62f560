// Writing pay rows: rounding, reuse of rows under the two run marks, deleting with amount 0,
// the cost code, NUMDOC matched exactly, the new month's table during month closing.
#include "pay_fixture.h"

#include "lang/payroll/pay_functions.h"
#include "lang/payroll/pay_tables.h"

namespace paytest {
namespace {

using RecordsTest = PayTest;

TEST_F(RecordsTest, WritesARoundedRowWithEveryField)
{
    dm.CalcNp = 99999;
    EXPECT_TRUE(run(QStringLiteral("ФОРМИРОВАТЬ(1234.567, 10, 7.5, 3)")).toCondition());
    const auto written = liveRows(1, 10);
    ASSERT_EQ(written.size(), 2u); // the fixture's row of mark 99999 stays: a second row is added
    const Row &r = written.back();
    EXPECT_DOUBLE_EQ(r.sm, 1234.57);
    EXPECT_EQ(r.np, 99999);
    EXPECT_DOUBLE_EQ(r.chas, 7.5);
    EXPECT_EQ(r.den, 3);
    EXPECT_EQ(r.fio, QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(r.dattime, QStringLiteral("20.03.2024 09:05:07"));
    EXPECT_EQ(r.author, QStringLiteral("Бухгалтер"));
    EXPECT_EQ(dm.NewDocCount, 1);
    EXPECT_DOUBLE_EQ(dm.DocSumTotal, 1234.57);
}

TEST_F(RecordsTest, HalfCentsRoundAwayFromZero)
{
    const struct
    {
        const char *amount;
        double expected;
    } cases[] = {{"0.005", 0.01}, {"1.005", 1.01}, {"2.675", 2.68}, {"0-1.005", -1.01}};
    int vop = 50;
    for (const auto &c : cases) {
        run(QStringLiteral("ФОРМИРОВАТЬ(%1, %2)").arg(QLatin1String(c.amount)).arg(vop));
        const auto written = liveRows(1, vop);
        ASSERT_EQ(written.size(), 1u) << c.amount;
        EXPECT_DOUBLE_EQ(written[0].sm, c.expected) << c.amount;
        ++vop;
    }
}

TEST_F(RecordsTest, MainCalculationAddsASecondRowAlgorithmOverwrites)
{
    dm.CalcNp = 99999;
    run(QStringLiteral("ФОРМИРОВАТЬ(100, 20)\nФОРМИРОВАТЬ(100, 20)"));
    EXPECT_EQ(liveRows(1, 20).size(), 3u); // the fixture's 99998 row and two new ones

    dm.CalcNp = 99998;
    run(QStringLiteral("ФОРМИРОВАТЬ(700, 20)\nФОРМИРОВАТЬ(800, 20)"));
    int marked = 0;
    for (const Row &r : liveRows(1, 20))
        if (r.np == 99998) {
            ++marked;
            EXPECT_DOUBLE_EQ(r.sm, 800);
        }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(dm.FixedDocCount, 2);
    EXPECT_FALSE(noRas(1));
}

TEST_F(RecordsTest, MainCalculationReusesTheRowsItDeleted)
{
    dm.CalcNp = 99999;
    const size_t before = rows("ZARVX").size();
    // The previous results are deleted before a run; writing the same keys recalls them.
    ASSERT_TRUE(dm.OpenApDBF(dm.TableZar,
                             datatest::request(QStringLiteral("DBF\\"), QStringLiteral("ZARVX"),
                                               QStringLiteral("ZAR_1")))
                    .ok());
    ASSERT_TRUE(dm.TableZar->seek("     1 1099999"));
    dm.TableZar->remove();
    run(QStringLiteral("ФОРМИРОВАТЬ(3100, 10)"));
    EXPECT_EQ(rows("ZARVX").size(), before);
    const auto live = liveRows(1, 10);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_DOUBLE_EQ(live[0].sm, 3100);
    EXPECT_EQ(dm.FixedDocCount, 1);
}

TEST_F(RecordsTest, ZeroAmount)
{
    // The main calculation writes nothing for 0 and leaves the employee's mark alone.
    setNoRas(1, true);
    dm.CalcNp = 99999;
    const size_t before = rows("ZARVX").size();
    EXPECT_TRUE(run(QStringLiteral("ФОРМИРОВАТЬ(0, 20)")).toCondition());
    EXPECT_EQ(rows("ZARVX").size(), before);
    EXPECT_TRUE(noRas(1));

    // An algorithm deletes its own row of the type and marks the employee for recalculation.
    dm.CalcNp = 99998;
    EXPECT_TRUE(run(QStringLiteral("ФОРМИРОВАТЬ(0, 20)")).toCondition());
    EXPECT_TRUE(liveRows(1, 20).empty());
    EXPECT_FALSE(noRas(1));
    // With no such row nothing happens.
    EXPECT_TRUE(run(QStringLiteral("ФОРМИРОВАТЬ(0, 77)")).toCondition());
    EXPECT_EQ(rows("ZARVX").size(), before);
}

TEST_F(RecordsTest, CostCodeFromThePaymentTypeElseTheEmployee)
{
    const struct
    {
        const char *call;
        int vop;
        const char *zt;
    } cases[] = {
        {"ФОРМИРОВАТЬ(1, 20)", 20, "Z-VOP20"},
        {"ФОРМИРОВАТЬ(1, 10)", 10, "Z-EMP1"},
        {"ФОРМИРОВАТЬ(1, 60, 0, 0, \"\")", 60, "Z-EMP1"},
        {"ФОРМИРОВАТЬ(1, 61, 0, 0, \"OWN\")", 61, "OWN"},
        // the type's code without the blanks around it, a tab among them
        {"ФОРМИРОВАТЬ(1, 21)", 21, "Цех 5"},
    };
    add("SPRVOP", {{"VOP", "21"}, {"NAMEO", "Доплата"}, {"PVP", "T"}, {"ZT", " \tЦех 5\t"}});
    lang::pay::revalidatePaymentTypes();
    dm.CalcNp = 99997;
    for (const auto &c : cases) {
        run(QString::fromUtf8(c.call));
        const auto live = liveRows(1, c.vop);
        ASSERT_FALSE(live.empty()) << c.call;
        EXPECT_EQ(live.back().zt, QString::fromUtf8(c.zt)) << c.call;
    }
    // The rows read back are trimmed: the code itself is stored without the tabs around it.
    xbase::OpenOptions o;
    o.path = file("DBF/ZARVX.dbf").string();
    auto t = env.open(o);
    int seen = 0;
    for (uint32_t r = 1; r <= t->recCount(); ++r) {
        t->goTo(r);
        if (int(t->number(t->fieldIndex("VOP"))) != 21)
            continue;
        ++seen;
        EXPECT_TRUE(QString::fromStdString(t->text(t->fieldIndex("ZT")))
                        .startsWith(QStringLiteral("Цех 5")));
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(RecordsTest, DocumentNumbersMatchExactly)
{
    dm.CalcNp = 99998;
    run(QStringLiteral("ФОРМИРОВАТЬ(12, 70, 0, 0, \"\", \"12\")"));
    run(QStringLiteral("ФОРМИРОВАТЬ(1, 70, 0, 0, \"\", \"1\")"));
    run(QStringLiteral("ФОРМИРОВАТЬ(5, 70)"));
    auto live = liveRows(1, 70);
    ASSERT_EQ(live.size(), 3u);
    std::map<QString, double> byDoc;
    for (const Row &r : live)
        byDoc[r.numdoc] = r.sm;
    EXPECT_DOUBLE_EQ(byDoc[QStringLiteral("12")], 12);
    EXPECT_DOUBLE_EQ(byDoc[QStringLiteral("1")], 1);
    EXPECT_DOUBLE_EQ(byDoc[QString()], 5);

    // A call without a number overwrites only the row without one.
    run(QStringLiteral("ФОРМИРОВАТЬ(6, 70)"));
    live = liveRows(1, 70);
    ASSERT_EQ(live.size(), 3u);
    for (const Row &r : live)
        if (r.numdoc.isEmpty())
            EXPECT_DOUBLE_EQ(r.sm, 6);
        else
            EXPECT_DOUBLE_EQ(r.sm, r.numdoc.toDouble());
}

TEST_F(RecordsTest, MonthClosingWritesIntoTheNewMonthsTable)
{
    // The new month's table: a copy of the pay-month table's structure, opened on TableWork.
    std::filesystem::copy_file(file("DBF/ZARVX.dbf"), file("DBF/ZARNEW.dbf"));
    {
        xbase::OpenOptions o;
        o.path = file("DBF/ZARNEW.dbf").string();
        o.exclusive = true;
        auto t = env.open(o);
        t->zap();
        t->createTag("ZAR_1", "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC");
        t->close();
    }
    ASSERT_TRUE(dm.OpenApDBF(dm.TableWork,
                             datatest::request(QStringLiteral("DBF\\"), QStringLiteral("ZARNEW")))
                    .ok());
    const auto before = rows("ZARVX");
    dm.PayRowsToWork = true;
    dm.CalcNp = 0;
    run(QStringLiteral("ФОРМИРОВАТЬ(250, 10)"));
    dm.PayRowsToWork = false;
    dm.TableWork.close();

    EXPECT_EQ(rows("ZARVX").size(), before.size());
    const auto moved = rows("ZARNEW");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].tn, 1);
    EXPECT_EQ(moved[0].np, 0);
    EXPECT_DOUBLE_EQ(moved[0].sm, 250);
}

TEST_F(RecordsTest, PaymentTypeProperties)
{
    const struct
    {
        const char *call;
        bool expected;
    } cases[] = {
        {"НАЧИСЛЕНИЕ(10)", true},
        {"НАЧИСЛЕНИЕ(30)", false},
        {"НАЧИСЛЕНИЕ(999)", false},
        {"ПРИЗНАК(10, \"PPK\")", true},
        {"FLAG(20, \"ppk\")", false},
        {"FLAG(30, \"PNAL\")", true},
        {"FLAG(10, \"NOFIELD\")", false},
        // too long for the key: not the type of its first three digits (100, an accrual)
        {"НАЧИСЛЕНИЕ(1000)", false},
        {"НАЧИСЛЕНИЕ(100)", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.call)).toCondition(), c.expected) << c.call;
}

} // namespace
} // namespace paytest

namespace paytest {
namespace {

TEST_F(RecordsTest, NoRowWithoutAnEmployee)
{
    const size_t before = rows("ZARVX").size();
    dm.TableSR->goBottom();
    dm.TableSR->skip();
    ASSERT_TRUE(dm.TableSR->eof());
    const langtest::Outcome o = langtest::compileAndRun(QStringLiteral("ФОРМИРОВАТЬ(100, 10)"));
    EXPECT_FALSE(o.ran);
    EXPECT_TRUE(o.error.startsWith(QStringLiteral("Не выбран сотрудник"))) << o.error.toStdString();
    EXPECT_EQ(rows("ZARVX").size(), before);
}

TEST_F(RecordsTest, PropertiesOutsideARunAreReadAfresh)
{
    dm.CalcNp = 0;
    EXPECT_TRUE(run(QStringLiteral("FLAG(10, \"PPK\")")).toCondition());
    // A list window changes the payment type between two programs.
    xbase::Table &vop = *dm.TableVOP.get();
    ASSERT_TRUE(vop.seek(" 10"));
    vop.edit();
    vop.setLogical(vop.fieldIndex("PPK"), false);
    vop.post();
    EXPECT_FALSE(run(QStringLiteral("FLAG(10, \"PPK\")")).toCondition());
}

} // namespace
} // namespace paytest
