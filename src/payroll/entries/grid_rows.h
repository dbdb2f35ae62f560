// The rows a pay-row grid shows: record numbers of one table, read on a cursor that the rows'
// owner keeps. The pay-month entries and the employee archive's lists each keep their own rows
// and give them to the one grid model (EntriesModel) through this.
#pragma once

#include <cstdint>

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

} // namespace payroll
