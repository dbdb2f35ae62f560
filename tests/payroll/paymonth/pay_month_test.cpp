// Setting the pay month headless: the rules over the archive of closed months (ZARARC), the two
// questions, another workstation in the base, the new month's parameters row and main
// calculation, and a write of the settings that fails.
#include "paymonth_fixture.h"

#include "data/run_lock.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/vars.h"

namespace paymonthtest {
namespace {

using Outcome = payroll::PayMonth::SetOutcome;
using common::DialogResult;

// The month-closing fixture (pay month March 2025) with ZARARC holding rows of these months.
std::unique_ptr<closingtest::VariantBase> baseWithArchive(const std::vector<std::string> &months)
{
    // The list is captured by value, so the callback has its own copy whenever the base is built.
    // The tests keep the returned object alive as long as their Session, which works on its path.
    return std::make_unique<closingtest::VariantBase>([months](mkbase::BaseSource &source) {
        mkbase::TableSpec &arc = closingtest::tableOf(source, "ZARARC");
        // The fixture's own archive rows go first, so an empty list really means an empty archive,
        // and otherwise the archive holds one row for each month named.
        arc.rows.clear();
        for (const std::string &m : months)
            langbase::addRows(
                source, "DBF", "ZARARC",
                {{{"MES", m}, {"TN", "1"}, {"NP", "99999"}, {"VOP", "110"}, {"SM", "100"}}});
    });
}

// One row of the table below: the archive, the month asked for, the answers in the order the
// questions come, and what must be left behind. Months are written as year and month together,
// 202503 for March 2025.
struct SetCase
{
    const char *name;
    std::vector<std::string> archived; // months with ZARARC rows
    int year, month;
    std::vector<DialogResult> answers;
    Outcome outcome;
    const char *payMonthAfter;
    int questions;          // how many questions were asked
    const char *infoBegins; // the refusal's text, or nullptr for none
};

class SetPayMonthTest : public ::testing::TestWithParam<SetCase>
{
};

// Beyond the outcome this checks its traces: the number of questions, the refusal text, the stored
// month and the hook. A case that ends right but asks once too often still fails.
TEST_P(SetPayMonthTest, FollowsTheArchiveOfClosedMonths)
{
    const SetCase &c = GetParam();
    const auto variant = baseWithArchive(c.archived);
    Session s(variant->path());
    // Answers are queued before the call, because the questions are asked and answered inside it.
    for (DialogResult a : c.answers)
        s.messenger.scriptAnswer(a);
    int shown = 0;
    payroll::PayMonthHooks hooks;
    // The counter is captured by reference and lives in this function, as does the object that
    // calls the hook.
    hooks.showPayMonth = [&shown] { ++shown; };
    payroll::PayMonth pm = s.logic(hooks);
    // The expected results depend on starting from March 2025, so a base with another month stops
    // the case here.
    ASSERT_EQ(pm.StartMonth(), QStringLiteral("202503"));

    EXPECT_EQ(pm.SetPayMonth(c.year, c.month), c.outcome);

    EXPECT_EQ(int(s.messenger.texts(common::MessageKind::Confirm).size()), c.questions);
    const auto infos = s.messenger.texts(common::MessageKind::Info);
    if (c.infoBegins) {
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_TRUE(infos[0].startsWith(QString::fromUtf8(c.infoBegins))) << infos[0].toStdString();
    } else {
        // The text after << is evaluated when the expectation fails, that is when there is at
        // least one message, so infos[0] is not read from an empty list.
        EXPECT_TRUE(infos.empty()) << infos[0].toStdString();
    }
    EXPECT_TRUE(s.messenger.texts(common::MessageKind::Error).empty());
    EXPECT_EQ(s.payMonth(), QString::fromLatin1(c.payMonthAfter));
    // The main window is told once about a month that was set and not at all after a refusal or a
    // No; NewPayMonth likewise stays empty then.
    EXPECT_EQ(shown, c.outcome == Outcome::Set ? 1 : 0);
    EXPECT_EQ(pm.NewPayMonth(),
              c.outcome == Outcome::Set ? QString::fromLatin1(c.payMonthAfter) : QString());
}

const auto yes = DialogResult::Yes;
const auto no = DialogResult::No;

// With an empty archive one Yes is enough in either direction. Once the archive has rows, a month
// found there is refused, an earlier one is refused even if it has no rows itself (202412 with
// 202501 archived), and a later one needs a second Yes. The refusals here come after the first
// question, hence their count of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPayMonthTest,
    ::testing::Values(
        SetCase{
            "EmptyArchiveEarlierMonth", {}, 2024, 11, {yes}, Outcome::Set, "202411", 1, nullptr},
        SetCase{"EmptyArchiveLaterMonth", {}, 2025, 6, {yes}, Outcome::Set, "202506", 1, nullptr},
        SetCase{
            "FirstQuestionDeclined", {}, 2025, 6, {no}, Outcome::Declined, "202503", 1, nullptr},
        SetCase{"ArchivedMonth",
                {"202501", "202502"},
                2025,
                2,
                {yes},
                Outcome::Refused,
                "202503",
                1,
                "За Февраль 2025 года Уже есть архив!!!\nНе могу изменить расчетную дату!!!"},
        SetCase{"EarlierMonthWithAnArchive",
                {"202501"},
                2024,
                12,
                {yes},
                Outcome::Refused,
                "202503",
                1,
                "Не могу установить дату < расчетной даты!!!\nДля этого воспользуйтесь функцией "
                "отката"},
        SetCase{"LaterMonthWithAnArchiveAfterTheSecondQuestion",
                {"202502"},
                2025,
                5,
                {yes, yes},
                Outcome::Set,
                "202505",
                2,
                nullptr},
        SetCase{"LaterMonthWithAnArchiveSecondQuestionDeclined",
                {"202502"},
                2025,
                5,
                {yes, no},
                Outcome::Declined,
                "202503",
                2,
                nullptr}),
    [](const ::testing::TestParamInfo<SetCase> &info) { return std::string(info.param.name); });

TEST(SetPayMonth, TheQuestionsNameTheChosenMonth)
{
    const auto variant = baseWithArchive({"202502"});
    Session s(variant->path());
    s.messenger.scriptAnswer(yes);
    // The No to the second question ends the attempt, but by then both texts have been shown and
    // can be compared.
    s.messenger.scriptAnswer(no);
    s.logic().SetPayMonth(2025, 5);
    const auto questions = s.messenger.texts(common::MessageKind::Confirm);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], QStringLiteral("Хотите изменить расчетную дату на\nМай 2025 года ?"));
    EXPECT_TRUE(questions[1].endsWith(QStringLiteral("Май 2025 года ?")));
}

