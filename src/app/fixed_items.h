// What the operator's level and rights do to the fixed menu items and toolbar buttons of the
// main window, and the menu font sizes kept per operator in FORMS.
#pragma once

#include "data/user_info.h"

#include <QString>

#include <map>

namespace app {

struct ItemState
{
    bool visible = true;
    bool enabled = true;
    bool operator==(const ItemState &) const = default;
};

// The state of every governed item or button by its component name ("EditOtItem", "SbVop",
// "RasItem", "RzSpacer4" ...). Items not in the map are not governed: visible and enabled.
std::map<QString, ItemState> FixedItemRules(const data::UserInfo &user);

// The six sizes of a PARMS text (of the operator's FORMS row of kind "SR") ("SizeMainMenu=10,
// SizeSelfMenu=9, ..."); a missing or empty value keeps 8.
std::array<int, data::kMenuSizeCount> MenuSizesFromParms(const QString &parms);

} // namespace app
