// Statement headers headless: the number a new statement gets in its month (also while another
// workstation appends one), the month it may be made for, what a save writes and what a
// correction never changes.
#include "statements_fixture.h"

#include "../../xbase/child_process.h"
#include "common/dates.h"

#include <chrono>
#include <thread>

namespace statementstest {
namespace {

using payroll::StatementFields;
using payroll::StatementHeader;

// A second workstation (tests/lists/list_station.cpp): one command line in, one answer line out.
class OtherStation : public testproc::LineSession
{
public:
    OtherStation() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

StatementFields bank(const char *number = "15")
{
    StatementFields f;
    f.kind = QStringLiteral("Банк");
    f.number = QString::fromLatin1(number);
    f.date = QDate(2025, 3, 20);
    f.name = QStringLiteral("Зарплата");
    f.comment = QStringLiteral("за март");
    return f;
}

TEST(StatementHeader, ANewStatementTakesTheNextNumberOfItsMonth)
{
    const struct
    {
        int steps; // "Увеличить на месяц" pressed that often
        const char *month;
        const char *np;
    } cases[] = {
        {0, "202503", "5"},  // statements 1 to 4
        {1, "202504", "11"}, // statements 3 and 10
        {2, "202505", "1"},  // none
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.month);
        Session s;
        StatementHeader h(s.dm(), s.messenger);
        ASSERT_TRUE(h.open(kPayMonthStatement, QLatin1Char('n')));
        for (int i = 0; i < c.steps; ++i)
            ASSERT_TRUE(h.stepMonth(1));
        ASSERT_TRUE(h.save(bank())) << s.lastMessage();
        const auto written = rowsWhere(s.rows("DBF/VED"), {{"MES", c.month}, {"NP", c.np}});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(h.np(), std::stoi(c.np));
        EXPECT_EQ(h.recNo(), uint32_t(s.rows("DBF/VED").size()));
        const std::map<std::string, std::string> expected = {{"IDDOC", "Банк"},
                                                             {"NUMDOC", "15"},
                                                             {"DATDOC", "20.03.2025"},
                                                             {"NAME", "Зарплата"},
                                                             {"MSG", "за март"}};
        for (const auto &[field, value] : expected)
            EXPECT_EQ(written[0].at(field), value) << field;
    }
}

TEST(StatementHeader, ANewStatementStartsInThePayMonthAndNeverStepsBeforeIt)
{
    Session s;
    StatementHeader h(s.dm(), s.messenger);
    ASSERT_TRUE(h.open(0, QLatin1Char('n')));
    EXPECT_EQ(h.caption(), QStringLiteral("Новая ведомость"));
    EXPECT_EQ(h.fields().kind, QStringLiteral("касса"));
    EXPECT_EQ(h.fields().date, QDate::currentDate());
    EXPECT_TRUE(h.fields().number.isEmpty() && h.fields().name.isEmpty());
    EXPECT_EQ(h.month(), QDate(2025, 3, 1));
    EXPECT_EQ(h.monthText(), QStringLiteral("Март 2025 года"));

    EXPECT_FALSE(h.mayStepBack());
    EXPECT_FALSE(h.stepMonth(-1));
    EXPECT_EQ(h.month(), QDate(2025, 3, 1));
    ASSERT_TRUE(h.stepMonth(1));
    ASSERT_TRUE(h.stepMonth(1));
    EXPECT_EQ(h.monthText(), QStringLiteral("Май 2025 года"));
    EXPECT_TRUE(h.mayStepBack());
    ASSERT_TRUE(h.stepMonth(-1));
    ASSERT_TRUE(h.stepMonth(-1));
    EXPECT_FALSE(h.mayStepBack());

    EXPECT_EQ(StatementHeader::DefaultName(QStringLiteral("Касса"), QStringLiteral("15")),
              QStringLiteral("Касса № 15"));
}

TEST(StatementHeader, ACorrectionKeepsTheMonthAndTheNumber)
{
    Session s;
    StatementHeader h(s.dm(), s.messenger);
    ASSERT_TRUE(h.open(kLaterStatement, QLatin1Char('k')));
    EXPECT_EQ(h.caption(), QStringLiteral("Ведомость \"Банк № 5\""));
    EXPECT_EQ(h.fields().kind, QStringLiteral("Банк"));
    EXPECT_EQ(h.fields().date, QDate(2025, 4, 5));
    EXPECT_EQ(h.month(), QDate(2025, 4, 1));
    EXPECT_FALSE(h.mayStepBack());
    EXPECT_FALSE(h.mayStepForward());
    EXPECT_FALSE(h.stepMonth(1));
    EXPECT_FALSE(h.stepMonth(-1));

    StatementFields f = bank("6");
    f.date = QDate(); // a blank date field
    ASSERT_TRUE(h.save(f));
    const size_t count = s.rows("DBF/VED").size();
    const TableRow r = s.rows("DBF/VED").at(kLaterStatement - 1);
    EXPECT_EQ(r.at("MES"), "202504");
    EXPECT_EQ(r.at("NP"), "10");
    EXPECT_EQ(r.at("NUMDOC"), "6");
    EXPECT_EQ(r.at("DATDOC"), ".  ."); // the blank date as the engine shows it
    EXPECT_EQ(s.rows("DBF/VED").size(), count);

    StatementHeader missing(s.dm(), s.messenger);
    EXPECT_FALSE(missing.open(99, QLatin1Char('k')));
    EXPECT_EQ(s.lastMessage(), "Нет ведомости с номером записи 99");
}

// Another workstation holds VED's header lock and appends statement 5 of March under it while
// this one saves a new statement of March: this one waits for the lock and takes 6. (A number
// read before taking the lock would be 5 too, and both statements' lines would merge.)
TEST(StatementHeader, TwoWorkstationsCreatingStatementsOfOneMonthGetTwoNumbers)
{
    Session s;
    StatementHeader h(s.dm(), s.messenger);
    ASSERT_TRUE(h.open(0, QLatin1Char('n')));
    OtherStation other;
    const std::string ved = (s.path() / "DBF" / "VED").string();
    ASSERT_EQ(other.ask("hold " + ved), "held");
    bool saved = false;
    std::thread saving([&] { saved = h.save(bank()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(other.ask("append MES=202503|NP=5|IDDOC=Касса|NAME=Чужая").substr(0, 3), "ok ");
    saving.join();

    ASSERT_TRUE(saved) << s.lastMessage();
    EXPECT_EQ(h.np(), 6);
    const auto march = rowsWhere(s.rows("DBF/VED"), {{"MES", "202503"}});
    std::multiset<std::string> numbers;
    for (const TableRow &r : march)
        numbers.insert(r.at("NP"));
    EXPECT_EQ(numbers, (std::multiset<std::string>{"1", "2", "3", "4", "5", "6"}));
}

} // namespace
} // namespace statementstest
