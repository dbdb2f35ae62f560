// The list window's Delete: the rules live in RowDelete; here the callout is placed at the
// delete button so that it points at the current row.
#include "lists/window/list_delete.h"
#include "lists/window/list_window.h"

#include "gui/window_host.h"

#include <QTableView>
#include <QToolButton>

namespace lists {

void ListWindow::SbDeleteClick()
{
    if (!opened_ || model_->RowCount() == 0)
        return;
    postPendingEdit();
    QToolButton *at = button(QStringLiteral("SbDelete"));
    // The callout stands at the button, 50 to the right, and reaches down to the middle of the
    // current row (the offset runs upwards, hence negative).
    int dy = 0;
    const int row = model_->currentRow();
    if (at && row >= 0) {
        const QRect cell = grid_->visualRect(model_->index(row, 0));
        const QPoint middle = grid_->viewport()->mapTo(this, cell.center());
        dy = -(middle.y() - at->mapTo(this, QPoint(0, 0)).y());
    }
    RowDelete remover(*host_.dataModule(), host_.messenger(), *model_);
    if (remover.run(commandRow(), at, 50, dy))
        ShowTotals();
    UpdateButtons();
}

} // namespace lists
