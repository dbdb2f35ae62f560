// Per-operator marks and named list filters.
#include "services_fixture.h"

#include "data/list_filters.h"
#include "data/lookups.h"
#include "data/operator_marks.h"

namespace {

using namespace datatest;

// A label with marks at the given positions (from 1).
std::string label(std::initializer_list<int> positions)
{
    std::string l(50, ' ');
    for (int p : positions)
        l[size_t(p - 1)] = '*';
    return l;
}

TEST(OperatorMarks, PositionOfAnOperator)
{
    struct Case
    {
        int userId, position;
    };
    for (const Case &c :
         {Case{0, 1}, Case{1, 2}, Case{48, 49}, Case{49, 50}, Case{60, 50}, Case{-1, 1}}) {
        SCOPED_TRACE(c.userId);
        EXPECT_EQ(data::MarkPosition(c.userId), c.position);
    }
    EXPECT_TRUE(data::HasMark(QString::fromStdString(label({1})), 0));
    EXPECT_FALSE(data::HasMark(QString::fromStdString(label({1})), 1));
    EXPECT_TRUE(data::HasMark(QString::fromStdString(label({50})), 60));
    EXPECT_FALSE(data::HasMark("*", 3)) << "a short label";
}

class MarksTest : public ServicesTest
{
};

TEST_F(MarksTest, EmployeesAndDepartments)
{
    add("SPRONE", {{"ID", "NC"}, {"NPP", "3"}, {"NAME", "Бухгалтерия"}, {"LABEL", label({2})}});
    add("SPRONE", {{"ID", "NC"}, {"NPP", "5"}, {"NAME", "Склад"}, {"LABEL", label({1, 2})}});
    add("SPRONE", {{"ID", "NC"}, {"NPP", "12"}, {"NAME", "Цех"}, {"LABEL", label({2})}});
    add("SPRONE", {{"ID", "DOLJ"}, {"NPP", "1"}, {"NAME", "Кладовщик"}, {"LABEL", label({2})}});
    add("SPRRAB", {{"TN", "1"}, {"NC", "5"}, {"LABEL", label({1})}});
    standOnEmployee(1);
    EXPECT_TRUE(data::LabelTn(dm, 0));
    EXPECT_FALSE(data::LabelTn(dm, 1));
    EXPECT_TRUE(data::LabelNc(dm, 0));
    EXPECT_EQ(field(dm.TableOne, "NAME"), "Склад");
    EXPECT_TRUE(data::LabelNc(dm, 1));
    EXPECT_FALSE(data::LabelNc(dm, 2));
    EXPECT_EQ(data::ListNc(dm, 1), "3, 5, 12");
    EXPECT_EQ(data::ListNc(dm, 0), "5");
    EXPECT_EQ(data::ListNc(dm, 7), "");
    // No scope on the departments is left behind: positions are still found.
    EXPECT_EQ(data::NameDolj(dm, 1), "Кладовщик");
}

class FiltersTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Only the rows below, not the filters the base ships.
        {
            xbase::OpenOptions o;
            o.path = file("DBF/SELECT").string();
            o.exclusive = true;
            env.open(o)->zap();
        }
        filter("ZAR", "1", "Основной расчет", "NP=99999", "T");
        filter("ZAR", "2", "Премии", "VOP=120", "F");
        filter("ZAR", "3", "Без условия", "", "T");
        filter("ZARVED", "1", "Ведомость", "NP=5", "T");
        filter("SR", "1", "Бухгалтерия", "NC=3", "T");
    }
    void filter(const char *kind, const char *npp, const char *name, const char *eval,
                const char *ffil)
    {
        add("SELECT", {{"ID", kind}, {"NPP", npp}, {"NAME", name}, {"EVAL", eval}, {"FFIL", ffil}});
    }
};

TEST_F(FiltersTest, AddFilterTakesTheKindWhole)
{
    // A kind that starts another ("ZAR" and "ZARVED") used to take the other's filters too.
    EXPECT_EQ(data::AddFilter(dm, "ZAR"), (QStringList{"Основной расчет", "Премии"}));
    EXPECT_EQ(data::AddFilter(dm, "ZAR", "FFIL"), (QStringList{"Основной расчет"}));
    EXPECT_EQ(data::AddFilter(dm, "ZARVED"), (QStringList{"Ведомость"}));
    EXPECT_EQ(data::AddFilter(dm, "TAB"), QStringList());
    dm.TableSelect->goTop();
    EXPECT_EQ(dm.TableSelect->countRows(), 5u) << "the scope is cleared";
    EXPECT_EQ(data::AddFilter(dm, "ZAR", "NOSUCH"), QStringList());
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(FiltersTest, GetFilterJoinsTheCheckedConditions)
{
    EXPECT_EQ(data::GetFilter(dm, "ZAR", "ZAR", {"Основной расчет", "Премии"}),
              "(NP=99999) and (VOP=120)\rОсновной расчет+Премии");
    EXPECT_EQ(data::GetFilter(dm, "ZAR", "ZAR", {"Премии"}), "(VOP=120)\rПремии");
    EXPECT_EQ(data::GetFilter(dm, "ZAR", "ZAR", {"Нет такого", "Премии"}), "(VOP=120)\rПремии");
    EXPECT_EQ(data::GetFilter(dm, "ZAR", "ZAR", {"Ведомость"}), "\r");
    EXPECT_EQ(data::GetFilter(dm, "SR", "ZARVED", {"Ведомость", "Бухгалтерия"}),
              "(NP=5) and (NC=3)\rВедомость+Бухгалтерия");
    EXPECT_EQ(data::GetFilter(dm, "ZAR", "ZAR", {}), "\r");
}

} // namespace
