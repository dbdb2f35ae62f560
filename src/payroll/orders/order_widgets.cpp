/*
 * Builds small Qt pieces for the order and staff windows and hands each back as a raw pointer,
 * which the caller must place in a window or layout that then owns it.
 */
#include "payroll/orders/order_widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace payroll {

QPushButton *NamedButton(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QTableWidget *RowGrid(const QStringList &columns, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(columns.size()), parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setHorizontalHeaderLabels(columns);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the grid's font: a font 16 pixels high gives rows of 20, and the fixed
    // mode set above keeps the user from dragging them.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setWordWrap(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

QHBoxLayout *FromToRow(QWidget *from, QWidget *to)
{
    // The row and its two labels have no parent yet; they get one when the row joins a window's
    // layout.
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("от")));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("до")));
    row->addWidget(to);
    row->addStretch(1);
    return row;
}

} // namespace payroll
