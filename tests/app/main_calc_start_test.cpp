// The main calculation at start: the road compiles the base's own algorithm once through the
// language over the open base and shows a compile error once, after the menus.
#include "startup/road_fixture.h"

#include "app/startup/startup_road.h"
#include "demo_base.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/work_areas.h"

#include <QRegularExpression>

using namespace roadtest;
using apptest::demoBase;
using Outcome = app::StartupRoad::Outcome;

namespace {

const QString kMainCalcId = QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ");

class MainCalcStartTest : public DataRootTest
{
protected:
    ~MainCalcStartTest() override
    {
        road.reset();
        language.reset();
    }

    // The road with the program's own step 17; every other window hook is left out.
    Outcome runRoad(const QString &installFrom)
    {
        language = std::make_unique<app::BaseLanguage>(dm);
        app::RoadUi ui;
        ui.chooseBase = [this] { return rootWithSlash(); };
        ui.login = [] { return true; };
        ui.compileMainCalc = [this] {
            ++compiles;
            return language->CompileAtStart();
        };
        ui.buildMenus = [this] { menusBuiltAfter = messenger.messages.size(); };
        road = std::make_unique<app::StartupRoad>(
            dm, store, std::move(ui), QStringLiteral("/opt/mardian/bin/mardian"), installFrom);
        return road->FormShow();
    }

    // Rewrites ID_SYSTEM or FORMULA of the main calculation's row in the installed base.
    void editMainCalcRow(const char *field, const std::string &value)
    {
        ASSERT_TRUE(data::InstallEmptyBase(root(), emptyBase()).ok);
        dm.SetBaseFolder(root());
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("MASSOT");
        ASSERT_TRUE(dm.OpenApDBF(dm.TableWork, r).ok());
        xbase::Table &t = *dm.TableWork.get();
        bool found = false;
        for (t.goTop(); !t.eof() && !found; t.skip()) {
            if (text(t, "ID_SYSTEM").toUpper() != kMainCalcId)
                continue;
            t.edit();
            if (t.fields()[size_t(t.fieldIndex(field))].type == 'M')
                t.setMemoBytes(t.fieldIndex(field), value);
            else
                t.setText(t.fieldIndex(field), value);
            t.post();
            found = true;
        }
        dm.CloseTable(dm.TableWork);
        ASSERT_TRUE(found);
    }

    std::unique_ptr<app::BaseLanguage> language;
    std::unique_ptr<app::StartupRoad> road;
    int compiles = 0;
    size_t menusBuiltAfter = 0;
};

TEST_F(MainCalcStartTest, DistributedBasesCompileWithoutAMessage)
{
    const struct
    {
        const char *name;
        QString base;
    } cases[] = {{"empty", emptyBase()}, {"demo", demoBase()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        dm.CloseAllFiles();
        messenger.messages.clear();
        compiles = 0;

        ASSERT_EQ(runRoad(c.base), Outcome::Started);
        for (const auto &m : messenger.messages)
            ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(compiles, 1);
        EXPECT_TRUE(road->startupError().isEmpty());
        lang::MainCalculation &calc = language->mainCalculation();
        EXPECT_TRUE(calc.HasProgram());
        EXPECT_GT(calc.MainCalcCount(), 0);
        // Programs run later read the base through the installed work areas.
        EXPECT_NE(lang::DefaultWorkAreas(), nullptr);

        road.reset();
        language.reset();
        EXPECT_EQ(lang::DefaultWorkAreas(), nullptr);
    }
}

TEST_F(MainCalcStartTest, SyntaxErrorIsShownOnceAfterTheMenusAndTheStartGoesOn)
{
    editMainCalcRow("FORMULA", "X := (1 + ;");
    ASSERT_EQ(runRoad(QString()), Outcome::Started);

    const std::vector<QString> errors = messenger.texts(common::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Основной расчет зарплаты. Ошибка этапа компиляции!!!\n")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("\"Редактор расчетов\"")));
    EXPECT_EQ(road->startupError(), errors[0]);
    EXPECT_EQ(menusBuiltAfter, 0u); // shown once the menus are there
    EXPECT_EQ(compiles, 1);
    EXPECT_FALSE(language->mainCalculation().HasProgram());
    EXPECT_EQ(language->mainCalculation().MainCalcCount(), 0);

    // The window shown again does not compile or report a second time.
    EXPECT_EQ(road->FormShow(), Outcome::Started);
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error).size(), 1u);
}

TEST_F(MainCalcStartTest, MissingMainCalculationIsReportedOnceAndNothingIsCompiled)
{
    editMainCalcRow("ID_SYSTEM", "");
    ASSERT_EQ(runRoad(QString()), Outcome::Started);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              (std::vector<QString>{QStringLiteral("Не нахожу основной расчет зарплаты!!!")}));
    EXPECT_TRUE(road->startupError().isEmpty());
    EXPECT_FALSE(language->mainCalculation().HasProgram());
}

} // namespace
