// The start-up road without a screen: the chooser, splash and login answered by the test.
#include "road_fixture.h"

#include "../test_app.h"
#include "app/login/operator_services.h"
#include "app/startup/startup_road.h"
#include "common/dates.h"
#include "data/numbering.h"
#include "gui/child_window.h"
#include "lists/window/list_services.h"
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QFile>

#include <QRegularExpression>
#include <filesystem>

using namespace roadtest;
using Outcome = app::StartupRoad::Outcome;

namespace {

class RoadTest : public DataRootTest
{
protected:
    // Every hook logs its step; the chooser answers `chooserAnswer`, the login `loginAnswer`.
    app::RoadUi makeUi()
    {
        app::RoadUi ui;
        ui.resetOperator = [this] { steps.push_back("reset"); };
        ui.chooseBase = [this] {
            steps.push_back("choose");
            return chooserAnswer;
        };
        ui.baseEntered = [this](const QString &folder) {
            steps.push_back("base");
            enteredFolder = folder;
        };
        ui.login = [this] {
            steps.push_back("login");
            return loginAnswer;
        };
        ui.messageSounds = [this](const gui::MessageSoundSettings &s) {
            steps.push_back("sounds");
            messageSounds = s;
        };
        ui.runSplash = [this](const auto &checks) {
            steps.push_back("splash");
            return skipChecks ? data::StartupResult{} : checks(nullptr);
        };
        ui.applyOperator = [this] {
            steps.push_back("operator");
            return QStringLiteral("supervisor");
        };
        ui.showWindow = [this] { steps.push_back("show"); };
        ui.applyPanelSettings = [this](const app::PanelSettings &) { steps.push_back("panel"); };
        ui.setCaption = [this](const QString &c) {
            steps.push_back("caption");
            caption = c;
        };
        ui.compileMainCalc = [this] {
            steps.push_back("compile");
            return compileError;
        };
        ui.buildMenus = [this] { steps.push_back("menus"); };
        ui.showStatusBar = [this] { steps.push_back("status"); };
        ui.maximize = [this] { steps.push_back("maximize"); };
        ui.relayoutPanel = [this] { steps.push_back("relayout"); };
        ui.openGuide = [this] { steps.push_back("guide"); };
        if (openEmployeeList)
            ui.openEmployeeList = [this] {
                steps.push_back("list");
                openEmployeeList();
            };
        ui.placement = [] { return QStringLiteral("0,0,0,0"); };
        ui.playSound = [this](const QString &file) { sounds.push_back(file); };
        ui.askExit = [this] {
            steps.push_back("ask");
            return exitAnswer;
        };
        return ui;
    }

    Outcome runRoad()
    {
        road = std::make_unique<app::StartupRoad>(
            dm, store, makeUi(), QStringLiteral("/opt/mardian/bin/mardian"), emptyBase());
        return road->FormShow();
    }

