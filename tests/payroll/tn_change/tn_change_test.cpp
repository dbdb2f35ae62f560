// The change of a personnel number headless on the fixture base: the free-number search, the
// check of a new number, the renumbering of every table that keys the employee's rows, and its
// refusals and failures.
#include "tn_change_fixture.h"

#include "../../data/base_files_fixture.h"
#include "data/lookups.h"

namespace tntest {
namespace {

using Check = payroll::TnChange::Check;
using Outcome = payroll::TnChange::Outcome;

const QString kRangeError = QStringLiteral(" Неверно задан интервал поиска !!!");
const QString kExhausted =
    QStringLiteral(" В заданом диапазоне свободных !!!\n табельных номеров не найдено!!!");

// One "Искать" after the ones before it in the same window.
struct SearchCase
{
    const char *from, *to;
    qint64 found; // 0: none
    const char *fromAfter;
    QString message; // the error, when none is found
};

TEST(TnSearch, FindsTheFirstNumberNoTableUsesAndContinuesAfterIt)
{
    Session s;
    ASSERT_TRUE(s.logic->AcceptOldNumber(1));
    // 1, 2 and 4 are employees; 6 has archive rows and 7 an order, though nobody has them; 9 was
    // deleted from the directory.
    const SearchCase cases[] = {
        {"1", "999999", 3, "4", {}},     {"4", "999999", 5, "6", {}},
        {"6", "999999", 8, "9", {}},     {"9", "999999", 10, "11", {}},
        {"0", "999999", 3, "4", {}},     {"", "10", 3, "4", {}},
        {"4", "4", 0, "4", kExhausted},  {"6", "7", 0, "6", kExhausted},
        {"5", "4", 0, "5", kRangeError}, {"10", "", 0, "10", kRangeError},
    };
    for (const SearchCase &c : cases) {
        s.messenger.messages.clear();
        QString from = QString::fromLatin1(c.from);
        EXPECT_EQ(s.logic->FindFreeNumber(from, QString::fromLatin1(c.to)), c.found)
            << c.from << ".." << c.to;
        EXPECT_EQ(from.toStdString(), c.fromAfter) << c.from << ".." << c.to;
        if (c.found == 0) {
            ASSERT_EQ(s.errors().size(), 1u) << c.from;
            EXPECT_EQ(s.errors()[0], c.message);
        } else {
            EXPECT_TRUE(s.messenger.messages.empty()) << s.lastMessage();
        }
    }
}

TEST(TnCheck, RefusesNumbersInUseAndNumbersWithRowsLeft)
{
    Session s;
    ASSERT_TRUE(s.logic->AcceptOldNumber(1));
    const struct
    {
        const char *typed;
        Check check;
        const char *message;
    } cases[] = {
        {"", Check::Empty, nullptr},
        {"   ", Check::Empty, nullptr},
        {"3", Check::Free, nullptr},
        {"  5", Check::Free, nullptr},
        {"2", Check::InUse, " Табельный номер 2 уже существует !!!"},
        {"1", Check::InUse, " Табельный номер 1 уже существует !!!"},
        {"0", Check::InUse, " Табельный номер 0 уже существует !!!"},
        {"6", Check::UsedBefore,
         " Табельный номер 6 уже использовался: по нему есть архивные данные или приказы !!!"},
        {"7", Check::UsedBefore,
         " Табельный номер 7 уже использовался: по нему есть архивные данные или приказы !!!"},
        {"9", Check::UsedBefore,
         " Табельный номер 9 уже использовался: по нему есть архивные данные или приказы !!!"},
    };
    for (const auto &c : cases) {
        s.messenger.messages.clear();
        EXPECT_EQ(s.logic->CheckNewNumber(QString::fromUtf8(c.typed), true), c.check) << c.typed;
        if (c.message) {
            ASSERT_EQ(s.errors().size(), 1u) << c.typed;
            EXPECT_EQ(s.errors()[0].toStdString(), c.message);
        } else {
            EXPECT_TRUE(s.messenger.messages.empty()) << c.typed << ": " << s.lastMessage();
        }
        // Without `report` nothing is shown.
        s.messenger.messages.clear();
        EXPECT_EQ(s.logic->CheckNewNumber(QString::fromUtf8(c.typed), false), c.check);
        EXPECT_TRUE(s.messenger.messages.empty());
    }
}

TEST(TnOldNumber, AnEmployeeNotInTheDirectoryIsRefused)
{
    Session s;
    EXPECT_FALSE(s.logic->AcceptOldNumber(6));
    EXPECT_EQ(s.lastMessage(), "Нет в справчнике сотрудников");
    EXPECT_EQ(s.logic->oldNumber(), 0);
    EXPECT_EQ(s.logic->ChangeNumber(3), Outcome::Declined);
    ASSERT_TRUE(s.logic->AcceptOldNumber(2));
    EXPECT_EQ(s.logic->fio(), QStringLiteral("Борисов Борис Петрович"));
    // The directory stands on him, as the other windows expect of the current employee.
    EXPECT_EQ(data::RetKey(s.dm(), 0), QStringLiteral("     2"));
}

TEST(TnRenumber, CarriesEveryRowOfTheEmployeeAndNoOtherRow)
{
    Session s;
    const auto before = readBase(s.path());
    ASSERT_TRUE(s.logic->AcceptOldNumber(1));
    s.messenger.scriptAnswer(common::DialogResult::Yes);
    s.dm().CurrentKey = QStringLiteral("1");
    ASSERT_EQ(s.logic->ChangeNumber(3), Outcome::Done) << s.lastMessage();
    ASSERT_EQ(s.errors().size(), 0u) << s.lastMessage();
    const auto &question = s.messenger.messages.back();
    EXPECT_EQ(question.kind, common::MessageKind::Confirm);
    EXPECT_EQ(question.text, QStringLiteral("  Хотите сменить старый табельный номер \"1\"\n  на "
                                            "новый табельный номер \"3\" ?"));
    EXPECT_EQ(s.dm().CurrentKey, QStringLiteral("3"));
    EXPECT_EQ(data::RetKey(s.dm(), 0), QStringLiteral("     3"));
    EXPECT_EQ(basefiles::leftovers(s.path()), std::vector<std::string>());
    s.station.close();

    const auto after = readBase(s.path());
    const auto expected = renumbered(before, 1, 3);
    EXPECT_FALSE(after.count("JUR2")) << "the journal without a file stays without one";
    for (const auto &[table, rows] : expected)
        EXPECT_EQ(after.at(table), rows) << table;
    // The fixture has rows of him in every keyed table: each of them changed.
    for (const Keyed &k : keyedTables())
        EXPECT_NE(before.at(k.table), after.at(k.table)) << k.table;

    // The indexes agree with the rows: the tags find him under the new number only.
    s.station.open();
    payroll::TnUsage usage(s.dm());
    EXPECT_TRUE(usage.inDirectory(3));
    EXPECT_TRUE(usage.hasRows(3));
    EXPECT_FALSE(usage.inDirectory(1));
    EXPECT_FALSE(usage.hasRows(1));
}

TEST(TnRenumber, NoChangesNothing)
{
    Session s;
    const auto before = readBase(s.path());
    ASSERT_TRUE(s.logic->AcceptOldNumber(1));
    s.messenger.scriptAnswer(common::DialogResult::No);
    EXPECT_EQ(s.logic->ChangeNumber(3), Outcome::Declined);
    EXPECT_EQ(s.errors().size(), 0u);
    // A number taken meanwhile is refused before the question.
    EXPECT_EQ(s.logic->ChangeNumber(2), Outcome::Declined);
    EXPECT_EQ(s.lastMessage(), " Табельный номер 2 уже существует !!!");
    s.station.close();
    EXPECT_EQ(readBase(s.path()), before);
}

TEST(TnRenumber, IsRefusedWhileAnotherWorkstationIsInTheBase)
{
    Session s;
    const auto before = readBase(s.path());
    ASSERT_TRUE(s.logic->AcceptOldNumber(1));
    testproc::ChildPipes holder =
        testproc::startChild(basefiles::kTool, {"hold", s.path().string(), "shared"});
    char line[64] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, holder.fromChild));
    ASSERT_EQ(std::string(line), "ok\n");
    s.messenger.scriptAnswer(common::DialogResult::Yes);
    EXPECT_EQ(s.logic->ChangeNumber(3), Outcome::Declined);
    EXPECT_EQ(s.lastMessage(), "Для смены табельного номера требуется монопольный режим работы!!!");
    basefiles::finish(holder);
    s.station.close();
    EXPECT_EQ(readBase(s.path()), before);
    EXPECT_EQ(basefiles::leftovers(s.path()), std::vector<std::string>());
}

