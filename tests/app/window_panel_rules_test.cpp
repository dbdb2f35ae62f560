#include "app/window_panel_rules.h"

#include <gtest/gtest.h>

using namespace app;

TEST(WindowPanelRules, TabWidthByNumberOfTabs)
{
    struct Case
    {
        int tabs;
        int width;
    } cases[] = {{1, 204},  {4, 204},  {5, 170}, {7, 170}, {8, 146}, {9, 146},
                 {10, 113}, {14, 113}, {15, 93}, {19, 93}, {20, 78}, {60, 78}};
    for (const Case &c : cases)
        EXPECT_EQ(TabWidthFor(1024, c.tabs), c.width) << c.tabs << " tabs";
}

TEST(WindowPanelRules, PanelHeightIsClamped)
{
    const PanelLayout start;
    EXPECT_EQ(LayoutWindowPanel(start, 0, 0, 100, 0, 0).panelHeight, 55);
    EXPECT_EQ(LayoutWindowPanel(start, 0, 0, 10, 0, 0).panelHeight, 27);
    // Height 0 takes the kept height, and with nothing kept yet the smallest.
    EXPECT_EQ(LayoutWindowPanel(start, 0, 0, 0, 0, 0).panelHeight, 27);
    EXPECT_EQ(LayoutWindowPanel(start, 0, 0, 0, 0, 40).panelHeight, 40);
    const PanelLayout bottom = LayoutWindowPanel(start, 0, 0, 40, 0, 0);
    EXPECT_EQ(bottom.tabHeight, 32);
    EXPECT_EQ(bottom.tabWidth, 180);
}

TEST(WindowPanelRules, PositionsPlacePanelAndStrip)
{
    const PanelLayout start;
    const PanelLayout top = LayoutWindowPanel(start, 1, 0, 35, 0, 0);
    EXPECT_EQ(top.panelSide, PanelSide::Top);
    EXPECT_EQ(top.stripSide, PanelSide::Bottom);

    const PanelLayout leftVertical = LayoutWindowPanel(start, 2, 1, 35, 0, 0);
    EXPECT_EQ(leftVertical.panelSide, PanelSide::Left);
    EXPECT_EQ(leftVertical.stripSide, PanelSide::Right);
    EXPECT_TRUE(leftVertical.verticalText);
    EXPECT_EQ(leftVertical.panelWidth, 35);
    EXPECT_EQ(leftVertical.tabWidth, 25);
    EXPECT_EQ(leftVertical.tabHeight, 150);

    const PanelLayout leftText = LayoutWindowPanel(start, 2, 0, 35, 0, 0);
    EXPECT_FALSE(leftText.verticalText);
    EXPECT_EQ(leftText.stripSide, PanelSide::Top);
    EXPECT_EQ(leftText.tabWidth, 150); // PANELLEN 0 means 150
    EXPECT_EQ(leftText.panelWidth, 160);
    EXPECT_TRUE(leftText.slantsBecomeCutCorners);
    EXPECT_TRUE(leftText.reversedOrder);

    const PanelLayout rightText = LayoutWindowPanel(start, 3, 0, 35, 200, 0);
    EXPECT_EQ(rightText.panelSide, PanelSide::Right);
    EXPECT_EQ(rightText.tabWidth, 200);
    EXPECT_TRUE(rightText.textAlignment & Qt::AlignRight);
    EXPECT_FALSE(rightText.reversedOrder);

    const PanelLayout rightVertical = LayoutWindowPanel(start, 3, 1, 35, 0, 0);
    EXPECT_EQ(rightVertical.stripSide, PanelSide::Left);
    EXPECT_TRUE(rightVertical.textAlignment & Qt::AlignTop);
}

TEST(WindowPanelRules, NoPanelAndUnknownPositions)
{
    const PanelLayout left = LayoutWindowPanel(PanelLayout{}, 2, 1, 35, 0, 0);
    const PanelLayout none = LayoutWindowPanel(left, 9, 0, 100, 0, 0);
    EXPECT_FALSE(none.visible);
    EXPECT_EQ(none.panelHeight, 55);
    // Anything else but 0..3 leaves the panel where it was, shown.
    const PanelLayout odd = LayoutWindowPanel(none, 5, 0, 30, 0, 0);
    EXPECT_TRUE(odd.visible);
    EXPECT_EQ(odd.panelSide, PanelSide::Left);
    EXPECT_TRUE(odd.verticalText);
}

TEST(WindowPanelRules, StylesAndColours)
{
    EXPECT_EQ(TabStyleFor(0), TabStyle::RoundCorners);
    EXPECT_EQ(TabStyleFor(3), TabStyle::DoubleSlant);
    EXPECT_FALSE(TabStyleFor(4));
    EXPECT_FALSE(TabStyleFor(-1));
    EXPECT_EQ(PanelColor(0), QColor(0xFF, 0xD7, 0xAE));  // light orange
    EXPECT_EQ(PanelColor(0x0000FF), QColor(0xFF, 0, 0)); // blue-green-red order
    EXPECT_EQ(ColorFromBgr(0xCCFFFF), QColor(0xFF, 0xFF, 0xCC));
}
