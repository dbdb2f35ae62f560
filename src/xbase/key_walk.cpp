// The bounded key walk (key_walk.h).
#include "xbase/key_walk.h"

#include "xbase/error.h"
#include "xbase/record_buffer.h"
#include "xbase/table_share.h"

#include <algorithm>

namespace xbase {

namespace {

constexpr size_t kBatchKeys = 4096;           // keys gathered before their records are read
constexpr size_t kReadWindowBytes = 64 << 10; // records read together

// The records of a walk's rows, read by record number. An exclusive table is read through its
// own view. A shared one with an index has its records read together, consecutive ones in one
// read (the index's read hold keeps other stations' writes out meanwhile): a walk looks at
// every row of its range, and the first touch of each page of the mapping costs more than such
// a read, every walk again once the mapping's pages were let go. A shared table without an
// index, whose hold keeps nobody out, is read through the mapping as it is at the moment.
class RecordReader
{
public:
    explicit RecordReader(TableShare &s) : s_(s) {}

    // The bytes of record `recno` without a read: from the exclusive table's view or the
    // mapping of a shared table without an index; nullptr otherwise. Valid until the next call.
    const char *direct(uint32_t recno)
    {
        if (s_.exclusive)
            return s_.records.view(recno);
        if (!s_.records.keeping() && !s_.index)
            return s_.records.mapped(recno);
        return nullptr;
    }
    void prefetch(uint32_t recno) const { s_.records.prefetch(recno); }

    // The bytes of record `recno`, read with the records after it up to `last` (the highest
    // one wanted next) when not there directly; valid until the next call. A walk of a few
    // keys reads only their rows, not a whole window.
    const char *bytes(uint32_t recno, uint32_t last)
    {
        if (const char *p = direct(recno))
            return p;
        const size_t len = s_.header.recordLength;
        if (recno >= first_ && recno < first_ + count_)
            return window_.data() + size_t(recno - first_) * len;
        const uint32_t per = uint32_t(std::max<size_t>(1, kReadWindowBytes / len));
        const uint32_t n =
            std::min({per, s_.recordCount - recno + 1, std::max(last, recno) - recno + 1});
        window_.resize(size_t(n) * len);
        first_ = recno;
        count_ = s_.records.read(recno, n, window_.data());
        if (count_ == 0)
            throw Error(ErrorCode::CorruptTable,
                        "Запись " + std::to_string(recno) + " таблицы " + s_.dbfPath +
                            " не читается: файл короче, чем указано",
                        s_.dbfPath);
        return window_.data();
    }

private:
    TableShare &s_;
    std::string window_;
    uint32_t first_ = 0, count_ = 0;
};

// Collects the walk's record numbers; rows that need their record looked at wait in a batch,
// which is read in record-number order and then kept in key order.
class RowCollector
{
public:
    RowCollector(TableShare &s, const KeyWalk &w)
        : s_(s), walk_(w), reads_(w.skipDeleted || w.keep), reader_(s),
          row_(s.header.fields, s.codePage, &s.memo)
    {
    }

    void add(uint32_t recno)
    {
        if (!reads_) {
            rows_.push_back(recno);
            return;
        }
        batch_.push_back(recno);
        if (batch_.size() == kBatchKeys)
            flush();
    }

    std::vector<uint32_t> finish()
    {
        flush();
        return std::move(rows_);
    }

private:
    void flush()
    {
        if (batch_.empty())
            return;
        kept_.assign(batch_.size(), Look::Unread);
        // Records seen without a read (an exclusive view, a mapping) are looked at in key order,
        // fetched a few ahead; the rest are read afterwards in record-number order, so rows
        // that lie together are read together.
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < batch_.size(); ++i) {
            if (i + kAhead < batch_.size())
                reader_.prefetch(batch_[i + kAhead]);
            if (const char *p = reader_.direct(batch_[i]))
                kept_[i] = look(batch_[i], p);
        }
        order_.clear();
        for (size_t i = 0; i < batch_.size(); ++i)
            if (kept_[i] == Look::Unread)
                order_.push_back(i);
        std::sort(order_.begin(), order_.end(),
                  [&](size_t a, size_t b) { return batch_[a] < batch_[b]; });
        const uint32_t last = order_.empty() ? 0 : batch_[order_.back()];
        for (size_t i : order_)
            kept_[i] = look(batch_[i], reader_.bytes(batch_[i], last));
        for (size_t i = 0; i < batch_.size(); ++i)
            if (kept_[i] == Look::Kept)
                rows_.push_back(batch_[i]);
        batch_.clear();
    }

