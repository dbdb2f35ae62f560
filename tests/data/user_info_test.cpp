// Access strings and the operator's rights.
#include "data/user_info.h"

#include <gtest/gtest.h>

#include <set>

namespace {

data::UserInfo operatorOf(const char *level, const char *flags = "00000000000000000")
{
    data::UserInfo u;
    u.UserLevel = QString::fromLatin1(level);
    u.rights = data::ParseRights(QString::fromLatin1(flags));
    return u;
}

} // namespace

TEST(HasAccessTest, AccessStringsLevelsAndTheHrRight)
{
    const char *none = "00000000000000000";
    const char *hr = "00000000001000000"; // right 11 only
    struct Case
    {
        const char *access, *level, *flags;
        bool admitted;
    };
    const Case cases[] = {
        {"", "4", none, true},      {"   ", "3", none, true}, // blank is empty
        {"0100", "0", none, true},  {"0100", "2", none, true},  {"0100", "1", none, false},
        {"0100", "3", none, false}, {"0100", "4", none, false}, {"1000", "2", none, false},
        {"1000", "2", hr, true},    {"1000", "3", hr, false}, // the HR right helps level 2 only
        {"1", "0", none, true},     {"1", "1", none, true},     {"1", "3", none, false},
        {"0001", "4", none, true},  {"0010", "3", none, true},  {"0000", "0", none, true},
        {"1111", "5", none, false}, {"1111", "", none, false},  {"1111", "x", none, false},
        {"2222", "2", none, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::HasAccess(QString::fromLatin1(c.access), operatorOf(c.level, c.flags)),
                  c.admitted)
            << "access '" << c.access << "' level '" << c.level << "' flags " << c.flags;
}

TEST(RightsTest, FlagsReadOnlyOnesAndWriteAllSeventeen)
{
    const data::RightsFlags r = data::ParseRights(QStringLiteral("1x1 1"));
    EXPECT_TRUE(r[0]);
    EXPECT_FALSE(r[1]);
    EXPECT_TRUE(r[2]);
    EXPECT_FALSE(r[3]);
    EXPECT_TRUE(r[4]);
    EXPECT_EQ(data::FormatRights(r), QStringLiteral("10101000000000000"));
    EXPECT_EQ(data::FormatRights(data::AllRights()), QString(17, QLatin1Char('1')));
    EXPECT_TRUE(data::UserInfo{}.hasRight(17)); // before login every right is granted
    EXPECT_FALSE(data::UserInfo{}.hasRight(18));

    // The check group shows every right once.
    const auto &order = data::RightsGroupOrder();
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 17u);
    EXPECT_EQ(data::RightCaption(order[9]), QStringLiteral("Кадровые операции"));
    EXPECT_EQ(data::RightCaption(15), QStringLiteral("Выполнять расчет видов оплат"));
    EXPECT_TRUE(data::RightCaption(0).isEmpty());
}
