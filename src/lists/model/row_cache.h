// The decoded rows a list keeps while it is shown: the least recently used go first once the
// cache is full, so scrolling back and forth reads no record twice and a list of a million rows
// keeps only what was looked at lately.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

namespace lists {

template <class Row> class RowCache
{
public:
    explicit RowCache(size_t capacity) : capacity_(capacity) {}

    // The row of a record, made the most recent; nullptr when it is not kept.
    Row *find(uint32_t recNo)
    {
        const auto it = index_.find(recNo);
        if (it == index_.end())
            return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    Row &insert(uint32_t recNo, Row row)
    {
        if (Row *kept = find(recNo))
            return *kept = std::move(row);
        if (order_.size() >= capacity_) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(recNo, std::move(row));
        index_[recNo] = order_.begin();
        return order_.front().second;
    }

    void clear()
    {
        order_.clear();
        index_.clear();
    }
    size_t size() const { return order_.size(); }

private:
    size_t capacity_;
    std::list<std::pair<uint32_t, Row>> order_; // most recent first
    std::unordered_map<uint32_t, typename std::list<std::pair<uint32_t, Row>>::iterator> index_;
};

} // namespace lists
