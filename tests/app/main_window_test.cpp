#include "app/main_window.h"
#include "app/window_panel.h"
#include "gui/child_window.h"
#include "test_app.h"

#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace app;

namespace {

// A child window with two edits and a text area, keyed or not, list or not.
class TestChild : public gui::ChildWindow
{
public:
    TestChild(const QString &formId, const QString &caption, const QString &key = {},
              const QString &listKind = {})
        : gui::ChildWindow(formId), kind_(listKind)
    {
        setWindowTitle(caption);
        setWindowKey(key);
        auto *box = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        notes = new QPlainTextEdit(this);
        box->addWidget(first);
        box->addWidget(second);
        box->addWidget(notes);
    }
    QString listKind() const override { return kind_; }

    QLineEdit *first;
    QLineEdit *second;
    QPlainTextEdit *notes;

private:
    QString kind_;
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = shownMainWindow();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    TestChild *open(const QString &formId, const QString &caption, const QString &key = {},
                    const QString &listKind = {})
    {
        auto *child = new TestChild(formId, caption, key, listKind);
        child->showInHost(*main);
        return child;
    }

    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    gui::ChildWindow *active() const
    {
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<gui::ChildWindow *>(sub->widget()) : nullptr;
    }

    QStringList tabTexts() const
    {
        QStringList out;
        for (int i = 0; i < main->windowPanel()->count(); ++i)
            out << main->windowPanel()->tabs()->tabText(i);
        return out;
    }

    int screenWidth() const { return main->screen()->geometry().width(); }

    std::unique_ptr<MainWindow> main;
};

} // namespace

TEST_F(MainWindowTest, EveryChildHasOneTabWhileItLives)
{
    EXPECT_EQ(main->windowPanel()->panelColor(), main->palette().color(QPalette::Button));
    TestChild *a = open("FormDoc", "Сотрудники");
    TestChild *b = open("FormZarVx", "Начисления: 12", "12");
    EXPECT_EQ(tabTexts(), (QStringList{"Сотрудники", "Начисления: 12"}));
    EXPECT_NE(a->tag(), 0);
    EXPECT_EQ(a->tag(), a->handle());
    EXPECT_EQ(main->windowPanel()->currentHandle(), b->handle());
    EXPECT_EQ(main->windowPanel()->panelColor(), main->windowColor());

    // Activating a child selects its tab; picking a tab brings its child forward.
    main->mdiArea()->setActiveSubWindow(a->subWindow());
    EXPECT_EQ(main->windowPanel()->currentHandle(), a->handle());
    emit main->windowPanel()->tabPicked(b->handle());
    EXPECT_EQ(active(), b);

    b->subWindow()->close();
    flushDeletes();
    EXPECT_EQ(tabTexts(), QStringList{"Сотрудники"});
    a->subWindow()->close();
    flushDeletes();
    EXPECT_EQ(main->windowPanel()->count(), 0);
    // No tab left: the panel turns to the button-face colour.
    EXPECT_EQ(main->windowPanel()->panelColor(), main->palette().color(QPalette::Button));
}

TEST_F(MainWindowTest, AChildOpensAtTheSizeItChoseOrElseAtItsHint)
{
    auto *chosen = new TestChild("FormReindex", "Восстановление индексных файлов ");
    chosen->resize(720, 460);
    chosen->showInHost(*main);
    EXPECT_EQ(chosen->size(), QSize(720, 460));
    TestChild *hinted = open("FormDoc", "Сотрудники");
    EXPECT_EQ(hinted->size(), hinted->sizeHint().expandedTo(hinted->minimumSizeHint()));
}

// While the open window is maximised, the next one opens maximised too: it fills the area,
// whatever size it chose for itself, and keeps that size for when it is restored.
TEST_F(MainWindowTest, AChildOpenedWhileAnotherIsMaximisedFillsTheArea)
{
    TestChild *first = open("FormDoc", "Сотрудники");
    first->subWindow()->showMaximized();
    auto *chosen = new TestChild("FormReindex", "Восстановление индексных файлов ");
    chosen->resize(420, 260);
    chosen->showInHost(*main);
    QMdiSubWindow *sub = chosen->subWindow();
    ASSERT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), main->mdiArea()->viewport()->rect());
    sub->showNormal();
    EXPECT_EQ(chosen->size(), QSize(420, 260));
}

