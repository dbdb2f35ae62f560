#include "lists/model/row_set.h"

#include "xbase/dbf_format.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

#include <algorithm>
#include <cmath>

namespace lists {

QString NameFragmentCondition(const QString &field, const QString &fragment)
{
    const QString text = fragment.trimmed().toUpper();
    if (text.isEmpty())
        return {};
    return QStringLiteral("at(%1, upper(%2))>0")
        .arg(QString::fromStdString(xbase::quoteLiteral(text.toStdString())), field);
}

void RowSet::setScope(std::optional<QString> low, std::optional<QString> high)
{
    low_ = std::move(low);
    high_ = std::move(high);
}

QString RowSet::setFilter(const QString &condition)
{
    if (condition.trimmed().isEmpty()) {
        filter_ = xbase::Expr();
        filterText_.clear();
        return {};
    }
    try {
        xbase::Expr e = table_.compile(condition.toStdString());
        if (e.type() != xbase::ExprType::Logical)
            return QStringLiteral("Условие фильтра не логическое: ") + condition;
        filter_ = std::move(e);
        filterText_ = condition;
        return {};
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
}

void RowSet::setSumField(const QString &field)
{
    sumField_ = field.isEmpty() ? -1 : table_.fieldIndex(field.toStdString());
    sumDecimals_ = sumField_ < 0 ? 0 : table_.fields()[size_t(sumField_)].decimals;
}

bool RowSet::keep(const xbase::RecordSource &row)
{
    if (filter_.valid()) {
        try {
            if (!filter_.evalBool(row, xbase::EvalOptions{}))
                return false;
        } catch (const std::exception &) {
            return false; // a condition that fails on a row does not show it
        }
    }
    if (sumField_ >= 0) {
        const xbase::FieldInfo &f = row.fields()[size_t(sumField_)];
        const double value =
            xbase::parseNumber(row.record().substr(size_t(f.offset), size_t(f.length)));
        sumUnits_ += std::llround(value * std::pow(10.0, sumDecimals_));
    }
    return true;
}

void RowSet::rebuild()
{
    std::vector<uint32_t> before = std::move(rows_);
    const int beforeRow = current_;
    rows_.clear();
    present_.clear();
    current_ = -1;
    sum_ = 0;
    sumUnits_ = 0;

    xbase::KeyWalk walk;
    walk.tag = order_.toStdString();
    if (!order_.isEmpty()) {
        if (low_)
            walk.low = low_->toStdString();
        if (high_)
            walk.high = high_->toStdString();
    }
    if (filter_.valid() || sumField_ >= 0)
        walk.keep = [this](const xbase::RecordSource &row) { return keep(row); };
    rows_ = table_.walkKeys(walk);
    sum_ = double(sumUnits_) / std::pow(10.0, sumDecimals_);
    placeCurrent(before, beforeRow);
}

// The record that was current, or the nearest one after it (else before it) that is still
// among the rows, as it stood before.
void RowSet::placeCurrent(const std::vector<uint32_t> &before, int beforeRow)
{
    if (rows_.empty())
        return;
    if (beforeRow < 0 || size_t(beforeRow) >= before.size()) {
        current_ = 0;
        return;
    }
    if ((current_ = rowOf(before[size_t(beforeRow)])) >= 0)
        return;
    const auto stayed = [&](size_t i) { return contains(before[i]); };
    for (size_t i = size_t(beforeRow) + 1; i < before.size(); ++i)
        if (stayed(i))
            return void(current_ = rowOf(before[i]));
    for (size_t i = size_t(beforeRow); i-- > 0;)
        if (stayed(i))
            return void(current_ = rowOf(before[i]));
    current_ = std::min(beforeRow, count() - 1);
}

uint32_t RowSet::recNoAt(int row) const
{
    return row >= 0 && row < count() ? rows_[size_t(row)] : 0;
}

int RowSet::rowOf(uint32_t recNo) const
{
    const auto it = std::find(rows_.begin(), rows_.end(), recNo);
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

bool RowSet::contains(uint32_t recNo) const
{
    if (present_.empty() && !rows_.empty()) {
        present_.assign(*std::max_element(rows_.begin(), rows_.end()) + 1, false);
        for (uint32_t r : rows_)
            present_[r] = true;
    }
    return recNo < present_.size() && present_[recNo];
}

void RowSet::drop(uint32_t recNo, double amount)
{
    const int row = rowOf(recNo);
    if (row < 0)
        return;
    rows_.erase(rows_.begin() + row);
    if (recNo < present_.size())
        present_[recNo] = false;
    if (sumField_ >= 0) {
        sumUnits_ -= std::llround(amount * std::pow(10.0, sumDecimals_));
        sum_ = double(sumUnits_) / std::pow(10.0, sumDecimals_);
    }
    if (current_ > row || current_ >= count())
        --current_;
    if (current_ < 0 && !rows_.empty())
        current_ = 0;
}

void RowSet::setCurrentRow(int row)
{
    if (row >= 0 && row < count())
        current_ = row;
}

int RowSet::setCurrentRecNo(uint32_t recNo)
{
    const int row = rowOf(recNo);
    if (row >= 0)
        current_ = row;
    return row;
}

} // namespace lists
