// The windows of the operator's side on the offscreen platform: the login window, the operators
// window and one operator's window, the lock, the menus and toolbar built into the main window,
// and the status bar.
#include "../base_fixture.h"
#include "../test_app.h"

#include "app/extras/help_services.h"
#include "app/extras/help_viewer.h"
#include "app/lock_keys.h"
#include "app/login/lock_window.h"
#include "app/login/login_window.h"
#include "app/login/operator_services.h"
#include "app/login/operator_window.h"
#include "app/login/operators_window.h"
#include "app/main_window.h"
#include "app/menu_builder.h"
#include "app/status_panel.h"
#include "app/window_panel.h"
#include "common/dates.h"
#include "common/password_hash.h"
#include "data/users_setup.h"
#include "gui/child_window.h"
#include "gui/services.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace apptest;
using namespace app;
using common::DialogResult;
using common::MessageKind;

namespace {

class UsersTest : public BaseTest
{
protected:
    void SetUp() override
    {
        testApp();
        ASSERT_TRUE(data::CheckUsers(dm));
        users = dm.TableUSE.get();
    }
    xbase::Table *users = nullptr;
};

TEST_F(UsersTest, WrongPasswordKeepsTheLoginWindowOpen)
{
    data::OperatorsStore store(*users);
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    LoginWindow login(store, messenger, nullptr, [&now] { return now; });
    int errorSounds = 0;
    login.setErrorSound([&errorSounds] { ++errorSounds; });
    login.show();
    ASSERT_EQ(login.nameList()->currentText(), QStringLiteral("supervisor"));

    for (int attempt = 1; attempt <= 3; ++attempt) {
        login.passwordField()->setText(QStringLiteral("guess"));
        login.okClicked();
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.result(), QDialog::Rejected);
        EXPECT_FALSE(login.loggedIn());
    }
    EXPECT_EQ(messenger.texts(MessageKind::Error), std::vector<QString>(3, WrongPasswordText()));
    EXPECT_EQ(errorSounds, 3);
    // The third failure pauses the window, which says why and for how long.
    EXPECT_FALSE(login.okButton()->isEnabled());
    EXPECT_FALSE(login.passwordField()->isEnabled());
    EXPECT_TRUE(login.pauseNote()->isVisible());
    EXPECT_EQ(login.pauseNote()->text(), PauseText(5));
    now += std::chrono::milliseconds(2500);
    QTest::qWait(300);
    EXPECT_EQ(login.pauseNote()->text(), PauseText(3));

    // Once the pause is over the window takes passwords again; the right one logs in.
    now += LoginSession::kPause;
    QTest::qWait(300);
    EXPECT_FALSE(login.pauseNote()->isVisible());
    EXPECT_TRUE(login.okButton()->isEnabled());
    ASSERT_TRUE(login.passwordField()->isEnabled());
    login.passwordField()->setText(QStringLiteral("wurt"));
    login.okClicked();
    EXPECT_TRUE(login.loggedIn());
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.user().name, QStringLiteral("supervisor"));
}

TEST_F(UsersTest, NameNotInTheListIsReportedAtTheList)
{
    data::OperatorsStore store(*users);
    LoginWindow login(store, messenger);
    login.show();
    login.nameList()->setEditText(QStringLiteral("stranger"));
    login.passwordField()->setText(QStringLiteral("wurt"));
    login.okClicked();
    EXPECT_TRUE(login.isVisible());
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].text, NotInListText());
    EXPECT_EQ(messenger.messages[0].control, login.nameList());
}

TEST_F(UsersTest, OperatorsWindowRefusesToDeleteTheSupervisorAndAsksForOthers)
{
    data::OperatorsStore store(*users);
    const int anna = store.AddOperator(QStringLiteral("anna"), QStringLiteral("1"), {}, {}, {}, 2);
    data::UserInfo admin; // protection off or not logged in: an administrator
    OperatorsWindow window(*users, admin, messenger);
    ASSERT_EQ(window.grid()->rowCount(), 2);
    EXPECT_EQ(window.grid()->item(1, 2)->text(), QStringLiteral("Бухгалтер"));

    window.selectRecord(store.findByName(QStringLiteral("supervisor"))->recNo);
    window.deleteClicked();
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{QStringLiteral(" Нельзя удалять администратора !!!")});
    EXPECT_EQ(window.grid()->rowCount(), 2);

    window.selectRecord(anna);
    messenger.scriptAnswer(DialogResult::No);
    window.deleteClicked();
    EXPECT_EQ(window.grid()->rowCount(), 2);
    messenger.scriptAnswer(DialogResult::Yes);
    window.deleteClicked();
    EXPECT_EQ(messenger.texts(MessageKind::Confirm),
              std::vector<QString>(2, QStringLiteral(" Хотите удалить пользователя \"anna\" ?")));
    EXPECT_EQ(window.grid()->rowCount(), 1);
}

