// The month's calculation beside another workstation that edits the employees' rows: an edit
// tried while the calculation holds the staff list waits and is refused with the lock's
// message, an employee whose row the other workstation holds is refused with it, and every edit
// the other workstation saved is in the table afterwards, beside the calculation's marks.
#include "closing_fixture.h"

#include "data/record_services.h"
#include "lang/payroll/pay_main_calc.h"
#include "xbase/error.h"

namespace closingtest {
namespace {

using lang::MainCalculation;

// The calculation on a fresh base, and another workstation's cursor on its staff list.
struct MonthBeside : ClosingSession
{
    MainCalculation calc{dm()};
    xbase::Environment otherEnv;
    std::unique_ptr<xbase::Table> other;
    std::vector<uint32_t> employees;

    MonthBeside()
    {
        EXPECT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")) &&
                    calc.CompileMainCalc())
            << calc.StartupError().toStdString();
        otherEnv.settings().lockWaitMs = 200;
        xbase::OpenOptions o;
        o.path = file("DBF/SPRRAB").replace_extension().string(); // with its index, as windows
        other = otherEnv.open(o);
        xbase::Table &sr = *dm().TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            if (sr.number(sr.fieldIndex("IS_FOLDER")) == 0 && sr.logical(sr.fieldIndex("YES_RAS")))
                employees.push_back(sr.recno()); // the employees to be calculated
        EXPECT_GE(employees.size(), 2u);
        data::CheckPerAll(dm());
    }

    MainCalculation::RunResult calculate(uint32_t recno)
    {
        dm().TableSR->goTo(recno);
        return calc.RunMainCalc();
    }

    // The other workstation changes an employee's name and saves it.
    void renameElsewhere(uint32_t recno, const std::string &name)
    {
        other->goTo(recno);
        other->edit();
        other->setText(other->fieldIndex("FAM"), name);
        other->post();
    }

    // What the staff list holds now, read as a third workstation would.
    std::pair<std::string, bool> nameAndMark(uint32_t recno)
    {
        xbase::Environment env;
        xbase::OpenOptions o;
        o.path = file("DBF/SPRRAB").string();
        o.readOnly = true;
        auto t = env.open(o);
        t->goTo(recno);
        return {QString::fromStdString(t->text(t->fieldIndex("FAM"))).trimmed().toStdString(),
                t->logical(t->fieldIndex("NO_RAS"))};
    }
};

TEST(MonthRunBeside, AnEditDuringTheBatchIsRefusedAndOneBetweenBatchesIsKept)
{
    MonthBeside m;
    const uint32_t first = m.employees[0], later = m.employees.back();
    {
        MainCalculation::MonthRun run(m.calc);
        EXPECT_EQ(m.calculate(first), MainCalculation::RunResult::Calculated) << m.lastMessage();
        // The calculation holds the staff list until its batch ends: the edit waits, then is
        // refused with the lock's message, and writes nothing.
        m.other->goTo(later);
        try {
            m.other->edit();
            ADD_FAILURE() << "the edit was not refused";
        } catch (const xbase::Error &e) {
            EXPECT_EQ(e.code, xbase::ErrorCode::LockConflict);
            EXPECT_NE(std::string(e.what()).find("занята другим пользователем"), std::string::npos);
        }
    }
    // Between two runs the edit goes through; the run after it marks the employee over it.
    m.renameElsewhere(later, "Правка другой станции");
    {
        MainCalculation::MonthRun run(m.calc);
        for (size_t i = 1; i < m.employees.size(); ++i)
            EXPECT_EQ(m.calculate(m.employees[i]), MainCalculation::RunResult::Calculated)
                << m.lastMessage();
    }
    EXPECT_EQ(m.nameAndMark(later), std::make_pair(std::string("Правка другой станции"), true));
    EXPECT_EQ(m.nameAndMark(first).second, true);
}

TEST(MonthRunBeside, AnEmployeeHeldElsewhereIsRefusedWithTheLocksMessageAndKeepsTheEdit)
{
    MonthBeside m;
    const uint32_t held = m.employees[1];
    const std::string before = m.nameAndMark(held).first;
    m.other->goTo(held);
    m.other->edit();
    m.other->setText(m.other->fieldIndex("FAM"), "Правка в окне");
    {
        MainCalculation::MonthRun run(m.calc);
        for (uint32_t e : m.employees) {
            const auto result = m.calculate(e);
            EXPECT_EQ(result, e == held ? MainCalculation::RunResult::Failed
                                        : MainCalculation::RunResult::Calculated)
                << e << ": " << m.lastMessage();
            if (e == held)
                EXPECT_NE(m.lastMessage().find("занята другим пользователем"), std::string::npos)
                    << m.lastMessage();
        }
    }
    EXPECT_EQ(m.nameAndMark(held), std::make_pair(before, false)); // the calculation wrote nothing
    m.other->post();
    EXPECT_EQ(m.nameAndMark(held), std::make_pair(std::string("Правка в окне"), false));
    for (uint32_t e : m.employees)
        if (e != held)
            EXPECT_TRUE(m.nameAndMark(e).second) << e;
}

} // namespace
} // namespace closingtest
