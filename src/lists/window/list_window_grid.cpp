// The timesheet grid's own behaviour in the list window: the kept (fixed) columns, group rows
// selected whole, and the bulk fill of the selected column's field.
#include "lists/window/fixed_columns.h"
#include "lists/window/list_window.h"
#include "lists/window/timesheet_fill_window.h"

#include <QTableView>

namespace lists {

namespace {

// The leading run of kept columns; the code column before them stays with them.
int keptColumns(const std::vector<ColumnPlan> &plans)
{
    int n = 0;
    while (n < int(plans.size()) &&
           (plans[size_t(n)].fixed || plans[size_t(n)].display == CellDisplay::Code))
        ++n;
    while (n > 0 && !plans[size_t(n - 1)].fixed) // a code column alone is not kept
        --n;
    return n;
}

} // namespace

void ListWindow::attachFixedColumns()
{
    fixed_->attach(model_->editable() ? keptColumns(model_->columnPlans()) : 0);
}

// In the timesheet a group row is chosen whole (it holds no cells to type into); other rows
// select single cells.
void ListWindow::followRowKind(int row)
{
    if (!model_->editable() || row < 0)
        return;
    const bool group = model_->data(model_->index(row, 0), ListModel::GroupRowRole).toBool();
    const auto behaviour = group ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    grid_->setSelectionBehavior(behaviour);
    fixed_->setSelectionBehavior(behaviour);
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid())
        grid_->selectionModel()->select(
            current, QItemSelectionModel::ClearAndSelect |
                         (group ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

void ListWindow::SbInitTabClick()
{
    if (!opened_ || !model_->editable())
        return;
    postPendingEdit();
    const QModelIndex current = grid_->currentIndex();
    const auto &plans = model_->columnPlans();
    if (!current.isValid() || current.column() >= int(plans.size()))
        return;
    const ColumnPlan &column = plans[size_t(current.column())];
    TimesheetFillWindow::Execute(host_, column.field, column.readOnly);
}

} // namespace lists
