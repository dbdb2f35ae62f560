// The main window's "Редактор отчетов " and "Редактор алгоритмов" on the empty base: each opens
// its list once, and the command given again brings that list forward.
#include "base_fixture.h"
#include "test_app.h"

#include "app/login/operator_services.h"
#include "app/report_commands.h"
#include "gui/child_window.h"

#include <QTableView>

#include <gtest/gtest.h>

namespace {

class ReportCommandsTest : public apptest::BaseTest
{
};

TEST_F(ReportCommandsTest, EachEditorCommandOpensOneListOfItsKind)
{
    std::unique_ptr<app::MainWindow> main = shownMainWindow();
    main->operatorServices().setDataModule(&dm);
    main->operatorServices().setMessenger(&messenger);
    for (const char *command : {"EditOtItemClick", "EditRasItemClick"})
        EXPECT_FALSE(main->hasCommand(QString::fromLatin1(command)));
    app::ProvideReportCommands(*main);

    for (int round = 0; round < 2; ++round)
        for (const char *command : {"EditOtItemClick", "EditRasItemClick"})
            ASSERT_TRUE(main->runCommand(QString::fromLatin1(command)));
    const QList<gui::ChildWindow *> open = main->childWindows();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(std::pair(open[0]->windowKey(), open[0]->windowTitle()),
              std::pair(QString("ot"), QString("Список отчетов")));
    EXPECT_EQ(std::pair(open[1]->windowKey(), open[1]->windowTitle()),
              std::pair(QString("ras"), QString("Список алгоритмов")));
    // The shipped algorithms: the main calculation, month closing and the advance.
    auto *grid = open[1]->findChild<QTableView *>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_TRUE(messenger.messages.empty());
    main->CloseChildWindows();
}

} // namespace
