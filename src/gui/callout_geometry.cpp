#include "gui/callout_geometry.h"

#include <QPolygonF>

#include <algorithm>
#include <cstdlib>

namespace gui {

int MulDiv(int a, int b, int c)
{
    const long long n = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const long long q = (n >= 0) == (c >= 0) ? (std::llabs(n) + half) / std::llabs(c)
                                             : -((std::llabs(n) + half) / std::llabs(c));
    return static_cast<int>(q);
}

CalloutSpacing CalloutSpacingFor(int cx, int cy)
{
    CalloutSpacing s;
    s.marginX = MulDiv(cx, 8, 4);
    s.marginY = MulDiv(cy, 8, 8);
    s.spacingX = MulDiv(cx, 10, 4);
    s.spacingY = MulDiv(cy, 10, 8);
    s.minButtonWidth = MulDiv(cx, 50, 4);
    s.buttonHeight = MulDiv(cy, 14, 8);
    s.buttonGap = MulDiv(cx, 4, 4);
    return s;
}

CalloutBody LayoutCalloutBody(QSize textSize, bool hasIcon, int buttonCount, int buttonWidth,
                              const CalloutSpacing &s)
{
    int iconTextWidth = textSize.width();
    int iconTextHeight = textSize.height();
    if (hasIcon) {
        iconTextWidth += kCalloutIconSize + s.spacingX;
        iconTextHeight = std::max(iconTextHeight, kCalloutIconSize);
    }
    const int groupWidth =
        buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * s.buttonGap : 0;

    CalloutBody body;
    body.client = QSize(std::max(iconTextWidth, groupWidth) + 2 * s.marginX,
                        iconTextHeight + s.buttonHeight + s.spacingY + 2 * s.marginY);
    if (hasIcon)
        body.icon = QRect(s.marginX, s.marginY, kCalloutIconSize, kCalloutIconSize);
    body.text = QRect(QPoint(iconTextWidth - textSize.width() + s.marginX, s.marginY), textSize);
    int x = (body.client.width() - groupWidth) / 2;
    const int y = iconTextHeight + s.marginY + s.spacingY;
    for (int i = 0; i < buttonCount; ++i) {
        body.buttons.append(QRect(x, y, buttonWidth, s.buttonHeight));
        x += buttonWidth + s.buttonGap;
    }
    return body;
}

CalloutPlacement PlaceCallout(QSize body, std::optional<QPoint> tip, const QRect &screen,
                              const QRect &centreOn, int controlHeight)
{
    CalloutPlacement p;
    if (!tip) {
        QRect r(QPoint(0, 0), body);
        r.moveCenter(centreOn.center());
        // A window standing partly off the screen still gets its message whole on it.
        r.moveLeft(std::max(std::min(r.left(), screen.right() - r.width() + 1), screen.left()));
        r.moveTop(std::max(std::min(r.top(), screen.bottom() - r.height() + 1), screen.top()));
        p.window = r;
        p.tail = TailSide::None;
        return p;
    }
    const int height = body.height() + kCalloutTailLength;
    const int width = body.width();
    // The tip lies on the window's last row: top = y - height + 1.
    int top = tip->y() - height + 1;
    p.tail = TailSide::Bottom;
    if (top < screen.top()) {
        p.tail = TailSide::Top;
        top = tip->y() + std::max(controlHeight, 0);
    }
    top = std::min(top, screen.bottom() - height + 1);
    top = std::max(top, screen.top());

    int left = tip->x() - kCalloutTailOffset;
    left = std::min(left, screen.right() - width + 1);
    left = std::max(left, screen.left());
    // The tail keeps clear of the rounded corners.
    const int corner = kCalloutCornerEllipse / 2;
    const int maxTailX = std::max(corner, width - corner - kCalloutTailBase - 1);
    p.tailX = std::clamp(tip->x() - left, corner, maxTailX);
    p.window = QRect(left, top, width, height);
    return p;
}

QPainterPath CalloutOutline(QSize window, TailSide tail, int tailX)
{
    QRectF body(0, 0, window.width(), window.height());
    if (tail == TailSide::Bottom)
        body.setBottom(body.bottom() - kCalloutTailLength);
    else if (tail == TailSide::Top)
        body.setTop(body.top() + kCalloutTailLength);
    QPainterPath path;
    path.addRoundedRect(body, kCalloutCornerEllipse / 2.0, kCalloutCornerEllipse / 2.0);
    if (tail == TailSide::None)
        return path;
    // A right-angled tail, its vertical side at tailX and its base on the body's edge.
    QPolygonF triangle;
    const qreal x = body.left() + tailX;
    if (tail == TailSide::Bottom) {
        const qreal b = body.bottom() - 1;
        triangle << QPointF(x, b) << QPointF(x, b + kCalloutTailLength + 1)
                 << QPointF(x + kCalloutTailBase, b);
    } else {
        const qreal t = body.top() + 1;
        triangle << QPointF(x, t) << QPointF(x, t - kCalloutTailLength - 1)
                 << QPointF(x + kCalloutTailBase, t);
    }
    QPainterPath tailPath;
    tailPath.addPolygon(triangle);
    tailPath.closeSubpath();
    return path.united(tailPath);
}

} // namespace gui