    // A field of the settings row of the base in the data root.
    xbase::Table &settings()
    {
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("ZSETUP");
        EXPECT_TRUE(dm.OpenApDBF(dm.TableSet, r).ok());
        dm.TableSet->goTop();
        return *dm.TableSet.get();
    }
    void setSetting(const char *field, const std::string &value)
    {
        xbase::Table &t = settings();
        t.edit();
        t.setText(t.fieldIndex(field), value);
        t.post();
    }
    // Deletes a table of the base with its index and memo files, whatever the case of their names.
    void removeTable(const char *name)
    {
        QDir dbf(QDir(root()).filePath(QStringLiteral("DBF")));
        for (const QString &file : dbf.entryList(QDir::Files))
            if (file.section(QLatin1Char('.'), 0, 0)
                    .compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                ASSERT_TRUE(dbf.remove(file)) << file.toStdString();
    }
    // Appends a row with one number field on an open object and stays on it.
    static void appendNumber(data::TableObject &object, const char *field, int value)
    {
        xbase::Table &t = *object.get();
        t.append();
        t.setNumber(t.fieldIndex(field), value);
        t.post();
    }

    std::vector<std::string> steps;
    std::vector<QString> sounds;
    gui::MessageSoundSettings messageSounds;
    QString chooserAnswer;
    bool loginAnswer = true;
    bool skipChecks = false;
    bool exitAnswer = true;
    QString compileError;
    QString caption;
    QString enteredFolder;
    std::function<void()> openEmployeeList;
    std::unique_ptr<app::StartupRoad> road;
};

TEST_F(RoadTest, FreshDataRootInstallsTheBaseListsItAndAsksWhichBase)
{
    chooserAnswer = rootWithSlash();
    ASSERT_EQ(runRoad(), Outcome::Started);
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();

    const std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, QStringLiteral("1"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Информационная база #1"));
    EXPECT_EQ(rows[0].path, QStringLiteral("./")); // the data root, wherever it is copied
    EXPECT_EQ(rows[0].flags, QStringLiteral("1110000000"));
    EXPECT_TRUE(road->askedForBase());

    // Every step in its order; the base is protected, so the login ran inside the splash.
    const std::vector<std::string> expected = {
        "reset", "choose",  "base",    "sounds", "splash", "login",    "operator", "show",
        "panel", "caption", "compile", "menus",  "status", "maximize", "relayout"};
    EXPECT_EQ(steps, expected);
    // The main window makes this folder current again whenever a tab is picked.
    EXPECT_EQ(enteredFolder, dm.GetCurrentFolder());
    // The workstation's files are numbered after its register entry, which a second look-up
    // finds again.
    EXPECT_GT(dm.TempFileNumber, 0);
    EXPECT_EQ(dm.TempFileNumber, data::IdComp(dm));

    for (const char *work : {"WORK", "ARC", "TXT", "KLADR", "STAJ", "XML", "BACK"})
        EXPECT_TRUE(QDir(root()).exists(QLatin1String(work))) << work;
    EXPECT_EQ(store.ReadRegValue(QStringLiteral("TalvecZar1")),
              QStringLiteral("/opt/mardian/bin/mardian"));
    EXPECT_EQ(text(settings(), "PATH"), rootWithSlash());
    EXPECT_EQ(dm.AuthorName, QStringLiteral("supervisor"));
}

TEST_F(RoadTest, TheBasesMessageSoundsAreKnownBeforeTheChecks)
{
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    setSetting("FS_MSG", "T");
    setSetting("SOUNDMSG", "warn.wav");
    setSetting("FS_ERR", "F");
    dm.CloseTable(dm.TableSet);
    // A check that fails: its warning is to play the base's sound.
    removeTable("JUROP");
    chooserAnswer = rootWithSlash();
    EXPECT_EQ(runRoad(), Outcome::Refused);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[3], "sounds");
    EXPECT_EQ(steps[4], "splash");
    EXPECT_EQ(messageSounds.FS_MSG, std::optional<bool>(true));
    EXPECT_EQ(messageSounds.SOUNDMSG, QStringLiteral("warn.wav"));
    EXPECT_EQ(messageSounds.FS_ERR, std::optional<bool>(false));
    EXPECT_FALSE(messenger.messages.empty());
}

TEST_F(RoadTest, CaptionNamesThePayMonthOfTheSettings)
{
    chooserAnswer = rootWithSlash();
    ASSERT_EQ(runRoad(), Outcome::Started);
    const QString month = text(settings(), "DT_C");
    ASSERT_EQ(month.size(), 6);
    EXPECT_EQ(caption, QStringLiteral("Расчет зарплаты за ") +
                           common::MonthName(month.mid(4).toInt()) + QLatin1Char(' ') +
                           month.left(4) + QStringLiteral(" года"));
    EXPECT_EQ(road->caption(), caption);
    EXPECT_EQ(common::CurrentPayMonth(), month);

    const struct
    {
        int year, month;
        const char *caption;
    } cases[] = {
        {2024, 1, "Расчет зарплаты за Январь 2024 года"},
        {2026, 12, "Расчет зарплаты за Декабрь 2026 года"},
        {2011, 5, "Расчет зарплаты за Май 2011 года"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::StartupRoad::CaptionFor(c.year, c.month), QString::fromUtf8(c.caption));
}

TEST_F(RoadTest, PayMonthWithoutParametersGetsItsRowBeforeTheMenus)
{
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    setSetting("DT_C", "203003");
    dm.CloseTable(dm.TableSet);
    chooserAnswer = rootWithSlash();
    ASSERT_EQ(runRoad(), Outcome::Started);
    EXPECT_EQ(caption, QStringLiteral("Расчет зарплаты за Март 2030 года"));
    EXPECT_EQ(road->payYear(), 2030);
    EXPECT_EQ(road->payMonth(), 3);
    ASSERT_TRUE(dm.TableParm.isOpen());
    xbase::Table &parm = *dm.TableParm.get();
    bool found = false;
    for (parm.goTop(); !parm.eof(); parm.skip())
        found = found || text(parm, "DTTAR") == QStringLiteral("01.03.2030");
    EXPECT_TRUE(found);
}

TEST_F(RoadTest, ListNotAskingForABaseStartsInTheProgramFolder)
{
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    ASSERT_TRUE(data::PrepareBaseList(dm, emptyBase()).ok);
    setListField("FLAGS", QStringLiteral("0110000000"));
    ASSERT_EQ(runRoad(), Outcome::Started);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "choose"), 0);
    EXPECT_FALSE(road->askedForBase());
    EXPECT_TRUE(road->basePath().isEmpty());
    EXPECT_EQ(dm.GetCurrentFolder(), root());
}

TEST_F(RoadTest, CopiedDataRootOpensItsOwnCopyOfTheBase)
{
    // The chooser answers what choosing the list's first entry answers.
    const auto firstEntry = [](data::TDMform &module) {
        data::TableObject object(QStringLiteral("TableBase"));
        app::BaseListEditor list(module, object);
        EXPECT_TRUE(list.open());
        return list.choose(list.entries().front().recno);
    };
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    ASSERT_TRUE(data::PrepareBaseList(dm, emptyBase()).ok);
    EXPECT_EQ(firstEntry(dm), rootWithSlash());
    dm.CloseAllFiles();

    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy"));
    std::filesystem::copy(root().toStdString(), copy.toStdString(),
                          std::filesystem::copy_options::recursive);
    xbase::Environment copyEnv;
    data::TDMform copyDm(copyEnv, messenger, copy);
    app::RoadUi ui = makeUi();
    ui.chooseBase = [&] { return firstEntry(copyDm); };
    app::StartupRoad copyRoad(copyDm, store, std::move(ui),
                              QStringLiteral("/opt/mardian/bin/mardian"), emptyBase());
    ASSERT_EQ(copyRoad.FormShow(), Outcome::Started);
    EXPECT_EQ(copyRoad.basePath(), copy + QLatin1Char('/'));
    EXPECT_EQ(QDir(copyDm.GetCurrentFolder()).canonicalPath(), QDir(copy).canonicalPath());
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();
    copyDm.CloseAllFiles();
}

TEST_F(RoadTest, NoBaseChosenEndsWithoutAMessageAndRunsNothingMore)
{
    chooserAnswer.clear();
    EXPECT_EQ(runRoad(), Outcome::NoBaseChosen);
    EXPECT_TRUE(messenger.messages.empty());
    EXPECT_EQ(steps, (std::vector<std::string>{"reset", "choose"}));
    EXPECT_FALSE(QDir(root()).exists(QStringLiteral("WORK")));
    // A second showing of the window does not walk the road again.
    EXPECT_EQ(road->FormShow(), Outcome::NoBaseChosen);
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(RoadTest, RefusedLoginEndsTheRoadAfterTheSplash)
{
    chooserAnswer = rootWithSlash();
    loginAnswer = false;
    EXPECT_EQ(runRoad(), Outcome::Refused);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"reset", "choose", "base", "sounds", "splash", "login"}));
    EXPECT_EQ(road->endReason(), QStringLiteral("вход в программу не выполнен"));
}

