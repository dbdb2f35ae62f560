// Operators in USERS: passwords (hashes, legacy plain text, the case rule), the pause after
// repeated failures, adding and deleting operators, the protection switch, and the operator the
// main window keeps after the login.
#include "../base_fixture.h"

#include "app/login/login_session.h"
#include "common/password_hash.h"
#include "data/operators_store.h"
#include "data/users_setup.h"

using namespace apptest;
using app::LoginSession;
using data::OperatorsStore;

namespace {

class OperatorsTest : public BaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data::CheckUsers(dm)); // the built-in operator, protection on
        users = dm.TableUSE.get();
        ASSERT_NE(users, nullptr);
    }

    // An operator as an older program wrote him: the password in plain text.
    int addLegacy(const QString &name, const QString &password, int level,
                  const QString &flags = QStringLiteral("00000000000000000"))
    {
        users->append();
        users->setText(users->fieldIndex("ID"), "7");
        users->setText(users->fieldIndex("NAME"), name.toStdString());
        users->setText(users->fieldIndex("PAROL"), password.toStdString());
        users->setText(users->fieldIndex("STAT"), data::StateCode(level).toStdString());
        users->setText(users->fieldIndex("FLAGS"), flags.toStdString());
        users->post();
        return int(users->recno());
    }

    QString storedParol(int recNo)
    {
        users->goTo(uint32_t(recNo));
        return QString::fromStdString(users->text(users->fieldIndex("PAROL"))).trimmed();
    }

    void setRules(const QString &parm)
    {
        data::OperatorsStore store(*users);
        ASSERT_TRUE(store.saveProtection(true, data::PasswordRules::parse(parm)));
    }

    xbase::Table *users = nullptr;
};

TEST_F(OperatorsTest, SupervisorLogsInWithTheDefaultPasswordOnly)
{
    data::OperatorsStore store(*users);
    LoginSession login(store);
    EXPECT_EQ(login.names(), QStringList{QStringLiteral("supervisor")});
    EXPECT_FALSE(login.chooseName(QStringLiteral("nobody")));
    EXPECT_EQ(login.tryPassword(QStringLiteral("wurt")), LoginSession::Attempt::NoOperator);

    ASSERT_TRUE(login.chooseName(QStringLiteral("  supervisor ")));
    EXPECT_EQ(login.tryPassword(QStringLiteral("WURT")), LoginSession::Attempt::Wrong);
    EXPECT_EQ(login.tryPassword(QStringLiteral(" wurt ")), LoginSession::Attempt::Accepted);
    const data::UserInfo &u = login.user();
    EXPECT_TRUE(u.loggedIn);
    EXPECT_EQ(u.UserLevel, QStringLiteral("1"));
    EXPECT_EQ(u.UserId, 1);
    EXPECT_EQ(u.OperatorDisplayName, QStringLiteral("supervisor (Администратор)"));
    EXPECT_TRUE(common::IsPasswordHash(u.passwordHash));
}

TEST_F(OperatorsTest, LegacyPlainTextPasswordLogsInOnceAndIsStoredHashed)
{
    const int rec = addLegacy(QStringLiteral("ivanov"), QStringLiteral("secret"), 2);
    data::OperatorsStore store(*users);
    {
        LoginSession login(store);
        ASSERT_TRUE(login.chooseName(QStringLiteral("ivanov")));
        EXPECT_EQ(login.tryPassword(QStringLiteral("wrong")), LoginSession::Attempt::Wrong);
        EXPECT_EQ(storedParol(rec), QStringLiteral("secret")); // a failure changes nothing
        EXPECT_EQ(login.tryPassword(QStringLiteral(" secret ")), LoginSession::Attempt::Accepted);
        EXPECT_EQ(login.user().passwordHash, storedParol(rec));
    }
    const QString stored = storedParol(rec);
    EXPECT_TRUE(common::IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("secret")));
    EXPECT_TRUE(common::VerifyPassword(stored, QStringLiteral("secret"), false));

    // The next start checks the hash.
    LoginSession again(store);
    ASSERT_TRUE(again.chooseName(QStringLiteral("ivanov")));
    EXPECT_EQ(again.tryPassword(QStringLiteral("secret")), LoginSession::Attempt::Accepted);
    EXPECT_EQ(storedParol(rec), stored);
}

