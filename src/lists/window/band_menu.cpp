#include "lists/window/band_menu.h"

#include <QLinearGradient>
#include <QPainter>

namespace lists {

BandMenu::BandMenu(const QString &caption, int band, int pointSize, QWidget *parent)
    : QMenu(parent), caption_(caption), band_(band), pointSize_(pointSize)
{
    setTitle(caption);
    // The items stand right of the band.
    setContentsMargins(band_, 0, 0, 0);
}

void BandMenu::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
    QPainter p(this);
    const QRect band(0, 0, band_, height());
    // Pure green at the bottom, where the caption begins, darkening to a quarter at the top.
    QLinearGradient g(band.bottomLeft(), band.topLeft());
    g.setColorAt(0, QColor(0, 255, 0));
    g.setColorAt(1, QColor(0, 64, 0));
    p.fillRect(band, g);
    // The program maps the stored name to its stand-in (richtext/font_names.h).
    QFont font(QStringLiteral("Courier New"), pointSize_, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.translate(0, height());
    p.rotate(-90);
    // Rotated: x runs up the band from its bottom, y across it.
    p.drawText(QRect(4, 0, height() - 8, band_), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

} // namespace lists
