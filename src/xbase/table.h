// A table cursor: one "table object" of the program. Many cursors may stand on one file; they
// share its state (see environment.h) and each has its own position, order, scope, filter and
// edit buffer.
//
// Engine invariants (every change to the engine keeps them):
//  I1. A record's bytes are written only while this cursor holds that record's lock, the file
//      lock or the exclusive open.
//  I2. Appends happen under the header lock; the record count is the count the file size
//      gives (a shared append that finds the index unchanged by others since this process's
//      last append takes the count that append left: every append changes every tag); the
//      header's count is rewritten under the same lock. Part of a record at the end (an
//      append cut short) is no record, and a writable open cuts it off.
//  I5. A memo block referenced by a posted record is never overwritten; a memo change appends.
//  I6. A file of a base is replaced only by rename, only while the replacer holds the exclusive
//      open of the old file, and only after the new file is fsynced; the old file is kept as a
//      backup until the rename succeeded (replaceFiles).
//  I7. After any exception a cursor is in Browse (edit cancelled, the locks of that edit
//      released) or its table is marked broken; a record is never left half posted.
//  I8. A record and its index entries change inside one index write batch, so while they may
//      disagree the index carries its unfinished-write mark. A shared append reserves its
//      record as a deleted blank with its keys; the post makes it the row. A writer that dies
//      at any moment leaves a deleted row at worst (blank, or partly written when the kill
//      cut its post), never a live empty or half one: a record the file holds is written from
//      its last page back to its first, so a kill (which cuts a write only at a page
//      boundary) leaves its delete flag as it was. An exclusive table writes each row at its
//      post but keeps the index's changes in memory until the end of a write batch, flush,
//      unlock or close; bulk appends (setWriteBehind) keep the rows too. On disk, rows stand
//      without their index entries only while the index carries the mark, so a writer killed
//      meanwhile leaves every posted row and an index the next open rebuilds. A shared write
//      batch of Rows::Together that holds the file lock keeps its rows (reservations, posts,
//      deletes) in memory too and writes them, consecutive ones together and in the same page
//      order, before its index pages (or at writeBatchRows); a writer killed meanwhile leaves
//      the rows written so far and a marked index.
#pragma once

#include "xbase/environment.h"
#include "xbase/expr.h"
#include "xbase/record_source.h"
#include "xbase/table_index.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

struct TableShare;
struct ReadWindow;
struct KeyWalk;
struct ChangeStamp;

// A whole record with its memo values (deep copies), for copying rows between tables of the
// same structure.
struct RecordImage
{
    std::string bytes;                     // delete flag first
    std::map<int, std::string> memoValues; // field index -> raw memo bytes
};

struct SeekOptions
{
    std::optional<bool> soft, exact, showDeleted; // unset: the environment's switch
    bool last = false;                            // the last of the matching keys
};

struct AppendFromOptions
{
    bool convertCodePage = false; // translate text between the code pages of the two tables
};

using RowPredicate = std::function<bool(const RecordSource &)>;
using RebuildProgress = TagProgress;

class Table : public RecordSource
{
public:
    enum class State
    {
        Browse,
        Edit,
        Append
    };

    ~Table() override;
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    // RecordSource: the current record (the edit buffer while editing).
    const std::vector<FieldInfo> &fields() const override;
    std::string_view record() const override;
    std::string memo(int fieldIndex) const override;
    uint32_t recno() const override { return recno_; }
    CodePage codePage() const override;

    const std::string &path() const;
    bool exclusive() const;
    bool readOnly() const { return readOnly_; }
    bool isOpen() const { return share_ != nullptr; }
    int fieldIndex(std::string_view name) const; // case-insensitive; -1 when none

    // Navigation. Moves honour the order, scope, filter and hidden deleted rows; goTo does not.
    // Positioning reads no record: the cursor reads its record when it first looks at it (a
    // field, the delete flag, the record image, a filter) and shows the row as it was then.
    uint32_t recCount(); // every record, deleted ones included
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool found() const { return found_; }
    void goTop();
    void goBottom();
    void goTo(uint32_t recno);
    void skip(int64_t n = 1);
    // Reading ahead a window of consecutive records for sequential scans ("fast sequential
    // reading"), in large reads even where the file is mapped; on by default for exclusive
    // tables.
    void setReadAhead(bool on);

