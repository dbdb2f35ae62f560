/*
 * Feeds a table view from a list of record numbers and keeps one current row as an index into that
 * list. Painting goes from a row to its record number and then to a cache that reads the book the
 * first time a record is asked for. Only reload() empties the cache, so a changed entry shows its
 * new text after a reload. Sorting and deleting both change the book first and then reload.
 */
#include "payroll/books/book_rows.h"

#include "common/messenger.h"

#include <algorithm>

namespace payroll {

BookRows::BookRows(ReferenceBook &book, QObject *parent) : QAbstractTableModel(parent), book_(book)
{
}

void BookRows::reload()
{
    // Taken before rows_ is replaced, because currentRecNo() looks the number up through the old
    // list.
    const uint32_t before = currentRecNo();
    const int beforeRow = current_;
    beginResetModel();
    rows_ = book_.rows();
    cache_.clear();
    endResetModel();
    int row = rowOf(before);
    // With the last of five rows deleted, index 4 is clamped to 3, the new last row. On the first
    // load -1 becomes 0.
    if (row < 0 && !rows_.empty())
        row = std::clamp(beforeRow, 0, int(rows_.size()) - 1);
    current_ = rows_.empty() ? -1 : row;
    emit countChanged(count());
    // Emitted even when the index is the same, since another record may now stand at it.
    emit currentRowChanged(current_);
}

bool BookRows::sortByColumn(int column)
{
    if (column == CodeColumn)
        book_.setOrder(BookOrder::Code);
    else if (column == NameColumn)
        book_.setOrder(BookOrder::Name);
    else
        return false;
    reload();
    return true;
}

int BookRows::sortColumn() const
{
    return book_.order() == BookOrder::Name ? NameColumn : CodeColumn;
}

uint32_t BookRows::recNoAt(int row) const
{
    return row >= 0 && row < count() ? rows_[size_t(row)] : 0;
}

int BookRows::rowOf(uint32_t recNo) const
{
    if (recNo == 0)
        return -1;
    const auto it = std::find(rows_.begin(), rows_.end(), recNo);
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

void BookRows::setCurrentRow(int row)
{
    if (row < 0 || row >= count() || row == current_)
        return;
    current_ = row;
    emit currentRowChanged(current_);
}

int BookRows::goToRecNo(uint32_t recNo)
{
    const int row = rowOf(recNo);
    if (row >= 0) {
        current_ = row;
        emit currentRowChanged(current_);
    }
    return row;
}

int BookRows::find(const QString &text)
{
    return goToRecNo(book_.find(text));
}

BookEntry BookRows::currentEntry()
{
    return current_ < 0 ? BookEntry{} : cached(current_);
}

bool BookRows::deleteCurrent(QObject *control)
{
    const BookEntry e = currentEntry();
    // An empty list and an entry that could not be read both have recNo 0, so no question is
    // asked.
    if (e.recNo == 0)
        return false;
    const QString question =
        QStringLiteral("Документ \"") + e.name +
        QStringLiteral("\" будет удален !!!\nПодтвердите удаление документа !");
    if (!book_.dataModule().messenger().ConfirmBox(control, question))
        return false;
    if (!book_.remove(e.recNo))
        return false;
    reload();
    return true;
}

// The reference stays good while other entries are added to the map, but not past the clear in
// reload().
const BookEntry &BookRows::cached(int row) const
{
    const uint32_t recNo = recNoAt(row);
    auto it = cache_.find(recNo);
    if (it == cache_.end())
        it = cache_.emplace(recNo, book_.entry(recNo)).first;
    return it->second;
}

int BookRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int BookRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BookRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole) {
        const BookEntry &e = cached(index.row());
        return index.column() == CodeColumn ? e.code : e.name;
    }
    if (role == Qt::TextAlignmentRole && index.column() == CodeColumn && book_.header().numeric())
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant BookRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == CodeColumn ? QStringLiteral("Код") : QStringLiteral("Наименование");
}

} // namespace payroll