TEST_F(OperatorsTest, CaseRuleIgnoresLatinCaseOnlyForHashesAndLegacyTexts)
{
    setRules(QStringLiteral("100"));
    data::OperatorsStore store(*users);
    const int legacy = addLegacy(QStringLiteral("legacy"), QStringLiteral("abc"), 2);
    const int cyr =
        store.AddOperator(QStringLiteral("cyr"), QStringLiteral("пароль"), {}, {}, {}, 2);
    ASSERT_GT(cyr, 0);
    struct Case
    {
        const char *name, *typed;
        bool accepted;
    };
    const Case cases[] = {
        {"supervisor", "WuRt", true}, {"cyr", "пароль", true}, {"cyr", "ПАРОЛЬ", false},
        {"cyr", "Пароль", false},     {"legacy", "ABC", true}, {"legacy", "abd", false},
    };
    for (const Case &c : cases) {
        LoginSession login(store);
        ASSERT_TRUE(login.chooseName(QString::fromUtf8(c.name)));
        EXPECT_EQ(login.tryPassword(QString::fromUtf8(c.typed)) == LoginSession::Attempt::Accepted,
                  c.accepted)
            << c.name << " " << c.typed;
    }
    // The legacy text was hashed as stored, so it still matches once the rule is off.
    setRules(QStringLiteral("000"));
    LoginSession login(store);
    ASSERT_TRUE(login.chooseName(QStringLiteral("legacy")));
    EXPECT_EQ(login.tryPassword(QStringLiteral("ABC")), LoginSession::Attempt::Wrong);
    EXPECT_EQ(login.tryPassword(QStringLiteral("abc")), LoginSession::Attempt::Accepted);
    EXPECT_TRUE(common::IsPasswordHash(storedParol(legacy)));
}

TEST_F(OperatorsTest, ThirdFailureInARowMakesTheNextTryWait)
{
    data::OperatorsStore store(*users);
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    LoginSession login(store, [&now] { return now; });
    ASSERT_TRUE(login.chooseName(QStringLiteral("supervisor")));
    EXPECT_EQ(login.tryPassword(QStringLiteral("a")), LoginSession::Attempt::Wrong);
    EXPECT_EQ(login.tryPassword(QStringLiteral("b")), LoginSession::Attempt::Wrong);
    EXPECT_EQ(login.pauseLeftMs(), 0);
    EXPECT_EQ(login.tryPassword(QStringLiteral("c")), LoginSession::Attempt::Wrong);
    EXPECT_EQ(login.pauseLeftMs(), 5000);

    // Even the right password is not looked at during the pause.
    now += std::chrono::seconds(4);
    EXPECT_EQ(login.tryPassword(QStringLiteral("wurt")), LoginSession::Attempt::Waiting);
    EXPECT_EQ(login.failuresInARow(), 3);

    // After it every further failure pauses again; a success ends the series.
    now += std::chrono::seconds(1);
    EXPECT_EQ(login.tryPassword(QStringLiteral("d")), LoginSession::Attempt::Wrong);
    EXPECT_GT(login.pauseLeftMs(), 0);
    now += LoginSession::kPause;
    EXPECT_EQ(login.tryPassword(QStringLiteral("wurt")), LoginSession::Attempt::Accepted);
    EXPECT_EQ(login.failuresInARow(), 0);
}

TEST_F(OperatorsTest, SupervisorCannotBeDeletedOthersCan)
{
    data::OperatorsStore store(*users);
    const int anna = store.AddOperator(QStringLiteral("anna"), QStringLiteral("1"), {}, {}, {}, 3);
    ASSERT_GT(anna, 0);
    const std::optional<data::OperatorRow> sv = store.findByName(QStringLiteral("supervisor"));
    ASSERT_TRUE(sv);
    EXPECT_TRUE(store.isSupervisor(*sv));
    EXPECT_FALSE(store.deleteOperator(sv->recNo));
    EXPECT_TRUE(store.deleteOperator(anna));
    QStringList names;
    for (const data::OperatorRow &r : store.rows())
        names << r.name;
    EXPECT_EQ(names, QStringList{QStringLiteral("supervisor")});
    EXPECT_FALSE(store.deleteOperator(anna)); // already gone
}

