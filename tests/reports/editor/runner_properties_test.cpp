// The runner's "Свойства отчета" opens the definition editor on its definition, and only for an
// operator who may edit reports.
#include "../engine/engine_fixture.h"
#include "fake_window_host.h"

#include "reports/editor/definition_editor_window.h"
#include "reports/list/definition_editor_hook.h"
#include "reports/runner/runner_window.h"

#include "data/user_info.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace reports;

namespace {

// Opens a runner on a one-row report table and clicks its properties button, once without and once
// with the right to edit reports. SetUp writes the row, opens the base and registers the editor
// hook, so the click can reach a real editor; editorsOpen() then counts the host's editor windows
// keyed by that row's record number.
class RunnerPropertiesTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dm.CloseAllFiles();
        appendRow("DBF/MASSOT",
                  {{"ID", "OT"}, {"ID_OT", "SR"}, {"NO_OT", "41"}, {"NAMEOT", "Стаж"}});
        ASSERT_TRUE(dm.OpenAll());
        // The row was appended last, so the record count is also its record number.
        recNo = int(dm.TableOt->recCount());
        host.dm = &dm;
        host.folder = QString::fromStdString(folder.path().string());
        ProvideDefinitionEditor();
    }
    void TearDown() override
    {
        // The hook is global, so it is cleared for later tests.
        SetDefinitionEditor({});
        qDeleteAll(host.childWindows());
        EngineTest::TearDown();
    }
    int editorsOpen() const
    {
        int n = 0;
        for (gui::ChildWindow *w : host.childWindows())
            n += w->formId() == QLatin1String(TFormOtParms::kFormId) &&
                 w->windowKey() == QString::number(recNo);
        return n;
    }

    gui::FakeWindowHost host;
    int recNo = 0;
};

} // namespace

TEST_F(RunnerPropertiesTest, ThePropertiesButtonOpensTheEditorOnlyWithTheRightToEditReports)
{
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        // Rights are numbered from 1 and stored from index 0.
        host.user.rights[size_t(data::RightEditReports - 1)] = right;
        TFormReport *runner = TFormReport::Open(host, recNo);
        ASSERT_TRUE(runner);
        auto *button = runner->findChild<QPushButton *>(QStringLiteral("SbCharOt"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isEnabled(), right);
        // Qt ignores click() on a disabled button, so the pass without the right expects 0
        // editors.
        button->click();
        EXPECT_EQ(editorsOpen(), right ? 1 : 0);
        qDeleteAll(host.childWindows());
    }
}
