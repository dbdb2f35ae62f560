// The result matrix of the algorithms and the queue of Excel cells.
//
// A program accumulates values into cells addressed by a set name, a row key and a column key
// while the runner walks the employees, and reads them back at the end as a grid. The first
// query that needs a set's description sorts all cells by their row key (padded to 20
// characters, stable) and numbers the set's rows and columns. A new cell makes its set's
// description stale: the next query sorts again and counts the new row or column key. Names and
// keys compare exactly (case and trailing blanks count). Texts are CP1251 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lang {

struct TMatrix
{
    std::string Name;
    std::string RowKey;
    std::string ColKey;
    int RowIndex = 0; // from 1; 0 until the set is described
    int ColIndex = 0;
    std::array<double, 5> Values{};
};

struct TInfoMatrix
{
    std::string Name;
    int ColCount = 0;
    int RowCount = 0;
    std::vector<std::string> RowKeys; // in sorted row-key order
    std::vector<std::string> ColKeys; // ascending
    bool Ready = false;
};

class ResultMatrix
{
public:
    // Empties the matrix; returns the number of cells it had.
    int Clear();
    // Adds the values to the cell of that name and keys, appending it when new (which makes the
    // set's description stale). Returns the cell's position from 0 when it existed, the new
    // number of cells when it was appended.
    int Sum(const std::string &name, const std::string &row, const std::string &col,
            const std::array<double, 5> &values);
    // Value k (1..5) of the cell at row and column positions (from 1); 0 when none.
    double Get(const std::string &name, int row, int col, int k = 1);
    // Value k of the cell with those keys; 0 when none.
    double GetByKeys(const std::string &name, const std::string &row, const std::string &col,
                     int k = 1);
    int Rows(const std::string &name);
    int Cols(const std::string &name);
    // The n-th key (from 1, trimmed) of the row list (axis "X") or the column list ("Y").
    std::string Coord(const std::string &name, std::string_view axis, int n);

    const std::vector<TMatrix> &cells() const { return cells_; }
    bool sorted() const { return sorted_; }

private:
    struct Key
    {
        std::string name, row, col;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const;
    };
    const TInfoMatrix &describe(const std::string &name);
    void sortCells();
    void rebuildIndex();

    std::vector<TMatrix> cells_;
    std::vector<TInfoMatrix> info_;
    std::unordered_map<Key, size_t, KeyHash> index_; // cell position by name and keys
    bool sorted_ = false;
};

// One Excel cell queued for the runner: the cell address, its value as text, the sheet number.
struct FillExcel
{
    std::string Cell;
    std::string Value;
    int Sheet = 0;
};

} // namespace lang
