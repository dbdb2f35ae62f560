/*
 * Places widgets along the sides of a container, each one cutting its strip from the room the
 * earlier ones left. Entries carry an alignment code and a stored size, and setGeometry passes
 * over them once per code, so the code ranks before the order of adding. The size hints are zero,
 * so the layout asks for no space of its own.
 */
#include "lists/record/align_layout.h"

#include <QWidget>

namespace lists {

AlignLayout::~AlignLayout()
{
    // The layout owns its items, and takeAt hands that ownership over, so each is deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AlignLayout::addAligned(QWidget *widget, int align, const QSize &stored)
{
    addChildWidget(widget);
    entries_.append({new QWidgetItem(widget), align, stored});
    invalidate();
}

void AlignLayout::addItem(QLayoutItem *item)
{
    entries_.append({item, 5, item->sizeHint()});
}

int AlignLayout::count() const
{
    return int(entries_.size());
}

QLayoutItem *AlignLayout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem *AlignLayout::takeAt(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    return entries_.takeAt(index).item;
}

QSize AlignLayout::sizeHint() const
{
    // The container keeps the size the description gave it.
    return {0, 0};
}

QSize AlignLayout::minimumSize() const
{
    return {0, 0};
}

void AlignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QRect room = rect.marginsRemoved(contentsMargins());
    for (int align = 1; align <= 5; ++align) {
        for (const Entry &e : std::as_const(entries_)) {
            if (e.align != align)
                continue;
            QRect r = room;
            switch (align) {
            case 1:
                r.setHeight(std::min(e.size.height(), room.height()));
                // QRect's bottom() is the last row inside, hence the 1: a strip 30 high at top 0
                // ends at 29 and the room then starts at 30.
                room.setTop(r.bottom() + 1);
                break;
            case 2:
                r.setTop(room.bottom() + 1 - std::min(e.size.height(), room.height()));
                room.setBottom(r.top() - 1);
                break;
            case 3:
                r.setWidth(std::min(e.size.width(), room.width()));
                room.setLeft(r.right() + 1);
                break;
            case 4:
                r.setLeft(room.right() + 1 - std::min(e.size.width(), room.width()));
                room.setRight(r.left() - 1);
                break;
            default:
                break;
            }
            e.item->setGeometry(r);
        }
    }
}

} // namespace lists
