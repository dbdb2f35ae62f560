// The "Расчет" and "Отчеты" menus of the main window on the demonstration base open the runner
// window of their definition, once: the item chosen again brings the window forward.
#include "demo_base.h"
#include "test_app.h"

#include "../data/base_copies.h"

#include "app/login/operator_services.h"
#include "app/main_window.h"
#include "app/menu_builder.h"
#include "app/service_commands.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/child_window.h"
#include "reports/report_services.h"
#include "reports/runner/runner_window.h"
#include "xbase/environment.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class RunnerMenuTest : public ::testing::Test
{
protected:
    ~RunnerMenuTest() override
    {
        dm.CloseAllFiles();
        fs::remove_all(folder_);
    }

    QAction *item(app::MainWindow &main, const char *menu, const QString &text)
    {
        QMenu *m = main.operatorServices().menus().menu(QString::fromLatin1(menu));
        if (!m)
            return nullptr;
        for (QAction *a : m->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    fs::path folder_ =
        testbase::freshCopy(fs::path(apptest::demoBase().toStdString()), "app_runner_");
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, QString::fromStdString(folder_.string())};
};

TEST_F(RunnerMenuTest, TheCalculationItemOpensItsRunnerOnce)
{
    dm.SetBaseFolder(QString::fromStdString(folder_.string()));
    std::unique_ptr<app::MainWindow> main = shownMainWindow();
    main->operatorServices().setDataModule(&dm);
    main->operatorServices().setMessenger(&messenger);
    main->services().provide(reports::ReportServiceHandlers(*main));
    app::ConnectServiceCommands(*main);
    main->operatorServices().BuildMenus();

    QAction *calc = item(*main, "RasItem", QStringLiteral("Основной расчет зарплаты"));
    ASSERT_TRUE(calc);
    EXPECT_TRUE(calc->isEnabled());
    calc->trigger();
    calc->trigger();
    const QList<gui::ChildWindow *> open = main->childWindows();
    ASSERT_EQ(open.size(), 1);
    auto *runner = qobject_cast<reports::TFormReport *>(open.front());
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->windowTitle(), QStringLiteral("Основной расчет зарплаты"));
    EXPECT_EQ(main->HelpTopic(), QStringLiteral("zarrasgo.htm"));
    EXPECT_TRUE(messenger.messages.empty());
    main->CloseChildWindows();
}

} // namespace