TEST_F(UsersTest, PasswordButtonSetsANewPasswordAndNeverShowsOne)
{
    data::OperatorsStore store(*users);
    data::UserInfo admin;
    {
        OperatorsWindow window(*users, admin, messenger);
        EXPECT_FALSE(window.passwordButton()->isEnabled()); // the rules do not allow it
    }
    ASSERT_TRUE(store.saveProtection(true, data::PasswordRules::parse(QStringLiteral("010"))));
    OperatorsWindow window(*users, admin, messenger);
    ASSERT_TRUE(window.passwordButton()->isEnabled());
    window.setNewPasswordPrompt([](const QString &) { return QStringLiteral("новый"); });
    window.selectRecord(store.firstRow()->recNo);
    window.passwordClicked();
    const QString stored = store.firstRow()->parol;
    EXPECT_TRUE(common::VerifyPassword(stored, QStringLiteral("новый"), false));
    for (const common::MessageRequest &m : messenger.messages) {
        EXPECT_FALSE(m.text.contains(QStringLiteral("новый")));
        EXPECT_FALSE(m.text.contains(stored));
    }
}

TEST_F(UsersTest, NonAdministratorSeesOnlyHisOwnPasswordPageWhenAllowed)
{
    data::UserInfo clerk;
    clerk.loggedIn = true;
    clerk.UserLevel = QStringLiteral("3");
    {
        OperatorsWindow window(*users, clerk, messenger);
        EXPECT_FALSE(window.pages()->isTabVisible(1));
        EXPECT_FALSE(window.pages()->isTabVisible(2));
        EXPECT_FALSE(window.pages()->isTabVisible(3));
    }
    data::OperatorsStore store(*users);
    ASSERT_TRUE(store.saveProtection(true, data::PasswordRules::parse(QStringLiteral("001"))));
    OperatorsWindow window(*users, clerk, messenger);
    EXPECT_TRUE(window.pages()->isTabVisible(3));
    EXPECT_FALSE(window.pages()->isTabVisible(2));
}

TEST_F(UsersTest, OwnPasswordChangeChecksTheOldAndTheRepeat)
{
    data::OperatorsStore store(*users);
    data::UserInfo me = data::UserFromRow(*store.firstRow());
    OperatorsWindow window(*users, me, messenger);
    window.changeOwn()->setChecked(true);
    window.oldPassword()->setText(QStringLiteral("wurt"));
    window.newPassword()->setText(QStringLiteral("abc"));
    window.repeatPassword()->setText(QStringLiteral("abd"));
    window.repeatPasswordLeft();
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{QStringLiteral("Ошибка при повторе нового пароля")});
    window.repeatPassword()->setText(QStringLiteral("abc"));
    messenger.scriptAnswer(DialogResult::Yes);
    window.repeatPasswordLeft();
    EXPECT_TRUE(common::VerifyPassword(store.firstRow()->parol, QStringLiteral("abc"), false));
    EXPECT_FALSE(window.changeOwn()->isChecked());
    EXPECT_EQ(messenger.texts(MessageKind::Info).back(),
              QStringLiteral("Сменили пароль для оператора \"supervisor\""));
}

TEST_F(UsersTest, WrongOldPasswordIsSaidAsTheFieldIsLeft)
{
    data::OperatorsStore store(*users);
    OperatorsWindow window(*users, data::UserFromRow(*store.firstRow()), messenger);
    window.pages()->setCurrentIndex(3);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.changeOwn()->setChecked(true);
    ASSERT_TRUE(window.oldPassword()->hasFocus());
    QTest::keyClicks(window.oldPassword(), QStringLiteral("wrong"));
    window.newPassword()->setFocus(); // as Tab does
    QApplication::processEvents();
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{QStringLiteral("Неверно задан старый пароль")});
    EXPECT_TRUE(window.oldPassword()->hasFocus());

    // Giving the change up is no mistake.
    messenger.messages.clear();
    QTest::keyClicks(window.oldPassword(), QStringLiteral("x"));
    window.changeOwn()->setFocus();
    window.changeOwn()->setChecked(false);
    QApplication::processEvents();
    EXPECT_TRUE(messenger.texts(MessageKind::Error).empty());
}

