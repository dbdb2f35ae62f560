#include "gui/button_edit.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

namespace gui {

ButtonEdit::ButtonEdit(QWidget *parent) : MaskedEdit(parent)
{
    button_ = addAction(findGlyph(), QLineEdit::TrailingPosition);
    connect(button_, &QAction::triggered, this, &ButtonEdit::buttonClicked);
}

void ButtonEdit::setButtonVisible(bool visible)
{
    button_->setVisible(visible);
}

bool ButtonEdit::isButtonVisible() const
{
    return button_->isVisible();
}

void ButtonEdit::setButtonIcon(const QIcon &icon)
{
    button_->setIcon(icon);
}

QIcon ButtonEdit::findGlyph()
{
    // Drawn rather than taken from the desktop's theme, which may have no such icon.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
    p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pixmap);
}

} // namespace gui
