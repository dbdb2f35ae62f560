#include "gui/tool_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace gui {

QIcon PageIcon(bool copy)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    if (copy)
        p.drawRect(QRectF(6.5, 1.5, 11, 14));
    p.drawRect(QRectF(2.5, 4.5, 11, 14));
    p.setPen(QPen(QColor(0, 150, 0), 2.4));
    p.drawLine(QPointF(8, 8), QPointF(8, 16));
    p.drawLine(QPointF(4, 12), QPointF(12, 12));
    return QIcon(pixmap);
}

QToolButton *ArrowButton(Qt::ArrowType arrow, const QString &name)
{
    auto *b = new QToolButton;
    b->setArrowType(arrow);
    b->setObjectName(name);
    b->setAutoRaise(true);
    return b;
}

} // namespace gui
