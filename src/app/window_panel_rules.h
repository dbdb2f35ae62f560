// The rules of the window panel that need no window: how wide the tabs are, where the panel and
// the colour strip go for each position setting, and the colours stored as 0x00BBGGRR numbers.
#pragma once

#include <QColor>
#include <QtGlobal>

#include <optional>

namespace app {

enum class PanelSide
{
    Bottom,
    Top,
    Left,
    Right
};

enum class TabStyle
{
    RoundCorners,
    BackSlant,
    SingleSlant,
    DoubleSlant,
    CutCorners
};

// Where the panel (Panel1) and the colour strip (Panel2) stand and how its tabs are sized.
// Tab sizes are on-screen sizes: tabWidth along x, tabHeight along y; 0 fits the text.
struct PanelLayout
{
    bool visible = true;
    PanelSide panelSide = PanelSide::Bottom;
    PanelSide stripSide = PanelSide::Top;
    bool verticalText = false;
    int panelHeight = 35; // height of a top or bottom panel
    int panelWidth = 35;  // width of a left or right panel
    int tabHeight = 27;
    int tabWidth = 180;
    Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool reversedOrder = false;
    // Side panels with horizontal text cannot draw slanted tabs: such a style turns into cut
    // corners there; round corners stay.
    bool slantsBecomeCutCorners = false;
};

constexpr int kMinPanelHeight = 27;
constexpr int kMaxPanelHeight = 55;
constexpr quint32 kDefaultWindowColor = 0xAED7FF;

int ClampPanelHeight(int height);

// The layout after applying (position, text orientation, height, width). keptHeight is the
// PANELH the main window keeps; a position outside 0..3 changes only visibility and height.
PanelLayout LayoutWindowPanel(const PanelLayout &current, int position, int orientation, int height,
                              int width, int keptHeight);

// Tab width on a top or bottom panel: the screen shared by five tabs up to four tabs, then by
// ever more so that the tabs still fit: 6 for 5..7, 7 for 8..9, 9 for 10..14, 11 for 15..19,
// 13 from 20 on.
int TabWidthFor(int screenWidth, int tabCount);

// PANELVIEW to a tab style; nothing for an unknown value (the style then stays).
std::optional<TabStyle> TabStyleFor(int panelView);

// A colour stored as 0x00BBGGRR.
QColor ColorFromBgr(quint32 bgr);

// The panel's colour: COLORWIN, or 0xAED7FF (a light orange) when it is 0.
QColor PanelColor(quint32 colorWin);

} // namespace app
