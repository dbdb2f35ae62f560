#include "gui/title_header.h"

#include <QPainter>

namespace gui {

TitleHeader::TitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void TitleHeader::setHighlighted(int section)
{
    if (section == highlighted_)
        return;
    const int old = highlighted_;
    highlighted_ = section;
    if (old >= 0)
        updateSection(old);
    if (section >= 0)
        updateSection(section);
    emit highlightedChanged(section);
}

void TitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex != highlighted_) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    painter->fillRect(rect, QColor(0, 255, 255));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(Qt::red);
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, text);
    painter->restore();
}

} // namespace gui
