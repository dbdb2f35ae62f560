#include "gui/flat_button.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace gui {

FlatButton::FlatButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), color_(palette().color(QPalette::Button)),
      borderColor_(palette().color(QPalette::WindowText)),
      downColor_(palette().color(QPalette::Button)),
      focusRectColor_(palette().color(QPalette::Button))
{
}

void FlatButton::setColor(const QColor &c)
{
    assign(color_, c);
}

void FlatButton::setBorderColor(const QColor &c)
{
    assign(borderColor_, c);
}

void FlatButton::setDownColor(const QColor &c)
{
    assign(downColor_, c);
}

void FlatButton::setFocusRectColor(const QColor &c)
{
    assign(focusRectColor_, c);
}

void FlatButton::setShape(Shape s)
{
    assign(shape_, s);
}

void FlatButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool enabled = isEnabled();
    const bool pressed = enabled && isDown();
    const bool focused = hasFocus();
    const bool round = shape_ == Shape::RoundRect;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    p.setRenderHint(QPainter::Antialiasing, round);
    p.setBrush(pressed ? downColor_ : color_);
    const bool thick = !round && focused && enabled;
    p.setPen(QPen(borderColor_, thick ? 2 : 1));
    if (round)
        p.drawRoundedRect(r, 4, 4);
    else
        p.drawRect(thick ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r);

    QRect textRect = fontMetrics().boundingRect(text());
    textRect.moveCenter(rect().center());
    if (pressed && round)
        textRect.translate(1, 1);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!enabled) {
        // Engraved: a light copy one pixel down and right under the dark one.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), Qt::AlignCenter, text());
        p.setPen(palette().color(QPalette::Dark));
    } else {
        p.setPen(palette().color(QPalette::ButtonText));
    }
    p.drawText(textRect, Qt::AlignCenter, text());

    if (enabled && (isDefault() || focused)) {
        p.setPen(QPen(focusRectColor_, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        if (round)
            p.drawRect(textRect.adjusted(-2, -2, 2, 2).translated(1, 0));
        else
            p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

} // namespace gui