TEST_F(RoadTest, BaseThatFailsItsChecksEndsWithOneMessageAndNoLogin)
{
    chooserAnswer = rootWithSlash();
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    removeTable("SPRVOP");
    EXPECT_EQ(runRoad(), Outcome::Refused);
    EXPECT_EQ(steps, (std::vector<std::string>{"reset", "choose", "base", "sounds", "splash"}));
    ASSERT_EQ(messenger.messages.size(), 1u);
    const QString text = messenger.messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не нахожу файл DBF\\SPRVOP.DBF")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(root()))) << text.toStdString();
    EXPECT_TRUE(road->endReason().contains(QDir::toNativeSeparators(root())));
}

TEST_F(RoadTest, MissingTableIsReportedAndNoLaterStepRuns)
{
    chooserAnswer = rootWithSlash();
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    removeTable("ARCHIV");
    skipChecks = true; // the road's own opening finds the table missing
    EXPECT_EQ(runRoad(), Outcome::Failed);
    const auto errors = messenger.messages;
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors.back().text.contains(QStringLiteral("Не нахожу файл ARCHIV")))
        << errors.back().text.toStdString();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "compile"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "menus"), 0);
    EXPECT_FALSE(store.ReadRegValue(QStringLiteral("TalvecZar1")).startsWith(QLatin1Char('/')));
}

