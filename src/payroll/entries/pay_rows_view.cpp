/*
 * Makes the shared widgets for a list of pay rows: a read-only grid, its toolbar and the totals
 * panel beneath, and turns bare keys into row actions. BuildPayRowsFrame stacks the three in the
 * window's layout, taking the grid from NewPayRowsGrid and the panel from NewTotalsView.
 * SetPayColumnWidths has to wait until the grid has its model, because without one there are no
 * columns to size. KeepTotalsWhole has to wait until the panel's document is filled, because it
 * measures that content.
 */
#include "payroll/entries/pay_rows_view.h"

#include "richtext/document_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace payroll {

namespace {

// The highlighted cell keeps the grid's own selection look: no colour rule reaches it.
class HighlightKeepsItsLook : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it copies the model's font, background and text colour
    // into the option. For a selected cell these three are then replaced by the widget's own,
    // while the text and alignment from the model stay.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) {
            option->font = option->widget ? option->widget->font() : QApplication::font();
            option->backgroundBrush = QBrush();
            option->palette = option->widget ? option->widget->palette() : QApplication::palette();
        }
    }
};

} // namespace

QTableView *NewPayRowsGrid(QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("RxDBGrid1"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    // A view takes no ownership of its delegate, so the grid is made its parent and deletes it.
    grid->setItemDelegate(new HighlightKeepsItsLook(grid));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return grid;
}

void SetPayColumnWidths(QTableView *grid, const std::vector<EntryColumn> &columns)
{
    const int x = grid->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    for (size_t c = 0; c < columns.size(); ++c) {
        const EntryColumn &col = columns[c];
        // With `pixels` unset, a titleSpi of 10 and an "X" 8 pixels wide give 10 * 8 + 8 = 88
        // pixels. At zero or below the column keeps its present width as the starting point for
        // the two minimums below.
        if (col.titleSpi > 0)
            grid->setColumnWidth(int(c), col.pixels ? col.titleSpi : col.titleSpi * x + 8);
        // The title shows whole whatever width the dictionary gives.
        grid->setColumnWidth(int(c), std::max(grid->columnWidth(int(c)),
                                              grid->horizontalHeader()->sectionSizeHint(int(c))));
        // A month is short and fixed: its column shows it whole whatever the font.
        if (col.display == EntryColumn::Display::Month)
            grid->setColumnWidth(
                int(c),
                std::max(grid->columnWidth(int(c)),
                         grid->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 12));
    }
}

MessageAt BelowGridRow(QTableView *grid, int row)
{
    // A row of -1, meaning no current row, is treated as the first.
    row = std::max(row, 0);
    // The row's position is counted from the viewport, which starts under the header, so the
    // viewport's own offset is added to get grid coordinates. A row at 40, 20 high, under a 24
    // pixel header ends at 84, and -84 is handed over.
    const int bottom =
        grid->rowViewportPosition(row) + grid->rowHeight(row) + grid->viewport()->y();
    return {grid, 20, -bottom};
}

QToolButton *AddToolButton(QToolBar *bar, const char *name, const QString &text,
                           const QString &hint, const QIcon &icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
}

GridKey GridKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Del or Shift+F2 thus asks for nothing, and dispatchGridKey reports such a key as not
    // handled.
    if (modifiers != Qt::NoModifier)
        return GridKey::None;
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_Insert:
        return GridKey::New;
    case Qt::Key_F4:
        return GridKey::Edit;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return GridKey::Enter;
    case Qt::Key_F8:
    case Qt::Key_Delete:
        return GridKey::Delete;
    default:
        return GridKey::None;
    }
}

PayRowsFrame BuildPayRowsFrame(QWidget *window, richtext::Document *totals)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    PayRowsFrame f;
    f.bar = new QToolBar(window);
    f.bar->setObjectName(QStringLiteral("PanelTop"));
    f.bar->setIconSize(QSize(20, 20));
    layout->addWidget(f.bar);
    f.grid = NewPayRowsGrid(window);
    // Only the grid has a stretch factor, so it takes the spare height while the panel stays at
    // its fixed one.
    layout->addWidget(f.grid, 1);
    f.rv = NewTotalsView(window, totals);
    layout->addWidget(f.rv);
    return f;
}

richtext::DocumentView *NewTotalsView(QWidget *parent, richtext::Document *document)
{
    auto *rv = new richtext::DocumentView(parent);
    rv->setObjectName(QStringLiteral("rv"));
    rv->setRichDocument(document);
    QPalette face = rv->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    rv->setPalette(face);
    rv->setFixedHeight(56);
    rv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rv->setFocusPolicy(Qt::NoFocus);
    return rv;
}

void KeepTotalsWhole(QWidget *frame, richtext::DocumentView *rv)
{
    // Laid out on a copy as narrow as can be: what the table cannot give up is its least width.
    const std::unique_ptr<QTextDocument> probe(rv->document()->clone());
    // A width of 1 forces the layout down to what the content cannot go below, and the size read
    // next is that least width. Doing this on the shown document would disturb its layout.
    probe->setTextWidth(1);
    const int least = int(std::ceil(probe->size().width())) + 2 * rv->frameWidth();
    rv->setMinimumWidth(least);
    // The panel's new minimum must be set before this, since the frame's hint is built from it. A
    // hint of 640 against a width of 600 gives a lack of 40 and a frame 640 wide.
    const int lack = frame->minimumSizeHint().width() - frame->width();
    if (lack > 0)
        frame->resize(frame->width() + lack, frame->height());
}

} // namespace payroll
