#include "gui/callout_geometry.h"

#include <gtest/gtest.h>

using namespace gui;

namespace {
const QRect kScreen(0, 0, 1280, 1024);
} // namespace

TEST(CalloutGeometry, MulDivRoundsHalfAwayFromZero)
{
    EXPECT_EQ(MulDiv(7, 8, 4), 14);
    EXPECT_EQ(MulDiv(13, 8, 8), 13);
    EXPECT_EQ(MulDiv(7, 10, 4), 18); // 17.5
    EXPECT_EQ(MulDiv(-7, 10, 4), -18);
    EXPECT_EQ(MulDiv(13, 14, 8), 23); // 22.75
}

TEST(CalloutGeometry, BodyLayout)
{
    const CalloutSpacing s = CalloutSpacingFor(7, 16);
    EXPECT_EQ(s.marginX, 14);
    EXPECT_EQ(s.marginY, 16);
    EXPECT_EQ(s.spacingX, 18);
    EXPECT_EQ(s.spacingY, 20);
    EXPECT_EQ(s.minButtonWidth, 88);
    EXPECT_EQ(s.buttonHeight, 28);
    EXPECT_EQ(s.buttonGap, 7);

    // Short text with an icon: the icon's 32 pixels set the height; two buttons are wider.
    const CalloutBody b = LayoutCalloutBody(QSize(100, 16), true, 2, 88, s);
    EXPECT_EQ(b.client, QSize(183 + 2 * 14, 32 + 28 + 20 + 2 * 16));
    EXPECT_EQ(b.icon, QRect(14, 16, 32, 32));
    EXPECT_EQ(b.text.topLeft(), QPoint(14 + 32 + 18, 16));
    ASSERT_EQ(b.buttons.size(), 2);
    EXPECT_EQ(b.buttons[0], QRect((211 - 183) / 2, 32 + 16 + 20, 88, 28));
    EXPECT_EQ(b.buttons[1].left(), b.buttons[0].right() + 1 + 7);

    // Without an icon the text starts at the margin.
    const CalloutBody plain = LayoutCalloutBody(QSize(300, 48), false, 1, 88, s);
    EXPECT_TRUE(plain.icon.isNull());
    EXPECT_EQ(plain.text, QRect(14, 16, 300, 48));
    EXPECT_EQ(plain.client.width(), 328);
}

TEST(CalloutGeometry, TipTouchesTheAnchor)
{
    struct Case
    {
        QPoint tip;
    } cases[] = {{{300, 400}}, {{350, 390}}, {{900, 700}}};
    const QSize body(240, 110);
    for (const Case &c : cases) {
        const CalloutPlacement p = PlaceCallout(body, c.tip, kScreen, kScreen);
        EXPECT_EQ(p.tail, TailSide::Bottom);
        EXPECT_EQ(p.window.left(), c.tip.x() - 40);
        EXPECT_EQ(p.window.height(), 130);
        EXPECT_EQ(p.window.bottom(), c.tip.y()); // the tip lies on the window's last row
        EXPECT_EQ(p.window.left() + p.tailX, c.tip.x());
    }
    // The example of an anchor at (300, 400): the window's left is 260.
    EXPECT_EQ(PlaceCallout(body, QPoint(300, 400), kScreen, kScreen).window.left(), 260);
}

TEST(CalloutGeometry, KeptOnScreenWithTheTipOnTheAnchor)
{
    const QSize body(240, 110);
    // Near the top: it turns to stand below the control, its tail pointing up at it.
    const CalloutPlacement high = PlaceCallout(body, QPoint(300, 50), kScreen, kScreen, 24);
    EXPECT_EQ(high.tail, TailSide::Top);
    EXPECT_EQ(high.window.top(), 74);
    EXPECT_GE(high.window.top(), kScreen.top());
    EXPECT_EQ(high.window.left() + high.tailX, 300);

    // Near the left edge: it slides right and the tail moves towards the corner.
    const CalloutPlacement left = PlaceCallout(body, QPoint(15, 400), kScreen, kScreen);
    EXPECT_EQ(left.window.left(), 0);
    EXPECT_EQ(left.tailX, 15);

    // Near the right edge: it slides left, the tail follows the tip.
    const CalloutPlacement right = PlaceCallout(body, QPoint(1270, 400), kScreen, kScreen);
    EXPECT_EQ(right.window.right(), kScreen.right());
    EXPECT_EQ(right.window.left() + right.tailX, std::min(1270, right.window.right() - 20));
    EXPECT_TRUE(kScreen.contains(right.window));

    // An anchor beyond the screen still gives a callout on it.
    const CalloutPlacement lost = PlaceCallout(body, QPoint(-500, 5000), kScreen, kScreen);
    EXPECT_TRUE(kScreen.contains(lost.window));
}

TEST(CalloutGeometry, WithoutControlCentredWithoutTail)
{
    const QRect mainWindow(100, 100, 800, 600);
    const CalloutPlacement p = PlaceCallout(QSize(240, 110), std::nullopt, kScreen, mainWindow);
    EXPECT_EQ(p.tail, TailSide::None);
    EXPECT_EQ(p.window.size(), QSize(240, 110));
    EXPECT_EQ(p.window.center(), mainWindow.center());
    // Centred on a window standing half off the screen, it stays on the screen whole.
    for (const QRect &off : {QRect(-700, 300, 800, 600), QRect(900, 700, 800, 600)}) {
        const CalloutPlacement kept = PlaceCallout(QSize(240, 110), std::nullopt, kScreen, off);
        EXPECT_TRUE(kScreen.contains(kept.window)) << off.x();
        EXPECT_EQ(kept.window.size(), QSize(240, 110));
    }
}

TEST(CalloutGeometry, OutlineHasTheTailWhereItPoints)
{
    const QPainterPath down = CalloutOutline(QSize(240, 130), TailSide::Bottom, 40);
    EXPECT_TRUE(down.contains(QPointF(41, 127)));  // inside the tail, near its tip
    EXPECT_FALSE(down.contains(QPointF(60, 127))); // beside the tail
    EXPECT_FALSE(down.contains(QPointF(1, 1)));    // cut off by the rounded corner
    EXPECT_TRUE(down.contains(QPointF(120, 50)));

    const QPainterPath up = CalloutOutline(QSize(240, 130), TailSide::Top, 40);
    EXPECT_TRUE(up.contains(QPointF(41, 3)));
    EXPECT_FALSE(up.contains(QPointF(100, 3)));
}
