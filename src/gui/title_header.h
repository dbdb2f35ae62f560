// The column titles of a list grid: centred, clickable, and one of them highlighted (the active
// search key of a list, the sort column of a reference book: cyan background, red bold text). Drawn
// here because styles may ignore a header's background roles.
#pragma once

#include <QHeaderView>

namespace gui {

class TitleHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TitleHeader(QWidget *parent = nullptr);

    // -1: none.
    void setHighlighted(int section);
    int highlighted() const { return highlighted_; }

signals:
    // A second header over the same columns (a grid's fixed columns) shows the same title.
    void highlightedChanged(int section);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int highlighted_ = -1;
};

} // namespace gui
