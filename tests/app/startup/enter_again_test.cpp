// Entering the base again after its files were replaced: the road runs again from its start-up
// checks on the restored tables, so the caption shows the restored pay month, the login is asked
// of the restored operators, the menus come from the restored MASSOT and the main calculation is
// compiled with the restored month's "Дата". A login given up ends the program as at start.
#include "road_fixture.h"

#include "app/startup/startup_road.h"
#include "common/dates.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/work_areas.h"
#include "lang/vars.h"
#include "payroll/archive/archive_shape.h"
#include "payroll/archive/base_restore.h"
#include "platform/zip_archive.h"

using namespace roadtest;
using Outcome = app::StartupRoad::Outcome;

namespace {

class EnterAgainTest : public DataRootTest
{
protected:
    ~EnterAgainTest() override
    {
        road.reset();
        language.reset();
    }

    Outcome start()
    {
        language = std::make_unique<app::BaseLanguage>(dm);
        app::RoadUi ui;
        ui.chooseBase = [this] { return rootWithSlash(); };
        ui.login = [this] {
            ++logins;
            xbase::Table &users = *dm.TableUSE.get();
            users.goTop();
            loginOffered = text(users, "NAME");
            return loginAnswer;
        };
        ui.leaveBase = [this] { language->LeaveBase(); };
        ui.setCaption = [this](const QString &c) { caption = c; };
        ui.compileMainCalc = [this] { return language->CompileAtStart(); };
        ui.buildMenus = [this] {
            menuNames.clear();
            xbase::Table &massot = *dm.TableOt.get();
            for (massot.goTop(); !massot.eof(); massot.skip())
                menuNames << text(massot, "NAMEOT");
        };
        ui.askExit = [this] {
            ++exitAsked;
            return true;
        };
        road = std::make_unique<app::StartupRoad>(
            dm, store, std::move(ui), QStringLiteral("/opt/mardian/bin/mardian"), emptyBase());
        return road->FormShow();
    }

    // A field of the first row of a table of a base.
    static void setFirst(const QString &base, const char *table, const char *field,
                         const QString &value)
    {
        xbase::Environment env;
        xbase::OpenOptions o;
        o.path = xbase::Environment::tablePath(
            (base + QStringLiteral("/DBF/") + QString::fromLatin1(table)).toStdString());
        o.exclusive = true;
        auto t = env.open(o);
        t->goTop();
        t->edit();
        t->setText(t->fieldIndex(field), value.toStdString());
        t->post();
    }

    // The base of the data root as it is now, changed: another pay month, another operator and
    // another menu item, packed in the archive dialog's shape.
    QString archiveOfAnotherBase()
    {
        const QString other = dir.filePath(QStringLiteral("other"));
        EXPECT_TRUE(QDir().mkpath(other));
        for (const char *folder : {"DBF"}) {
            QDir from(QDir(root()).filePath(QString::fromLatin1(folder)));
            QDir().mkpath(other + QLatin1Char('/') + QString::fromLatin1(folder));
            for (const QString &f : from.entryList(QDir::Files))
                EXPECT_TRUE(QFile::copy(from.filePath(f), other + QLatin1Char('/') +
                                                              QString::fromLatin1(folder) +
                                                              QLatin1Char('/') + f));
        }
        setFirst(other, "ZSETUP", "DT_C", QStringLiteral("203002"));
        setFirst(other, "USERS", "NAME", QStringLiteral("кассир"));
        setFirst(other, "MASSOT", "NAMEOT", QStringLiteral("Расчет из архива"));
        const QString zip = dir.filePath(QStringLiteral("other.zip"));
        EXPECT_EQ(platform::WriteZipFromMasks(zip, other, payroll::BaseArchiveMasks(), {}),
                  QString());
        return zip;
    }

    QDate compiledDate()
    {
        const lang::TVars &vars = language->mainCalculation().MainCalcVars();
        return common::DateFromDayNumber(
            qint64(vars.GetValue(vars.IndexOf(QStringLiteral("ДАТА"))).toDate()));
    }

    std::unique_ptr<app::BaseLanguage> language;
    std::unique_ptr<app::StartupRoad> road;
    int logins = 0;
    int exitAsked = 0;
    bool loginAnswer = true;
    QString loginOffered;
    QString caption;
    QStringList menuNames;
};

TEST_F(EnterAgainTest, TheRestoredBaseComesWithItsMonthOperatorsMenusAndCalculation)
{
    ASSERT_EQ(start(), Outcome::Started);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(loginOffered, QStringLiteral("supervisor"));
    EXPECT_FALSE(menuNames.contains(QStringLiteral("Расчет из архива")));
    const QString zip = archiveOfAnotherBase();

    payroll::RegisterRestoreFinisher();
    const payroll::RestoreOutcome restored =
        payroll::BaseRestore(dm).Run(zip, {}, QDate(2025, 3, 14));
    ASSERT_TRUE(restored.ok()) << restored.error.toStdString();

    ASSERT_EQ(road->EnterAgain(), Outcome::Started);
    for (const auto &m : messenger.messages)
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(loginOffered, QStringLiteral("кассир"));
    EXPECT_EQ(caption, QStringLiteral("Расчет зарплаты за Февраль 2030 года"));
    EXPECT_EQ(common::CurrentPayMonth(), QStringLiteral("203002"));
    EXPECT_TRUE(menuNames.contains(QStringLiteral("Расчет из архива")));
    EXPECT_TRUE(language->mainCalculation().HasProgram());
    EXPECT_EQ(compiledDate(), QDate(2030, 2, 1));
    EXPECT_NE(lang::DefaultWorkAreas(), nullptr);
    EXPECT_TRUE(dm.TableSR.isOpen());
    EXPECT_TRUE(dm.TableParm.isOpen());
}

TEST_F(EnterAgainTest, ALoginGivenUpEndsTheProgramWithoutAQuestion)
{
    ASSERT_EQ(start(), Outcome::Started);
    loginAnswer = false;
    EXPECT_EQ(road->EnterAgain(), Outcome::Refused);
    EXPECT_FALSE(road->endReason().isEmpty());
    // Nothing is asked or written on the way out of a base that was not entered.
    EXPECT_TRUE(road->FormCloseQuery());
    EXPECT_EQ(exitAsked, 0);
    EXPECT_EQ(lang::DefaultWorkAreas(), nullptr);
}

} // namespace
