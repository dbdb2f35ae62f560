// Stored colours and fonts on the screen. List layouts, colour rules and form descriptions keep
// colours as 32-bit numbers made on Windows: 0x00BBGGRR for an RGB colour and 0xFF0000nn (a
// negative number) for system colour nn (button face 15, window text 8 ...), and fonts as a
// Windows font name and a size in points, their geometry laid out for "MS Sans Serif" 8 at 96
// dpi. The list window, the record window, the form designer and the payroll windows paint
// with these; the stored values are never rewritten by showing them.
#pragma once

#include "data/color_rules.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

namespace gui {

// A colour as stored. It is carried as its number, so a colour read and written back unchanged
// is the same number (a system colour stays a system colour); only a colour the user picks
// becomes a new RGB number.
class StoredColor
{
public:
    explicit StoredColor(int stored) : stored_(stored) {}
    // The RGB number of a picked colour (its alpha dropped).
    static StoredColor fromColor(const QColor &color);

    int stored() const { return stored_; }
    // System colours: the negative numbers; their number is the low byte.
    bool isSystem() const { return stored_ < 0; }
    // The palette role a system colour 0..30 is shown with; none for an RGB colour or another
    // system number.
    std::optional<QPalette::ColorRole> role() const;
    // What the colour looks like: a system colour through the palette (an unknown one black,
    // as Windows shows it), an RGB colour as it is.
    QColor color(const QPalette &palette) const;

private:
    int stored_;
};

// The font of a stored name and size in points (0 or less: 8, held to 1000). "MS Sans Serif" and an
// empty name are the application's default sans-serif font; Times New Roman, Arial and Courier New
// their stand-ins (richtext/font_names.h); any other name is asked for as it stands. The size
// is the pixel size the points had at 96 dpi (8 points: 11 pixels), so stored geometry fits.
QFont StoredFont(const QString &name, int points, bool bold = false, bool italic = false,
                 bool underline = false, bool strikeOut = false);
// The font of a colour rule.
QFont RuleFont(const data::ColorRule &rule);

} // namespace gui
