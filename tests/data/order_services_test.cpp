// HR order numbers and the staff-schedule checks.
#include "services_fixture.h"

#include "data/order_services.h"

namespace {

using namespace datatest;

class OrderServicesTest : public ServicesTest
{
protected:
    uint32_t order(const char *number, const char *date, const char *kind = "ПРИЕМ")
    {
        return add("KADRS", {{"ID", kind}, {"NUMP", number}, {"DATP", date}});
    }

    void unit(const char *nc, const char *dolj, const char *frees)
    {
        add("MANTABLE", {{"NC", nc}, {"DOLJ", dolj}, {"KOLS", "3"}, {"FREES", frees}});
    }
};

TEST_F(OrderServicesTest, NewNumbersCountPerYearAndLetter)
{
    order("3-О", "10.01.2005", "ОТПУСК");
    order("7-К", "01.02.2005");
    order("5-О", "15.03.2005", "ОТПУСК");
    order("9-О", "01.06.2004", "ОТПУСК");
    order("10-О", "01.07.2004", "ОТПУСК");
    // The newest year: a walk from the last order would never have reached 2005 and would
    // have numbered a back-dated leave order "1-О" again.
    order("1-О", "11.01.2006", "ОТПУСК");
    struct Case
    {
        const char *kind;
        QDate date;
        const char *number;
    };
    const Case cases[] = {
        {"ОТПУСК", QDate(2005, 4, 1), "6-О"},    {"ПРИЕМ", QDate(2005, 4, 1), "8-К"},
        {"ПЕРЕВОД", QDate(2005, 4, 1), "8-К"},   {"ШТАТ", QDate(2005, 4, 1), "1-Ш"},
        {"ОТПУСК", QDate(2004, 12, 31), "11-О"}, {"ОТПУСК", QDate(2006, 2, 1), "2-О"},
        {"ОТПУСК", QDate(2003, 2, 1), "1-О"},    {"ПРИЕМ", QDate(2006, 2, 1), "1-К"},
    };
    open(dm.TableW1, "KADRS", "KD2");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.date.toString().toStdString());
        EXPECT_EQ(data::DefNewNumKadr(dm, QString::fromUtf8(c.kind), c.date),
                  QString::fromUtf8(c.number));
    }
    EXPECT_TRUE(dm.TableW1.isOpen()) << "a program's work table is left alone";
    EXPECT_EQ(data::OrderLetter("ОТПУСК"), "О");
    EXPECT_EQ(data::OrderLetter("ШТАТ"), "Ш");
    EXPECT_EQ(data::OrderLetter("УВОЛЬНЕНИЕ"), "К");
}

TEST_F(OrderServicesTest, FindKKLooksInTheYearOfTheDate)
{
    order("3-О", "10.01.2005", "ОТПУСК");
    const uint32_t seven = order("7-К", "01.02.2005");
    const uint32_t seven2004 = order("7-К", "01.12.2004");
    open(dm.TableKadrs, "KADRS", "KD1");
    dm.TableKadrs->goTop();
    const uint32_t kadrsRow = dm.TableKadrs->recno();
    dm.SoftSeek(true);
    struct Case
    {
        const char *number;
        const char *date;
        uint32_t recno;
    };
    const Case cases[] = {
        {"7-К", "01.02.2005", seven},     {" 7-К ", "31.12.2005", seven},
        {"7-К", "01.02.2004", seven2004}, {"7-К", "01.02.2003", 0},
        {"7-О", "01.02.2005", 0},         {"7", "01.02.2005", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.date);
        EXPECT_EQ(uint32_t(data::FindKK(dm, QString::fromUtf8(c.number), c.date)), c.recno);
    }
    EXPECT_FALSE(env.settings().softSeek);
    EXPECT_EQ(dm.TableKadrs->recno(), kadrsRow);
}

TEST_F(OrderServicesTest, StaffScheduleChecks)
{
    unit("1", "1", "2");
    unit("1", "2", "0");
    unit("2", "1", "-1");
    open(dm.TableSet, "ZSETUP");
    dm.TableSet->goTop();
    struct Case
    {
        int nc, dolj, result;
    };
    for (const Case &c : {Case{1, 1, 0}, Case{1, 2, 2}, Case{2, 1, 2}, Case{9, 9, 1}}) {
        SCOPED_TRACE(c.nc * 100 + c.dolj);
        EXPECT_EQ(data::CheckManTable(dm, c.nc, c.dolj), c.result);
        if (c.result != 1) {
            EXPECT_EQ(field(dm.TableManTable, "NC"), QString::number(c.nc))
                << "MANTABLE stays on the unit";
        }
    }

    dm.TableSet->edit();
    dm.TableSet->setLogical(dm.TableSet->fieldIndex("IGNOREST"), true);
    dm.TableSet->post();
    for (const Case &c : {Case{1, 2, 0}, Case{9, 9, 0}})
        EXPECT_EQ(data::CheckManTable(dm, c.nc, c.dolj), c.result) << "the check is off";
}

TEST_F(OrderServicesTest, FreeingAndFindingUnits)
{
    unit("1", "1", "2");
    unit("3", "4", "0");
    EXPECT_TRUE(data::FreeManTable(dm, 1, 1, -3));
    EXPECT_EQ(field(dm.TableManTable, "FREES"), "0.00") << "never below 0";
    EXPECT_TRUE(data::FreeManTable(dm, 1, 1, 1.5));
    EXPECT_EQ(field(dm.TableManTable, "FREES"), "1.50");
    EXPECT_TRUE(data::FreeManTable(dm, 7, 7, 1)) << "a missing unit: nothing";
    dm.SoftSeek(true);
    EXPECT_EQ(data::FindManTable(dm, 3, 4), 2);
    EXPECT_FALSE(env.settings().softSeek);
    EXPECT_EQ(data::FindManTable(dm, 3, 5), 0);
    EXPECT_TRUE(errors().empty());
}

} // namespace
