#include "lists/model/list_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace lists {

namespace {

constexpr int kSide = 16;

// A folder: its tab and body; an open one has its front flap tilted.
void drawFolder(QPainter &p, bool open)
{
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 3, 6, 2);
    if (!open) {
        p.drawRect(1, 5, 13, 9);
        return;
    }
    p.drawRect(1, 5, 12, 9);
    QPainterPath flap;
    flap.moveTo(3, 8);
    flap.lineTo(15, 8);
    flap.lineTo(13, 14);
    flap.lineTo(1, 14);
    flap.closeSubpath();
    p.setBrush(QColor(255, 225, 120));
    p.drawPath(flap);
}

// A round sign: plus for an accrual, minus for a deduction.
void drawSign(QPainter &p, bool plus)
{
    const QColor colour = plus ? QColor(0, 128, 0) : QColor(176, 0, 0);
    p.setPen(colour.darker(130));
    p.setBrush(colour);
    p.drawEllipse(2, 2, 12, 12);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(5, 8, 11, 8);
    if (plus)
        p.drawLine(8, 5, 8, 11);
}

QIcon draw(int number)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (number <= kDeductionIcon)
        drawSign(p, number == kAccrualIcon);
    else
        drawFolder(p, number == kOpenGroupIcon);
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon ListIcon(int number)
{
    if (number < kAccrualIcon || number > kOpenGroupIcon)
        return {};
    static const std::array<QIcon, 4> icons{draw(0), draw(1), draw(2), draw(3)};
    return icons[size_t(number)];
}

} // namespace lists
