// A run ended by the system at its named steps (the process gone at once): the previous result
// stays whole until the new one is complete, the definition's row and the pay rows stay
// readable, and the next run goes through.
#include "run_fixture.h"

#include "data/base_files/step_hook.h"

#include <sys/wait.h>
#include <unistd.h>

namespace runtest {
namespace {

TEST_F(RunTest, AKilledRunKeepsThePreviousResultWhole)
{
    compileMainCalculation();
    const int recNo =
        define("SR",
               {{"Name=\"Таб\", Type=\"N\", Len=6", "SR.TN"},
                {"Name=\"Оклад\", Type=\"N\", Len=10, Sum=1, SumReport=1", "SR.OKLAD"}},
               [](ReportDefinition &d) { d.NORAS = false; });
    ASSERT_EQ(run(recNo), RunOutcome::Done);
    const QByteArray first = workspacetest::readBytes(resultPath(QStringLiteral("o1_0")));
    ASSERT_FALSE(first.isEmpty());

    const struct
    {
        const char *step;
        bool newResult;
    } cases[] = {{"run: options written back", false},
                 {"run: walked", false},
                 {"run: result written", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        runner.reset();
        dm.CloseAllFiles();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const QString step = QString::fromLatin1(c.step);
            data::SetStepHook([step](const QString &s) {
                if (s == step)
                    ::_exit(9);
            });
            if (!dm.OpenAll())
                ::_exit(2);
            RunChoices choices;
            choices.TotalsOnly = true; // a document other than the first
            run(recNo, choices);
            ::_exit(0); // the step was never passed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 9);
        ASSERT_TRUE(dm.OpenAll());

        const QByteArray now = workspacetest::readBytes(resultPath(QStringLiteral("o1_0")));
        if (c.newResult)
            EXPECT_NE(now, first);
        else
            EXPECT_EQ(now, first);
        richtext::Document doc;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(resultPath(QStringLiteral("o1_0")), doc, &error))
            << error.toStdString();
        EXPECT_TRUE(LoadDefinition(dm, recNo).has_value());
        EXPECT_EQ(calculated(), std::vector<int>{1});

        // The next run goes through.
        host = {};
        ASSERT_EQ(run(recNo), RunOutcome::Done) << host.messages.messages.size();
        EXPECT_EQ(resultRows(QStringLiteral("o1_0")).size(), 7u);
        const QDir txt(QString::fromStdString(file("TXT").string()));
        EXPECT_EQ(txt.entryList(QDir::Files).size(), 1) << "no scratch file left";
    }
}

} // namespace
} // namespace runtest