TEST_F(UsersTest, NewPasswordDialogShowsItsWholeTitle)
{
    const QString name = QStringLiteral("operator_long_name1");
    NewPasswordDialog dialog(name, messenger);
    EXPECT_TRUE(dialog.windowTitle().contains(name));
    dialog.show();
    const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                          .horizontalAdvance(dialog.windowTitle());
    EXPECT_GT(dialog.width(), title + 100) << "room for the frame's buttons too";
    dialog.first()->setText(QStringLiteral("abc"));
    dialog.second()->setText(QStringLiteral("abd"));
    EXPECT_TRUE(dialog.password().isEmpty());
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{QStringLiteral("Ошибка при повторе нового пароля")});
    dialog.second()->setText(QStringLiteral("abc"));
    EXPECT_EQ(dialog.password(), QStringLiteral("abc"));
}

TEST_F(UsersTest, OperatorWindowsCloseWithTheirFrameAndTab)
{
    auto main = shownMainWindow();
    data::OperatorsStore store(*users);
    const data::UserInfo me = data::UserFromRow(*store.firstRow());
    const auto button = [](QWidget *w, const QString &text) {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << text.toStdString();
        return static_cast<QPushButton *>(nullptr);
    };
    const auto closedWithFrameAndTab = [&main] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return main->mdiArea()->subWindowList().isEmpty() && main->windowPanel()->count() == 0;
    };

    auto *operators = new OperatorsWindow(*users, me, messenger);
    operators->Execute(*main);
    button(operators, QStringLiteral("Записать"))->click();
    EXPECT_TRUE(closedWithFrameAndTab()) << "Записать";

    auto *properties =
        new OperatorWindow(*users, messenger, store.firstRow()->recNo, true, QStringLiteral("k"));
    properties->Execute(*main);
    button(properties, QStringLiteral("Отменить"))->click();
    EXPECT_TRUE(closedWithFrameAndTab()) << "Отменить";

    auto *added = new OperatorWindow(*users, messenger, 0, true, QStringLiteral("n"));
    added->Execute(*main);
    added->loginName()->setText(QStringLiteral("kassir"));
    ASSERT_TRUE(added->nameLeft());
    added->newPassword()->setText(QStringLiteral("pw"));
    added->repeatPassword()->setText(QStringLiteral("pw"));
    added->saveButton()->click();
    EXPECT_TRUE(closedWithFrameAndTab()) << "Добавить";
    EXPECT_TRUE(store.findByName(QStringLiteral("kassir")).has_value());
}

