#include "lists/window/fixed_columns.h"

#include "gui/title_header.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace lists {

namespace {
// Pixels of the other columns a grid must show beside the kept ones for them to stay in place.
constexpr int kLeftForTheRest = 100;
} // namespace

FixedColumns::FixedColumns(QTableView *grid, gui::TitleHeader *titles)
    : QTableView(grid), grid_(grid), gridTitles_(titles), titles_(new gui::TitleHeader(this))
{
    setObjectName(QStringLiteral("FixedColumns"));
    setHorizontalHeader(titles_);
    titles_->setSectionResizeMode(QHeaderView::Fixed);
    titles_->setMinimumSectionSize(titles->minimumSectionSize());
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFrameShape(QFrame::NoFrame);
    grid->viewport()->stackUnder(this);
    hide();

    // Up and down together, whichever of the two scrolls.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(titles, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < count_) {
            setColumnWidth(section, size);
            relayout();
        }
    });
    connect(titles, &gui::TitleHeader::highlightedChanged, titles_,
            &gui::TitleHeader::setHighlighted);
    connect(titles_, &QHeaderView::sectionClicked, titles, &QHeaderView::sectionClicked);
    connect(this, &QTableView::doubleClicked, grid, &QTableView::doubleClicked);
    connect(this, &QWidget::customContextMenuRequested, grid, &QWidget::customContextMenuRequested);
    // The viewport is resized after the grid itself: its size decides whether columns are kept.
    grid->viewport()->installEventFilter(this);
}

void FixedColumns::attach(int count)
{
    count_ = grid_->model() ? std::min(count, grid_->model()->columnCount()) : 0;
    if (count_ <= 0) {
        hide();
        return;
    }
    if (model() != grid_->model())
        setModel(grid_->model());
    if (selectionModel() != grid_->selectionModel()) {
        setSelectionModel(grid_->selectionModel());
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FixedColumns::uncover);
    }
    setSelectionBehavior(grid_->selectionBehavior());
    setSelectionMode(grid_->selectionMode());
    setVerticalScrollMode(grid_->verticalScrollMode());
    // Sideways by pixels, so that a cell can be brought out exactly from under the kept columns.
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFont(grid_->font());
    setPalette(grid_->palette());
    setStyleSheet(grid_->styleSheet());
    verticalHeader()->setDefaultSectionSize(grid_->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < model()->columnCount(); ++c) {
        setColumnHidden(c, c >= count_);
        if (c < count_)
            setColumnWidth(c, grid_->columnWidth(c));
    }
    titles_->setHighlighted(gridTitles_->highlighted());
    relayout();
}

// Over the grid's left edge, as wide as the kept columns and as high as titles and rows. A grid
// too narrow to show some of the other columns beside them keeps nothing: they scroll as usual.
void FixedColumns::relayout()
{
    int width = 0;
    for (int c = 0; c < count_; ++c)
        width += grid_->columnWidth(c);
    if (count_ <= 0 || width + kLeftForTheRest > grid_->viewport()->width()) {
        hide();
        return;
    }
    const int frame = grid_->frameWidth();
    titles_->setFixedHeight(grid_->horizontalHeader()->height());
    setGeometry(frame, frame, width,
                grid_->viewport()->height() + grid_->horizontalHeader()->height());
    verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
    show();
}

// A current cell right of the kept columns that lies under them scrolls out from under them.
void FixedColumns::uncover(const QModelIndex &current)
{
    if (count_ <= 0 || isHidden() || !current.isValid() || current.column() < count_)
        return;
    const int hidden = width() - grid_->visualRect(current).left();
    if (hidden > 0) {
        QScrollBar *bar = grid_->horizontalScrollBar();
        bar->setValue(bar->value() - hidden);
    }
}

bool FixedColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && count_ > 0 &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        relayout();
    return QTableView::eventFilter(watched, event);
}

// A click chooses the row as in the grid, and the keys stay with the grid.
void FixedColumns::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    grid_->setFocus();
}

} // namespace lists
