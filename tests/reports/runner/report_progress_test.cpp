// The shared progress window as reports and the other subsystems call it: caption and text, or
// the current definition and employee when no caption is given; closed at the maximum.
#include "../engine/engine_fixture.h"

#include "gui/progress_window.h"
#include "gui/report_progress.h"

#include "data/lookups.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

class ReportProgressTest : public enginetest::EngineTest
{
};

TEST_F(ReportProgressTest, WithoutACaptionItNamesTheDefinitionAndTheEmployee)
{
    dm.CloseAllFiles();
    appendRow("DBF/MASSOT", {{"ID", "OT"}, {"NAMEOT", "Расчетная ведомость"}, {"NO_OT", "2"}});
    ASSERT_TRUE(dm.OpenAll());
    dm.TableOt->goTo(dm.TableOt->recCount());
    ASSERT_TRUE(data::FindSR(dm, 3));

    gui::ProgressWindow window;
    struct Step
    {
        int position;
        bool visible;
        int gauge;
    } steps[] = {{0, true, 0}, {4, true, 4}, {10, false, 10}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.position);
        gui::ExecuteProgress(window, &dm, 10, s.position, {}, {});
        EXPECT_EQ(window.isVisible(), s.visible);
        EXPECT_EQ(window.gauge()->value(), s.gauge);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Расчетная ведомость"));
        const QString lines = window.textArea()->text();
        EXPECT_TRUE(lines.contains(QStringLiteral("Козлов Олег"))) << lines.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Формируем отчет...")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Расчетная ведомость")));
    }

    // With a caption: the caption and the text with its dots, no employee.
    gui::ExecuteProgress(window, &dm, 3, 0, QStringLiteral("Заполнение поля"),
                         QStringLiteral("Сотрудники"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Заполнение поля"));
    EXPECT_TRUE(window.textArea()->text().contains(QStringLiteral("Сотрудники...")));
    EXPECT_FALSE(window.textArea()->text().contains(QStringLiteral("Козлов")));
    gui::ExecuteProgress(window, &dm, 3, 5, {}, {}); // past the maximum
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(messenger.messages.empty());
}
