// The settings of a base that shape the window panel and the hints, as the settings table ZSETUP
// holds them. The start-up road reads them from the table; tests and main() fill them by hand.
#pragma once

#include <QtGlobal>

namespace app {

struct PanelSettings
{
    int PANELOR = 0;     // panel position: 0 bottom, 1 top, 2 left, 3 right, 9 no panel
    int PANELHV = 0;     // 1: vertical text on a left or right panel
    int PANELLEN = 0;    // tab width on a side panel with horizontal text; 0 means 150
    int PANELH = 0;      // height of a top or bottom panel, clamped to 27..55; 0 keeps the last
    int PANELVIEW = 0;   // tab style: 0 round corners, 1 back slant, 2 single slant, 3 double slant
    bool CORNERS = true; // soft corners
    bool COLORBUT = true;  // coloured tabs
    bool MSGBOLD = true;   // bold current tab
    bool TABDRAG = false;  // tabs can be dragged into another order
    quint32 COLORWIN = 0;  // panel colour as 0x00BBGGRR; 0 means 0xAED7FF
    int HINT = 0;          // 1 balloon hints, other values the standard hint window
    int CORNER = 0;        // corner of the balloon's pointer, 0..4
    quint32 COLORHINT = 0; // hint colour as 0x00BBGGRR; 0 means the system's tooltip colour
};

} // namespace app
