#include "app/program_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {

namespace {

// The splash window's colours on a rounded square, with the program's initial.
QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(0, 0, size, size).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, size * 0.2, size * 0.2);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    fill.setColorAt(1, QColor(0x0b, 0x22, 0x45));
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(0xAE, 0xD7, 0xFF), std::max(1.0, size / 24.0)));
    p.drawPath(shape);
    // The letter М drawn as lines, so it looks the same whatever fonts are installed.
    const double m = size * 0.24;
    const double top = size * 0.26;
    const double bottom = size * 0.76;
    QPen pen(Qt::white, std::max(1.5, size * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF letter[] = {
        {m, bottom}, {m, top}, {size / 2.0, size * 0.58}, {size - m, top}, {size - m, bottom}};
    p.drawPolyline(letter, 5);
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 22, 24, 32, 48, 64, 128})
            i.addPixmap(drawIcon(size));
        return i;
    }();
    return icon;
}

} // namespace app