    enum class Look : uint8_t
    {
        Unread,
        Kept,
        Left
    };

    Look look(uint32_t recno, const char *bytes)
    {
        if (walk_.skipDeleted && bytes[0] == '*')
            return Look::Left;
        if (walk_.keep) {
            row_.set(std::string_view(bytes, s_.header.recordLength), recno);
            if (!walk_.keep(row_))
                return Look::Left;
        }
        return Look::Kept;
    }

    TableShare &s_;
    const KeyWalk &walk_;
    const bool reads_;
    RecordReader reader_;
    RecordBuffer row_;
    std::vector<uint32_t> batch_, rows_;
    std::vector<size_t> order_;
    std::vector<Look> kept_;
};

// A bound in the file's code page; nullopt when the file cannot hold one of its characters
// (no key can then begin with it).
std::optional<std::string> encodedBound(const std::string &utf8, CodePage cp)
{
    Encoded e = fromUtf8(utf8, cp);
    if (!e.ok)
        return std::nullopt;
    return std::move(e.bytes);
}

struct Bounds
{
    std::optional<std::string> low, high;

    bool contains(std::string_view key) const
    {
        if (low && key.substr(0, low->size()) < *low)
            return false;
        if (high && key.substr(0, high->size()) > *high)
            return false;
        return true;
    }
};

// Puts the cursor on the walk's first key: the first at or after the low bound going forward,
// the last that begins with the high bound (or else the last before it) going back.
bool placeFirst(TagCursor &cur, const Bounds &b, bool backward)
{
    if (!backward) {
        bool found = false;
        if (b.low)
            cur.seek(*b.low, false, &found);
        else
            cur.first();
        return !cur.eof();
    }
    if (!b.high)
        return cur.last();
    if (cur.seekLast(*b.high, false) && !cur.eof())
        return true;
    bool found = false;
    cur.seek(*b.high, false, &found);
    return cur.eof() ? cur.last() : cur.prev();
}

} // namespace

std::vector<uint32_t> Table::walkKeys(const KeyWalk &w)
{
    check();
    ReadHold hold(*this);
    TableShare &s = *share_;
    if (!s.exclusive)
        s.refreshCount();
    RowCollector rows(s, w);
    if (w.tag.empty()) {
        const uint32_t n = s.recordCount;
        for (uint32_t i = 1; i <= n; ++i)
            rows.add(w.backward ? n + 1 - i : i);
        return rows.finish();
    }
    const int tag = hasIndex() ? s.index->tagNumber(w.tag) : -1;
    if (tag < 0)
        throw Error(ErrorCode::IndexMissing,
                    "В индексе таблицы " + s.dbfPath + " нет тега " + w.tag, s.dbfPath);

    Bounds bounds;
    if (w.low && !(bounds.low = encodedBound(*w.low, s.codePage)))
        return {};
    if (w.high && !(bounds.high = encodedBound(*w.high, s.codePage)))
        return {};
    std::unique_ptr<TagCursor> cur = s.index->cursor(tag);
    bool on = placeFirst(*cur, bounds, w.backward);
    for (; on && !cur->eof() && !cur->bof(); on = w.backward ? cur->prev() : cur->next()) {
        if (!bounds.contains(cur->key()))
            break; // keys are ordered: none further on is inside either
        const uint32_t recno = cur->recno();
        if (recno > s.recordCount && !s.exclusive)
            s.refreshCount();
        if (recno >= 1 && recno <= s.recordCount) // an entry past the table's end is passed over
            rows.add(recno);
    }
    return rows.finish();
}

} // namespace xbase
