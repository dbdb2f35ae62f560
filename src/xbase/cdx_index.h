// The structural compound index of a table: one .cdx file holding every tag of the table, as
// the table cursor uses it through TableIndex. The file's own header describes the tag
// directory, a small tree whose keys are the tag names and whose "record numbers" are the byte
// offsets of the tags' headers; tags are listed in the order of those offsets, which is the
// order they were created in.
//
// Damage (a page that does not decode, a pointer outside the file, a missing directory) is
// reported as Error CorruptIndex, a missing file as IndexMissing: the caller may rebuild.
#pragma once

#include "xbase/cdx_tree.h"
#include "xbase/table_index.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xbase {

// A key expression made ready to build keys: the key bytes of a record, exactly `length` of
// them, already in the tag's byte order (numbers and dates encoded, text padded).
struct CdxKeyExpr
{
    char type = 'C';
    int length = 0;
    std::function<void(const RecordSource &, std::string &out)> eval;
    // When set: the key straight from the record's bytes into `out` (room for length + 8
    // bytes), as bulk builds ask for it; false when `eval` must make it.
    std::function<bool(std::string_view record, char *out)> fromBytes;
    // The key is made of the record's field bytes alone (no function of anything else): a
    // change that leaves every field as it was (a delete, a recall) leaves it as it was.
    bool fieldsOnly = false;
    // When known (`readsKnown`): the bytes of the record the key can depend on, as (offset,
    // length), the delete flag among them when the expression asks for it. A change that leaves
    // them as they were leaves the key as it was.
    bool readsKnown = false;
    std::vector<std::pair<uint32_t, uint32_t>> reads;
};
// Turns a key expression into a CdxKeyExpr for the table whose layout (fields, code page and a
// blank record) `layout` describes. Throws Error BadExpression for an unusable expression.
using CdxKeyCompiler =
    std::function<CdxKeyExpr(const std::string &expression, const RecordSource &layout)>;

struct CdxOptions
{
    cdx::LockPolicy lock = cdx::LockPolicy::Exclusive;
    // The table's layout; must outlive the index. Without it (tools that only read) keys can
    // be walked and sought but not built.
    const RecordSource *layout = nullptr;
    std::shared_ptr<const RecordSource> ownedLayout; // keeps `layout` alive when set
    CdxKeyCompiler compiler;
    bool readOnly = false;
    size_t cacheBytes = 0; // bound of the decoded pages kept; 0: the page file's own
};

class CdxIndex : public TableIndex
{
public:
    static std::unique_ptr<CdxIndex> open(const std::string &path, const CdxOptions &options);
    // Creates an empty index file (no tags), replacing any file of that name.
    static std::unique_ptr<CdxIndex> create(const std::string &path, const CdxOptions &options);
    // The tags of an index file (names, key expressions, order, direction) read for a rebuild
    // from the directory and the tag headers only, whatever state the trees are in: an
    // unfinished write or a damaged page elsewhere does not matter. Throws CorruptIndex when
    // the directory or a tag header cannot be read, IndexMissing when there is no file.
    static std::vector<TagInfo> readTagDefinitions(const std::string &path);
    ~CdxIndex() override;

    const std::string &path() const;

    // TableIndex
    std::vector<TagInfo> tags() const override;
    int tagNumber(std::string_view name) const override;
    const TagInfo *tagInfo(int tag) const override;
    std::string keyOf(int tag, const RecordSource &record) const override;
    std::unique_ptr<TagCursor> cursor(int tag) override;
    void recordChanged(uint32_t recno, const RecordSource *before,
                       const RecordSource &after) override;
    void addTag(const std::string &name, const std::string &expression, bool descending,
                const RecordVisitor &allRecords, const TagProgress &progress) override;
    void setRecordCountHint(uint32_t records) override { recordHint_ = records; }
    void flush() override;
    void setKeepBack(bool on) override;
    void markHeldChanges() override;
    void keepMark() noexcept override;
    void holdRead() override;
    void releaseRead() noexcept override;
    uint64_t othersChanges() const override;
    void holdWrite() override;
    void releaseWrite() override;
    void abandonWrite() noexcept override;
    void verifyTagList() override;

    // A shared append's reserved record (a deleted blank) inside a write batch whose rows reach
    // the file together at its end: its keys are held aside instead of going into the trees,
    // as its post usually replaces them at once. Whatever reads or changes a tag first puts
    // them in, and so do markHeldChanges() (before the table writes its rows, so that the index
    // carries its unfinished-write mark by then) and the end of the outermost write batch: the
    // file never holds the row without its keys unless the index is marked.
    void recordReserved(uint32_t recno, const RecordSource &record);

    // What is wrong with the file (empty when sound): the tree rules of every tag and the
    // directory; that every page is reached from the directory, a tag or the free list (a tag
    // header reached by none is reported as a tag the directory lost); and, given the table's
    // records, that each tag holds exactly the key of every record once. Lines name the tag.
    std::vector<std::string> check(const RecordVisitor *allRecords = nullptr);

    // Number of entries of a tag (walks its leaves).
    size_t countKeys(int tag);
    cdx::PageFile &pages();

private:
    struct Tag;
    struct State;
    explicit CdxIndex(std::unique_ptr<State> state);
    void loadDirectory();
    std::map<uint32_t, std::string> readDirectory() const;
    void adoptDirectory(const std::map<uint32_t, std::string> &byOffset) const;
    void refreshDirectory() const;
    Tag &tag(int number) const;
    const CdxKeyExpr &keyExpr(Tag &t) const;
    void collectKeys(Tag &t, const RecordVisitor &allRecords, cdx::KeySet &keys,
                     const std::function<void(int)> &percent);
    void writeTag(Tag &t, const cdx::KeySet &keys, const std::function<void(int)> &percent);
    void writeFileHeader();
    void applyLater();
    bool holdsLater() const;
    void checkPages(std::vector<uint32_t> reached, std::vector<std::string> &problems,
                    std::vector<uint32_t> *lost);
    void insertTag(std::unique_ptr<Tag> t, const cdx::KeySet &keys,
                   const std::function<void(int)> &percent);

    std::unique_ptr<State> s_;
    uint32_t recordHint_ = 0;
};

} // namespace xbase
