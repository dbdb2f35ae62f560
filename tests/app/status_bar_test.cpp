// The organisation's name of the status bar: the pay month's short name from PARM goes into the
// settings first.
#include "base_fixture.h"

#include "app/status_bar.h"
#include "common/dates.h"

using namespace apptest;

namespace {

class StatusBarBaseTest : public BaseTest
{
protected:
    void SetUp() override
    {
        common::SetPayMonthProvider([] { return QStringLiteral("202501"); });
    }
    void TearDown() override { common::SetPayMonthProvider({}); }

    void setShortName(const std::string &name)
    {
        xbase::Table &parm = open(dm.TableParm, QStringLiteral("PARM"), QStringLiteral("Parm1"));
        parm.goTop();
        parm.edit();
        parm.setText(parm.fieldIndex("SHORT_NAME"), name);
        parm.post();
    }
};

TEST_F(StatusBarBaseTest, ShortNameOfThePayMonthReplacesTheSettingsName)
{
    EXPECT_EQ(app::RefreshOrganisationName(dm), QStringLiteral("ООО \"Рога и копыта\""));
    setShortName("ЗАО Ромашка");
    EXPECT_EQ(app::RefreshOrganisationName(dm), QStringLiteral("ЗАО Ромашка"));
    dm.CloseAllFiles();
    // It was written into the settings.
    xbase::Table &setup = open(dm.TableSet, QStringLiteral("ZSETUP"));
    setup.goTop();
    EXPECT_EQ(QString::fromStdString(setup.text(setup.fieldIndex("NAME_OR"))).trimmed(),
              QStringLiteral("ЗАО Ромашка"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(StatusBarBaseTest, MonthWithoutParmRowKeepsTheSettingsName)
{
    common::SetPayMonthProvider([] { return QStringLiteral("203001"); });
    setShortName("ЗАО Ромашка");
    EXPECT_EQ(app::RefreshOrganisationName(dm), QStringLiteral("ООО \"Рога и копыта\""));
}

} // namespace
