// The stored font names are drawn in their metric-compatible stand-ins, whatever other fonts the
// machine has (fontconfig would otherwise pick, say, Nimbus Sans for Arial where the URW fonts
// are installed, and pages would break elsewhere).
#include "richtext/font_names.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace richtext;

TEST(FontNames, StoredNamesAreDrawnInTheirStandIns)
{
    MapStoredFontNames();
    for (const FontStandIn &s : FontStandIns()) {
        QFont stored(s.stored);
        stored.setPointSize(10);
        QFont installed(s.installed);
        installed.setPointSize(10);
        EXPECT_EQ(QFontInfo(stored).family(), s.installed) << s.stored.toStdString();
        const QString text = QStringLiteral("Итого начислено 12345.67");
        EXPECT_DOUBLE_EQ(QFontMetricsF(stored).horizontalAdvance(text),
                         QFontMetricsF(installed).horizontalAdvance(text))
            << s.stored.toStdString();
    }
}
