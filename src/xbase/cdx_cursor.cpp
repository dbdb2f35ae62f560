#include "xbase/cdx_cursor.h"

#include <cstring>

namespace xbase {

using namespace cdx;

bool CdxCursor::place(Pos p, Edge ifInvalid)
{
    pos_ = p;
    if (p.valid()) {
        const Node &leaf = tree_.leafOf(p);
        key_.assign(leaf.key(size_t(p.index), tree_.keyLength()));
        recno_ = leaf.recnos[size_t(p.index)];
        bof_ = eof_ = false;
        generation_ = file_.generation();
        leaf_ = &leaf;
        return true;
    }
    leaf_ = nullptr;
    key_.clear();
    recno_ = 0;
    bof_ = ifInvalid == Edge::Bof;
    eof_ = ifInvalid == Edge::Eof;
    return false;
}

Pos CdxCursor::refind(bool *exact)
{
    if (generation_ == file_.generation()) {
        *exact = true;
        return pos_;
    }
    Pos p = tree_.lowerBound(key_, recno_);
    *exact = p.valid() && tree_.recnoAt(p) == recno_ && tree_.keyAt(p) == key_;
    return p;
}

// A step inside the leaf the cursor stands in, while nothing changed since it was placed.
bool CdxCursor::stepInLeaf(int by)
{
    if (!leaf_ || generation_ != file_.generation())
        return false;
    int i = pos_.index + by;
    if (i < 0 || i >= int(leaf_->size()))
        return false;
    pos_.index = i;
    std::memcpy(key_.data(), leaf_->keys.data() + size_t(i) * key_.size(), key_.size());
    recno_ = leaf_->recnos[size_t(i)];
    return true;
}

bool CdxCursor::neighbourCached(bool right) const
{
    if (!leaf_ || generation_ != file_.generation())
        return tree_.descentCached(key_);
    const uint32_t next = right ? leaf_->right : leaf_->left;
    return next == kNone || file_.cachedOrAhead(next, tree_.keyLength());
}

bool CdxCursor::stepWithoutLook(int by)
{
    if (!file_.trusted() && std::chrono::steady_clock::now() - lookedAt_ >= kLeafTrust)
        return false;
    return stepInLeaf(by);
}

uint32_t CdxCursor::recnoAhead(int steps) const
{
    if (!leaf_ || generation_ != file_.generation())
        return 0;
    int i = pos_.index + (descending_ ? -steps : steps);
    return i >= 0 && i < int(leaf_->size()) ? leaf_->recnos[size_t(i)] : 0;
}

bool CdxCursor::stepForward()
{
    if (stepInLeaf(1))
        return true;
    bool exact;
    Pos p = refind(&exact);
    if (exact)
        p = tree_.next(p);
    return place(p, descending_ ? Edge::Bof : Edge::Eof);
}

bool CdxCursor::stepBackward()
{
    if (stepInLeaf(-1))
        return true;
    bool exact;
    Pos p = refind(&exact);
    p = p.valid() ? tree_.prev(p) : tree_.last();
    return place(p, descending_ ? Edge::Eof : Edge::Bof);
}

// Runs a look at the tree. In shared use it first tries without the lock, on the cached pages
// while the file shows no change since they were read (one look at the file's header); a page
// the cache lacks then takes the lock, and only a file changed meanwhile sends the look round
// again under the lock. When that look at the header costs a read (the header is not mapped), a
// look that will need pages from the file takes the lock at once, reading the header once.
// Every look computes its place before it moves the cursor, so a look sent round has changed
// nothing.
template <class Fn, class Cached> bool CdxCursor::look(Fn &&fn, Cached &&cached)
{
    if (file_.mayReadOptimistically() && (file_.headerLookIsFree() || cached()) &&
        file_.beginOptimisticRead()) {
        try {
            bool result = fn();
            file_.end();
            lookedAt_ = std::chrono::steady_clock::now();
            return result;
        } catch (const StaleRead &) {
            file_.end();
        } catch (...) {
            file_.end();
            throw;
        }
    }
    bool result;
    {
        Batch batch(file_, false);
        result = fn();
    }
    lookedAt_ = std::chrono::steady_clock::now();
    return result;
}

bool CdxCursor::first()
{
    return look([&] {
        bool ok = place(descending_ ? tree_.last() : tree_.first(), Edge::Eof);
        if (!ok)
            bof_ = true; // an empty tag is at both ends
        return ok;
    });
}

bool CdxCursor::last()
{
    return look([&] {
        bool ok = place(descending_ ? tree_.first() : tree_.last(), Edge::Eof);
        if (!ok)
            bof_ = true;
        return ok;
    });
}

bool CdxCursor::next()
{
    if (!pos_.valid()) {
        if (bof_ && !eof_)
            return first();
        return false;
    }
    if (stepWithoutLook(descending_ ? -1 : 1))
        return true;
    return look([&] { return descending_ ? stepBackward() : stepForward(); },
                [&] { return neighbourCached(!descending_); });
}

bool CdxCursor::prev()
{
    if (!pos_.valid()) {
        if (eof_ && !bof_)
            return last();
        return false;
    }
    if (stepWithoutLook(descending_ ? 1 : -1))
        return true;
    return look([&] { return descending_ ? stepForward() : stepBackward(); },
                [&] { return neighbourCached(descending_); });
}

// The key as the tree is searched for it, in a buffer the cursor keeps (no allocation per seek).
std::string_view CdxCursor::searchKey(std::string_view key, bool exact)
{
    searchKey_.assign(key.substr(0, std::min<size_t>(key.size(), tree_.keyLength())));
    if (exact)
        searchKey_.resize(tree_.keyLength(), tree_.trail());
    return searchKey_;
}

bool CdxCursor::matches(std::string_view prefix) const
{
    return pos_.valid() && key_.compare(0, prefix.size(), prefix) == 0;
}

bool CdxCursor::seek(std::string_view key, bool exact, bool *found)
{
    std::string_view k = searchKey(key, exact);
    bool hit = look([&] { return seekFirst(k); }, [&] { return tree_.descentCached(k); });
    if (found)
        *found = hit;
    return hit;
}

bool CdxCursor::seekFirst(std::string_view k)
{
    Pos p;
    if (descending_) {
        // The first match walking downwards is the highest entry with this prefix; without
        // a match that same place is the next smaller key.
        p = tree_.seekPrefix(k, true);
        p = p.valid() ? tree_.prev(p) : tree_.last();
    } else {
        p = tree_.seekPrefix(k, false);
    }
    place(p, Edge::Eof);
    return matches(k);
}

bool CdxCursor::seekLast(std::string_view key, bool exact)
{
    std::string_view k = searchKey(key, exact);
    return look(
        [&] {
            Pos p;
            if (descending_) {
                p = tree_.seekPrefix(k, false);
            } else {
                p = tree_.seekPrefix(k, true);
                p = p.valid() ? tree_.prev(p) : tree_.last();
            }
            place(p, Edge::Eof);
            if (matches(k))
                return true;
            seekFirst(k); // none: where the first key after it stands
            return false;
        },
        [&] { return tree_.descentCached(k); });
}

bool CdxCursor::goTo(std::string_view key, uint32_t recno)
{
    std::string_view k = searchKey(key, true);
    return look(
        [&] {
            Pos p = tree_.lowerBound(k, recno);
            place(p, descending_ ? Edge::Bof : Edge::Eof);
            return p.valid() && recno_ == recno && key_ == k;
        },
        [&] { return tree_.descentCached(k); });
}

} // namespace xbase