TEST_F(MainWindowTest, ChildrenOpenInsideTheAreaWhateverTheirSizeAndPlace)
{
    const QRect area = main->mdiArea()->viewport()->rect();
    // Several windows in a row are placed one after another; a window bigger than the area
    // is shrunk to it. None stands outside, not even in part.
    for (const QSize wanted : {QSize(300, 200), QSize(area.width() - 20, area.height() - 20),
                               QSize(400, 300), QSize(area.width() + 200, area.height() + 100)}) {
        auto *child = new TestChild("FormDoc", "Окно");
        child->resize(wanted);
        child->showInHost(*main);
        const QRect frame = child->subWindow()->geometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

TEST_F(MainWindowTest, ACaptionChangedLaterShowsOnItsTab)
{
    TestChild *a = open("FormDoc", "Сотрудники");
    TestChild *b = open("FormPrint", "Документ");
    b->setWindowTitle("Отчет: Расчетная ведомость");
    EXPECT_EQ(tabTexts(), (QStringList{"Сотрудники", "Отчет: Расчетная ведомость"}));
    EXPECT_EQ(b->subWindow()->windowTitle(), "Отчет: Расчетная ведомость");
    a->subWindow()->close();
    flushDeletes();
    b->setWindowTitle("Документ 2");
    EXPECT_EQ(tabTexts(), QStringList{"Документ 2"});
}

TEST_F(MainWindowTest, PickingATabMakesTheBaseFolderCurrentAgain)
{
    QTemporaryDir base, elsewhere;
    const QString before = QDir::currentPath();
    main->setBaseFolder(base.path() + QLatin1Char('/'));
    TestChild *child = open("FormDoc", "Сотрудники");
    QDir::setCurrent(elsewhere.path()); // a window went off to pick a file
    emit main->windowPanel()->tabPicked(child->handle());
    EXPECT_EQ(QDir::currentPath(), QDir(base.path()).canonicalPath());
    QDir::setCurrent(before);
}

TEST_F(MainWindowTest, TabWidthFollowsTheNumberOfTabs)
{
    for (int n = 1; n <= 9; ++n) {
        open("FormDoc", QStringLiteral("Окно %1").arg(n));
        EXPECT_EQ(main->windowPanel()->tabs()->tabRect(0).width(), TabWidthFor(screenWidth(), n))
            << n << " tabs";
    }
    // On a side panel the tabs keep their width whatever their number.
    main->LayoutWindowPanel(2, 0, 0, 120);
    EXPECT_EQ(main->windowPanel()->tabs()->tabRect(0).width(), 120);
    open("FormDoc", "Ещё одно");
    EXPECT_EQ(main->windowPanel()->tabs()->tabRect(0).width(), 120);
}

TEST_F(MainWindowTest, LeftPanelWithTextKeepsTabsInReversedOrder)
{
    open("FormDoc", "1");
    open("FormDoc", "2");
    open("FormDoc", "3");
    main->LayoutWindowPanel(2, 0, 0, 0);
    EXPECT_EQ(tabTexts(), (QStringList{"3", "2", "1"}));
    open("FormDoc", "4");
    EXPECT_EQ(tabTexts(), (QStringList{"4", "3", "2", "1"}));
    main->LayoutWindowPanel(3, 0, 0, 0);
    EXPECT_EQ(tabTexts(), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(MainWindowTest, ShowOpenChildBringsTheSameFormAndKeyForward)
{
    TestChild *first = open("FormZarVx", "Начисления: 1", "1");
    TestChild *other = open("FormZarVx", "Начисления: 2", "2");
    TestChild *start = open("FormStartDohod", "С начала года: 1", "1");
    TestChild *guide = open("FormStart", "Быстрый старт");
    // A second window of a form carries the instance suffix in its object name only.
    EXPECT_EQ(first->objectName(), "FormZarVx");
    EXPECT_EQ(other->objectName(), "FormZarVx_1");
    EXPECT_EQ(other->formId(), "FormZarVx");

    first->subWindow()->showMinimized();
    EXPECT_TRUE(main->ShowOpenChild("FORMZARVX", "1"));
    EXPECT_EQ(active(), first);
    EXPECT_FALSE(first->subWindow()->isMinimized());

    // The suffixed instance is found by its form and key.
    EXPECT_TRUE(main->ShowOpenChild("FORMZARVX", "2"));
    EXPECT_EQ(active(), other);

    // Another key: nothing is brought forward; the caller opens a new window.
    EXPECT_FALSE(main->ShowOpenChild("FORMZARVX", "3"));
    EXPECT_EQ(active(), other);

    // The form identifier is compared whole: the guide does not bring the start-of-year window.
    EXPECT_TRUE(main->ShowOpenChild("FORMSTART", QString()));
    EXPECT_EQ(active(), guide);
    EXPECT_TRUE(main->ShowOpenChild("FORMSTARTDOHOD", "1"));
    EXPECT_EQ(active(), start);
    EXPECT_FALSE(main->ShowOpenChild("FORMZAR", QString()));
    EXPECT_FALSE(main->ShowOpenChild("FORMSTARTDOHODX", QString()));
    // A window that keeps no key is not found by a key.
    EXPECT_FALSE(main->ShowOpenChild("FORMSTART", "1"));
}

TEST_F(MainWindowTest, ShowOpenDocFindsListsByKindAndKey)
{
    TestChild *employees = open("FormDoc", "Сотрудники", {}, "SR");
    TestChild *orders = open("FormDoc", "Приказы: 12", "    12", "KADRS");
    TestChild *notList = open("FormZarVx", "Начисления: 12", "    12");
    EXPECT_TRUE(main->ShowOpenDoc("SR", QString()));
    EXPECT_EQ(active(), employees);
    EXPECT_TRUE(main->ShowOpenDoc("KADRS", "    12"));
    EXPECT_EQ(active(), orders);
    EXPECT_FALSE(main->ShowOpenDoc("KADRS", "12")); // keys compare exactly
    EXPECT_FALSE(main->ShowOpenDoc("SR", "    12"));
    EXPECT_FALSE(main->ShowOpenDoc(QString(), "    12"));
    (void)notList;
}

TEST_F(MainWindowTest, EscClosesTheChildAndEnterMovesOn)
{
    TestChild *child = open("FormDoc", "Сотрудники");
    child->first->setFocus();
    QTest::keyClick(child->first, Qt::Key_Return);
    EXPECT_TRUE(child->second->hasFocus());
    // A multi-line editor keeps Enter for its new lines.
    child->notes->setFocus();
    QTest::keyClick(child->notes, Qt::Key_A);
    QTest::keyClick(child->notes, Qt::Key_Return);
    QTest::keyClick(child->notes, Qt::Key_B);
    EXPECT_EQ(child->notes->toPlainText(), "a\nb");
    EXPECT_TRUE(child->notes->hasFocus());
    // Enter on the last control wraps to the first one of the same window.
    TestChild *other = open("FormDoc", "Другое");
    other->second->setFocus();
    QTest::keyClick(other->second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(other->notes->hasFocus());

    QPointer<TestChild> watched(child);
    child->first->setFocus();
    QTest::keyClick(child->first, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(tabTexts(), QStringList{"Другое"});
}

TEST_F(MainWindowTest, AChildClosingItselfGoesWithItsFrameAndTab)
{
    // As "Записать" or "Отменить" of a window do: close() on the window, not on its frame.
    QPointer<TestChild> child(open("FormParolMain", "Парольная защита"));
    QPointer<QMdiSubWindow> frame(child->subWindow());
    TestChild *other = open("FormDoc", "Сотрудники");
    EXPECT_TRUE(child->close());
    flushDeletes();
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(tabTexts(), QStringList{"Сотрудники"});
    // The command that opened it finds nothing open and makes a new window.
    EXPECT_FALSE(main->ShowOpenChild("FormParolMain", {}));

    // A window that refuses to close keeps its frame and tab, whoever asks.
    class Stubborn : public TestChild
    {
    public:
        using TestChild::TestChild;
        int asked = 0;

    protected:
        void closeEvent(QCloseEvent *event) override
        {
            ++asked;
            event->ignore();
        }
    };
    auto *stubborn = new Stubborn("FormSet", "Настройки");
    stubborn->showInHost(*main);
    EXPECT_FALSE(stubborn->close());
    EXPECT_EQ(stubborn->asked, 1);
    EXPECT_FALSE(stubborn->subWindow()->close());
    EXPECT_EQ(stubborn->asked, 2);
    flushDeletes();
    EXPECT_TRUE(stubborn->isVisible());
    EXPECT_EQ(tabTexts(), (QStringList{"Сотрудники", "Настройки"}));
    EXPECT_NE(other, nullptr);
}

// The window that comes forward when one closes is the one the user worked in before it, not
// the first one opened.
TEST_F(MainWindowTest, ClosingAWindowBringsBackTheOneWorkedInBeforeIt)
{
    enum class Way
    {
        Itself,
        Frame,
        Escape
    };
    for (const Way way : {Way::Itself, Way::Frame, Way::Escape}) {
        SCOPED_TRACE(int(way));
        TestChild *employees = open("FormDoc", "Сотрудники", {}, "SR");
        TestChild *orders = open("FormDoc", "Кадровые приказы", {}, "KADRS");
        TestChild *types = open("FormDoc", "Виды оплат", {}, "VOP");
        main->mdiArea()->setActiveSubWindow(orders->subWindow());
        QPointer<TestChild> record(open("FormEdit", "Правка"));
        ASSERT_EQ(active(), record.data());
        switch (way) {
        case Way::Itself:
            record->close();
            break;
        case Way::Frame:
            record->subWindow()->close();
            break;
        case Way::Escape:
            record->previewKey(record->first, Qt::Key_Escape, Qt::NoModifier);
            break;
        }
        flushDeletes();
        EXPECT_TRUE(record.isNull());
        EXPECT_EQ(active(), orders);
        // And after that one, the one before it.
        orders->close();
        flushDeletes();
        EXPECT_EQ(active(), types);
        for (TestChild *w : {employees, types})
            w->close();
        flushDeletes();
    }
}

TEST_F(MainWindowTest, WindowMenuListsTheOpenChildrenWithTheActiveOneChecked)
{
    const auto listed = [this] {
        main->updateWindowMenu();
        QStringList out;
        bool afterCommands = false;
        for (QAction *a : main->windowMenu()->actions()) {
            if (a->isSeparator()) {
                afterCommands = true;
                continue;
            }
            if (afterCommands)
                out << (a->isChecked() ? "*" : "") + a->text();
        }
        return out;
    };
    EXPECT_TRUE(listed().isEmpty());
    TestChild *a = open("FormDoc", "Сотрудники");
    TestChild *b = open("FormZarVx", "Начисления: 12", "12");
    EXPECT_EQ(listed(), (QStringList{"&1 Сотрудники", "*&2 Начисления: 12"}));

    // Choosing a window brings it forward, a minimised one restored.
    a->subWindow()->showMinimized();
    main->updateWindowMenu();
    main->windowMenu()->actions().at(4)->trigger();
    EXPECT_EQ(active(), a);
    EXPECT_FALSE(a->subWindow()->isMinimized());
    EXPECT_EQ(listed(), (QStringList{"*&1 Сотрудники", "&2 Начисления: 12"}));

    a->close();
    flushDeletes();
    EXPECT_EQ(listed(), (QStringList{"*&1 Начисления: 12"}));
    b->close();
    flushDeletes();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(main->windowMenu()->actions().size(), 3);
}

TEST_F(MainWindowTest, HelpTopicFollowsTheActiveChild)
{
    EXPECT_EQ(main->HelpTopic(), "zarmain.htm");
    TestChild *a = open("FormSet", "Настройки");
    a->setHelpTopic("zarsetup.htm");
    TestChild *b = open("FormStart", "Быстрый старт");
    b->setHelpTopic("zarstart.htm");
    main->mdiArea()->setActiveSubWindow(a->subWindow());
    EXPECT_EQ(main->HelpTopic(), "zarsetup.htm");
    main->mdiArea()->setActiveSubWindow(b->subWindow());
    EXPECT_EQ(main->HelpTopic(), "zarstart.htm");
}

TEST_F(MainWindowTest, PanelMenuAndCloseAll)
{
    main->updatePanelMenu();
    for (QAction *a : main->panelMenu()->actions())
        EXPECT_FALSE(a->isEnabled() && !a->isSeparator()) << a->text().toStdString();

    open("FormDoc", "Первое");
    TestChild *second = open("FormDoc", "Второе");
    auto action = [this](const QString &text) {
        for (QAction *a : main->panelMenu()->actions())
            if (a->text() == text)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    second->subWindow()->showNormal();
    main->updatePanelMenu();
    EXPECT_FALSE(action("Восстановить")->isEnabled());
    EXPECT_TRUE(action("Свернуть")->isEnabled());
    EXPECT_TRUE(action("Развернуть")->isEnabled());
    action("Развернуть")->trigger();
    main->updatePanelMenu();
    EXPECT_TRUE(action("Восстановить")->isEnabled());
    EXPECT_FALSE(action("Развернуть")->isEnabled());

    main->ActionCloseAllExecute();
    flushDeletes();
    EXPECT_TRUE(main->childWindows().isEmpty());
    EXPECT_EQ(main->windowPanel()->count(), 0);
}

TEST_F(MainWindowTest, PanelSettingsShapeThePanel)
{
    PanelSettings s;
    s.PANELOR = 0;
    s.PANELH = 100;
    main->applyPanelSettings(s);
    // The first pass at start-up knows no kept height yet: the smallest panel.
    EXPECT_EQ(main->windowPanel()->height(), 27);
    main->relayoutWindowPanel();
    EXPECT_TRUE(main->windowPanel()->isVisible());
    EXPECT_EQ(main->windowPanel()->height(), 55);
    EXPECT_EQ(main->windowColor(), QColor(0xFF, 0xD7, 0xAE));

    s.PANELOR = 9;
    main->applyPanelSettings(s);
    main->relayoutWindowPanel();
    EXPECT_FALSE(main->windowPanel()->isVisible());
    // Without a panel the children still register and unregister their tabs.
    TestChild *child = open("FormDoc", "Сотрудники");
    EXPECT_EQ(main->windowPanel()->count(), 1);
    child->subWindow()->close();
    flushDeletes();
    EXPECT_EQ(main->windowPanel()->count(), 0);

    s.PANELOR = 2;
    s.PANELHV = 1;
    s.COLORWIN = 0x00FF00;
    main->applyPanelSettings(s);
    main->relayoutWindowPanel();
    EXPECT_TRUE(main->windowPanel()->isVisible());
    EXPECT_EQ(main->windowPanel()->width(), 35);
    EXPECT_EQ(main->windowPanel()->tabs()->shape(), QTabBar::RoundedWest);
    EXPECT_EQ(main->windowColor(), QColor(0, 0xFF, 0));
}

TEST_F(MainWindowTest, OperationsCloseTheOtherChildrenAndEnteringAgainClosesEveryOne)
{
    class Stubborn : public TestChild
    {
    public:
        using TestChild::TestChild;

    protected:
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    TestChild *keep = open("FormReindex", "Восстановление индексных файлов ");
    open("FormDoc", "Сотрудники");
    EXPECT_TRUE(main->CloseChildWindows(keep));
    flushDeletes();
    EXPECT_EQ(main->childWindows(), QList<gui::ChildWindow *>{keep});

    auto *stubborn = new Stubborn("FormSet", "Настройки");
    stubborn->showInHost(*main);
    EXPECT_FALSE(main->CloseChildWindows());
    flushDeletes();
    EXPECT_EQ(main->childWindows(), QList<gui::ChildWindow *>{stubborn});

    // The base's files were replaced: no window may stay on them, whatever it asks.
    int entered = 0;
    main->setEnterBaseAgain([&](const QString &) {
        ++entered;
        return true;
    });
    EXPECT_TRUE(main->EnterBaseAgain());
    flushDeletes();
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(main->childWindows().isEmpty());
    EXPECT_EQ(main->windowPanel()->count(), 0);
}
