/*
 * Turns the panel's numeric settings into a layout, a tab width, a tab style and colours without
 * touching a widget. LayoutWindowPanel copies the caller's layout, settles height and width, then
 * passes the copy to one helper for top and bottom or another for the sides. Nothing is kept
 * between calls, so a field that a branch does not write keeps the value passed in.
 */
#include "app/window_panel_rules.h"

#include <algorithm>

namespace app {

int ClampPanelHeight(int height)
{
    return std::clamp(height, kMinPanelHeight, kMaxPanelHeight);
}

namespace {

void layoutTopOrBottom(PanelLayout &l, PanelSide side, int height)
{
    l.panelSide = side;
    l.stripSide = side == PanelSide::Bottom ? PanelSide::Top : PanelSide::Bottom;
    l.verticalText = false;
    // The clamp to 27..55 has already run, so tabs are 19 to 47 high; a height of 35 gives 27.
    l.tabHeight = height - 8;
    l.tabWidth = 180;
    l.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    l.reversedOrder = false;
    l.slantsBecomeCutCorners = false;
}

void layoutSide(PanelLayout &l, PanelSide side, bool verticalText, int width)
{
    const bool left = side == PanelSide::Left;
    l.panelSide = side;
    // Vertical text uses fixed sizes and ignores width; only horizontal text follows the setting,
    // where 150 gives a panel of 160.
    if (verticalText) {
        l.stripSide = left ? PanelSide::Right : PanelSide::Left;
        l.verticalText = true;
        l.panelWidth = 35;
        l.tabWidth = 25;
        l.tabHeight = 150;
        l.textAlignment =
            left ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignHCenter | Qt::AlignTop);
        l.reversedOrder = false;
        l.slantsBecomeCutCorners = false;
        return;
    }
    l.stripSide = PanelSide::Top;
    l.verticalText = false;
    l.textAlignment = (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    l.slantsBecomeCutCorners = true;
    l.reversedOrder = left;
    l.tabWidth = width;
    l.panelWidth = width + 10;
    l.tabHeight = 0;
}

} // namespace

PanelLayout LayoutWindowPanel(const PanelLayout &current, int position, int orientation, int height,
                              int width, int keptHeight)
{
    PanelLayout l = current;
    if (width == 0)
        width = 150;
    // Position 9 hides the panel and then reaches the default case, so side and tab sizes survive
    // until it is shown again.
    l.visible = position != 9;
    if (height == 0)
        height = keptHeight;
    // Clamping comes after the fallback so that the kept height is bounded too.
    height = ClampPanelHeight(height);
    l.panelHeight = height;

    switch (position) {
    case 0:
        layoutTopOrBottom(l, PanelSide::Bottom, height);
        break;
    case 1:
        layoutTopOrBottom(l, PanelSide::Top, height);
        break;
    case 2:
        layoutSide(l, PanelSide::Left, orientation == 1, width);
        break;
    case 3:
        layoutSide(l, PanelSide::Right, orientation == 1, width);
        break;
    default:
        break;
    }
    return l;
}

int TabWidthFor(int screenWidth, int tabCount)
{
    int parts = 13;
    if (tabCount <= 4)
        parts = 5;
    else if (tabCount <= 7)
        parts = 6;
    else if (tabCount <= 9)
        parts = 7;
    else if (tabCount <= 14)
        parts = 9;
    else if (tabCount <= 19)
        parts = 11;
    // Whole division: a 1920 screen gives 384 for four tabs and 320 for five.
    return screenWidth / parts;
}

std::optional<TabStyle> TabStyleFor(int panelView)
{
    switch (panelView) {
    case 0:
        return TabStyle::RoundCorners;
    case 1:
        return TabStyle::BackSlant;
    case 2:
        return TabStyle::SingleSlant;
    case 3:
        return TabStyle::DoubleSlant;
    default:
        return std::nullopt;
    }
}

QColor ColorFromBgr(quint32 bgr)
{
    // Red sits in the lowest byte, so 0xAED7FF becomes red 255, green 215, blue 174; the top byte
    // is ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor PanelColor(quint32 colorWin)
{
    return ColorFromBgr(colorWin == 0 ? kDefaultWindowColor : colorWin);
}

} // namespace app