TEST_F(RoadTest, CompileErrorIsShownOnceAndTheStartGoesOn)
{
    chooserAnswer = rootWithSlash();
    compileError = QStringLiteral("Ошибка в строке 3");
    ASSERT_EQ(runRoad(), Outcome::Started);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              (std::vector<QString>{QStringLiteral("Ошибка в строке 3")}));
    EXPECT_EQ(road->startupError(), compileError);
}

TEST_F(RoadTest, GuideOpensLastWhenTheSettingsAskForIt)
{
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    setSetting("START1", "T");
    dm.CloseTable(dm.TableSet);
    chooserAnswer = rootWithSlash();
    ASSERT_EQ(runRoad(), Outcome::Started);
    EXPECT_EQ(steps.back(), "guide");
}

TEST_F(RoadTest, EmployeeListIsOpenAndActiveAfterTheRoadAndTheGuideComesAfterIt)
{
    ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
    setSetting("START1", "T");
    dm.CloseTable(dm.TableSet);
    chooserAnswer = rootWithSlash();
    // The program's own step: the toolbar button's command, with the lists provided.
    std::unique_ptr<app::MainWindow> main = shownMainWindow();
    main->operatorServices().setDataModule(&dm);
    main->operatorServices().setMessenger(&messenger);
    main->services().provide(lists::ListWindowHandlers(*main));
    openEmployeeList = [&main] { main->runCommand(QStringLiteral("SprRabExecute")); };
    ASSERT_EQ(runRoad(), Outcome::Started);
    const std::vector<std::string> tail(steps.end() - 3, steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"list", "relayout", "guide"}));
    const QList<gui::ChildWindow *> open = main->childWindows();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->listKind(), "SR");
    EXPECT_EQ(open[0]->windowTitle(), "Список сотрудников");
    ASSERT_TRUE(main->mdiArea()->activeSubWindow());
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), open[0]);
    // The step again (the road entered once more): the open list comes forward, no second one.
    main->runCommand(QStringLiteral("SprRabExecute"));
    EXPECT_EQ(main->childWindows().size(), 1);
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();
}

TEST_F(RoadTest, ClosingWritesPlacementAndLastPositionWithoutTheExitWindow)
{
    chooserAnswer = rootWithSlash();
    ASSERT_EQ(runRoad(), Outcome::Started);
    setSetting("CLOSEMSG", "F");
    setSetting("FS_OUT", "T");
    setSetting("SOUNDOUT", "bye.wav");
    appendNumber(dm.TableSR, "TN", 17);
    if (!dm.TableVOP.isOpen()) {
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SPRVOP");
        ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, r).ok());
    }
    appendNumber(dm.TableVOP, "VOP", 123);
    steps.clear();

    EXPECT_TRUE(road->FormCloseQuery());
    EXPECT_TRUE(steps.empty()); // no exit question
    EXPECT_EQ(sounds, (std::vector<QString>{QStringLiteral("bye.wav")}));
    EXPECT_EQ(store.ReadRegValue(QStringLiteral("TalvecZar4")), QStringLiteral("0,0,0,0"));
    road->FormClose();
    EXPECT_EQ(text(settings(), "TNZAP"), QStringLiteral("17"));
    EXPECT_EQ(text(settings(), "VOPZAP"), QStringLiteral("123"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(RoadTest, ClosingAsksWhenTheSettingsSaySoAndNoKeepsTheProgram)
{
    chooserAnswer = rootWithSlash();
    ASSERT_EQ(runRoad(), Outcome::Started);
    setSetting("CLOSEMSG", "T");
    setSetting("FS_OUT", "F");
    exitAnswer = false;
    steps.clear();
    EXPECT_FALSE(road->FormCloseQuery());
    EXPECT_EQ(steps, (std::vector<std::string>{"ask"}));
    EXPECT_TRUE(sounds.empty());
    exitAnswer = true;
    EXPECT_TRUE(road->FormCloseQuery());
}

TEST_F(RoadTest, SettingsThatCannotBeWrittenAtCloseAreReportedAndClosingGoesOn)
{
    chooserAnswer = rootWithSlash();
    ASSERT_EQ(runRoad(), Outcome::Started);
    dm.CloseTable(dm.TableSet);
    removeTable("ZSETUP");
    messenger.messages.clear();
    road->FormClose();
    ASSERT_FALSE(messenger.messages.empty());
    EXPECT_EQ(messenger.messages.back().text, QStringLiteral("Не могу записать в SETUP"));
    EXPECT_EQ(messenger.messages.back().kind, common::MessageKind::Attention);
}

} // namespace
