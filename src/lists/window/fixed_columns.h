// The leading columns of a grid kept in place while it scrolls sideways. Qt's table view has no
// frozen columns, so a second view over the same model and selection is laid over the grid's
// left edge, showing only those columns: it scrolls up and down with the grid, its current row
// is the grid's, and a click, a double click, a title click or the context menu on it act as on
// the grid. It never takes the focus nor edits: the columns it shows are read-only. It paints
// with a delegate of its own: a view connects to its delegate's commitData, so one shared with
// the grid would hand the grid's cell editors to this view as well.
#pragma once

#include <QTableView>

namespace gui {
class TitleHeader;
}

namespace lists {

class FixedColumns : public QTableView
{
    Q_OBJECT
public:
    // `titles` is the grid's header; the view lives over the grid as its child.
    FixedColumns(QTableView *grid, gui::TitleHeader *titles);

    // Takes the grid's model, selection and look again (after the grid got its model)
    // and keeps the first `count` columns in place; 0 hides the view.
    void attach(int count);
    int count() const { return count_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void relayout();
    void uncover(const QModelIndex &current);

    QTableView *grid_;
    gui::TitleHeader *gridTitles_;
    gui::TitleHeader *titles_;
    int count_ = 0;
};

} // namespace lists
