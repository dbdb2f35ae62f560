// The rows a pay-row grid shows: record numbers of one table, read on a cursor that the rows'
// owner keeps. The pay-month entries and the employee archive's lists each keep their own rows
// and give them to the one grid model (EntriesModel) through this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace xbase {
class Table;
}

namespace payroll {

class GridRows
{
public:
    virtual ~GridRows() = default;
    // The owner's own cursor; nullptr while it is not open.
    virtual xbase::Table *table() const = 0;
    virtual int rowCount() const = 0;
    // The record number of a row; 0 when there is no such row.
    virtual uint32_t recNoAt(int row) const = 0;
};

// Rows kept as a list of record numbers with a current one (-1 while there are none), for a
// logic that reads its own rows on its own cursor.
class RecordRows : public GridRows
{
public:
    int rowCount() const override { return int(rows_.size()); }
    uint32_t recNoAt(int row) const override
    {
        return row >= 0 && row < rowCount() ? rows_[size_t(row)] : 0;
    }
    int currentRow() const { return current_; }
    // Kept within the rows.
    void setCurrentRow(int row)
    {
        current_ = rowCount() == 0 ? -1 : std::clamp(row, 0, rowCount() - 1);
    }
    uint32_t currentRecNo() const { return recNoAt(current_); }

protected:
    // The rows read again: the current row stays on record `stay` when it is still there, else
    // on the same place (within the rows).
    void replaceRows(std::vector<uint32_t> rows, uint32_t stay)
    {
        const int before = current_;
        rows_ = std::move(rows);
        const auto found = std::find(rows_.begin(), rows_.end(), stay);
        if (found != rows_.end())
            current_ = int(found - rows_.begin());
        else
            setCurrentRow(std::max(before, 0));
    }
    const std::vector<uint32_t> &rows() const { return rows_; }

private:
    std::vector<uint32_t> rows_;
    int current_ = -1;
};

} // namespace payroll
