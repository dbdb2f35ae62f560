// The settings window on the demonstration base after a start through the start-up road: the
// base's payment types with their names, and a panel moved to the left that the next start
// of the main window takes from the settings.
#include "../demo_base.h"
#include "../startup/road_fixture.h"
#include "../test_app.h"

#include "app/extras/help_services.h"
#include "app/login/operator_services.h"
#include "app/program_shell.h"
#include "app/settings/settings_window.h"
#include "app/startup/startup_road.h"
#include "gui/button_edit.h"

#include <QComboBox>
#include <QPushButton>

using namespace roadtest;
using Outcome = app::StartupRoad::Outcome;

namespace {

// Starts the main window twice over the same demonstration base and checks that the panel side
// saved in the settings window between the two starts reaches the second one. mainOnBase() builds
// a window with its data module, messenger, operator and settings command, and start() then walks
// the road, whose callbacks act on that window, so the first has to come before the second. dm and
// messenger are shared by both starts, while the road is made anew for each.
class SettingsDemoTest : public DataRootTest
{
protected:
    // The road as the program walks it, with the main window's panel taken from the settings.
    Outcome start(app::MainWindow &main)
    {
        // The callbacks hold main by reference and the road stays in a member after this method
        // returns, so none of them may run once that window is gone.
        app::RoadUi ui;
        ui.chooseBase = [this] { return rootWithSlash(); };
        ui.login = [] { return true; };
        ui.applyPanelSettings = [&main](const app::PanelSettings &p) {
            main.applyPanelSettings(p);
        };
        ui.relayoutPanel = [&main] { main.relayoutWindowPanel(); };
        road = std::make_unique<app::StartupRoad>(dm, store, std::move(ui),
                                                  QStringLiteral("/opt/mardian/bin/mardian"),
                                                  apptest::demoBase());
        return road->FormShow();
    }

    std::unique_ptr<app::MainWindow> mainOnBase()
    {
        std::unique_ptr<app::MainWindow> main = shownMainWindow();
        main->operatorServices().setDataModule(&dm);
        main->operatorServices().setMessenger(&messenger);
        data::UserInfo &u = main->operatorServices().userInfo();
        u.loggedIn = true;
        u.name = QStringLiteral("supervisor");
        u.UserLevel = QStringLiteral("0");
        main->helpServices().setShellSettings(&shell);
        app::ProvideSettingsCommand(*main);
        return main;
    }

    // The windows keep a pointer to this object. They are locals of the test body, so they are
    // destroyed before it.
    app::BaseShellSettings shell{dm};
    std::unique_ptr<app::StartupRoad> road;
};

TEST_F(SettingsDemoTest, DemoPaymentTypesAndAPanelMovedLeftForTheNextStart)
{
    {
        std::unique_ptr<app::MainWindow> main = mainOnBase();
        ASSERT_EQ(start(*main), Outcome::Started);
        // The starting side is checked first, since Left at the end proves something only if the
        // panel did not begin there.
        EXPECT_EQ(main->panelLayout().panelSide, app::PanelSide::Bottom);
        ASSERT_TRUE(main->runCommand(QStringLiteral("SetItemClick")));
        ASSERT_EQ(main->childWindows().size(), 1);
        auto *w = qobject_cast<app::FormSet *>(main->childWindows().front());
        ASSERT_TRUE(w);
        const char *expected[4][2] = {{"299", "Задолженность за предприятием"},
                                      {"325", "Задолженность за работником"},
                                      {"296", "Начисления другого предприятия"},
                                      {"100", "Облагаемый доход"}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(w->vopEdit(k)->text().trimmed(), QLatin1String(expected[k][0]));
            EXPECT_EQ(w->vopNameEdit(k)->text(), QString::fromUtf8(expected[k][1]));
        }
        auto *position = w->control<QComboBox>(QStringLiteral("ComboPanelOr"));
        // A text that is missing from the box gives index -1, which clears the choice, and the
        // last check of the panel side would then fail.
        position->setCurrentIndex(position->findText(QStringLiteral("Слева")));
        w->control<QPushButton>(QStringLiteral("BitBtnSave"))->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(main->childWindows().isEmpty());
        road.reset();
    }
    // With the tables closed, the second start has to open them again and take the panel side from
    // what was saved.
    dm.CloseAllFiles();
    std::unique_ptr<app::MainWindow> again = mainOnBase();
    ASSERT_EQ(start(*again), Outcome::Started);
    EXPECT_EQ(again->panelLayout().panelSide, app::PanelSide::Left);
    // Messages are recorded and not shown, so each one is turned into a failure that carries its
    // text.
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();
}

} // namespace
