// The lists of the demonstration base with the layouts and rules it ships.
#include "list_fixture.h"

#include <QBrush>

namespace liststest {
namespace {

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_demo_base_", testbase::writeDemoBase);
    return base.path();
}

class DemoLists : public ListTest
{
protected:
    DemoLists()
    {
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
    }
};

} // namespace

TEST_F(DemoLists, EmployeesAndThePayMonthShowAsShipped)
{
    lists::ListModel sr(dm, user);
    ASSERT_TRUE(sr.open({"SR"}));
    ASSERT_EQ(sr.RowCount(), 25);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(text(sr, r, "TN"), QString::number(1001 + r));
    EXPECT_EQ(text(sr, 8, "NC"), "Производственный цех"); // 1009
    EXPECT_EQ(text(sr, 2, "OKLAD"), "40000.00");          // 1003
    EXPECT_EQ(text(sr, 2, "YES_RAS"), "X");

    lists::ListModel zar(dm, user);
    ASSERT_TRUE(zar.open({"ZAR"}));
    xbase::OpenOptions o;
    o.path = table("ZARVX");
    auto t = env.open(o);
    ASSERT_GT(zar.RowCount(), 0);
    EXPECT_EQ(uint32_t(zar.RowCount()), t->countRows());
    int advances = 0;
    const int np = t->fieldIndex("NP");
    for (int r = 0; r < zar.RowCount(); ++r) {
        t->goTo(zar.recNoAt(r));
        const QColor colour = zar.data(zar.index(r, 0), Qt::ForegroundRole).value<QBrush>().color();
        if (t->number(np) == 99998) {
            ++advances;
            EXPECT_EQ(colour, QColor(0, 128, 0)) << r;
        } else {
            EXPECT_NE(colour, QColor(0, 128, 0)) << r;
        }
    }
    EXPECT_GT(advances, 0);
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace liststest
