// The result matrix: cells found through a hash index, sorted with a stable sort, sets described
// again after they gained a cell.
#include "lang/payroll/pay_matrix.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace lang {

namespace {

// Row keys order as if padded on the right with blanks to 20 characters, byte by byte.
bool rowKeyLess(const std::string &a, const std::string &b)
{
    constexpr size_t kPad = 20;
    const size_t la = std::max(a.size(), kPad), lb = std::max(b.size(), kPad);
    const size_t n = std::min(la, lb);
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (ca != cb)
            return ca < cb;
    }
    return la < lb;
}

std::string trimmed(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

size_t ResultMatrix::KeyHash::operator()(const Key &k) const
{
    std::hash<std::string> h;
    size_t v = h(k.name);
    v ^= h(k.row) + 0x9e3779b97f4a7c15ULL + (v << 6) + (v >> 2);
    v ^= h(k.col) + 0x9e3779b97f4a7c15ULL + (v << 6) + (v >> 2);
    return v;
}

int ResultMatrix::Clear()
{
    const int n = int(cells_.size());
    cells_.clear();
    info_.clear();
    index_.clear();
    sorted_ = false;
    return n;
}

int ResultMatrix::Sum(const std::string &name, const std::string &row, const std::string &col,
                      const std::array<double, 5> &values)
{
    auto [it, added] = index_.try_emplace(Key{name, row, col}, cells_.size());
    if (!added) {
        TMatrix &cell = cells_[it->second];
        for (size_t i = 0; i < values.size(); ++i)
            cell.Values[i] += values[i];
        return int(it->second);
    }
    TMatrix cell;
    cell.Name = name;
    cell.RowKey = row;
    cell.ColKey = col;
    cell.Values = values;
    cells_.push_back(std::move(cell));
    // The set's row and column lists may miss the new keys, and the new row key may sort before
    // others: describe the set again, after sorting, at its next query.
    const auto described = std::find_if(info_.begin(), info_.end(),
                                        [&name](const TInfoMatrix &i) { return i.Name == name; });
    if (described != info_.end()) {
        info_.erase(described);
        sorted_ = false;
    }
    return int(cells_.size());
}

void ResultMatrix::sortCells()
{
    std::stable_sort(cells_.begin(), cells_.end(), [](const TMatrix &a, const TMatrix &b) {
        return rowKeyLess(a.RowKey, b.RowKey);
    });
    sorted_ = true;
    rebuildIndex();
}

void ResultMatrix::rebuildIndex()
{
    index_.clear();
    for (size_t i = 0; i < cells_.size(); ++i)
        index_.try_emplace(Key{cells_[i].Name, cells_[i].RowKey, cells_[i].ColKey}, i);
}

const TInfoMatrix &ResultMatrix::describe(const std::string &name)
{
    for (const TInfoMatrix &info : info_)
        if (info.Name == name)
            return info;
    if (!sorted_)
        sortCells();

    TInfoMatrix info;
    info.Name = name;
    std::unordered_map<std::string, int> rowPos, colPos;
    for (const TMatrix &cell : cells_) {
        if (cell.Name != name)
            continue;
        if (rowPos.try_emplace(cell.RowKey, 0).second)
            info.RowKeys.push_back(cell.RowKey);
        if (colPos.try_emplace(cell.ColKey, 0).second)
            info.ColKeys.push_back(cell.ColKey);
    }
    std::sort(info.ColKeys.begin(), info.ColKeys.end());
    for (size_t i = 0; i < info.RowKeys.size(); ++i)
        rowPos[info.RowKeys[i]] = int(i) + 1;
    for (size_t i = 0; i < info.ColKeys.size(); ++i)
        colPos[info.ColKeys[i]] = int(i) + 1;
    for (TMatrix &cell : cells_) {
        if (cell.Name != name)
            continue;
        cell.RowIndex = rowPos[cell.RowKey];
        cell.ColIndex = colPos[cell.ColKey];
    }
    info.RowCount = int(info.RowKeys.size());
    info.ColCount = int(info.ColKeys.size());
    info.Ready = true;
    info_.push_back(std::move(info));
    return info_.back();
}

double ResultMatrix::Get(const std::string &name, int row, int col, int k)
{
    if (cells_.empty())
        return 0;
    const TInfoMatrix &info = describe(name);
    if (k < 1 || k > 5 || row < 1 || col < 1 || row > info.RowCount || col > info.ColCount)
        return 0;
    // The keys at those positions name the one cell that can be there; a cell added after the
    // description has no position yet.
    auto it = index_.find(Key{name, info.RowKeys[size_t(row - 1)], info.ColKeys[size_t(col - 1)]});
    if (it == index_.end() || cells_[it->second].RowIndex != row)
        return 0;
    return cells_[it->second].Values[size_t(k - 1)];
}

double ResultMatrix::GetByKeys(const std::string &name, const std::string &row,
                               const std::string &col, int k)
{
    if (cells_.empty())
        return 0;
    describe(name);
    if (k < 1 || k > 5)
        return 0;
    auto it = index_.find(Key{name, row, col});
    return it == index_.end() ? 0 : cells_[it->second].Values[size_t(k - 1)];
}

int ResultMatrix::Rows(const std::string &name)
{
    return describe(name).RowCount;
}

int ResultMatrix::Cols(const std::string &name)
{
    return describe(name).ColCount;
}

std::string ResultMatrix::Coord(const std::string &name, std::string_view axis, int n)
{
    const TInfoMatrix &info = describe(name);
    const std::vector<std::string> *list = nullptr;
    if (axis == "X" || axis == "x")
        list = &info.RowKeys;
    else if (axis == "Y" || axis == "y")
        list = &info.ColKeys;
    if (!list || n < 1 || n > int(list->size()))
        return {};
    return trimmed((*list)[size_t(n - 1)]);
}

} // namespace lang
