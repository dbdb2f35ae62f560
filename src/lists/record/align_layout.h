// Panels, frames and rich-text areas of a form description may stick to a side of their
// container (Align: 1 top, 2 bottom, 3 left, 4 right, 5 the rest). This layout places only
// those: the top ones from the top down in their order, then the bottom ones from the bottom
// up, the left and right ones in the height that is left, and the client ones in what remains;
// each keeps its stored height (top, bottom) or width (left, right). The container's other
// controls keep their stored places.
#pragma once

#include <QLayout>
#include <QList>

namespace lists {

class AlignLayout : public QLayout
{
public:
    using QLayout::QLayout;
    ~AlignLayout() override;

    // The alignment codes a control may stick to; any other code is none.
    static bool isAligned(int align) { return align >= 1 && align <= 5; }

    // `stored` is the control's size from the description.
    void addAligned(QWidget *widget, int align, const QSize &stored);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Entry
    {
        QLayoutItem *item;
        int align;
        QSize size;
    };
    QList<Entry> entries_;
};

} // namespace lists