TEST(SetPayMonth, AnotherWorkstationInTheBaseMakesItRefuse)
{
    const auto variant = baseWithArchive({});
    Session s(variant->path());
    // A child process opens the same base in shared mode, which is enough to deny the exclusive
    // access that setting the month needs.
    testproc::ChildPipes holder =
        testproc::startChild(basefiles::kTool, {"hold", s.path().string(), "shared"});
    char line[64] = {};
    // Blocks until the child reports that it has the base. Going on without this answer could set
    // the month before the child is in.
    ASSERT_TRUE(std::fgets(line, sizeof line, holder.fromChild));
    ASSERT_EQ(std::string(line), "ok\n");
    s.messenger.scriptAnswer(yes);
    EXPECT_EQ(s.logic().SetPayMonth(2025, 6), Outcome::Refused);
    // The child is let go after the attempt and not sooner, since its hold has to last through the
    // whole call.
    basefiles::finish(holder);
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Info),
              std::vector<QString>{QStringLiteral("Для изменения расчетной даты требуется "
                                                  "монопольный режим работы!!!")});
    EXPECT_EQ(s.payMonth(), QStringLiteral("202503"));
}

TEST(SetPayMonth, ComparesWithThePayMonthAsTheBaseHasItNow)
{
    const auto variant = baseWithArchive({"202502"});
    Session s(variant->path());
    payroll::PayMonth pm = s.logic();
    ASSERT_EQ(pm.StartMonth(), QStringLiteral("202503"));
    // Meanwhile another workstation moved the base on to June: May is now an earlier month.
    {
        // The field is changed directly in the settings table, past the PayMonth object, which has
        // already read March as its start month.
        xbase::Table &set = *s.dm().TableSet.get();
        set.goTop();
        set.edit();
        set.setText(set.fieldIndex("DT_C"), "202506");
        set.post();
    }
    // Two answers are queued so that a comparison with the remembered March would go through: May
    // is later than March and the archive has rows, which with two Yes means Set. The refusal
    // therefore shows that the stored June was used.
    s.messenger.scriptAnswer(yes);
    s.messenger.scriptAnswer(yes);
    EXPECT_EQ(pm.SetPayMonth(2025, 5), Outcome::Refused);
    // rfind with position 0 looks at the beginning of the string alone, so this is a test for a
    // prefix.
    EXPECT_TRUE(s.lastMessage().rfind("Не могу установить дату < расчетной даты!!!", 0) == 0)
        << s.lastMessage();
    EXPECT_EQ(s.payMonth(), QStringLiteral("202506"));
}