TEST_F(UsersTest, NewOperatorWindowRefusesATakenNameAndStoresTheRole)
{
    OperatorWindow window(*users, messenger, 0, false, QStringLiteral("n"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ввод нового оператора"));
    EXPECT_FALSE(window.saveButton()->isEnabled());
    window.loginName()->setText(QStringLiteral("supervisor"));
    EXPECT_FALSE(window.nameLeft());
    window.loginName()->setText(QStringLiteral("   "));
    EXPECT_FALSE(window.nameLeft());
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              (std::vector<QString>{
                  QStringLiteral("Пользователь с таким именем уже есть. Попробуйте еще раз."),
                  QStringLiteral("Не задано имя пользователя. Попробуйте еще раз.")}));
    EXPECT_FALSE(window.saveButton()->isEnabled());

    window.loginName()->setText(QStringLiteral("boss"));
    ASSERT_TRUE(window.nameLeft());
    EXPECT_TRUE(window.saveButton()->isEnabled());
    window.roleList()->setCurrentIndex(0); // "Администратор"
    window.right(data::RightCloseMonth)->setChecked(true);
    window.newPassword()->setText(QStringLiteral("pw"));
    window.repeatPassword()->setText(QStringLiteral("px"));
    EXPECT_FALSE(window.saveClicked());
    EXPECT_EQ(messenger.texts(MessageKind::Error).back(),
              QStringLiteral("Ошибка при повторе пароля"));
    window.repeatPassword()->setText(QStringLiteral("pw"));
    ASSERT_TRUE(window.saveClicked());

    data::OperatorsStore store(*users);
    const data::OperatorRow boss = *store.findByName(QStringLiteral("boss"));
    EXPECT_EQ(boss.stat, data::StateCode(0));
    EXPECT_EQ(boss.flags, QStringLiteral("00000010000000000"));
    EXPECT_TRUE(common::VerifyPassword(boss.parol, QStringLiteral("pw"), false));
}

// ---- the lock ----

struct LockCase
{
    const char *stored; // the operator's password; nullptr: nobody logged in
    const char *typed;
    bool unlocks;
};

TEST(LockTest, PasswordIsComparedExactly)
{
    const LockCase cases[] = {
        {"secret", "secret", true},   {"secret", "Secret", false}, {"secret", "secret ", false},
        {"secret", " secret", false}, {"secret", "", false},       {nullptr, "", true},
        {nullptr, "x", false},
    };
    for (const LockCase &c : cases) {
        data::UserInfo u;
        if (c.stored) {
            u.name = QStringLiteral("ivanov");
            u.passwordHash = common::HashPassword(QString::fromUtf8(c.stored));
        }
        EXPECT_EQ(LockPasswordMatches(u, QString::fromUtf8(c.typed)), c.unlocks)
            << (c.stored ? c.stored : "(none)") << " / '" << c.typed << "'";
    }
    EXPECT_EQ(LockUserName(data::UserInfo{}), QStringLiteral("Администратор"));
}

TEST(LockTest, WindowStaysUntilOkWithTheRightPasswordOrTheSessionEnds)
{
    testApp();
    common::RecordingMessenger messenger;
    data::UserInfo u;
    u.name = QStringLiteral("ivanov");
    u.passwordHash = common::HashPassword(QStringLiteral("secret"));
    LockWindow lock(u, messenger);
    lock.show();
    EXPECT_EQ(lock.windowTitle(), QStringLiteral("Программа заблокирована"));
    EXPECT_TRUE(lock.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QTest::keyClick(&lock, Qt::Key_Escape); // before "Ok": refused without a word
    EXPECT_TRUE(lock.isVisible());
    EXPECT_TRUE(messenger.messages.empty());

    lock.passwordField()->setText(QStringLiteral("secret "));
    lock.okButton()->click();
    EXPECT_TRUE(lock.isVisible());
    EXPECT_EQ(messenger.texts(MessageKind::Warning),
              std::vector<QString>{QStringLiteral("Пароль задан неверно")});
    EXPECT_EQ(messenger.messages.back().control, lock.passwordField());

    lock.passwordField()->setText(QStringLiteral("secret"));
    QTest::keyClick(&lock, Qt::Key_Return); // after "Ok" Enter tries the password
    EXPECT_FALSE(lock.isVisible());

    LockWindow second(u, messenger);
    second.show();
    second.allowSessionClose();
    EXPECT_FALSE(second.isVisible());
}

// Enter in the password field answers as "Ok" does, from the first try on.
TEST(LockTest, EnterInThePasswordFieldAnswersAsOk)
{
    testApp();
    common::RecordingMessenger messenger;
    data::UserInfo u;
    u.passwordHash = common::HashPassword(QStringLiteral("secret"));
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        LockWindow lock(u, messenger);
        lock.show();
        messenger.messages.clear();
        QTest::keyClicks(lock.passwordField(), QStringLiteral("wrong"));
        QTest::keyClick(lock.passwordField(), enter);
        EXPECT_TRUE(lock.isVisible());
        EXPECT_EQ(messenger.texts(MessageKind::Warning),
                  std::vector<QString>{QStringLiteral("Пароль задан неверно")});
        lock.passwordField()->clear();
        QTest::keyClicks(lock.passwordField(), QStringLiteral("secret"));
        QTest::keyClick(lock.passwordField(), enter);
        EXPECT_FALSE(lock.isVisible());
    }
}

TEST(LockTest, OnlyTheLockStaysOnScreenAndF1ShowsItsHelp)
{
    auto main = shownMainWindow();
    common::RecordingMessenger messenger;
    data::UserInfo nobody; // no name, no password: an empty field unlocks
    HelpViewer &viewer = main->helpServices().helpViewer();
    ASSERT_TRUE(viewer.ShowTopic(QStringLiteral("zarmain.htm")));
    QWidget calculator(main.get(), Qt::Window); // a window of the program's own
    calculator.show();

    QStringList visibleWhileLocked;
    QString helpTopicInLock;
    bool helpOwnedByLock = false;
    QTimer::singleShot(0, main.get(), [&] {
        auto *lock = qobject_cast<LockWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(lock, nullptr);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != lock)
                visibleWhileLocked << w->objectName() + "/" + w->windowTitle();
        lock->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(lock));
        QTest::keyClick(lock, Qt::Key_F1);
        helpTopicInLock = viewer.shownTopic();
        helpOwnedByLock = viewer.window() && viewer.window()->parentWidget() == lock &&
                          viewer.window()->isVisible();
        lock->okButton()->click();
    });
    bool lockShowing = false;
    RunScreenLock(*main, nobody, messenger, lockShowing);
    EXPECT_TRUE(visibleWhileLocked.isEmpty()) << visibleWhileLocked.join(u'|').toStdString();
    EXPECT_EQ(helpTopicInLock, QStringLiteral("zarlock.htm"));
    EXPECT_TRUE(helpOwnedByLock);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(calculator.isVisible());
    EXPECT_EQ(main->HelpTopic(), QStringLiteral("zarmain.htm"));
}