    // Holds the index's read lock while a series of moves runs (the scan of a scope, a
    // filter, a count): the index pages are checked once instead of at every step, and the
    // records are read several at a time. Another station's index writes wait until the hold
    // ends, so hold it only around reading, and briefly: while any cursor holds the file,
    // editing, appending or deleting on it is refused (a write there would have to upgrade
    // the lock, and two stations upgrading at once would wait for each other for ever).
    class ReadHold
    {
    public:
        explicit ReadHold(Table &t);
        ~ReadHold();
        ReadHold(const ReadHold &) = delete;
        ReadHold &operator=(const ReadHold &) = delete;

    private:
        Table &t_;
    };

    // A read hold over reads spread across the process's own work (the employees of a month
    // run's batch, each reading his archive): like ReadHold, but it steps aside when this
    // process writes the table meanwhile (then, when every hold on the file is such a one, they
    // all end and the write goes ahead as outside any hold; later reads check the index each
    // time, as without it). Other stations' writes wait for it as for a ReadHold, so keep it as
    // briefly. It must not outlive its cursor.
    class YieldingReadHold
    {
    public:
        explicit YieldingReadHold(Table &t);
        ~YieldingReadHold();
        YieldingReadHold(const YieldingReadHold &) = delete;
        YieldingReadHold &operator=(const YieldingReadHold &) = delete;
        // False once it stepped aside for a write or its cursor was closed.
        bool holding() const { return t_ != nullptr; }
        // The cursor it holds; nullptr once it no longer holds.
        const Table *table() const { return t_; }

    private:
        friend class Table;
        Table *t_;
    };

    // Holds the table for a series of changes by this process, such as the pay rows of one
    // employee: the header (append) lock and the index's write lock are taken once and the
    // index checked once, for every cursor of this process on the file. When no record is
    // locked (here or elsewhere) the file lock is taken too: records then need no lock of their
    // own, and those read or written are kept in memory, as nobody else can change them.
    // Appends inside need no count from the file; the changed index pages and the header's
    // record count are written once, at finish() or when the batch is left by an exception
    // (the records are on disk already). Other stations wait for it, so hold it briefly, around
    // writing. Batches nest.
    //
    // With Rows::Together, a batch that holds the file lock keeps the rows it changes in memory
    // too (a post is then not on disk when it returns) and writes them, consecutive ones
    // together, at writeBatchRows() or when the outermost batch ends, before the index pages:
    // for a writer that tells what it wrote only after writeBatchRows (see I8).
    class WriteBatch
    {
    public:
        enum class Rows
        {
            AtPost,
            Together
        };
        explicit WriteBatch(Table &t, Rows rows = Rows::AtPost);
        ~WriteBatch();
        // Writes what the batch kept and lets the locks go; throws when the index could not be
        // written (it is then reported as damaged until it is rebuilt).
        void finish();
        WriteBatch(const WriteBatch &) = delete;
        WriteBatch &operator=(const WriteBatch &) = delete;

    private:
        Table *t_;
    };

    // Inside a write batch of Rows::Together, writes the rows it kept now, the batch going on
    // (before another table records that they are there). Throws when they could not be
    // written.
    void writeBatchRows();

    // Orders. An unknown or empty tag name selects record-number order (result false); the
    // current record is kept either way. A table opened by a name with an extension has none.
    bool hasIndex() const;
    std::vector<std::string> tagNames() const; // in creation order
    bool setOrder(std::string_view tag);
    std::string order() const;
    void createTag(const std::string &name, const std::string &expression, bool descending = false,
                   const TagProgress &progress = {});
    // Rebuilds the structural index with its own tags. The new index is written to a file of
    // its own and renamed over the old one only when complete (I6), so a rebuild that fails or
    // is killed leaves the old file as it was. Needs the exclusive open.
    void reindex(const TagProgress &progress = {});
    // The same with the tags given (name, expression, direction), in this order: rebuilds an
    // index whose file no longer opens, from definitions read out of it
    // (CdxIndex::readTagDefinitions) or known to the caller. Opens the new index.
    void reindex(const std::vector<TagInfo> &tags, const TagProgress &progress = {});

