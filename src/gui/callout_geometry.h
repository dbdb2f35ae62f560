// The geometry of a callout: the sizes derived from the font, where icon, text and buttons
// stand, where the window goes so that its tail's tip touches the anchor, and its outline.
// No widgets here, so the rules are tested without a screen.
#pragma once

#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <optional>

namespace gui {

constexpr int kCalloutCornerEllipse = 20; // the rounded corners' ellipse is 20 by 20
constexpr int kCalloutTailBase = 10;
constexpr int kCalloutTailLength = 20;
constexpr int kCalloutTailOffset = 40; // from the body's left edge to the tail's vertical side
constexpr int kCalloutIconSize = 32;

// a * b / c rounded half away from zero, as the layout's proportions are computed.
int MulDiv(int a, int b, int c);

// Margins, spacings and button sizes from the average character width cx and the font height cy.
struct CalloutSpacing
{
    int marginX = 0;
    int marginY = 0;
    int spacingX = 0;
    int spacingY = 0;
    int minButtonWidth = 0;
    int buttonHeight = 0;
    int buttonGap = 0;
};
CalloutSpacing CalloutSpacingFor(int cx, int cy);

// The client area of the body (without the tail) and where its parts stand in it.
struct CalloutBody
{
    QSize client;
    QRect icon; // empty without an icon
    QRect text;
    QVector<QRect> buttons;
};
CalloutBody LayoutCalloutBody(QSize textSize, bool hasIcon, int buttonCount, int buttonWidth,
                              const CalloutSpacing &spacing);

enum class TailSide
{
    None,
    Bottom,
    Top
};

// Where the callout window goes. tailX is the x of the tail's vertical side (the tip's x) from
// the window's left edge.
struct CalloutPlacement
{
    QRect window;
    TailSide tail = TailSide::None;
    int tailX = kCalloutTailOffset;
};

// With a tip: the body stands above the tip with its tail hanging down to it, the tail 40 pixels
// from the body's left edge. A callout that would leave the screen is kept on it: too high, it
// turns to stand below the control (its tail pointing up at tip moved down by controlHeight, so
// the body does not cover the control); too far left or right, it slides along and its tail
// moves so that the tip stays on the anchor. Without a tip: no tail, centred on centreOn, and
// kept on the screen.
CalloutPlacement PlaceCallout(QSize body, std::optional<QPoint> tip, const QRect &screen,
                              const QRect &centreOn, int controlHeight = 0);

// The window's outline in window coordinates: the rounded body and its tail.
QPainterPath CalloutOutline(QSize window, TailSide tail, int tailX);

} // namespace gui