TEST_F(UsersTest, LoginStandsInTheMiddleOfTheScreenNotOverTheHiddenMainWindow)
{
    data::OperatorsStore store(*users);
    MainWindow main; // at the top left and not shown yet, as during the start
    main.setGeometry(0, 0, 300, 200);
    LoginWindow login(store, messenger, &main);
    QPoint centre;
    QTimer::singleShot(0, &login, [&] {
        centre = login.frameGeometry().center();
        login.reject();
    });
    EXPECT_FALSE(login.Execute());
    const QRect screen = login.screen()->availableGeometry();
    EXPECT_LE((centre - screen.center()).manhattanLength(), 20) << centre.x() << "," << centre.y();
}

TEST_F(UsersTest, F1InTheLoginWindowShowsItsTopic)
{
    data::OperatorsStore store(*users);
    LoginWindow login(store, messenger);
    QStringList topics;
    login.setHelp([&](const QString &topic) { topics << topic; });
    login.show();
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    QTest::keyClick(login.passwordField(), Qt::Key_F1);
    EXPECT_EQ(topics, QStringList{QStringLiteral("zarenter.htm")});
}

// ---- menus, toolbar and status bar in the main window ----

class MainMenusTest : public BaseTest
{
protected:
    void SetUp() override
    {
        testApp();
        main = std::make_unique<MainWindow>();
        services = &main->operatorServices();
        services->setDataModule(&dm);
        services->setMessenger(&messenger);
    }
    void TearDown() override { main.reset(); }

    std::unique_ptr<MainWindow> main;
    OperatorServices *services = nullptr;
};

TEST_F(MainMenusTest, FixedItemsArePresentAndDisabledUntilTheirCommandIsRegistered)
{
    MenuBuilder &menus = services->menus();
    QAction *employees = menus.action(QStringLiteral("SrItem"));
    ASSERT_NE(employees, nullptr);
    EXPECT_TRUE(employees->isVisible());
    EXPECT_FALSE(employees->isEnabled());
    ASSERT_NE(menus.button(QStringLiteral("sbSR")), nullptr);
    EXPECT_FALSE(menus.button(QStringLiteral("sbSR"))->isEnabled());
    // The commands built here and by the help services are available.
    EXPECT_TRUE(menus.action(QStringLiteral("LockItem"))->isEnabled());
    EXPECT_TRUE(menus.action(QStringLiteral("ParolItem"))->isEnabled());
    EXPECT_TRUE(menus.button(QStringLiteral("RzToolButton3"))->isEnabled());

    int opened = 0;
    main->setCommand(QStringLiteral("SprRabExecute"), [&opened] { ++opened; });
    EXPECT_TRUE(employees->isEnabled());
    employees->trigger();
    EXPECT_EQ(opened, 1);

    // An employee command without a current employee says so and runs nothing.
    int entries = 0;
    main->setCommand(QStringLiteral("ActionHandExecute"), [&entries] { ++entries; });
    menus.action(QStringLiteral("EnterVopItem"))->trigger();
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(messenger.texts(MessageKind::Info),
              std::vector<QString>{QStringLiteral("Не выбран сотрудник")});
}

