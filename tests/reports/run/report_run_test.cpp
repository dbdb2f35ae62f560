// A run of a definition as the runner window starts it, headless: the result saved and shown,
// stops confirmed and refused, errors, the main calculation first, the employee condition, the
// variables, the options written back, the refusals, the kind "DOC" and the run lock.
#include "run_fixture.h"

#include "reports/definitions/report_kinds.h"

#include "data/data_module.h"
#include "lang/run_state.h"

#include <QFile>

namespace runtest {
namespace {

// Sum=1 and SumReport=1 on the salary column go with the total row the tests expect. With the five
// employees of the fixture a full result has 7 rows: the heading, five employees and the report
// total.
const std::vector<Col> kNumberAndSalary = {
    {"Name=\"Таб\", Type=\"N\", Len=6", "SR.TN"},
    {"Name=\"Оклад\", Type=\"N\", Len=10, Sum=1, SumReport=1", "SR.OKLAD"},
};

// Takes the last error the host was told, or an empty string when there was none, so it can be
// streamed into any assertion as the reason a run went wrong.
QString errorText(const ScriptedRunHost &host)
{
    const auto errors = host.messages.texts(common::MessageKind::Error);
    return errors.empty() ? QString() : errors.back();
}

TEST_F(RunTest, AnSrReportSavesItsRowsAndShowsThem)
{
    const int recNo = define("SR", kNumberAndSalary, [](ReportDefinition &d) {
        // Both settings are looked for again in the window request at the end of the test: with
        // them the window is expected to be landscape and read-only.
        d.ORIENT = 1;
        d.EDITREP = true;
    });
    ASSERT_EQ(run(recNo), RunOutcome::Done) << errorText(host).toStdString();
    // The result's name is built from a letter, the definition's number and "_0": "o" for a report
    // and "r" for an algorithm (a definition whose ID is "RAS"). On disk it becomes
    // TXT/oto1_0.rvf.
    const std::vector<QString> rows = resultRows(QStringLiteral("o1_0"));
    ASSERT_EQ(rows.size(), 1u + 5 + 1) << "heading, five employees, the report total";
    EXPECT_EQ(rows[1], "1 | 1000");
    EXPECT_EQ(rows[5], "5 | 5000");
    // Just the end of the total row is compared, which leaves the text of its first cell open:
    // 1000 + 2000 + 3000 + 4000 + 5000 = 15000.
    EXPECT_TRUE(rows[6].endsWith("15000")) << rows[6].toStdString();

    ASSERT_EQ(host.shown.size(), 1u);
    const gui::DocumentWindowRequest &shown = host.shown[0];
    EXPECT_EQ(shown.caption, "Отчет: Проверка");
    EXPECT_EQ(shown.loadFile, "txt\\ot" + QStringLiteral("o1_0") + ".rvf");
    EXPECT_TRUE(shown.landscape);
    EXPECT_TRUE(shown.readOnly);
    // One start must be matched by one end, and both the runner and the run lock must be free
    // afterwards, or the next run would be refused as busy.
    EXPECT_EQ(host.started, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(runner->Active());
    EXPECT_FALSE(data::RunLock::Busy());
    ASSERT_EQ(host.gauge.runs.size(), 1u);
    EXPECT_TRUE(host.gauge.runs[0].ended);
}

// Esc at the third employee: "Да" stops the run and keeps the previous result, "Нет" goes on.
TEST_F(RunTest, AStopAtTheThirdEmployeeIsConfirmedOrRefused)
{
    struct Case
    {
        common::DialogResult answer;
        RunOutcome outcome;
        // Read for the finished run alone: 7 is the heading, five employees and the total. In the
        // stopped case the file is compared with its old bytes instead, so the 0 there is not
        // used.
        size_t rows;
    };
    for (const Case &c : {Case{common::DialogResult::Yes, RunOutcome::Stopped, 0},
                          Case{common::DialogResult::No, RunOutcome::Done, 7}}) {
        SCOPED_TRACE(int(c.answer));
        const int recNo = define("SR", kNumberAndSalary);
        QFile::remove(resultPath(QStringLiteral("o1_0")));
        // These bytes are not a real document. Finding them unchanged after the run proves that
        // the stopped run wrote nothing over the earlier result.
        workspacetest::writeBytes(resultPath(QStringLiteral("o1_0")), "previous");
        // The host collects messages, statuses and windows, so it is emptied for each case;
        // otherwise the count of one question would include the previous case's. This also drops
        // the old onEvents, which is why the answer and the hook are set after it.
        host = {};
        runner.reset();
        host.messages.scriptAnswer(c.answer);
        host.onEvents = [&] {
            // The number of statuses picks the moment. The request is made while one status has
            // been told; once the second is added the condition is false, so after "Нет" the user
            // is not asked again and a single scripted answer is enough.
            if (host.statuses.size() == 1 && runner->Active())
                runner->RequestStop(); // while the second employee's events go through
        };
        EXPECT_EQ(run(recNo), c.outcome);
        const auto questions = host.messages.texts(common::MessageKind::Confirm);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Хотите прервать\rвыполнение отчета \r\"Проверка\" ?");
        if (c.outcome == RunOutcome::Stopped) {
            EXPECT_EQ(workspacetest::readBytes(resultPath(QStringLiteral("o1_0"))), "previous");
            EXPECT_EQ(host.messages.texts(common::MessageKind::Info),
                      std::vector<QString>{"Выполнение отчета прервано"});
            EXPECT_TRUE(host.shown.empty());
            EXPECT_EQ(host.statuses.filter("ТабНом=").size(), 2) << "no code for the third";
        } else {
            EXPECT_EQ(resultRows(QStringLiteral("o1_0")).size(), c.rows);
        }
        EXPECT_EQ(host.ended, 1);
        EXPECT_FALSE(data::RunLock::Busy());
    }
}

TEST_F(RunTest, ARunTimeErrorNamesTheEmployeeAndReleasesTheLock)
{
    const int recNo = define("SR", kNumberAndSalary, [](ReportDefinition &d) {
        // The unknown field is reached at employee 5, the last one, when four have already gone
        // through. The file still holding "previous" therefore shows that rows are not written to
        // it as the walk proceeds.
        d.FORMULA = QStringLiteral("IF SR.TN = 5\r\n  X = SR.НЕТТАКОГО\r\nENDIF");
    });
    workspacetest::writeBytes(resultPath(QStringLiteral("o1_0")), "previous");
    EXPECT_EQ(run(recNo), RunOutcome::Failed);
    // Only the two ends of the message are fixed: the stage that failed and the employee's number.
    // The text of the program's error between them may change without breaking the test.
    const QString error = errorText(host);
    EXPECT_TRUE(error.startsWith("Ошибка этапа выполнения отчета\r")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("\rТабельный = 5")) << error.toStdString();
    EXPECT_EQ(workspacetest::readBytes(resultPath(QStringLiteral("o1_0"))), "previous");
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(data::RunLock::Busy());
}

// A report without NORAS first recalculates the employees marked for it and not yet calculated,
// whatever its key; with NORAS nobody.
TEST_F(RunTest, TheMainCalculationBeforeAReportTakesTheMarkedEmployeesOnly)
{
    compileMainCalculation();
    struct Case
    {
        bool noras;
        bool byEmployee;
        std::vector<int> calculated;
    };
    // The case with NORAS set stands first, while no main calculation has run in this test yet, so
    // its empty list cannot be the leftover of another case.
    for (const Case &c : {Case{true, false, {}}, Case{false, false, {1}}, Case{false, true, {1}}}) {
        SCOPED_TRACE(std::to_string(c.noras) + " " + std::to_string(c.byEmployee));
        const int recNo = define("SR", kNumberAndSalary, [&](ReportDefinition &d) {
            d.NORAS = c.noras;
            d.KEY_3 = 1;
        });
        RunChoices choices;
        if (c.byEmployee) {
            choices.OfferedKeys = {QStringLiteral("Предприятие"),
                                   QStringLiteral("Табельный номер")};
            choices.KeyIndex = 1;
            // Employee 4 is the one chosen for the report, yet employee 1 is still the one
            // expected to be calculated. The choice of employees narrows the report, not the main
            // calculation before it.
            choices.CheckedKeyValues = {4};
        }
        ASSERT_EQ(run(recNo, choices), RunOutcome::Done) << errorText(host).toStdString();
        EXPECT_EQ(calculated(), c.calculated);
        // Despite its name, NO_RAS set means that the employee has been calculated. So it is true
        // for employee 1 exactly when NORAS let the main calculation run, and stays false for
        // employee 4.
        EXPECT_EQ(employeeFlag(1, "NO_RAS"), !c.noras);
        EXPECT_FALSE(employeeFlag(4, "NO_RAS"));
        EXPECT_EQ(dm.CalcNp, 0);
    }
}

// An employee who fails the employee condition runs the code but gives no row and no number.
TEST_F(RunTest, AnEmployeeFailingTheConditionRunsTheCodeButGivesNoRow)
{
    const int recNo = define(
        "SR",
        {{"Name=\"Npp\", Type=\"N\", Len=3", "Npp"}, {"Name=\"Счет\", Type=\"N\", Len=3", "Счет"}},
        [](ReportDefinition &d) {
            d.BEFOR = QStringLiteral("Счет = 0");
            d.FORMULA = QStringLiteral("Счет = Счет + 1");
            d.USLOT = ConditionText({QStringLiteral("SR.TN <> 2"), {}}).text;
        });
    ASSERT_EQ(run(recNo), RunOutcome::Done) << errorText(host).toStdString();
    const std::vector<QString> rows = resultRows(QStringLiteral("o1_0"));
    // The counter starts at 0 and grows by one for all five employees, while Npp grows only with a
    // printed row. Employee 2 raises the counter to 2 without a row, so employee 3 comes out as "2
    // | 3" and the last as "4 | 5".
    EXPECT_EQ(rows, (std::vector<QString>{"Npp | Счет", "1 | 1", "2 | 3", "3 | 4", "4 | 5"}));
}

// The standard variables: "ИдОтчета" is the chosen entry's place in the offered list; the
// period's ends; a parameter after them.
TEST_F(RunTest, TheStandardVariablesAndAParameter)
{
    // "ИдОтчета" counts from zero within the offered list. KeyIndex is 0 here, so the column
    // prints 0 + 1 = 1.
    const int recNo = define("SR",
                             {{"Name=\"Ид\", Type=\"N\", Len=3", "ИдОтчета + 1"},
                              {"Name=\"Нач\", Type=\"D\", Len=10", "ДатНач"},
                              {"Name=\"Кон\", Type=\"D\", Len=10", "ДатКон"},
                              {"Name=\"Пар\", Type=\"N\", Len=5", "Множ * 2"}},
                             [](ReportDefinition &d) {
                                 // The flags agree with OfferedKeys below: KEY_1 goes with
                                 // "Предприятие", KEY_2 with "Подразделение", KEY_3 with
                                 // "Табельный номер". KeyIndex is a place in the offered list, not
                                 // the number of the flag: with KEY_1 off, index 0 is
                                 // "Подразделение".
                                 d.KEY_1 = 0;
                                 d.KEY_2 = d.KEY_3 = 1;
                                 d.PARM = QStringLiteral("Msg=\"Множитель\", Name=\"Множ\", "
                                                         "Type=\"Н\", Init=\"3\";");
                             });
    RunChoices choices;
    choices.OfferedKeys = {QStringLiteral("Подразделение"), QStringLiteral("Табельный номер")};
    choices.KeyIndex = 0;
    choices.CheckedKeyValues = {1};
    choices.PeriodFromKey = QStringLiteral("202401");
    choices.PeriodToKey = QStringLiteral("202402");
    // Plays the user who replaces the offered 3 with 21. The column then gives 21 * 2 = 42; a run
    // that ignored the answer would print 6.
    host.answerParameters = [](std::vector<InfoParm> &p) {
        p[0].Init = QStringLiteral("21");
        return true;
    };
    ASSERT_EQ(run(recNo, choices), RunOutcome::Done) << errorText(host).toStdString();
    // The month keys widen to whole months, 1 January to 29 February, 2024 being a leap year.
    // Subdivision 1 holds two employees, hence two equal rows under the heading.
    EXPECT_EQ(resultRows(QStringLiteral("o1_0")),
              (std::vector<QString>{"Ид | Нач | Кон | Пар", "1 | 01.01.2024 | 29.02.2024 | 42",
                                    "1 | 01.01.2024 | 29.02.2024 | 42"}));
    ASSERT_EQ(host.shownParameters.size(), 1u);
    EXPECT_EQ(host.shownParameters[0].Init, "3");

    // The value given is offered the next time; "Отмена" runs nothing.
    host.answerParameters = [](std::vector<InfoParm> &) { return false; };
    // The window shown by the first run is forgotten here, so that the check for no window below
    // speaks of the cancelled run alone.
    host.shown.clear();
    EXPECT_EQ(run(recNo, choices), RunOutcome::Refused);
    EXPECT_EQ(host.shownParameters[0].Init, "21");
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(RunTest, TheOptionsAreWrittenBackIntoTheDefinition)
{
    const int recNo = define("SR", kNumberAndSalary);
    RunChoices choices;
    choices.PeriodFromKey = QStringLiteral("202401");
    choices.PeriodToKey = QStringLiteral("202403");
    choices.TotalsOnly = true;
    choices.SortEnabled = true;
    choices.SortIndex = 1;
    choices.DescentEnabled = true;
    choices.Descending = true;
    ASSERT_EQ(run(recNo, choices), RunOutcome::Done) << errorText(host).toStdString();
    const std::optional<ReportDefinition> d = LoadDefinition(dm, recNo);
    // An assertion rather than an expectation, because the optional is dereferenced in the lines
    // below.
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->ITOG_ONLY);
    EXPECT_EQ(d->SORT, 1);
    EXPECT_TRUE(d->DESCENT);
    // The definition keeps the first day of both months: the key 202403 is stored as 1 March. This
    // differs from the variable "ДатКон", which in a run of an ordinary report over months is the
    // last day of the closing month.
    EXPECT_EQ(d->DAT1, QDate(2024, 1, 1));
    EXPECT_EQ(d->DAT2, QDate(2024, 3, 1));
}

// Refusals: nothing runs, nothing is shown, the lock is free again.
TEST_F(RunTest, RefusalsRunNothing)
{
    struct Case
    {
        const char *name;
        // A function, not a record number, so that the definition is made inside the loop, after
        // the host and the runner have been reset for that case.
        std::function<int()> define;
        common::MessageKind kind;
        QString message;
    };
    const std::vector<Case> cases = {
        {"another run holds the lock", [&] { return define("SR", kNumberAndSalary); },
         common::MessageKind::Warning, data::RunLock::BusyMessage()},
        {"an unknown SPI table",
         [&] {
             return define("SPI", kNumberAndSalary,
                           [](ReportDefinition &d) { d.FILE = QStringLiteral("SPRRAB"); });
         },
         common::MessageKind::Error,
         "Ошибка!!! Отчет не выполняется: таблица \"SPRRAB\" не может быть таблицей отчета"},
        {"no column", [&] { return define("SR", {}); }, common::MessageKind::Error,
         "Нет ни одного поля для вывода !!!"},
        {"a summary without group", [&] { return define("SUM", kNumberAndSalary); },
         common::MessageKind::Error, "Нет ни одного поля для суммирования !!!"},
        {"a period backwards", [&] { return define("SR", kNumberAndSalary); },
         common::MessageKind::Error, common::PeriodOrderMessage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        runner.reset();
        const int recNo = c.define();
        RunChoices choices;
        // The extra set-up of a case is chosen by its name, so a case renamed in the table must be
        // renamed here too, or it would run without it. Turning the name into a QString makes the
        // comparison go by content; two char pointers would be compared by address.
        if (QString::fromUtf8(c.name) == "a period backwards") {
            choices.PeriodFromKey = QStringLiteral("202403");
            choices.PeriodToKey = QStringLiteral("202401");
        }
        // The optional lets one case alone take the lock and give it back inside the loop. It has
        // to live through the run, which is refused because of it.
        std::optional<data::RunLock> other;
        if (QString::fromUtf8(c.name) == "another run holds the lock")
            other.emplace(QStringLiteral("другой"));
        EXPECT_EQ(run(recNo, choices), RunOutcome::Refused);
        EXPECT_EQ(host.messages.texts(c.kind), std::vector<QString>{c.message});
        // The two counters are compared with each other, not with a number: a refusal may come
        // before the host is told of a start or after it, but a start must have its end.
        EXPECT_EQ(host.started, host.ended);
        EXPECT_TRUE(host.shown.empty());
        EXPECT_FALSE(QFile::exists(resultPath(QStringLiteral("o1_0"))));
        // The competing lock goes first. If the check after it still found the lock busy, the
        // refused run itself would have left it held.
        other.reset();
        EXPECT_FALSE(data::RunLock::Busy());
    }
}

class EmptyStaffTest : public RunTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp is called, since that is where the fixture is prepared; set
        // afterwards, the flag would come too late to leave the staff out.
        withStaff = false;
        RunTest::SetUp();
    }
};

TEST_F(EmptyStaffTest, AnEmptyEmployeeListIsTold)
{
    const int recNo = define("SR", kNumberAndSalary);
    EXPECT_EQ(run(recNo), RunOutcome::Refused);
    EXPECT_EQ(host.messages.texts(common::MessageKind::Info),
              std::vector<QString>{"Список сотрудников пуст"});
    EXPECT_TRUE(host.shown.empty());
}

// An algorithm of the kind "DOC" that offers only "Табельный номер" runs for that employee.
TEST_F(RunTest, ADocAlgorithmForOneEmployeeRunsItsCodeForHimOnly)
{
    compileMainCalculation();
    const int recNo = define("DOC", {}, [](ReportDefinition &d) {
        // The ID "RAS" makes the definition an algorithm, so its result is read from "r1_0" rather
        // than "o1_0". What it holds is the statistics of the calculation: one employee, one new
        // document.
        d.ID = QStringLiteral("RAS");
        d.KEY_1 = 0;
        d.KEY_3 = 1;
        d.FORMULA = QStringLiteral("ФОРМИРОВАТЬ(7, 10)");
    });
    RunChoices choices;
    choices.OfferedKeys = {QStringLiteral("Табельный номер")};
    choices.CheckedKeyValues = {3};
    ASSERT_EQ(run(recNo, choices), RunOutcome::Done) << errorText(host).toStdString();
    EXPECT_EQ(calculated(), std::vector<int>{3});
    EXPECT_TRUE(resultText(QStringLiteral("r1_0")).contains("Новых документов: 1"));
}

// A "DOC" report with months: one copy a month, "ДатНач" and "ДатКон" the month's first day.
TEST_F(RunTest, ADocReportMonthByMonthGivesACopyAMonth)
{
    richtext::Document t;
    // The columns replace the words of the template that bear their names, and case matters: "ТАБ"
    // becomes the number, while "Таб" stays as written. That is what lets the result be filtered
    // by "Таб " further down.
    t.addParagraph(QStringLiteral("Таб ТАБ с НАЧ по КОН"));
    workspacetest::writeBytes(QString::fromStdString(file("doc.rtf").string()),
                              richtext::writeRtf(t));
    const int recNo = define("DOC",
                             {{"Name=\"ТАБ\", Type=\"N\", Len=1", "SR.TN"},
                              {"Name=\"НАЧ\", Type=\"D\", Len=10", "ДатНач"},
                              {"Name=\"КОН\", Type=\"D\", Len=10", "ДатКон"}},
                             [](ReportDefinition &d) {
                                 d.MONTH = true;
                                 d.ZAG = QStringLiteral("MaskMain=\"doc.rtf\";");
                                 d.KEY_2 = 1;
                             });
    RunChoices choices;
    choices.OfferedKeys = {QStringLiteral("Предприятие"), QStringLiteral("Подразделение")};
    choices.KeyIndex = 1;
    choices.CheckedKeyValues = {1};
    choices.PeriodFromKey = QStringLiteral("202401");
    choices.PeriodToKey = QStringLiteral("202403");
    ASSERT_EQ(run(recNo, choices), RunOutcome::Done) << errorText(host).toStdString();
    QStringList copies = resultText(QStringLiteral("o1_0")).split('\n').filter("Таб ");
    // The employee is the outer loop and the month the inner one: 2 employees by 3 months give 6
    // copies, all three of employee 1 before the first of employee 2.
    EXPECT_EQ(
        copies,
        QStringList({"Таб 1 с 01.01.2024 по 01.01.2024", "Таб 1 с 01.02.2024 по 01.02.2024",
                     "Таб 1 с 01.03.2024 по 01.03.2024", "Таб 2 с 01.01.2024 по 01.01.2024",
                     "Таб 2 с 01.02.2024 по 01.02.2024", "Таб 2 с 01.03.2024 по 01.03.2024"}));

    // Days within one month: one copy, the period's own ends ("ДатКон" the month's last day).
    choices.DayMode = true;
    // In day mode the keys have eight digits, with the day at the end, instead of six. The chosen
    // 15 March does not reach the text: "ДатКон" comes out as 31.03.2024.
    choices.PeriodFromKey = QStringLiteral("20240301");
    choices.PeriodToKey = QStringLiteral("20240315");
    ASSERT_EQ(run(recNo, choices), RunOutcome::Done) << errorText(host).toStdString();
    copies = resultText(QStringLiteral("o1_0")).split('\n').filter("Таб ");
    EXPECT_EQ(copies, QStringList({"Таб 1 с 01.03.2024 по 31.03.2024",
                                   "Таб 2 с 01.03.2024 по 31.03.2024"}));
}

// The main calculation run as a definition: each employee's earlier rows go, each is marked.
TEST_F(RunTest, TheMainCalculationAsADefinitionReplacesRowsAndMarksEveryone)
{
    const int recNo = define("SR", {}, [](ReportDefinition &d) {
        d.ID = QStringLiteral("RAS");
        // This identifier is what makes the algorithm the main calculation. It brings the removal
        // of the employee's earlier rows and the NO_RAS mark, both checked below.
        d.ID_SYSTEM = kMainCalculationId;
        d.FORMULA = QStringLiteral("ФОРМИРОВАТЬ(2, 10)");
    });
    ASSERT_EQ(run(recNo), RunOutcome::Done) << errorText(host).toStdString();
    EXPECT_EQ(calculated(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (int tn = 1; tn <= 5; ++tn)
        EXPECT_TRUE(employeeFlag(tn, "NO_RAS")) << tn;
    xbase::OpenOptions o;
    o.path = file("DBF/ZARVX.dbf").string();
    o.openIndex = false;
    auto z = env.open(o);
    int salaries = 0;
    // Rows of type 110 are the ones the fixture put there before the run. A deleted row stays in a
    // DBF file with a mark until the file is packed, so marked rows are left out of the count.
    for (z->goTop(); !z->eof(); z->skip())
        salaries += z->number(z->fieldIndex("VOP")) == 110 && !z->deleted();
    EXPECT_EQ(salaries, 0) << "the earlier main-calculation rows are gone";
    EXPECT_TRUE(resultText(QStringLiteral("r1_0")).contains("Новых документов: 5"));
}

// A column formula caught in an endless loop: the poll hook lets the window's "Отменить"
// through, and the confirmed stop ends the program.
TEST_F(RunTest, AnEndlessLoopInAColumnIsStoppedThroughThePollHook)
{
    const int recNo = define("SR", {{"Name=\"Вечно\", Type=\"N\", Len=3",
                                     "N = 0\r\nDO WHILE .T.\r\n  N = N + 1\r\nENDDO\r\nRETURN N"}});
    workspacetest::writeBytes(resultPath(QStringLiteral("o1_0")), "previous");
    host.messages.scriptAnswer(common::DialogResult::Yes);
    int polls = 0;
    host.onEvents = [&] {
        // Comparing with == makes one request, to match the one scripted answer. The loop in the
        // column has no end of its own: if events stopped coming through while the program runs,
        // this test would hang.
        if (++polls == 10)
            runner->RequestStop();
    };
    EXPECT_EQ(run(recNo), RunOutcome::Stopped);
    EXPECT_EQ(host.messages.texts(common::MessageKind::Info),
              std::vector<QString>{"Выполнение отчета прервано"});
    EXPECT_EQ(workspacetest::readBytes(resultPath(QStringLiteral("o1_0"))), "previous");
    // The flag is reached through a free function and not through the runner, so one left set
    // would outlive this run and could cut off a later program.
    EXPECT_FALSE(lang::cancelFlag().load());
}

TEST_F(RunTest, AStatementKindRunsItsCodeAndSaysThereIsNoOutput)
{
    // Here "RAS" is the kind, the first argument of define, and not the ID that turns a definition
    // into an algorithm; the result's name therefore still begins with "o". The outcome is Done,
    // not Refused, because the code does run.
    const int recNo = define("RAS", kNumberAndSalary, [](ReportDefinition &d) {
        d.BEFOR = QStringLiteral("ФОРМИРОВАТЬ(3, 10)");
    });
    workspacetest::writeBytes(resultPath(QStringLiteral("o1_0")), "previous");
    EXPECT_EQ(run(recNo), RunOutcome::Done);
    EXPECT_EQ(
        host.messages.texts(common::MessageKind::Info),
        std::vector<QString>{"Для вида отчета \"Расчетная ведомость\" вывод не предусмотрен"});
    EXPECT_EQ(workspacetest::readBytes(resultPath(QStringLiteral("o1_0"))), "previous");
    EXPECT_TRUE(host.shown.empty());
}

// A table the code before the loop makes stays until the title template's sum line places it
// (it used to be dropped when the output buffers were made ready after that code had run).
TEST_F(RunTest, ATableMadeBeforeTheLoopIsPlacedByTheTitle)
{
    // "{\rtf1 ТАБЛИЦА_ДО}" in code page 1251.
    workspacetest::writeBytes(
        QString::fromStdString(file("title.rtf").string()),
        "{\\rtf1\\ansi\\ansicpg1251 \\'d2\\'c0\\'c1\\'cb\\'c8\\'d6\\'c0_\\'c4\\'ce\\par}");
    const int recNo = define("SR", kNumberAndSalary, [](ReportDefinition &d) {
        // The table has one row and two columns, and cells are addressed from zero: (0, 0) and (0,
        // 1) come out as "Из программы | до цикла". The line in SUM ties it to the title by its
        // name, which is the word standing in the template.
        d.BEFOR = QStringLiteral("Т = CREATETABLE(1, 2)\r\n"
                                 "SETVALUECELL(Т, 0, 0, \"Из программы\")\r\n"
                                 "SETVALUECELL(Т, 0, 1, \"до цикла\")");
        d.SUM = QStringLiteral("Name=\"ТАБЛИЦА_ДО\", Type=\"C\", Len=1, NumberTable=1;\r\n"
                               "<Formula>\r\n\"\"\r\n<\\Formula>\r\n");
        d.ZAG = QStringLiteral("MaskTitle=\"title.rtf\";");
    });
    ASSERT_EQ(run(recNo), RunOutcome::Done) << errorText(host).toStdString();
    const QString text = resultText(QStringLiteral("o1_0"));
    EXPECT_FALSE(text.contains(QStringLiteral("ТАБЛИЦА_ДО")));
    const std::vector<QString> rows = resultRows(QStringLiteral("o1_0"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "Из программы | до цикла");
}

// Report 1 and algorithm 1 keep their results apart.
TEST_F(RunTest, AReportAndAnAlgorithmOfOneNumberKeepSeparateResults)
{
    const int report = define("SR", kNumberAndSalary);
    const int algorithm = define("SR", {}, [](ReportDefinition &d) {
        d.ID = QStringLiteral("RAS");
        d.FORMULA = QStringLiteral("ФОРМИРОВАТЬ(1, 10)");
    });
    ASSERT_EQ(run(report), RunOutcome::Done);
    ASSERT_EQ(run(algorithm), RunOutcome::Done);
    // Read after the algorithm has run as well: all 7 rows still there mean that the second run
    // did not write over the first one's file.
    EXPECT_EQ(resultRows(QStringLiteral("o1_0")).size(), 7u);
    EXPECT_TRUE(resultText(QStringLiteral("r1_0")).contains("Статистика расчета"));
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_NE(host.shown[0].loadFile, host.shown[1].loadFile);
}

// A result that cannot be written is told; the previous one stays and nothing is shown.
TEST_F(RunTest, AResultThatCannotBeWrittenIsToldAndKeepsThePreviousOne)
{
    const int recNo = define("SR", kNumberAndSalary);
    // A folder where the file should be: the write beside it succeeds, the rename over fails.
    fs::create_directories(file("TXT/oto1_0.rvf"));
    // Failed, not Refused: the run went through its employees and broke at the saving, so the
    // message differs from the one for an error of the program.
    EXPECT_EQ(run(recNo), RunOutcome::Failed);
    const QString error = errorText(host);
    EXPECT_TRUE(error.startsWith("Не удалось записать результат отчета: ")) << error.toStdString();
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(QFileInfo(resultPath(QStringLiteral("o1_0"))).isDir());
}

// A program that moves SPRRAB never moves the walk: each employee comes once, in order.
TEST_F(RunTest, AProgramMovingTheEmployeeTableNeverMovesTheWalk)
{
    const int recNo = define("SR", kNumberAndSalary,
                             [](ReportDefinition &d) { d.FORMULA = QStringLiteral("SKIP(1)"); });
    ASSERT_EQ(run(recNo), RunOutcome::Done) << errorText(host).toStdString();
    const std::vector<QString> rows = resultRows(QStringLiteral("o1_0"));
    ASSERT_EQ(rows.size(), 7u);
    // Row 0 is the heading, so employee tn stands at index tn. The separator is part of the
    // comparison, which keeps a number such as 10 from passing for 1.
    for (int tn = 1; tn <= 5; ++tn)
        EXPECT_TRUE(rows[size_t(tn)].startsWith(QString::number(tn) + " |")) << tn;
}

// The main calculation before a report runs inside the run's guard: its error ends the run,
// names the employee and keeps the previous result.
TEST_F(RunTest, AnErrorOfTheMainCalculationBeforeAReportEndsTheRun)
{
    calc = std::make_unique<lang::MainCalculation>(dm);
    // The unknown field must pass compilation and fail when the program runs; a program refused
    // here would not reach the path being tested.
    ASSERT_TRUE(calc->CompileText(QStringLiteral("X = SR.НЕТТАКОГО")));
    const int recNo = define("SR", kNumberAndSalary, [](ReportDefinition &d) { d.NORAS = false; });
    workspacetest::writeBytes(resultPath(QStringLiteral("o1_0")), "previous");
    EXPECT_EQ(run(recNo), RunOutcome::Failed);
    const QString error = errorText(host);
    EXPECT_TRUE(error.startsWith("Ошибка этапа выполнения отчета\r")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("\rТабельный = 1")) << error.toStdString();
    EXPECT_EQ(workspacetest::readBytes(resultPath(QStringLiteral("o1_0"))), "previous");
    EXPECT_EQ(host.parameterDialogs, 0);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(data::RunLock::Busy());
}

} // namespace
} // namespace runtest

namespace runtest {
namespace {

// The heading's extra line is what this run's programs set (before the loop or in it), once;
// one left by an earlier run is gone. The date line carries the run's start, also after the
// main calculation ran first.
TEST_F(RunTest, TheHeadingTakesThisRunsSubtitleAndItsStartTime)
{
    compileMainCalculation();
    struct Case
    {
        const char *name;
        const char *before, *loop;
        QString subtitle; // empty: none
    } cases[] = {
        {"set before the loop", "TITLEINFO(\"по основному месту\")", "", "по основному месту"},
        {"not set: the last run's is gone", "", "", {}},
        {"set in the loop", "", "TITLEINFO(\"совместители\")", "совместители"},
    };
    dm.ReportSubtitle = QStringLiteral("оставлено другим окном");
    int number = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The heading prints whole seconds, so a run begun at 10:00:05.700 is shown as 10:00:05,
        // earlier than the moment taken just before it. The second subtracted keeps the lower
        // bound true.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const int recNo = define("SR", kNumberAndSalary, [&](ReportDefinition &d) {
            // Each case has its own report number, 11, 12 and 13, and so its own result: o11_0,
            // o12_0 and o13_0. A subtitle found in one cannot come from the file of another.
            d.NO_OT = ++number;
            d.NORAS = false;
            d.DAT_TIME = true;
            d.BEFOR = QString::fromUtf8(c.before);
            d.FORMULA = QString::fromUtf8(c.loop);
        });
        ASSERT_EQ(run(recNo), RunOutcome::Done) << errorText(host).toStdString();
        const QStringList lines =
            resultText(QStringLiteral("o%1_0").arg(number)).split(QLatin1Char('\n'));
        // All three texts are looked for in every case: the expected one must occur once, the
        // others not at all. The empty subtitle of the second case equals none of them, so there
        // all three counts must be 0.
        for (const QString &s :
             {QStringLiteral("оставлено другим окном"), QStringLiteral("по основному месту"),
              QStringLiteral("совместители")})
            EXPECT_EQ(lines.count(s), s == c.subtitle ? 1 : 0) << s.toStdString();
        const QDateTime started =
            QDateTime::fromString(lines.value(0).trimmed(), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        ASSERT_TRUE(started.isValid()) << lines.value(0).toStdString();
        EXPECT_GE(started, before);
        EXPECT_LE(started, QDateTime::currentDateTime());
    }
    EXPECT_EQ(calculated(), (std::vector<int>{1})) << "the main calculation ran first";
}

// A compile error names the text it is in, as the editor captions the six texts.
TEST_F(RunTest, ACompileErrorNamesTheTextItIsIn)
{
    struct Case
    {
        const char *text;
        std::function<void(ReportDefinition &)> spoil;
    } cases[] = {
        {"Алгоритм \"До цикла\"", [](ReportDefinition &d) { d.BEFOR = "А = 2 +* ("; }},
        {"Алгоритм \"В цикле\"", [](ReportDefinition &d) { d.FORMULA = "А = 2 +* ("; }},
        {"Условия выборки для работников",
         [](ReportDefinition &d) { d.USLOT = "2 +* (\r\n<CondisionInfo>\r\n<\\Condision>\r\n"; }},
        {"Поле \"Оклад\"",
         [](ReportDefinition &d) {
             // Replaces the whole column text that define was given, leaving one column with a
             // broken formula. The message takes the caption from the column's Name.
             d.REC = recText({{"Name=\"Оклад\", Type=\"N\", Len=10", "2 +* ("}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        host = {};
        runner.reset();
        const int recNo = define("SR", kNumberAndSalary, c.spoil);
        // A text that does not compile is found before the run proper, hence Refused; an error met
        // while a program runs ends as Failed.
        EXPECT_EQ(run(recNo), RunOutcome::Refused);
        EXPECT_TRUE(errorText(host).contains(QString::fromUtf8(c.text) + " .Строка 1"))
            << errorText(host).toStdString();
    }
}

} // namespace
} // namespace runtest
