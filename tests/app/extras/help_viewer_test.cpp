#include "../test_app.h"
#include "app/extras/about_box.h"
#include "app/extras/help_services.h"
#include "app/extras/help_viewer.h"
#include "app/main_window.h"
#include "common/messenger.h"
#include "gui/child_window.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

using namespace app;

namespace {

class HelpViewerTest : public ::testing::Test
{
protected:
    void SetUp() override { testApp(); }
};

} // namespace

TEST_F(HelpViewerTest, TopicsNotWrittenShowTheContents)
{
    HelpViewer viewer;
    struct Case
    {
        const char *topic;
        const char *page;
    };
    const Case cases[] = {
        {"zarmain.htm", "zarmain.htm"},
        {"ZARCALC.HTM", "zarcalc.htm"},
        {"zarrastab.htm", "zarcontents.htm"}, // the timesheet has no page yet
        {"", "zarcontents.htm"},
        {"../../etc/zarmain.htm", "zarmain.htm"}, // never outside the help folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(viewer.resolveTopic(QString::fromLatin1(c.topic)), QString::fromLatin1(c.page))
            << c.topic;

    ASSERT_TRUE(viewer.ShowTopic(QStringLiteral("zarrastab.htm")));
    EXPECT_EQ(viewer.shownTopic(), QStringLiteral("zarcontents.htm"));
    EXPECT_TRUE(viewer.window()->browser()->toPlainText().contains(QStringLiteral("Содержание")) ||
                viewer.window()->browser()->documentTitle() == QStringLiteral("Содержание"));
    viewer.CloseHelp();
}

TEST_F(HelpViewerTest, EveryLinkBetweenTopicsLeadsToAWrittenTopic)
{
    HelpViewer viewer;
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)"));
    int pages = 0;
    for (QDirIterator it(QStringLiteral(":/help")); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++pages;
        const QString html = QString::fromUtf8(file.readAll());
        for (auto m = href.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            EXPECT_EQ(viewer.resolveTopic(target), target)
                << "link to " << target.toStdString() << " in " << file.fileName().toStdString();
        }
    }
    EXPECT_GE(pages, 8);
}

TEST_F(HelpViewerTest, NoPagesAtAllIsReported)
{
    QTemporaryDir empty;
    HelpViewer viewer(empty.path());
    EXPECT_FALSE(viewer.ShowTopic(QStringLiteral("zarmain.htm")));
    EXPECT_EQ(viewer.window(), nullptr);
}

TEST_F(HelpViewerTest, F1ShowsTheTopicOfTheWindowInUse)
{
    MainWindow main;
    main.resize(900, 600);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    HelpViewer &viewer = main.helpServices().helpViewer();

    QTest::keyClick(&main, Qt::Key_F1);
    EXPECT_EQ(viewer.shownTopic(), QStringLiteral("zarmain.htm"));

    auto *child = new gui::ChildWindow(QStringLiteral("FormTest"));
    child->setWindowTitle(QStringLiteral("Окно"));
    child->setHelpTopic(QStringLiteral("zarpanel.htm"));
    child->showInHost(main);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(child, Qt::Key_F1);
    EXPECT_EQ(viewer.shownTopic(), QStringLiteral("zarpanel.htm"));
    viewer.CloseHelp();
}

TEST_F(HelpViewerTest, HelpAskedFromAModalWindowTakesInputAtOnce)
{
    MainWindow main;
    main.resize(900, 600);
    main.show();
    HelpViewer &viewer = main.helpServices().helpViewer();
    viewer.ShowTopic(QStringLiteral("zarmain.htm")); // already open, as a window of the main one

    QDialog modal(&main);
    modal.setModal(true);
    AddHelpKey(&modal, [&viewer] { viewer.ShowTopic(QStringLiteral("zarenter.htm")); });
    bool shown = false;
    bool reachable = false;
    QTimer::singleShot(0, &modal, [&] {
        modal.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&modal));
        QTest::keyClick(&modal, Qt::Key_F1);
        HelpWindow *window = viewer.window();
        shown = window && window->isVisible() && viewer.shownTopic() == "zarenter.htm";
        // A modal window holds back input to every window but those it owns.
        for (QWidget *w = window; w; w = w->parentWidget())
            reachable = reachable || w == QApplication::activeModalWidget();
        modal.accept();
    });
    modal.exec();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(reachable);
    // Asked from the main window again, it is the main window's.
    viewer.ShowTopic(QStringLiteral("zarmain.htm"));
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_EQ(viewer.window()->parentWidget(), &main);
    viewer.CloseHelp();
}

TEST_F(HelpViewerTest, SiteWithoutABrowserIsSaidWithItsAddress)
{
    MainWindow main;
    common::RecordingMessenger messenger;
    main.helpServices().setMessenger(&messenger);
    QStringList asked;
    bool browser = false;
    main.helpServices().setPageOpener([&](const QString &address) {
        asked << address;
        return browser;
    });
    ASSERT_TRUE(main.runCommand(QStringLiteral("ActionSiteExecute")));
    ASSERT_EQ(asked, QStringList{FormAbout::kSiteAddress});
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(
        messenger.messages[0].text.startsWith(QStringLiteral("Не удалось запустить браузер")));
    EXPECT_TRUE(messenger.messages[0].text.contains(FormAbout::kSiteAddress));

    browser = true;
    ASSERT_TRUE(main.runCommand(QStringLiteral("ActionSiteExecute")));
    EXPECT_EQ(messenger.messages.size(), 1u); // a browser that started says it all
}