TEST_F(MainMenusTest, OperatorRightsHideAndDisableTheFixedItems)
{
    data::UserInfo &u = services->userInfo();
    u.loggedIn = true;
    u.UserLevel = QStringLiteral("3");
    u.rights = data::ParseRights(QStringLiteral("00000000001001100"));
    services->ApplyOperator();
    MenuBuilder &menus = services->menus();
    EXPECT_FALSE(menus.menu(QStringLiteral("RasItem"))->menuAction()->isVisible());
    EXPECT_TRUE(menus.menu(QStringLiteral("JurItem"))->menuAction()->isVisible());
    EXPECT_FALSE(menus.action(QStringLiteral("TnChangeItem"))->isVisible());
    EXPECT_FALSE(menus.action(QStringLiteral("VopItem"))->isVisible());
    EXPECT_TRUE(menus.action(QStringLiteral("KadrJurItem"))->isVisible());
    main->setCommand(QStringLiteral("SetItemClick"), [] {});
    EXPECT_FALSE(menus.action(QStringLiteral("SetItem"))->isEnabled()); // level 3
}

// Each group of "Справочники" holds the books of its group; a group the base has no book for
// is not shown. The base ships one book in each named group and none of another group, so
// "Прочие" shows only once such a book is added.
TEST_F(MainMenusTest, BookGroupsHoldTheirBooksAndAnEmptyGroupIsNotShown)
{
    const auto captions = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << a->text();
        return out;
    };
    const struct
    {
        const char *addedGroup; // a book added with this GROUP, or none
        QStringList other;      // what "Прочие" holds
    } cases[] = {
        {nullptr, {}},
        {"Банковские", {QStringLiteral("Банки")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.addedGroup ? c.addedGroup : "none");
        if (c.addedGroup)
            appendRow(QStringLiteral("SYSFILE"), {{"IMREC", "BANK"},
                                                  {"TYPE", "ENU"},
                                                  {"GROUP", c.addedGroup},
                                                  {"NAME", "Банки"},
                                                  {"SHOW_MENU", "T"}});
        services->BuildMenus();
        MenuBuilder &menus = services->menus();
        const std::pair<const char *, QStringList> groups[] = {
            {"SprMainItem", {QStringLiteral("Подразделения")}},
            {"SprKlassItem", {QStringLiteral("Статьи затрат")}},
            {"SprKadrItem", {QStringLiteral("Должности")}},
            {"SprOtherItem", c.other},
        };
        for (const auto &[name, books] : groups) {
            QMenu *group = menus.menu(QLatin1String(name));
            ASSERT_NE(group, nullptr) << name;
            EXPECT_EQ(captions(group), books) << name;
            EXPECT_EQ(group->menuAction()->isVisible(), !books.isEmpty()) << name;
        }
    }
}