    // Seek on the controlling tag (UTF-8 key). Without an order: false, at EOF.
    bool seek(std::string_view key, const SeekOptions &options = {});
    void setScope(std::optional<std::string> low, std::optional<std::string> high);
    void clearScope();

    // Filters: an xBase condition, or a predicate supplied by the program.
    void setFilter(std::string_view condition);
    void setFilter(RowPredicate predicate, std::string text = {});
    void clearFilter();
    const std::string &filterText() const { return filterText_; }
    // First row from the top (order, scope, filter) for which the condition holds; positions
    // there and returns its number, or 0 at EOF when none does.
    uint32_t locate(std::string_view condition);
    uint32_t locate(const RowPredicate &condition);
    // Rows visible in the current order, scope, filter and deleted-row rule.
    uint32_t countRows();
    // The record numbers of a tag's keys within bounds, in key order (key_walk.h). Moves no
    // cursor; ignores this cursor's order, scope and filter.
    std::vector<uint32_t> walkKeys(const KeyWalk &walk);
    // What tells whether any workstation wrote to the table since (change_stamp.h).
    ChangeStamp changeStamp();
    // Expressions on the current row; ALIAS->FIELD goes through the environment's resolver.
    Expr compile(std::string_view expression) const;
    Value evaluate(std::string_view expression) const;
    ExprType typeOf(std::string_view expression) const noexcept;

    // Field values. Text is UTF-8; dates are Julian day numbers (0 empty).
    std::string_view rawField(int field) const;
    std::string text(int field) const; // C as stored, N trimmed, D dd.mm.yyyy, L T/F, M text
    double number(int field) const;    // N F (C through VAL)
    int32_t date(int field) const;
    bool logical(int field) const;
    std::string memoText(int field) const; // memo translated to UTF-8
    bool isEmpty(int field) const;
    // Setters convert by the field's type; the row must be in Edit or Append.
    void setText(int field, std::string_view utf8);
    void setNumber(int field, double value);
    void setDate(int field, int32_t jdn);
    void setLogical(int field, bool value);
    void setMemoBytes(int field, std::string_view bytes); // raw, untranslated
    void setRaw(int field, std::string_view bytes);       // file bytes, padded or cut

    // Editing: Browse -> Edit (record locked and re-read) / Append (record reserved and
    // locked) -> Browse on post() or cancel(). A failed post cancels the edit and rethrows.
    State state() const { return state_; }
    void edit();
    uint32_t append();
    void post();
    void cancel();
    void remove(); // delete mark
    void recall();
    bool isDeleted() const { return deleted(); }
    RecordImage recordImage() const;
    void putRecordImage(const RecordImage &image); // memo values are copied, never shared

    // Bulk operations. appendFrom matches fields by name (raw bytes when types agree); zap
    // and pack need the exclusive open.
    void appendFrom(const std::string &sourcePath, const AppendFromOptions &options = {});
    void zap();
    void pack(const TagProgress &progress = {});

    // Explicit locks (edit and append lock implicitly).
    bool lockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    bool lockFile();
    void unlockAll();
    // Runs fn while holding the header (append) lock, so that a value computed from the table
    // (highest number + 1) and the append that uses it cannot interleave with another station.
    void withHeaderLock(const std::function<void()> &fn);

    // Bulk appends to an exclusive table (closing the month, imports): while on, appended rows
    // and their index changes are kept in memory and written together, when a buffer of them
    // fills, at flush(), unlockAll(), close() and when it is turned off. The files on disk stay
    // sound throughout (the index is marked while they may disagree); a crash loses the rows
    // appended since the last of those writes. Off by default: every row is written at its
    // post (and the index's changes as said in I8). No effect on a shared table.
    void setWriteBehind(bool on);

    void flush();
    void close();

private:
    friend class Environment;
    Table(Environment &env, std::shared_ptr<TableShare> share, bool readOnly, bool orders);

