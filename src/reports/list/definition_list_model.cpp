/*
 * Presents the rows of a DefinitionList to a Qt view as a flat table, with small icons painted in
 * code. Nothing is cached here: cells are read from the list's vector when the view asks, so the
 * list has to change first and reload() has to follow. The reset makes the view forget its current
 * row, which the window then sets again from the list.
 */
#include "reports/list/definition_list_model.h"

#include "reports/list/definition_list.h"

#include "data/display_texts.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace reports {

namespace {

// A closed folder: the group rows.
QIcon groupIcon()
{
    // Painted on the first call and kept: a pixmap needs the running GUI application, so it cannot
    // be built at namespace scope.
    static const QIcon icon = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QColor(0x9a, 0x6d, 0x10));
        g.setBrush(QColor(0xf4, 0xc8, 0x4a));
        // The tab goes first and the body over it: the tab spans y 3.5 to 6.5, the body starts at
        // 5.5 and hides its lower edge.
        g.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
        g.drawRoundedRect(QRectF(1.5, 5.5, 13, 8.5), 1, 1);
        return QIcon(p);
    }();
    return icon;
}

// An arrow bending up and to the left: the row that leads back to the top level.
QIcon backIcon()
{
    static const QIcon icon = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0x20, 0x60, 0xb0), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        g.setPen(pen);
        QPainterPath bend;
        bend.moveTo(13, 14);
        bend.lineTo(13, 7);
        bend.lineTo(4, 7);
        g.drawPath(bend);
        // The tip (3.5, 7) lies on the shaft's height, half a pixel beyond its end at x 4.
        QPainterPath head;
        head.moveTo(7, 3.5);
        head.lineTo(3.5, 7);
        head.lineTo(7, 10.5);
        g.drawPath(head);
        return QIcon(p);
    }();
    return icon;
}

} // namespace

DefinitionListModel::DefinitionListModel(const DefinitionList &list, QObject *parent)
    : QAbstractTableModel(parent), list_(list)
{
}

void DefinitionListModel::reload()
{
    // The pair encloses no change because the list has already replaced its rows.
    beginResetModel();
    endResetModel();
}

int DefinitionListModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children; only the invalid root index has rows.
    return parent.isValid() ? 0 : int(list_.rows().size());
}

int DefinitionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DefinitionListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the live vector, which may have become shorter than the view
    // remembers.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ListRow &row = list_.rows()[size_t(index.row())];
    if (role == Qt::DecorationRole && index.column() == IconColumn) {
        if (IsGroupRow(row))
            return groupIcon();
        if (IsBackRow(row))
            return backIcon();
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == NppColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::TextAlignmentRole && index.column() == MenuColumn)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NppColumn:
        // Record 0 means a row without a MASSOT record, so its number stays blank instead of
        // showing 0.
        return row.recNo == 0 ? QString() : QString::number(row.NPP);
    case NameColumn:
        return row.NAMEOT;
    case TypeColumn:
        return RowTypeText(row);
    case MenuColumn:
        return row.recNo == 0 ? QString() : data::TableGetText(row.MAIN_MENU);
    default:
        return {};
    }
}

QVariant DefinitionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NppColumn:
        return QStringLiteral("N п/п");
    case NameColumn:
        return QStringLiteral("Наименование");
    case TypeColumn:
        return QStringLiteral("Тип");
    case MenuColumn:
        return QStringLiteral("Меню");
    default:
        return QString();
    }
}

} // namespace reports
