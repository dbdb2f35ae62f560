#include "gui/stored_look.h"

#include "richtext/font_names.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace gui {
namespace {

// System colour n (0..30) shown through the palette role nearest in meaning.
constexpr std::array<QPalette::ColorRole, 31> kSystemRoles{
    QPalette::Midlight,        // 0 scroll bar
    QPalette::Dark,            // 1 desktop
    QPalette::Highlight,       // 2 active caption
    QPalette::Mid,             // 3 inactive caption
    QPalette::Window,          // 4 menu
    QPalette::Base,            // 5 window
    QPalette::Shadow,          // 6 window frame
    QPalette::WindowText,      // 7 menu text
    QPalette::WindowText,      // 8 window text
    QPalette::HighlightedText, // 9 caption text
    QPalette::Button,          // 10 active border
    QPalette::Button,          // 11 inactive border
    QPalette::Dark,            // 12 application workspace
    QPalette::Highlight,       // 13 highlight
    QPalette::HighlightedText, // 14 highlighted text
    QPalette::Button,          // 15 button face
    QPalette::Dark,            // 16 button shadow
    QPalette::PlaceholderText, // 17 grey text
    QPalette::ButtonText,      // 18 button text
    QPalette::WindowText,      // 19 inactive caption text
    QPalette::Light,           // 20 button highlight
    QPalette::Shadow,          // 21 3-D dark shadow
    QPalette::Midlight,        // 22 3-D light
    QPalette::ToolTipText,     // 23 info text
    QPalette::ToolTipBase,     // 24 info background
    QPalette::Button,          // 25 (no such colour)
    QPalette::Link,            // 26 hot-tracked item
    QPalette::Highlight,       // 27 active caption gradient
    QPalette::Mid,             // 28 inactive caption gradient
    QPalette::Highlight,       // 29 menu highlight
    QPalette::Window,          // 30 menu bar
};

// Stored geometry was laid out at 96 dots per inch.
constexpr double kStoredDpi = 96.0;
constexpr int kDefaultPoints = 8;
constexpr int kLargestPoints = 1000; // a damaged size stays drawable

bool isReferenceFont(const QString &name)
{
    return name.isEmpty() || name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0;
}

QString familyFor(const QString &name)
{
    for (const richtext::FontStandIn &s : richtext::FontStandIns())
        if (s.stored.compare(name, Qt::CaseInsensitive) == 0)
            return s.installed;
    return name;
}

} // namespace

StoredColor StoredColor::fromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return StoredColor(rgb.red() | rgb.green() << 8 | rgb.blue() << 16);
}

std::optional<QPalette::ColorRole> StoredColor::role() const
{
    const int n = stored_ & 0xFF;
    if (!isSystem() || n >= int(kSystemRoles.size()))
        return std::nullopt;
    return kSystemRoles[size_t(n)];
}

QColor StoredColor::color(const QPalette &palette) const
{
    if (isSystem()) {
        const std::optional<QPalette::ColorRole> r = role();
        return r ? palette.color(QPalette::Active, *r) : QColor(Qt::black);
    }
    return QColor(stored_ & 0xFF, stored_ >> 8 & 0xFF, stored_ >> 16 & 0xFF);
}

QFont StoredFont(const QString &name, int points, bool bold, bool italic, bool underline,
                 bool strikeOut)
{
    const QString stored = name.trimmed();
    QFont font;
    if (isReferenceFont(stored)) {
        font = QGuiApplication::font();
        font.setStyleHint(QFont::SansSerif);
    } else {
        font = QFont(familyFor(stored));
    }
    const int size = points > 0 ? std::min(points, kLargestPoints) : kDefaultPoints;
    font.setPixelSize(int(std::lround(size * kStoredDpi / 72.0)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

QFont RuleFont(const data::ColorRule &rule)
{
    return StoredFont(rule.fontName, rule.size, rule.bold, rule.italic, rule.underline,
                      rule.strikeOut);
}

} // namespace gui
