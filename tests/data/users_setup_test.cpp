// The operators table at start: the built-in operator, the state-code rule and the protection
// switch of the first row.
#include "startup_fixture.h"

#include "data/users_setup.h"

#include "common/password_hash.h"

using namespace datatest;
using namespace startuptest;

namespace {

TEST(StateCodeTest, EveryLevelHasOneValidCodeAndTamperedCodesFail)
{
    for (int level = 0; level <= 9; ++level) {
        const QString code = data::StateCode(level);
        ASSERT_EQ(code.size(), 3);
        EXPECT_EQ(code.at(0).digitValue(), level);
        EXPECT_TRUE(data::IsValidStateCode(code)) << code.toStdString();
        // Changing the level alone, or one check digit, breaks the code.
        for (int pos = 0; pos < 3; ++pos) {
            QString tampered = code;
            tampered[pos] = QChar(u'0' + (code.at(pos).digitValue() + 1) % 10);
            EXPECT_FALSE(data::IsValidStateCode(tampered)) << tampered.toStdString();
        }
    }
    for (const char *bad : {"", "1", "10", "1000", "1a4", "abc", " 10"})
        EXPECT_FALSE(data::IsValidStateCode(QString::fromLatin1(bad))) << bad;
    EXPECT_NE(data::DefaultStateCode().at(0), QLatin1Char('0'));
    EXPECT_EQ(data::ProtectionOffCode().at(0), QLatin1Char('0'));
}

TEST(OperatorTextTest, FullNameOrLoginNameWithTheRole)
{
    struct Case
    {
        const char *fam, *imia, *otch, *login, *level, *expected;
    };
    const Case cases[] = {
        {"Иванов", "Петр", "Сидорович", "ivanov", "2", "Иванов Петр Сидорович (Бухгалтер)"},
        {" Петрова ", "Анна", "", "anna", "3", "Петрова Анна (Кадровик)"},
        {"", "", "", " supervisor ", "1", "supervisor (Администратор)"},
        {"", "", "", "root", "0", "root (Администратор)"},
        {"Сидоров", "", "", "s", "4", "Сидоров (Пользователь)"},
        {"", "", "", "x", "7", "x (Не определен)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::OperatorDisplayText(QString::fromUtf8(c.fam), QString::fromUtf8(c.imia),
                                            QString::fromUtf8(c.otch), QString::fromUtf8(c.login),
                                            QString::fromUtf8(c.level)),
                  QString::fromUtf8(c.expected));
}

class CheckUsersTest : public DataTest
{
protected:
    fs::path users() const { return file("DBF/USERS.dbf"); }
};

TEST_F(CheckUsersTest, EmptyTableGetsTheSupervisorWithProtectionOn)
{
    QString level = QStringLiteral("x");
    bool failed = true;
    EXPECT_TRUE(data::CheckUsers(dm, &level, &failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(level, QStringLiteral("0"));
    EXPECT_TRUE(dm.TableUSE.isOpen());
    dm.CloseTable(dm.TableUSE);

    const std::vector<Row> rows = readRows(env, users());
    ASSERT_EQ(rows.size(), 1u);
    const Row &row = rows[0];
    EXPECT_EQ(row.at("ID"), "1");
    EXPECT_EQ(QString::fromStdString(row.at("NAME")).trimmed(), QStringLiteral("supervisor"));
    EXPECT_EQ(QString::fromStdString(row.at("STAT")), data::DefaultStateCode());
    EXPECT_EQ(QString::fromStdString(row.at("FLAGS")).trimmed(), QString(17, QLatin1Char('1')));
    const QString stored = QString::fromStdString(row.at("PAROL")).trimmed();
    EXPECT_NE(stored, QStringLiteral("wurt")); // never the password itself
    EXPECT_TRUE(common::VerifyPassword(stored, QStringLiteral("wurt"), false));
    EXPECT_TRUE(common::VerifyPassword(stored, QStringLiteral("WURT"), true));
    EXPECT_FALSE(common::VerifyPassword(stored, QStringLiteral("WURT"), false));
    EXPECT_FALSE(common::VerifyPassword(stored, QStringLiteral("wurt1"), false));

    // A second start finds the operator and adds nobody.
    EXPECT_TRUE(data::CheckUsers(dm));
    dm.CloseTable(dm.TableUSE);
    EXPECT_EQ(readRows(env, users()).size(), 1u);
}

TEST_F(CheckUsersTest, FirstRowStateCodeDecidesAndABrokenOneIsRewritten)
{
    struct Case
    {
        QString stat;
        bool protection;
        QString storedAfter;
    };
    const Case cases[] = {
        {data::ProtectionOffCode(), false, data::ProtectionOffCode()},
        {data::DefaultStateCode(), true, data::DefaultStateCode()},
        {data::StateCode(2), true, data::StateCode(2)},
        {QStringLiteral("000"), true, data::DefaultStateCode()}, // off, but not by the rule
        {QStringLiteral("1x5"), true, data::DefaultStateCode()},
        {QString(), true, data::DefaultStateCode()},
    };
    appendRow("DBF/USERS.dbf", {{"ID", "1"}, {"NAME", "supervisor"}});
    for (const Case &c : cases) {
        editRow(env, users(), 1, {{"STAT", c.stat.toStdString()}});
        EXPECT_EQ(data::CheckUsers(dm), c.protection) << c.stat.toStdString();
        dm.CloseTable(dm.TableUSE);
        EXPECT_EQ(QString::fromStdString(readRows(env, users())[0].at("STAT")).trimmed(),
                  c.storedAfter)
            << c.stat.toStdString();
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(CheckUsersTest, MissingTableIsAFailureNotAnUnprotectedBase)
{
    fs::remove(users());
    bool failed = false;
    EXPECT_FALSE(data::CheckUsers(dm, nullptr, &failed));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(messenger.messages.empty());
}

} // namespace
