// The definition editor's draft on the demonstration base, end to end: the main calculation
// saved untouched keeps its texts, compiles again and marks every employee; saved with a broken
// line it shows the compile error and still marks them; a renamed column of the pay register
// shows in the next run.
#include "run_fixture.h"

#include "../engine/demo_fixture.h"

#include "reports/definitions/report_kinds.h"
#include "reports/editor/definition_draft.h"

#include "data/user_info.h"

namespace runtest {
namespace {

class DemoEditorTest : public enginetest::DemoReportsTest
{
protected:
    void SetUp() override
    {
        DemoReportsTest::SetUp();
        calc = std::make_unique<lang::MainCalculation>(dm);
        ASSERT_TRUE(calc->FindSystemAlgorithm(kMainCalculationId));
        ASSERT_TRUE(calc->CompileMainCalc()) << calc->StartupError().toStdString();
    }

    int rowNamed(const QString &name)
    {
        xbase::Table &ot = *dm.TableOt.get();
        for (ot.goTop(); !ot.eof(); ot.skip())
            if (QString::fromStdString(ot.text(ot.fieldIndex("NAMEOT"))).trimmed() == name &&
                QString::fromStdString(ot.text(ot.fieldIndex("ID_OT"))).trimmed() != "GRU")
                return int(ot.recno());
        return 0;
    }
    // Every employee marked as calculated, so that the marking by a save shows.
    void markAllCalculated()
    {
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            ASSERT_TRUE(data::CheckPer(dm, dm.TableSR, true));
    }
    int employeesToRecalculate()
    {
        int n = 0;
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            n += sr.number(sr.fieldIndex("IS_FOLDER")) == 0 && !sr.logical(sr.fieldIndex("NO_RAS"));
        return n;
    }
    int employees()
    {
        int n = 0;
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            n += sr.number(sr.fieldIndex("IS_FOLDER")) == 0;
        return n;
    }

    std::unique_ptr<lang::MainCalculation> calc;
    data::UserInfo user;
};

} // namespace

TEST_F(DemoEditorTest, TheMainCalculationSavedUntouchedKeepsItsTextsAndMarksEveryone)
{
    const int recNo = FindDefinition(dm, kMainCalculationId);
    ASSERT_GT(recNo, 0);
    const ReportDefinition before = *LoadDefinition(dm, recNo);
    markAllCalculated();
    ASSERT_EQ(employeesToRecalculate(), 0);

    std::optional<DefinitionDraft> draft = LoadDraft(dm, recNo, user, messenger);
    ASSERT_TRUE(draft);
    const DraftSaved saved = SaveDraft(dm, *draft, calc.get(), messenger);
    EXPECT_TRUE(saved.saved);
    EXPECT_TRUE(saved.mainCalculation);
    EXPECT_TRUE(saved.compileError.isEmpty()) << saved.compileError.toStdString();
    EXPECT_TRUE(calc->HasProgram());
    const ReportDefinition after = *LoadDefinition(dm, recNo);
    for (auto memo : {&ReportDefinition::FORMULA, &ReportDefinition::BEFOR, &ReportDefinition::REC,
                      &ReportDefinition::SUM, &ReportDefinition::PARM, &ReportDefinition::ZAG,
                      &ReportDefinition::USLOT, &ReportDefinition::INFO})
        EXPECT_EQ(after.*memo, before.*memo);
    EXPECT_EQ(employeesToRecalculate(), employees());
    EXPECT_TRUE(messenger.texts(common::MessageKind::Error).empty());

    // A broken line: the error is shown, and the employees are marked all the same.
    markAllCalculated();
    draft = LoadDraft(dm, recNo, user, messenger);
    draft->row.FORMULA += QStringLiteral("\r\nА = ((");
    const DraftSaved broken = SaveDraft(dm, *draft, calc.get(), messenger);
    EXPECT_TRUE(broken.saved);
    EXPECT_FALSE(broken.compileError.isEmpty());
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{broken.compileError});
    EXPECT_EQ(employeesToRecalculate(), employees());
}

TEST_F(DemoEditorTest, ARenamedColumnOfThePayRegisterShowsInItsNextRun)
{
    const int recNo = rowNamed(QStringLiteral("Расчетная ведомость"));
    ASSERT_GT(recNo, 0);
    std::optional<DefinitionDraft> draft = LoadDraft(dm, recNo, user, messenger);
    ASSERT_TRUE(draft);
    auto column = std::find_if(draft->columns.begin(), draft->columns.end(),
                               [](const TInfoColumn &c) { return c.Name == "Начислено"; });
    ASSERT_NE(column, draft->columns.end());
    column->Name = QStringLiteral("Начислено всего");
    ASSERT_TRUE(SaveDraft(dm, *draft, calc.get(), messenger).saved);

    ScriptedRunHost runHost;
    ReportRun run(dm, runHost, calc.get());
    RunChoices choices;
    choices.DefRecNo = recNo;
    choices.SortEnabled = true;
    choices.SortIndex = -1;
    ASSERT_EQ(run.Run(choices), RunOutcome::Done);
    richtext::Document doc;
    QString error;
    ASSERT_TRUE(richtext::loadDocumentFile(common::PathUnder(path, run.ResultFile()), doc, &error))
        << error.toStdString();
    const std::vector<richtext::Table> tables = workspacetest::tablesIn(doc);
    ASSERT_FALSE(tables.empty());
    QStringList heading;
    for (int c = 0; c < tables[0].columns(); ++c)
        heading << tables[0].cellText(0, c).trimmed();
    EXPECT_EQ(heading, QStringList({"№", "Таб. №", "Фамилия и инициалы", "Подразделение",
                                    "Начислено всего", "Удержано", "К выплате"}));
}

} // namespace runtest
