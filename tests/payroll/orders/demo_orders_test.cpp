// The staff schedule and the company-wide hiring order of the demonstration base.
#include "../../data/base_copies.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "payroll/orders/company_order.h"
#include "payroll/staff/staff_schedule.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <map>

namespace orderstest {
namespace {

namespace fs = std::filesystem;

const fs::path &demoBase()
{
    // Built on the first call and kept for the whole run, so the tests share one generated base
    // and each works on its own copy.
    static const testbase::GeneratedBase base("orders_demo_base_", testbase::writeDemoBase);
    return base.path();
}

class DemoOrdersTest : public ::testing::Test
{
protected:
    DemoOrdersTest() : folder(testbase::freshCopy(demoBase(), "orders_demo_"))
    {
        // The copy's path goes in here because `dm` is constructed with an empty one.
        dm.SetBaseFolder(QString::fromStdString(folder.string()));
    }
    ~DemoOrdersTest() override
    {
        // Runs while `dm` is still alive and before the folder goes, since some platforms refuse
        // to delete open files.
        dm.CloseAllFiles();
        fs::remove_all(folder);
    }

    std::unique_ptr<xbase::Table> open(const char *table)
    {
        xbase::OpenOptions o;
        o.path = (folder / "DBF" / table).string();
        return env.open(o);
    }

    fs::path folder;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    // Must stay below `env` and `messenger`: it is built from them, and members are constructed in
    // declaration order.
    data::TDMform dm{env, messenger, QString()};
};

TEST_F(DemoOrdersTest, ScheduleHasEveryPairTheEmployeesHoldWithItsFreeUnits)
{
    // Employees counted per department and position; a new pair starts at zero, so two employees
    // in one place give 2.
    std::map<std::pair<int, int>, int> holders;
    auto sr = open("SPRRAB");
    for (sr->goTop(); !sr->eof(); sr->skip())
        ++holders[{int(sr->number(sr->fieldIndex("NC"))), int(sr->number(sr->fieldIndex("DOLJ")))}];
    sr->close();

    payroll::StaffSchedule schedule(dm);
    ASSERT_TRUE(schedule.open());
    const std::vector<payroll::StaffUnit> units = schedule.units();
    EXPECT_EQ(holders.size(), 20u);
    // With the lookup in the loop, equal sizes mean the schedule has exactly the held pairs,
    // provided it repeats none.
    ASSERT_EQ(units.size(), holders.size());
    for (const payroll::StaffUnit &u : units) {
        SCOPED_TRACE(std::to_string(u.department) + "/" + std::to_string(u.position));
        ASSERT_TRUE(holders.count({u.department, u.position}));
        // Indexing would insert a missing pair with zero, hence the check before it.
        const int held = holders[{u.department, u.position}];
        EXPECT_EQ(u.free, u.units - held);
        EXPECT_FALSE(schedule.departmentName(u.department).isEmpty());
        EXPECT_FALSE(schedule.positionName(u.position).isEmpty());
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(DemoOrdersTest, CompanyHiringOrderListsItsOrders)
{
    // Zero means not found, as record numbers start at 1; with several matches the last one wins.
    uint32_t company = 0;
    auto kadrs = open("KADRS");
    for (kadrs->goTop(); !kadrs->eof(); kadrs->skip())
        if (QString::fromStdString(kadrs->text(kadrs->fieldIndex("ID"))).trimmed() ==
            payroll::kCompanyOrderId)
            company = kadrs->recno();
    kadrs->close();
    ASSERT_NE(company, 0u);

    payroll::CompanyOrder order(dm);
    ASSERT_TRUE(order.open('k', company));
    EXPECT_EQ(order.fullNumber(), "63-К");
    EXPECT_EQ(order.kind(), 0);
    // Read before `fillByNumber`, so the row comes from a link the base already holds.
    const auto rows = order.linkedOrders();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].employee, "Новикова Анна Сергеевна");
    EXPECT_EQ(rows[0].kind, "ПРИЕМ");
    // Every hiring order of the number is linked already.
    EXPECT_EQ(order.fillByNumber(), 0);
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
} // namespace orderstest
