// The widgets a list of pay rows is shown with, shared by the pay-month entries and the
// employee archive's two windows: the grid (whole rows selected, its highlight keeping the
// grid's own look over any colour rule), its column widths, the toolbar's buttons and the
// totals panel under it.
#pragma once

#include "payroll/entries/entries_model.h"
#include "payroll/entries/pay_entries.h"

#include <QString>
#include <Qt>

#include <vector>

class QIcon;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

namespace richtext {
class Document;
class DocumentView;
} // namespace richtext

namespace payroll {

// The grid "RxDBGrid1", read-only, without row headers.
QTableView *NewPayRowsGrid(QWidget *parent);
// A column with a width of its own: its pixels, or that many letters "X" of the grid's font.
// No column is narrower than its title, nor a month column than its text.
void SetPayColumnWidths(QTableView *grid, const std::vector<EntryColumn> &columns);
// Where a message about the grid's row points: just below it.
MessageAt BelowGridRow(QTableView *grid, int row);

// A toolbar button: the text beside the icon, or the icon alone when the text is empty.
QToolButton *AddToolButton(QToolBar *bar, const char *name, const QString &text,
                           const QString &hint, const QIcon &icon);

// What a key pressed in a list of rows asks for (without modifiers): F2 or Ins a new row, F4
// an edit, Enter the row opened (the window decides what that is), F8 or Del a delete.
enum class GridKey
{
    None,
    New,
    Edit,
    Enter,
    Delete,
};
GridKey GridKeyOf(int key, Qt::KeyboardModifiers modifiers);

// The body of a window that lists pay rows and nothing else: the toolbar "PanelTop", the grid
// and the totals panel under it, laid out in the window.
struct PayRowsFrame
{
    QToolBar *bar = nullptr;
    QTableView *grid = nullptr;
    richtext::DocumentView *rv = nullptr;
};
PayRowsFrame BuildPayRowsFrame(QWidget *window, richtext::Document *totals);

// The panel "rv": a view of the panel's document in the colour of buttons, two rows high,
// never focused.
richtext::DocumentView *NewTotalsView(QWidget *parent, richtext::Document *document);
// Widens `frame` (the window, or its frame in the window area) as far as the panel needs to
// show its table whole: the heading is never broken, so a long name would otherwise push the
// figures out of sight. Never narrows it; the panel keeps that width as its least.
void KeepTotalsWhole(QWidget *frame, richtext::DocumentView *rv);

} // namespace payroll
