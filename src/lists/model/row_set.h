// The rows of a list: the record numbers of its table in the order of its tag, within its scope,
// without the rows marked deleted and the rows its filter refuses, collected in one bounded walk
// of the index (xbase/key_walk.h). The count is the vector's size, and a statement's sum of SM
// is taken in the same walk. The current row is kept by record number, so after every rebuild
// the list stands on the same record, or where it was when that record is gone.
#pragma once

#include "xbase/expr.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace xbase {
class RecordSource;
class Table;
} // namespace xbase

namespace lists {

// The xBase condition of the payment-type list's name filter: the rows whose `field` contains
// `fragment` in capitals; the fragment is quoted whatever characters it holds. Empty for an
// empty fragment (no filter).
QString NameFragmentCondition(const QString &field, const QString &fragment);

class RowSet
{
public:
    // `table` is the list's own cursor; the set never moves any other.
    explicit RowSet(xbase::Table &table) : table_(table) {}

    // ---- what the rows are (each takes effect at the next rebuild) ----
    // The tag the rows follow; empty: record-number order.
    void setOrder(const QString &tag) { order_ = tag; }
    const QString &order() const { return order_; }
    void setScope(std::optional<QString> low, std::optional<QString> high);
    const std::optional<QString> &scopeLow() const { return low_; }
    const std::optional<QString> &scopeHigh() const { return high_; }
    // An xBase condition over the table; empty removes the filter. The engine's message when it
    // does not compile as a logical expression (the filter is then left as it was).
    QString setFilter(const QString &condition);
    const QString &filterText() const { return filterText_; }
    // The numeric field summed over the rows (SM of statement lines); empty for none.
    void setSumField(const QString &field);

    // ---- the rows ----
    // Walks the index again. Throws xbase::Error when the table or its index cannot be read
    // (the rows are then empty).
    void rebuild();
    int count() const { return int(rows_.size()); }
    double sumAmounts() const { return sum_; }
    uint32_t recNoAt(int row) const;
    int rowOf(uint32_t recNo) const; // -1 when the record is not among the rows
    bool contains(uint32_t recNo) const;
    // Drops the row of a record found deleted when it was read; its amount leaves the sum.
    void drop(uint32_t recNo, double amount);

    // ---- the current row ----
    int currentRow() const { return current_; } // -1 when there are no rows
    uint32_t currentRecNo() const { return recNoAt(current_); }
    void setCurrentRow(int row);
    // Makes the record current when it is among the rows; its row, or -1 (nothing changes).
    int setCurrentRecNo(uint32_t recNo);

private:
    void placeCurrent(const std::vector<uint32_t> &before, int beforeRow);
    bool keep(const xbase::RecordSource &row);

    xbase::Table &table_;
    QString order_;
    std::optional<QString> low_, high_;
    QString filterText_;
    xbase::Expr filter_;
    int sumField_ = -1;
    int sumDecimals_ = 0;
    std::vector<uint32_t> rows_;
    mutable std::vector<bool> present_; // by record number, made when first asked
    int current_ = -1;
    double sum_ = 0;
    int64_t sumUnits_ = 0; // the sum in units of the field's last decimal, so it stays exact
};

} // namespace lists
