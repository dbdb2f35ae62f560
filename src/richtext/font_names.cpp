#include "richtext/font_names.h"

#include <QFont>

namespace richtext {

const std::vector<FontStandIn> &FontStandIns()
{
    static const std::vector<FontStandIn> standIns{
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    return standIns;
}

void MapStoredFontNames()
{
    // A substitution replaces the name before the font is looked up, so fontconfig's own choice
    // for the name (whatever the machine has installed) never comes into it.
    for (const FontStandIn &s : FontStandIns())
        QFont::insertSubstitution(s.stored, s.installed);
}

} // namespace richtext