    void check() const;
    void checkWritable() const;
    void openIndexForWrites();
    void checkNotHeld() const;
    static void endYieldingHolds(TableShare &s) noexcept;
    void dropYieldingHolds() noexcept;
    void refreshCountOutsideHold();
    void beginReadHold(bool readRecordsAhead);
    void beginWriteBatch(bool gatherRows = false);
    void endWriteBatch();
    void releaseBatchFileLock() noexcept;
    void endReadHold(bool readRecordsAhead) noexcept;
    void checkEditing(const char *what) const;
    // Positioning does not read: the record is read at the first look at it (a field, the
    // delete flag, the record image), through place() and currentBytes().
    void place(uint32_t recno, bool sequential);
    const char *currentBytes() const;
    bool loadRecord(uint32_t recno, bool sequential) const;
    void showBuffer();
    void dropWindow() noexcept;
    void setEof();
    void settleAfterJump(bool found);
    bool visible();
    bool inScope(std::string_view key) const;
    bool moveNatural(bool forward, bool startHere);
    bool moveOrdered(bool forward, bool startHere);
    bool move(bool forward, bool startHere);
    void syncTagToRecord();
    void prepareEditBuffer();
    void acquireRecordLock(uint32_t recno);
    bool takeRecordLock(uint32_t recno, bool wait);
    void releaseImplicitLock();
    void releaseLocks();
    void writeKeptBack(bool rowsOnly = false);
    void keepIndexBack();
    void lockHeader();
    void unlockHeader();
    uint32_t appendBlank();
    std::string reservedRecord() const;
    void writeRecord(uint32_t recno, std::string_view bytes);
    void indexChanged(uint32_t recno, const RecordSource *before, const RecordSource &after);
    void forEachRecord(const std::function<void(const RecordSource &)> &fn);
    void requireExclusive(const char *what) const;
    void rebuildOpenIndex(const TagProgress &progress);
    void replaceIndex(const std::vector<TagInfo> &tags, const TagProgress &progress);
    void writeField(int field, std::string_view bytes);
    const FieldInfo &fieldToSet(int field, const char *what) const;
    void cancelAfterFailure();
    void copyFieldFrom(const Table &src, int sourceField, int field, const CodePage *translateFrom);
    RowPredicate compileCondition(std::string_view condition);

    Environment &env_;
    std::shared_ptr<TableShare> share_;
    bool readOnly_ = false;
    bool orders_ = true; // the index's tags are offered as orders (opened without extension)

    uint32_t recno_ = 0;
    bool bof_ = true, eof_ = true, found_ = false;
    std::string blank_;  // the record shown at EOF
    std::string buffer_; // the edit buffer (also the record last edited, posted or cancelled)
    mutable std::string readBuffer_; // the record read by pread
    // The current record's bytes; nullptr while the cursor has not looked at its record yet.
    mutable const char *current_ = nullptr;
    mutable bool currentViewed_ = false;         // current_ points into the share's records...
    mutable uint64_t currentStamp_ = 0;          // ...as they were at this stamp
    mutable std::unique_ptr<ReadWindow> window_; // read-ahead
    bool sequential_ = false; // the cursor came by a natural-order step (read-ahead applies)
    bool readAhead_ = false;
    int readHolds_ = 0; // this cursor's open ReadHolds (records read ahead meanwhile)
    int holdDepth_ = 0; // every hold of this cursor, ReadHolds and single moves
    std::vector<YieldingReadHold *> yielding_; // of them, this cursor's YieldingReadHolds

    int order_ = -1; // tag number, -1 natural order
    std::unique_ptr<TagCursor> tag_;
    std::optional<std::string> scopeLow_, scopeHigh_; // in the table's code page
    RowPredicate filter_;
    std::string filterText_;
    std::shared_ptr<void> filterExpr_; // keeps a compiled filter alive

    State state_ = State::Browse;
    std::string before_; // the record as it was when the edit began
    std::map<int, std::string> pendingMemos_;
    bool implicitLock_ = false;
    std::set<uint32_t> ownLocks_;
    int headerLockDepth_ = 0;
    int writeBatches_ = 0; // this cursor's open WriteBatches
    bool fileLocked_ = false;
};

} // namespace xbase