TEST(TnRenumber, ALockedRowStopsItAndSaveAgainCompletesIt)
{
    Session s;
    const auto before = readBase(s.path());
    ASSERT_TRUE(s.logic->AcceptOldNumber(1));
    s.dm().environment().settings().lockWaitMs = 200;
    {
        // The second ZARARC row is his February accrual, being edited elsewhere.
        datatest::Holder row(s.file("DBF/ZARARC.dbf"), false, 2);
        ASSERT_TRUE(row.holding());
        s.messenger.scriptAnswer(common::DialogResult::Yes);
        EXPECT_EQ(s.logic->ChangeNumber(3), Outcome::Stopped);
        EXPECT_NE(s.lastMessage().find("в таблице ZARARC"), std::string::npos) << s.lastMessage();
        // The pay month's rows are his under the new number already; the journal says so.
        qint64 oldTn = 0, newTn = 0;
        ASSERT_TRUE(s.logic->PendingChange(oldTn, newTn));
        EXPECT_EQ(oldTn, 1);
        EXPECT_EQ(newTn, 3);
        // The number his rows go to stays his while the change is unfinished.
        EXPECT_EQ(s.logic->CheckNewNumber(QStringLiteral("3"), true), Check::Free);
        // Another change waits until this one is done.
        ASSERT_TRUE(s.logic->AcceptOldNumber(2));
        s.messenger.messages.clear();
        EXPECT_EQ(s.logic->ChangeNumber(5), Outcome::Declined);
        EXPECT_NE(s.lastMessage().find("Не закончена смена табельного номера 1 на 3"),
                  std::string::npos);
        ASSERT_TRUE(s.logic->AcceptOldNumber(1));
    }
    s.messenger.scriptAnswer(common::DialogResult::Yes);
    ASSERT_EQ(s.logic->ChangeNumber(3), Outcome::Done) << s.lastMessage();
    EXPECT_EQ(basefiles::leftovers(s.path()), std::vector<std::string>());
    s.station.close();
    EXPECT_EQ(readBase(s.path()), renumbered(before, 1, 3));
}

} // namespace
} // namespace tntest
