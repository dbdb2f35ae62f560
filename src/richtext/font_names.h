// Documents, reports and forms name the fonts of the system they were made on: Times New Roman,
// Arial, Courier New. Their metric-compatible free counterparts (the Liberation fonts, which the
// program's packages install) stand in for them by name, so a line wraps and a page breaks at
// the same place on every machine, whatever other fonts it has.
#pragma once

#include <QString>

#include <vector>

namespace richtext {

struct FontStandIn
{
    QString stored;    // the name as documents store it
    QString installed; // the family that draws it
};

const std::vector<FontStandIn> &FontStandIns();

// Makes every QFont of a stored name use its stand-in; call once, after the application object
// exists and before any document is laid out.
void MapStoredFontNames();

} // namespace richtext
