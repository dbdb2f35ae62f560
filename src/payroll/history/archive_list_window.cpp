/*
 * Drives a window that lists archive pay rows with their totals. The constructor builds the
 * toolbar, grid and panel, and showOpened then attaches the model and shows the window. After that
 * showRows is the way to bring the screen in line with changed rows: it refreshes the model,
 * restores the current row and redraws the totals. Moves in the grid travel the other way, through
 * setCurrentRow and rowChanged, and keys pass from eventFilter to dispatchGridKey.
 */
#include "payroll/history/archive_list_window.h"

#include "payroll/entries/pay_rows_view.h"
#include "richtext/document.h"
#include "richtext/document_view.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>

namespace payroll {

ArchiveListWindow::ArchiveListWindow(const char *formId, gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(formId)), host_(host),
      totalsDoc_(std::make_unique<richtext::Document>(TotalsStyleSheet()))
{
    // The window is deleted once closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zararchiv.htm"));
    const PayRowsFrame frame = BuildPayRowsFrame(this, totalsDoc_.get());
    bar_ = frame.bar;
    grid_ = frame.grid;
    rv_ = frame.rv;
    grid_->installEventFilter(this);
}

ArchiveListWindow::~ArchiveListWindow()
{
    // The grid lets its model go before the model and the rows do.
    if (grid_)
        grid_->setModel(nullptr);
}

void ArchiveListWindow::showOpened(data::TDMform &dm, GridRows &rows,
                                   const std::vector<EntryColumn> &columns, const QString &caption)
{
    setWindowTitle(caption);
    model_ = std::make_unique<EntriesModel>(dm, rows, columns);
    grid_->setModel(model_.get());
    SetPayColumnWidths(grid_, columns);
    // The connection must follow setModel, which gives the grid a new selection model.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While showRows sets the current index itself, this signal must not be taken for
                // a move by the user.
                if (showing_ || !current.isValid())
                    return;
                setCurrentRow(current.row());
                rowChanged();
            });
    showRows();
    showInHost(host_);
    grid_->setFocus();
}

void ArchiveListWindow::showRows()
{
    if (!model_)
        return;
    showing_ = true;
    model_->refresh();
    const int row = currentRow();
    // A negative row means there is none to select.
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(row, 0));
    showing_ = false;
    ShowTotals();
    const bool any = model_->rowCount() > 0;
    for (QToolButton *b : rowButtons_)
        b->setEnabled(any);
}

// An archive window without a month to total leaves its panel empty.
void ArchiveListWindow::ShowTotals()
{
    const ArchiveTotals t = totals();
    if (!t.shown) {
        totalsDoc_->clear();
        return;
    }
    RenderPayTotals(*totalsDoc_, t.figures, t.heading, palette().color(QPalette::Button));
    // Inside the window area the subwindow sets this widget's size, so it is the one to widen.
    KeepTotalsWhole(subWindow() ? static_cast<QWidget *>(subWindow()) : this, rv_);
}

bool ArchiveListWindow::dispatchGridKey(GridKey key)
{
    switch (key) {
    case GridKey::New:
        newRow();
        return true;
    case GridKey::Edit:
        editRow();
        return true;
    case GridKey::Enter:
        openRow();
        return true;
    case GridKey::Delete:
        deleteRow();
        return true;
    case GridKey::None:
        break;
    }
    return false;
}

bool ArchiveListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == grid_) {
        auto *k = static_cast<QKeyEvent *>(event);
        // A handled key stops here and never reaches the grid's own key handling.
        if (dispatchGridKey(GridKeyOf(k->key(), k->modifiers())))
            return true;
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

bool ArchiveListWindow::enterMovesFocus(QWidget *focused) const
{
    // Enter in the grid opens the row, so it must not move the focus as well.
    return focused != grid_ && gui::ChildWindow::enterMovesFocus(focused);
}

} // namespace payroll
