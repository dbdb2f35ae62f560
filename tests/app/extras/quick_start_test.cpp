#include "../test_app.h"
#include "app/extras/help_services.h"
#include "app/extras/quick_start_guide.h"
#include "app/main_window.h"
#include "app/shell_settings.h"
#include "common/messenger.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

using namespace app;

namespace {

class FakeSettings : public ShellSettings
{
public:
    bool showGuideAtStart() const override { return start1; }
    bool setShowGuideAtStart(bool show) override
    {
        writes.push_back(show);
        if (failWrites)
            return false;
        start1 = show;
        return true;
    }
    bool askBeforeExit() const override { return false; }

    bool start1 = true;
    bool failWrites = false;
    std::vector<bool> writes;
};

class QuickStartTest : public ::testing::Test
{
protected:
    void SetUp() override { main = shownMainWindow(); }

    FormStart *openGuide()
    {
        auto *guide = new FormStart(*main, settings, messenger,
                                    [this](const QString &topic) { helpShown.push_back(topic); });
        guide->Execute();
        return guide;
    }

    std::unique_ptr<MainWindow> main;
    FakeSettings settings;
    common::RecordingMessenger messenger;
    std::vector<QString> helpShown;
};

} // namespace

TEST(GuideStepModel, StaysWithinTheTwelveSteps)
{
    ASSERT_EQ(GuideSteps().size(), 12u);
    GuideStepModel model;
    EXPECT_EQ(model.current(), 1);
    EXPECT_FALSE(model.canGoBack());
    EXPECT_TRUE(model.canGoForward());
    model.previous();
    EXPECT_EQ(model.current(), 1);
    for (int i = 0; i < 20; ++i)
        model.next();
    EXPECT_EQ(model.current(), 12);
    EXPECT_TRUE(model.canGoBack());
    EXPECT_FALSE(model.canGoForward());
    model.go(5);
    EXPECT_EQ(model.step().command, QStringLiteral("SprRabExecute"));
}

TEST_F(QuickStartTest, ButtonsFollowTheStep)
{
    FormStart *guide = openGuide();
    EXPECT_EQ(guide->windowTitle(), QStringLiteral("Быстрый старт или с чего начать работу"));
    EXPECT_NE(guide->tag(), 0); // in the panel
    EXPECT_TRUE(guide->showAtStartBox()->isChecked());
    EXPECT_EQ(guide->model().current(), 1);
    EXPECT_FALSE(guide->previousButton()->isEnabled());
    EXPECT_TRUE(guide->nextButton()->isEnabled());
    EXPECT_TRUE(guide->view()->toPlainText().startsWith(
        QStringLiteral("Шаг 1 - Установить расчетную дату")));

    for (int i = 0; i < 11; ++i)
        QTest::mouseClick(guide->nextButton(), Qt::LeftButton);
    EXPECT_EQ(guide->model().current(), 12);
    EXPECT_TRUE(guide->previousButton()->isEnabled());
    EXPECT_FALSE(guide->nextButton()->isEnabled());
    EXPECT_TRUE(guide->view()->toPlainText().startsWith(
        QStringLiteral("Шаг 12 -  Завершение расчетного месяца")));

    QTest::mouseClick(guide->previousButton(), Qt::LeftButton);
    EXPECT_EQ(guide->model().current(), 11);
    EXPECT_TRUE(guide->nextButton()->isEnabled());
}

TEST_F(QuickStartTest, EveryStepShowsWholeWithoutAScrollBar)
{
    FormStart *guide = openGuide();
    // Smaller than any step needs, as a window the user made small.
    guide->subWindow()->resize(420, 160);
    for (int step = 1; step <= 12; ++step) {
        guide->showStep(step);
        EXPECT_FALSE(guide->view()->verticalScrollBar()->isVisible()) << step;
        EXPECT_FALSE(guide->view()->horizontalScrollBar()->isVisible()) << step;
        EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(guide->subWindow()->geometry()));
    }
}

TEST_F(QuickStartTest, LinksRunCommandsThatExistAndShowHelp)
{
    int periodWindows = 0;
    main->setCommand(QStringLiteral("RasPerItemClick"), [&] { ++periodWindows; });
    FormStart *guide = openGuide();

    const QString step1 = guide->view()->toHtml();
    EXPECT_TRUE(step1.contains(QStringLiteral("cmd:RasPerItemClick")));
    guide->followLink(QUrl(QStringLiteral("cmd:RasPerItemClick")));
    EXPECT_EQ(periodWindows, 1);
    guide->followLink(QUrl(QStringLiteral("help:zardate.htm")));
    EXPECT_EQ(helpShown, std::vector<QString>{QStringLiteral("zardate.htm")});

    // A command the main window does not offer yet is shown without a link.
    guide->showStep(2);
    EXPECT_FALSE(guide->view()->toHtml().contains(QStringLiteral("cmd:")));
    EXPECT_TRUE(guide->view()->toPlainText().contains(
        QStringLiteral("Справочники - Параметры организации")));
    guide->followLink(QUrl(QStringLiteral("cmd:ActionParmOrgExecute"))); // nothing, no crash

    // Step 5's second link is a help topic, and "Подробнее..." the step's own.
    guide->showStep(5);
    const QString step5 = guide->view()->toHtml();
    EXPECT_TRUE(step5.contains(QStringLiteral("help:zaradmin.htm")));
    EXPECT_TRUE(step5.contains(QStringLiteral("help:zarsprsr.htm")));
    // Steps 3 and 6 end with their warnings.
    guide->showStep(3);
    EXPECT_TRUE(guide->view()->toPlainText().contains(
        QStringLiteral("Править признаки нужно очень аккуратно!")));
}

TEST_F(QuickStartTest, ClosingWritesTheCheckBoxOnce)
{
    FormStart *guide = openGuide();
    guide->showAtStartBox()->setChecked(false);
    QTest::mouseClick(guide->closeButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.writes, std::vector<bool>{false});
    EXPECT_FALSE(settings.start1);
    EXPECT_TRUE(main->childWindows().isEmpty());
    EXPECT_TRUE(messenger.messages.empty());

    // Closed with everything else, and the settings refuse the write: the user hears of it.
    settings.failWrites = true;
    settings.writes.clear();
    openGuide();
    main->ActionCloseAllExecute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.writes, std::vector<bool>{false});
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{QStringLiteral("Не могу записать в SETUP")});
}

TEST_F(QuickStartTest, TheMenuCommandOpensOneGuide)
{
    main->helpServices().setShellSettings(&settings);
    main->helpServices().setMessenger(&messenger);
    ASSERT_TRUE(main->runCommand(QStringLiteral("StartItemClick")));
    ASSERT_TRUE(main->runCommand(QStringLiteral("StartItemClick")));
    ASSERT_EQ(main->childWindows().size(), 1);
    EXPECT_EQ(main->childWindows()[0]->formId(), QStringLiteral("FormStart"));
    EXPECT_FALSE(main->runCommand(QStringLiteral("NoSuchItemClick")));
}