TEST(SetPayMonth, OnlyAYearOfFourDigitsMakesAPayMonth)
{
    const auto variant = baseWithArchive({});
    Session s(variant->path());
    // Five digits, three digits, and a month on each side of 1 to 12. Such values are turned down
    // with an error before any question is asked.
    for (const auto &[year, month] : {std::pair{12345, 1}, {999, 5}, {2025, 13}, {2025, 0}}) {
        // The session serves the whole loop, so messages of the previous pair have to go before
        // the next count.
        s.messenger.messages.clear();
        EXPECT_EQ(s.logic().SetPayMonth(year, month), Outcome::Refused) << year << " " << month;
        EXPECT_EQ(s.messenger.texts(common::MessageKind::Error).size(), 1u);
        EXPECT_TRUE(s.messenger.texts(common::MessageKind::Confirm).empty());
    }
    EXPECT_EQ(s.payMonth(), QStringLiteral("202503"));
}

TEST(SetPayMonth, WaitsForAReportThatRuns)
{
    const auto variant = baseWithArchive({});
    Session s(variant->path());
    // Held until the end of the test. The call does not block on it: it comes back with Refused
    // and the lock's own busy message, and the queued answer is left over.
    data::RunLock report(QStringLiteral("отчет"));
    ASSERT_TRUE(report.owned());
    s.messenger.scriptAnswer(yes);
    EXPECT_EQ(s.logic().SetPayMonth(2025, 6), Outcome::Refused);
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Warning),
              std::vector<QString>{data::RunLock::BusyMessage()});
    EXPECT_EQ(s.messenger.scriptedAnswersLeft(), 1); // nothing was asked
    EXPECT_EQ(s.payMonth(), QStringLiteral("202503"));
}

TEST(SetPayMonth, TheNewMonthHasItsParametersAndTheMainCalculationItsDate)
{
    const auto variant = baseWithArchive({});
    Session s(variant->path());
    lang::MainCalculation calc(s.dm());
    // The algorithm is found and compiled before the calculation is handed to the hook, so its
    // variables exist when the month is set.
    ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    ASSERT_TRUE(calc.CompileMainCalc());
    payroll::PayMonthHooks hooks;
    hooks.mainCalculation = &calc;
    s.messenger.scriptAnswer(yes);
    ASSERT_EQ(s.logic(hooks).SetPayMonth(2025, 7), Outcome::Set) << s.lastMessage();

    const lang::TVars &vars = calc.MainCalcVars();
    const int date = vars.IndexOf(QStringLiteral("ДАТА"));
    // An assertion, because the index is used to read the value on the next line. The date
    // variable is then compared as a day number, with the first of the chosen month.
    ASSERT_GE(date, 0);
    EXPECT_EQ(vars.GetValue(date).toDate(), double(common::DayNumber(QDate(2025, 7, 1))));
    const auto july =
        closingtest::rowsWhere(rowsOf(s.path(), "DBF/PARM"), {{"DTTAR", "01.07.2025"}});
    // Exactly one row for July, although the months between March and July were skipped.
    EXPECT_EQ(july.size(), 1u);
    // The parameters are the latest month's, carried.
    const auto march =
        closingtest::rowsWhere(rowsOf(s.path(), "DBF/PARM"), {{"DTTAR", "01.03.2025"}});
    // Guards the at(0) below, which would throw on an empty list.
    ASSERT_EQ(march.size(), 1u);
    EXPECT_EQ(july.at(0).at("SHORT_NAME"), march.at(0).at("SHORT_NAME"));
}

TEST(SetPayMonth, AFailedWriteOfTheSettingsShowsTheEnginesMessageAndKeepsTheMonth)
{
    const auto variant = baseWithArchive({});
    Session s(variant->path());
    // Taken before the attempt and compared at the end: a new month brings its own parameters row,
    // and a failed change must not leave that row behind.
    const auto parmBefore = rowsOf(s.path(), "DBF/PARM");
    // Another program holds the settings row (it is not in the base: the base lock is free).
    datatest::Holder holder(s.file("DBF/ZSETUP.DBF"), false, 1);
    ASSERT_TRUE(holder.holding());
    s.messenger.scriptAnswer(yes);
    EXPECT_EQ(s.logic().SetPayMonth(2025, 6), Outcome::Refused);
    const auto errors = s.messenger.texts(common::MessageKind::Error);
    // One message and no more. Its wording belongs to the engine, so the test asks merely that
    // there is some text.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].isEmpty());
    EXPECT_EQ(s.payMonth(), QStringLiteral("202503"));
    EXPECT_EQ(rowsOf(s.path(), "DBF/PARM"), parmBefore);
}

} // namespace
} // namespace paymonthtest
