// A position in one tag, walking it in the tag's order (a descending tag walks the stored
// ascending order backwards). The cursor remembers its entry (key, recno); when the pages
// changed since it was placed (a write through any cursor, or another process's write seen by
// the update counter) it finds its place again from that entry, so a walk continues in order
// even when its own entry was removed or moved meanwhile.
#pragma once

#include "xbase/cdx_tree.h"
#include "xbase/table_index.h"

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
    // Moves one step in stored (ascending) order.
    template <class Fn> bool look(Fn &&fn);
    bool seekFirst(std::string_view k);
    bool stepInLeaf(int by);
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
};

} // namespace xbase
