// A position in one tag, walking it in the tag's order (a descending tag walks the stored
// ascending order backwards). The cursor remembers its entry (key, recno); when the pages
// changed since it was placed (a write through any cursor, or another process's write seen by
// the update counter) it finds its place again from that entry, so a walk continues in order
// even when its own entry was removed or moved meanwhile.
//
// A step inside the leaf the cursor stands in takes the leaf as it is cached, without a look at
// the file, while the cache is the file's (exclusive use, a read hold) or for a moment after the
// cursor last looked (a walk of a shared tag checks the file once per run of steps in a leaf,
// not at every step; a step made later looks again).
#pragma once

#include "xbase/cdx_tree.h"
#include "xbase/table_index.h"

#include <chrono>

namespace xbase {

class CdxCursor : public TagCursor
{
public:
    CdxCursor(cdx::PageFile &file, cdx::Tree &tree, bool descending)
        : file_(file), tree_(tree), descending_(descending)
    {
    }

    bool first() override;
    bool last() override;
    bool next() override;
    bool prev() override;
    bool seek(std::string_view key, bool exact, bool *found) override;
    bool seekLast(std::string_view key, bool exact) override;
    bool goTo(std::string_view key, uint32_t recno) override;
    bool eof() const override { return eof_; }
    bool bof() const override { return bof_; }
    uint32_t recno() const override { return pos_.valid() ? recno_ : 0; }
    uint32_t recnoAhead(int steps) const override;
    std::string_view key() const override
    {
        return pos_.valid() ? std::string_view(key_) : std::string_view();
    }

private:
    enum class Edge
    {
        None,
        Bof,
        Eof
    };
    bool place(cdx::Pos p, Edge ifInvalid);
    // Where the remembered entry is now: `exact` tells whether it is still there.
    cdx::Pos refind(bool *exact);
    // Runs a look at the tree (see look() in the source); `cached` tells whether it will
    // probably find the pages it needs in the cache (asked only when it matters).
    template <class Fn, class Cached> bool look(Fn &&fn, Cached &&cached);
    template <class Fn> bool look(Fn &&fn)
    {
        return look(fn, [] { return true; });
    }
    // Whether the next step out of the leaf will probably find its page cached.
    bool neighbourCached(bool right) const;
    bool seekFirst(std::string_view k);
    bool stepInLeaf(int by);
    bool stepWithoutLook(int by);
    bool stepForward();
    bool stepBackward();
    std::string_view searchKey(std::string_view key, bool exact);
    bool matches(std::string_view prefix) const;

    cdx::PageFile &file_;
    cdx::Tree &tree_;
    bool descending_;
    cdx::Pos pos_;
    uint64_t generation_ = 0;
    const cdx::Node *leaf_ = nullptr; // the node of pos_, while generation_ is current
    std::string key_;
    std::string searchKey_; // what the last seek looked for
    uint32_t recno_ = 0;
    bool bof_ = true, eof_ = true;
    // How long after a look a step in the leaf still takes it as it was then: as good as a look
    // at each step of a walk (another station's write a moment later would not show either),
    // while a walk that stops for longer looks again.
    static constexpr std::chrono::milliseconds kLeafTrust{5};
    std::chrono::steady_clock::time_point lookedAt_{};
};

} // namespace xbase
