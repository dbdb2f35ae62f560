// The rows of a reference-book list: the book's record numbers in the current order, with the
// code and name of each, and the row the user stands on, kept by record number so that it stays
// on its record when the rows are read again. The list window shows it in a QTableView; the
// tests drive it headless.
//
// Every row is read by record number on the book's own cursor; the rows are collected in one
// bounded key walk, so painting moves no shared cursor.
#pragma once

#include "payroll/books/reference_book.h"

#include <QAbstractTableModel>

#include <map>

namespace payroll {

class BookRows : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        CodeColumn = 0,
        NameColumn = 1,
    };

    // The book must outlive the rows.
    explicit BookRows(ReferenceBook &book, QObject *parent = nullptr);

    ReferenceBook &book() const { return book_; }

    // Collects the rows again and stays on the current record (or on the row where it was,
    // when the record is gone).
    void reload();
    // The order of the column's title: Code (ONE_1 or ONE_2) for the code column, Name (ONE_3)
    // for the name column. False (nothing changes) for any other column.
    bool sortByColumn(int column);
    int sortColumn() const;

    int count() const { return int(rows_.size()); }
    uint32_t recNoAt(int row) const;
    int rowOf(uint32_t recNo) const; // -1 when the record is not a row of the book
    int currentRow() const { return current_; }
    uint32_t currentRecNo() const { return recNoAt(current_); }
    void setCurrentRow(int row);
    // Makes the record current when it is a row of the book; its row, else -1 (nothing
    // changes).
    int goToRecNo(uint32_t recNo);
    // The find field: the row the text leads to in the current order made current; -1 (nothing
    // changes) for an empty text or when none.
    int find(const QString &text);
    // The current row's code and name (recNo 0 when there are no rows).
    BookEntry currentEntry();
    // Asks "Документ "<name>" будет удален !!!" and deletes the current row on "Да". True when
    // deleted.
    bool deleteCurrent(QObject *control);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);
    void countChanged(int count);

private:
    const BookEntry &cached(int row) const;

    ReferenceBook &book_;
    std::vector<uint32_t> rows_;
    int current_ = -1;
    mutable std::map<uint32_t, BookEntry> cache_;
};

} // namespace payroll