TEST_F(MainMenusTest, ReportItemsCarryTheirLookAndButtonsTheirPicture)
{
    QDir(qpath()).mkpath(QStringLiteral("ico"));
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::white);
    for (int i = 4; i < 12; ++i)
        for (int j = 4; j < 12; ++j)
            icon.setPixel(i, j, qRgb(200, 0, 0));
    ASSERT_TRUE(icon.save(qpath() + QStringLiteral("/ico/sheet.bmp")));
    // The sheet's row comes after the base's own definitions.
    const int sheetRecNo = int(open(dm.TableOt, QStringLiteral("MASSOT")).recCount()) + 1;
    dm.CloseTable(dm.TableOt);
    appendRow(QStringLiteral("MASSOT"), {{"ID", "OT"},
                                         {"ID_OT", "DOC"},
                                         {"NO_OT", "10"},
                                         {"NPP", "1"},
                                         {"NAMEOT", "Расчетный листок"},
                                         {"MAIN_MENU", "T"},
                                         {"SPEED", "T"},
                                         {"ZAG", "MaskIco=\"ico\\sheet.bmp\";"},
                                         {"BOLD_MENU", "T"},
                                         {"STYLE_MENU", "1100"},
                                         {"SIZE_MENU", "12"},
                                         {"COLOR_MENU", "32768"}});
    appendRow(QStringLiteral("MASSOT"), {{"ID", "OT"},
                                         {"ID_OT", "GRU"},
                                         {"NO_OT", "20"},
                                         {"NPP", "2"},
                                         {"NAMEOT", "Своды"},
                                         {"MAIN_MENU", "T"}});
    services->BuildMenus();
    MenuBuilder &menus = services->menus();

    QAction *sheet = menus.action(QStringLiteral("mitOt10"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->font().bold());
    EXPECT_TRUE(sheet->font().italic());
    EXPECT_EQ(sheet->font().pointSize(), 12);
    EXPECT_EQ(sheet->property("itemColor").value<QColor>(), QColor(0, 128, 0));
    EXPECT_FALSE(sheet->isEnabled()); // no report runner yet

    QMenu *group = menus.menu(QStringLiteral("mitOt20"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->actions().size(), 1);
    EXPECT_EQ(group->actions()[0]->text(), QStringLiteral("пусто"));
    EXPECT_FALSE(group->actions()[0]->isEnabled());

    // The calculation menu has the base's algorithms shown in the main menu.
    QStringList calc;
    for (QAction *a : menus.menu(QStringLiteral("RasItem"))->actions())
        calc << a->text();
    EXPECT_EQ(calc,
              (QStringList{QStringLiteral("Основной расчет зарплаты"), QStringLiteral("Аванс")}));

    QToolButton *button = menus.button(QStringLiteral("SpeedOt%1").arg(sheetRecNo));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Расчетный листок"));
    const QImage picture = button->defaultAction()->icon().pixmap(18, 18).toImage();
    ASSERT_EQ(picture.size(), QSize(18, 18));
    EXPECT_EQ(qAlpha(picture.pixel(0, 17)), 0); // the white of the bottom-left corner
    EXPECT_EQ(qAlpha(picture.pixel(17, 0)), 0); // the canvas extended with it
    EXPECT_EQ(qRed(picture.pixel(6, 8)), 200);  // the picture itself
    EXPECT_EQ(qAlpha(picture.pixel(6, 8)), 255);

    // The menu item starts the runner, the document's button makes the employee's document;
    // each is enabled once the report engine provides its entry.
    EXPECT_FALSE(button->isEnabled());
    std::vector<std::pair<QString, int>> runs;
    main->services().provide({.RunReport = [&runs](int recNo) {
        runs.emplace_back("runner", recNo);
        return true;
    }});
    EXPECT_TRUE(sheet->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    main->services().provide({.PrintEmployeeDocument = [&runs](int recNo) {
        runs.emplace_back("document", recNo);
        return true;
    }});
    EXPECT_TRUE(button->isEnabled());
    sheet->trigger();
    button->defaultAction()->trigger();
    EXPECT_EQ(runs, (std::vector<std::pair<QString, int>>{{"runner", sheetRecNo},
                                                          {"document", sheetRecNo}}));
}

TEST_F(MainMenusTest, ListCommandsOpenTheirListOnceTheListsAreThere)
{
    appendRow(QStringLiteral("SYSFILE"), {{"IMREC", "JUR3"},
                                          {"TYPE", "JUR"},
                                          {"NUM", "3"},
                                          {"NAME", "Больничные листы"},
                                          {"SHOW_MENU", "T"}});
    const int journal = int(open(dm.TableSys, QStringLiteral("SYSFILE")).recCount());
    services->BuildMenus();
    MenuBuilder &menus = services->menus();
    QAction *employees = menus.action(QStringLiteral("SrItem"));
    QAction *sickLeave = menus.action(QStringLiteral("mitDoc") + QString::number(journal));
    ASSERT_NE(sickLeave, nullptr);
    EXPECT_FALSE(employees->isEnabled());
    EXPECT_FALSE(sickLeave->isEnabled());

    std::vector<QString> opened;
    main->services().provide({.OpenList = [&opened](const gui::ListRequest &r) {
        opened.push_back(r.kind + QLatin1Char('|') + r.key);
        return true;
    }});
    EXPECT_TRUE(employees->isEnabled());
    EXPECT_TRUE(sickLeave->isEnabled());
    EXPECT_FALSE(menus.action(QStringLiteral("KorVopItem"))->isEnabled()) << "no payroll yet";
    employees->trigger();
    sickLeave->trigger();
    EXPECT_EQ(opened, (std::vector<QString>{"SR|", "JUR3|"}));

    // An open list of the kind comes forward instead.
    class OpenList : public gui::ChildWindow
    {
    public:
        OpenList() : ChildWindow(QStringLiteral("FormDoc")) {}
        QString listKind() const override { return QStringLiteral("SR"); }
    };
    (new OpenList)->showInHost(*main);
    employees->trigger();
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(MainMenusTest, StatusBarShowsTheOperatorOrNotSet)
{
    common::SetPayMonthProvider([] { return QStringLiteral("202501"); });
    dm.ComputerName = QStringLiteral("ws-1");
    services->ShowStatusBar();
    StatusPanel &panel = services->statusPanel();
    EXPECT_EQ(panel.label(QStringLiteral("LabelUser"))->text(), QStringLiteral("Не задан"));
    EXPECT_EQ(panel.label(QStringLiteral("LabelDate"))->text(), QStringLiteral("Январь 2025 года"));
    EXPECT_EQ(panel.label(QStringLiteral("LabelComputer"))->text(), QStringLiteral("ws-1"));
    EXPECT_EQ(panel.label(QStringLiteral("LabelNameOrg"))->text(),
              QStringLiteral("ООО \"Рога и копыта\""));
    EXPECT_EQ(panel.label(QStringLiteral("RzVersionInfoStatus1"))->text(),
              QStringLiteral("вер. 14.0.0.4"));
    EXPECT_GE(panel.label(QStringLiteral("LabelDate"))->x(), 310);

    // The third indicator is the Insert key's: each press turns it over.
    QLabel *insert = panel.label(QStringLiteral("KeyStatusInsert"));
    const bool before = ApplicationInsertKeyState().toggled();
    QWindow window;
    window.show();
    for (int press = 1; press <= 2; ++press) {
        QTest::keyClick(&window, Qt::Key_Insert);
        panel.refreshLockKeys();
        const bool toggled = (press % 2 == 1) != before;
        EXPECT_EQ(insert->text(), toggled ? QStringLiteral("Зам") : QStringLiteral("Вст"));
    }

    services->userInfo().OperatorDisplayName = QStringLiteral("Иванов Петр Сидорович (Бухгалтер)");
    services->ShowStatusBar();
    EXPECT_EQ(panel.label(QStringLiteral("LabelUser"))->text(),
              QStringLiteral("Иванов Петр Сидорович (Бухгалтер)"));

    common::SetPayMonthProvider([] { return QStringLiteral("202502"); });
    services->ShowPayMonth();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Расчет зарплаты за Февраль 2025 года"));
    EXPECT_EQ(panel.label(QStringLiteral("LabelDate"))->text(),
              QStringLiteral("Февраль 2025 года"));
    common::SetPayMonthProvider({});
}

} // namespace

namespace {

TEST_F(MainMenusTest, LoginMakesTheOperatorTheMainWindowsOne)
{
    ASSERT_TRUE(data::CheckUsers(dm));
    data::OperatorsStore store(*dm.TableUSE.get());
    store.AddOperator(QStringLiteral("petrov"), QStringLiteral("pw"), QStringLiteral("Ильич"),
                      QStringLiteral("Иван"), QStringLiteral("Петров"), 3);
    // The modal window is answered once it is up: first a wrong password, then the right one.
    int wrong = 0;
    std::function<void()> answer = [&] {
        auto *login = qobject_cast<LoginWindow *>(QApplication::activeModalWidget());
        if (!login) {
            QTimer::singleShot(20, answer);
            return;
        }
        login->nameList()->setCurrentText(QStringLiteral("petrov"));
        login->passwordField()->setText(wrong++ == 0 ? QStringLiteral("px") : QStringLiteral("pw"));
        login->okClicked();
        if (login->isVisible())
            QTimer::singleShot(20, answer);
    };
    QTimer::singleShot(0, answer);
    ASSERT_TRUE(services->Login());
    EXPECT_EQ(wrong, 2);
    const data::UserInfo &u = services->userInfo();
    EXPECT_EQ(u.OperatorDisplayName, QStringLiteral("Петров Иван Ильич (Кадровик)"));
    EXPECT_TRUE(u.hasRight(data::RightHrOperations));
    EXPECT_EQ(dm.AuthorName, QStringLiteral("petrov"));
    EXPECT_EQ(dm.OperatorLevel, QStringLiteral("3"));
    EXPECT_EQ(messenger.texts(MessageKind::Error), std::vector<QString>{WrongPasswordText()});
}

} // namespace
