// The structural index of a table as the table cursor sees it: one .cdx file holding every tag.
// The index layer implements it; the table cursor drives it. The cursor never looks inside
// index pages, and the index never reads the .dbf: it is given record images.
//
// Keys are byte strings in the table's code page, compared as bytes (descending tags reverse the
// order); equal keys are ordered by record number. Deleted records keep their keys; hiding them
// is the cursor's business.
#pragma once

#include "xbase/record_source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

struct TagInfo
{
    std::string name;       // upper case, at most 10 characters
    std::string expression; // key expression as given
    int keyLength = 0;
    char keyType = 'C'; // C, N (numbers and dates, 8 bytes), L
    bool descending = false;
};

// A position in one tag. Invalid positions answer eof() and bof().
class TagCursor
{
public:
    virtual ~TagCursor() = default;
    virtual bool first() = 0; // false when the tag is empty
    virtual bool last() = 0;
    virtual bool next() = 0; // false past the last key (then eof())
    virtual bool prev() = 0; // false before the first key (then bof())
    // Positions on the first key that starts with `key` (the whole key when `exact`), or, when
    // none does, on the first key after it (`found` false; eof() when there is none).
    virtual bool seek(std::string_view key, bool exact, bool *found) = 0;
    // Positions on the last key that starts with `key`.
    virtual bool seekLast(std::string_view key, bool exact) = 0;
    // Positions exactly on (key, recno); false when that entry is not in the tag.
    virtual bool goTo(std::string_view key, uint32_t recno) = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual uint32_t recno() const = 0;
    // The key at the position, valid until the cursor moves.
    virtual std::string_view key() const = 0;
    // The record number `steps` keys further on (back when negative) as far as the cursor knows
    // it without reading anything; 0 when it does not. A hint for reading records ahead.
    virtual uint32_t recnoAhead(int steps) const { return 0; }
};

// Progress of a tag build: percent 0..100 of the tag being built.
using TagProgress = std::function<void(const std::string &tag, int percent)>;

class TableIndex
{
public:
    virtual ~TableIndex() = default;
    virtual std::vector<TagInfo> tags() const = 0;          // in creation order
    virtual int tagNumber(std::string_view name) const = 0; // case-insensitive; -1 unknown
    // The description of one tag, valid until the tag list changes (nullptr out of range).
    virtual const TagInfo *tagInfo(int tag) const = 0;
    // The key of a record image for one tag (evaluates the key expression).
    virtual std::string keyOf(int tag, const RecordSource &record) const = 0;
    virtual std::unique_ptr<TagCursor> cursor(int tag) = 0;

    // Maintenance: called by the table for every appended or changed record, with the record
    // before and after (`before` is empty for an appended record). Keys that did not change are
    // left alone.
    virtual void recordChanged(uint32_t recno, const RecordSource *before,
                               const RecordSource &after) = 0;
    using RecordVisitor = std::function<void(const std::function<void(const RecordSource &)> &)>;
    // Adds a tag built from every record (bulk build by sorting).
    virtual void addTag(const std::string &name, const std::string &expression, bool descending,
                        const RecordVisitor &allRecords, const TagProgress &progress) = 0;
    // How many records the next addTag will visit, so that progress can be given in
    // percent while the keys are read.
    virtual void setRecordCountHint(uint32_t records) {}
    // Throws CorruptIndex when the file holds tags its tag list lost: a rebuild by the list
    // would drop them for good.
    virtual void verifyTagList() {}
    // Writes changes the index still keeps in memory (changes kept back for bulk appends;
    // closing it writes them too).
    virtual void flush() {}
    // Exclusive opens: while on, write batches keep their changes in memory until flush()
    // (the table's posts, and its bulk appends, whose rows it keeps back with them). markHeldChanges()
    // puts the unfinished-write mark on the file before the table writes those rows (when
    // changes are kept back); keepMark() leaves it there when the rows could not be written.
    virtual void setKeepBack(bool on) {}
    virtual void markHeldChanges() {}
    virtual void keepMark() noexcept {}
    // Keep the index read-locked (and its cached pages trusted) from holdRead() to the
    // matching releaseRead(); calls nest.
    virtual void holdRead() {}
    virtual void releaseRead() noexcept {}
    // Changes whenever the index is found changed by another process (a shared index's pages
    // read before are dropped then): while it stays, nobody else wrote the index.
    virtual uint64_t othersChanges() const { return 0; }
    // One write batch around a change and what follows it (placing a cursor on the record
    // just posted): the index is locked and checked once, its pages written at
    // releaseWrite(), which may throw; abandonWrite() after a failure inside it.
    virtual void holdWrite() {}
    virtual void releaseWrite() {}
    virtual void abandonWrite() noexcept {}
};

} // namespace xbase