TEST_F(OperatorsTest, AddOperatorTakesTheNextIdTheLevelCodeAndAHash)
{
    data::OperatorsStore store(*users);
    const int first = store.AddOperator(QStringLiteral(" boss "), QStringLiteral("pw"),
                                        QStringLiteral("Ивановна"), QStringLiteral("Анна"),
                                        QStringLiteral("Петрова"), 0);
    ASSERT_GT(first, 0);
    // A deleted operator's ID is never given again: window layouts are kept per ID.
    ASSERT_TRUE(store.deleteOperator(first));
    const int second =
        store.AddOperator(QStringLiteral("clerk"), QStringLiteral("pw"), {}, {}, {}, 3);
    const std::optional<data::OperatorRow> boss = store.row(first);
    EXPECT_FALSE(boss); // deleted rows are not read
    const std::optional<data::OperatorRow> clerk = store.row(second);
    ASSERT_TRUE(clerk);
    EXPECT_EQ(clerk->id, 3);
    EXPECT_EQ(clerk->stat, data::StateCode(3));
    EXPECT_TRUE(data::IsValidStateCode(clerk->stat));
    EXPECT_TRUE(common::VerifyPassword(clerk->parol, QStringLiteral("pw"), false));
    EXPECT_TRUE(store.nameTaken(QStringLiteral(" clerk")));
    EXPECT_FALSE(store.nameTaken(QStringLiteral("boss")));

    const int admin = store.AddOperator(QStringLiteral("admin"), {}, {}, {}, {}, 0);
    EXPECT_EQ(data::RoleName(store.row(admin)->level()), QStringLiteral("Администратор"));
}

TEST_F(OperatorsTest, RightsNamesAndSwitchAreStored)
{
    data::OperatorsStore store(*users);
    const int rec = store.AddOperator(QStringLiteral("hr"), QStringLiteral("x"), {}, {}, {}, 3);
    data::RightsFlags rights{};
    rights[data::RightEditTimesheet - 1] = true;
    ASSERT_TRUE(store.SaveOperatorRights(rec, rights, 2, QStringLiteral("1")));
    ASSERT_TRUE(store.saveNames(rec, QStringLiteral("hr"), QStringLiteral("Сидорова"),
                                QStringLiteral("Мария"), {}));
    const data::OperatorRow row = *store.row(rec);
    EXPECT_EQ(row.flags, QStringLiteral("00000000000100000"));
    EXPECT_EQ(row.vuf, 2);
    EXPECT_EQ(row.idforms, QStringLiteral("1"));

    // The HR clerk gets the HR right at login whatever FLAGS says.
    const data::UserInfo u = data::UserFromRow(row);
    EXPECT_TRUE(u.hasRight(data::RightHrOperations));
    EXPECT_TRUE(u.hasRight(data::RightEditTimesheet));
    EXPECT_FALSE(u.hasRight(data::RightRunCalculation));
    EXPECT_EQ(u.OperatorDisplayName, QStringLiteral("Сидорова Мария (Кадровик)"));
    // An accountant keeps FLAGS as they are.
    data::OperatorRow accountant = row;
    accountant.stat = data::StateCode(2);
    EXPECT_FALSE(data::UserFromRow(accountant).hasRight(data::RightHrOperations));

    ASSERT_TRUE(store.saveProtection(false, data::PasswordRules::parse(QStringLiteral("011"))));
    EXPECT_FALSE(store.protectionOn());
    EXPECT_EQ(store.firstRow()->stat, data::ProtectionOffCode());
    const data::PasswordRules r = store.rules();
    EXPECT_FALSE(r.ignoreCase);
    EXPECT_TRUE(r.adminMayChangePasswords);
    EXPECT_TRUE(r.userMayChangeOwn);
    ASSERT_TRUE(store.saveProtection(true, r));
    EXPECT_TRUE(store.protectionOn());
    EXPECT_EQ(store.firstRow()->stat, data::DefaultStateCode());
}

} // namespace
