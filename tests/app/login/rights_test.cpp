// The fixed items the rights govern, the menu font sizes and the status-bar texts: rules
// without a window or a base.
#include "app/fixed_items.h"
#include "app/main_commands.h"
#include "app/status_bar.h"
#include "data/operators_store.h"

#include <gtest/gtest.h>

#include <set>

using namespace app;

namespace {

// The operator as the login makes him from his USERS row.
data::UserInfo operatorOf(const char *level, const char *flags)
{
    data::OperatorRow row;
    row.stat = QString::fromLatin1(level) + QStringLiteral("00");
    row.flags = QString::fromLatin1(flags);
    return data::UserFromRow(row);
}

TEST(FixedItemsTest, RightsAndLevelsGovernItemsAndButtons)
{
    // An administrator with every right: all there and enabled.
    for (const auto &[name, state] : FixedItemRules(operatorOf("0", "11111111111111111")))
        EXPECT_EQ(state, (ItemState{true, true})) << name.toStdString();

    // An accountant with the timesheet and payment-type rights only.
    auto s = FixedItemRules(operatorOf("2", "00100000000100000"));
    EXPECT_TRUE(s["SbVop"].visible);
    EXPECT_FALSE(s["SbKalen"].visible);
    EXPECT_TRUE(s["RzSpacer4"].visible); // one button of its group is left
    EXPECT_FALSE(s["RzSpacer1"].visible);
    EXPECT_FALSE(s["RzSpacer5"].visible);
    EXPECT_TRUE(s["TabelItem"].visible);
    EXPECT_FALSE(s["JurItem"].visible);
    EXPECT_FALSE(s["RasItem"].visible);
    EXPECT_FALSE(s["EditOtItem"].enabled);
    EXPECT_TRUE(s["SetItem"].enabled);
    EXPECT_TRUE(s["RasPerItem"].visible);

    // The HR clerk with right 15 still has no "Расчет" and no pay side of an employee; the
    // items that rights govern follow his rights.
    s = FixedItemRules(operatorOf("3", "00000000001001100")); // rights 11, 14, 15
    EXPECT_FALSE(s["RasItem"].visible);
    for (const char *name :
         {"TnChangeItem", "AddPredItem", "AddArcItem", "ZarVxItem", "RasArcItem", "RasPerItem"})
        EXPECT_FALSE(s[QString::fromLatin1(name)].visible) << name;
    EXPECT_TRUE(s["KadrJurItem"].visible);
    EXPECT_TRUE(s["SpacerKadrs"].visible);
    EXPECT_TRUE(s["JurItem"].visible);
    EXPECT_FALSE(s["SetItem"].enabled);
    EXPECT_FALSE(FixedItemRules(operatorOf("4", "11111111111111111"))["SetItem"].enabled);

    // Every governed item is a command's item or button, a menu or a separator.
    std::set<QString> known{QStringLiteral("JurItem"), QStringLiteral("RasItem")};
    for (const MainCommand &c : MainCommands()) {
        if (c.item)
            known.insert(QString::fromLatin1(c.item));
        if (c.button)
            known.insert(QString::fromLatin1(c.button));
    }
    for (const char *n : ToolbarLayout())
        known.insert(QString::fromLatin1(n));
    for (const auto &[name, state] : s)
        EXPECT_TRUE(known.count(name)) << name.toStdString();
}

TEST(MenuSizesTest, KeysReadAsWholeNumbersWithEightForMissingOrBad)
{
    struct Case
    {
        const char *parms;
        std::array<int, data::kMenuSizeCount> sizes;
    };
    const Case cases[] = {
        {"", {8, 8, 8, 8, 8, 8}},
        {"SizeMainMenu=10, SizeSelfMenu=9, SizeFindMenu=11, SizeFilterMenu=12, "
         "SizeContexMenu=7, SizeMainPanel=14;",
         {10, 9, 11, 12, 7, 14}},
        {"SizeMainMenu=12", {8, 8, 8, 8, 8, 8}}, // a pair needs its ',' or ';'
        {"SizeMainMenu=\" 11 \";SizeMainPanel=;", {11, 8, 8, 8, 8, 8}},
        {"SizeMainMenu=0;SizeSelfMenu=-3;SizeFindMenu=999;", {8, 8, 8, 8, 8, 8}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MenuSizesFromParms(QString::fromLatin1(c.parms)), c.sizes) << c.parms;
}

TEST(StatusBarTest, TextsWithNoOperatorShownAsNotSet)
{
    StatusBarTexts t =
        MakeStatusBarTexts(QStringLiteral("ООО \"Рога и копыта\""), QStringLiteral("202501"),
                           QStringLiteral("ws-12"), QString(), QStringLiteral("14.0.0.4"));
    EXPECT_EQ(t.organisation, QStringLiteral("ООО \"Рога и копыта\""));
    EXPECT_EQ(t.payMonth, QStringLiteral("Январь 2025 года"));
    EXPECT_EQ(t.computer, QStringLiteral("ws-12"));
    EXPECT_EQ(t.user, QStringLiteral("Не задан"));
    EXPECT_EQ(t.version, QStringLiteral("вер. 14.0.0.4"));

    t = MakeStatusBarTexts({}, QStringLiteral("202512"), {},
                           QStringLiteral("Иванов Петр Сидорович (Бухгалтер)"), {});
    EXPECT_EQ(t.user, QStringLiteral("Иванов Петр Сидорович (Бухгалтер)"));
    EXPECT_EQ(t.payMonth, QStringLiteral("Декабрь 2025 года"));
    EXPECT_TRUE(MakeStatusBarTexts({}, QStringLiteral("2025"), {}, {}, {}).payMonth.isEmpty());
    EXPECT_TRUE(MakeStatusBarTexts({}, QStringLiteral("202513"), {}, {}, {}).payMonth.isEmpty());

    EXPECT_EQ(PayMonthCaption(QStringLiteral("202503")),
              QStringLiteral("Расчет зарплаты за Март 2025 года"));
}

TEST(StatusBarTest, DateBlockStartsAfterTheNameButNotBefore310)
{
    StatusBarWidths w;
    w.organisation = 120;
    w.date = 100;
    w.computer = 60;
    w.user = 200;
    w.caps = 30;
    w.num = 28;
    StatusBarGeometry g = LayoutStatusBar(w);
    EXPECT_EQ(g.bevel1, 310);
    EXPECT_EQ(g.imageDate, 310 + 3 + 5);
    EXPECT_EQ(g.labelDate, 318 + 16 + 3);
    EXPECT_EQ(g.bevel2, 337 + 100 + 3);
    EXPECT_EQ(g.labelUser + 200 + 3, g.keyCaps);
    EXPECT_EQ(g.keyNum, g.keyCaps + 30);
    EXPECT_EQ(g.keyInsert, g.keyNum + 28);

    w.organisation = 450;
    EXPECT_EQ(LayoutStatusBar(w).bevel1, 460);
}

} // namespace
