// Table cursor: opening, navigation, orders, seek, scope, filter, locate and counting.
#include "xbase/table.h"

#include "xbase/error.h"
#include "xbase/table_share.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace xbase {

namespace {
constexpr size_t kWindowBytes = 64 * 1024;
constexpr size_t kHeldWindowBytes = 8 * 1024;
constexpr int kRecordsAhead = 4; // records fetched ahead of an ordered walk that reads them
} // namespace

Table::Table(Environment &env, std::shared_ptr<TableShare> share, bool readOnly, bool orders)
    : env_(env), share_(std::move(share)), readOnly_(readOnly), orders_(orders)
{
    blank_.assign(share_->header.recordLength, ' ');
    readAhead_ = share_->exclusive;
    setEof();
    goTop();
}

Table::~Table()
{
    try {
        close();
    } catch (...) {
        // A destructor cannot report; close() explicitly to see the error.
    }
}

namespace {
const std::vector<FieldInfo> kNoFields; // of a closed table
} // namespace

const std::vector<FieldInfo> &Table::fields() const
{
    return share_ ? share_->header.fields : kNoFields;
}

std::string_view Table::record() const
{
    if (!share_)
        return current_ ? std::string_view(current_, blank_.size()) : std::string_view();
    return std::string_view(currentBytes(), blank_.size());
}

// The current record, read now when the cursor has not looked at it since it moved. A record
// seen through the share's records (the mapping of an exclusive file, appends kept back) is
// looked up again when they moved in memory.
const char *Table::currentBytes() const
{
    if (current_ && (!currentViewed_ || currentStamp_ == share_->records.stamp()))
        return current_;
    TableShare &s = *share_;
    // A walk in file order reads records in large reads (its window) rather than through the
    // mapping: it touches every page once, and a first touch of a mapped page costs more
    // than the copy.
    const char *p = sequential_ && readAhead_ ? nullptr : s.records.view(recno_);
    if (p) {
        current_ = p;
        currentViewed_ = true;
        currentStamp_ = s.records.stamp();
        return p;
    }
    currentViewed_ = false;
    if (!loadRecord(recno_, sequential_)) {
        current_ = nullptr;
        throw Error(ErrorCode::CorruptTable,
                    "Запись " + std::to_string(recno_) + " таблицы " + s.dbfPath +
                        " не читается: файл короче, чем указано",
                    s.dbfPath);
    }
    return current_;
}

void Table::place(uint32_t recno, bool sequential)
{
    recno_ = recno;
    sequential_ = sequential;
    current_ = nullptr;
}

void Table::showBuffer()
{
    current_ = buffer_.data();
    currentViewed_ = false;
}

// The read-ahead window goes; a record the cursor stands on and read from it is kept.
void Table::dropWindow() noexcept
{
    if (!window_)
        return;
    const std::string &w = window_->bytes;
    if (current_ && !currentViewed_ && current_ >= w.data() && current_ < w.data() + w.size()) {
        readBuffer_.assign(current_, blank_.size());
        current_ = readBuffer_.data();
    }
    // The buffer stays for the next window: zeroing a fresh one costs more than reading it.
    window_->count = 0;
}

CodePage Table::codePage() const
{
    return share_ ? share_->codePage : CodePage::Cp866;
}

const std::string &Table::path() const
{
    static const std::string none;
    return share_ ? share_->dbfPath : none;
}

bool Table::exclusive() const
{
    return share_ && share_->exclusive;
}

namespace {

// Field names are looked up by text on every read of a field by name: Latin letters are
// folded here without a call into the locale.
int upperByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80)
        return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u;
    return std::toupper(u);
}

} // namespace

int Table::fieldIndex(std::string_view name) const
{
    const auto &fs = fields();
    for (size_t i = 0; i < fs.size(); ++i) {
        const std::string &n = fs[i].name;
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(),
                       [](char a, char b) { return a == b || upperByte(a) == upperByte(b); }))
            return int(i);
    }
    return -1;
}

void Table::check() const
{
    if (!share_)
        throw Error(ErrorCode::NotPositioned, "Таблица закрыта");
    if (share_->busy)
        throw Error(ErrorCode::Busy, "Таблица " + share_->dbfPath + " занята перестройкой индекса",
                    share_->dbfPath);
    if (share_->broken)
        throw Error(ErrorCode::Io,
                    "После ошибки записи таблицу " + share_->dbfPath + " нужно закрыть и открыть",
                    share_->dbfPath);
}

uint32_t Table::recCount()
{
    check();
    return share_->exclusive ? share_->recordCount : share_->refreshCount();
}

void Table::setReadAhead(bool on)
{
    readAhead_ = on;
    if (!on)
        dropWindow();
}

void Table::setEof()
{
    if (share_)
        refreshCountOutsideHold();
    recno_ = (share_ ? share_->recordCount : 0) + 1;
    current_ = blank_.data();
    currentViewed_ = false;
    eof_ = true;
}

// After going to the top or the bottom: a table with no row to show is at both ends at once.
void Table::settleAfterJump(bool found)
{
    bof_ = !found;
    if (found)
        eof_ = false;
    else
        setEof();
}

Table::ReadHold::ReadHold(Table &t) : t_(t)
{
    t_.check();
    t_.post(); // a pending edit is written now, not under the read lock
    t_.beginReadHold(true);
}

Table::ReadHold::~ReadHold()
{
    t_.endReadHold(true);
}

void Table::beginReadHold(bool readRecordsAhead)
{
    TableShare &s = *share_;
    if (s.index)
        s.index->holdRead();
    ++s.readHolds;
    ++holdDepth_;
    if (!readRecordsAhead)
        return;
    if (++readHolds_ == 1 && !s.exclusive)
        dropWindow(); // what was read before the hold may be stale already
}

// Another station may have appended since the count was taken. An ordered move looks again
// only when the index names a record past the count, and a natural one when it runs past it;
// what is left is the number of the phantom record at EOF. Under a read hold the count as it
// is serves: rows appended meanwhile have no keys yet (their index entries wait for the hold).
void Table::refreshCountOutsideHold()
{
    if (!share_->exclusive && readHolds_ == 0)
        share_->refreshCount();
}

void Table::endReadHold(bool readRecordsAhead) noexcept
{
    if (!share_ || holdDepth_ == 0)
        return;
    TableShare &s = *share_;
    --holdDepth_;
    --s.readHolds;
    if (s.index)
        s.index->releaseRead();
    if (s.readHolds == 0)
        s.records.dropHeld(); // another station may write the records from now on
    // Records read under the hold may change as soon as it ends.
    if (readRecordsAhead && --readHolds_ == 0 && !s.exclusive)
        dropWindow();
}

Table::YieldingReadHold::YieldingReadHold(Table &t) : t_(&t)
{
    t.check();
    t.post();
    t.beginReadHold(true);
    TableShare &s = *t.share_;
    if (t.yielding_.empty())
        s.yieldingHolders.push_back(&t);
    t.yielding_.push_back(this);
    ++s.yieldingHolds;
}

Table::YieldingReadHold::~YieldingReadHold()
{
    if (!t_)
        return;
    Table &t = *t_;
    TableShare &s = *t.share_;
    std::erase(t.yielding_, this);
    --s.yieldingHolds;
    if (t.yielding_.empty())
        std::erase(s.yieldingHolders, &t);
    t.endReadHold(true);
}

// Every yielding hold on the file ends: this process is about to write it.
void Table::endYieldingHolds(TableShare &s) noexcept
{
    const std::vector<Table *> holders = std::move(s.yieldingHolders);
    s.yieldingHolders.clear();
    for (Table *t : holders) {
        for (YieldingReadHold *h : t->yielding_) {
            h->t_ = nullptr;
            --s.yieldingHolds;
            t->endReadHold(true);
        }
        t->yielding_.clear();
    }
}

// This cursor closes: its yielding holds are over (close ends every hold it has).
void Table::dropYieldingHolds() noexcept
{
    if (yielding_.empty())
        return;
    for (YieldingReadHold *h : yielding_)
        h->t_ = nullptr;
    share_->yieldingHolds -= int(yielding_.size());
    yielding_.clear();
    std::erase(share_->yieldingHolders, this);
}

void Table::checkNotHeld() const
{
    if (share_ && share_->readHolds > 0 && share_->readHolds == share_->yieldingHolds)
        endYieldingHolds(*share_);
    if (share_ && share_->readHolds > 0)
        throw Error(ErrorCode::Busy,
                    "Таблица " + share_->dbfPath + " читается: изменять её сейчас нельзя",
                    share_->dbfPath);
}

bool Table::loadRecord(uint32_t recno, bool sequential) const
{
    TableShare &s = *share_;
    if (recno < 1 || recno > s.recordCount)
        return false;
    size_t len = s.header.recordLength;
    if (window_ && window_->generation == s.generation && recno >= window_->first &&
        recno < window_->first + window_->count) {
        current_ = window_->bytes.data() + size_t(recno - window_->first) * len;
        return true;
    }
    // Under a read hold of a shared table the record is copied out of the blocks of the file
    // kept while the index is held (no other station writes meanwhile), or out of the file's
    // mapping when there is no index to hold: rows in key order lie all over the file, and a
    // read each would cost a system call. When the blocks stop paying (a walk all over the
    // file), a file that stays mapped whole gives its rows out of the mapping instead of a read
    // each. Rows read stay as read.
    if (readHolds_ > 0 && !s.exclusive && !s.records.keeping()) {
        // Every row of a held walk comes here: a buffer of the record's length is overwritten
        // without the string's own bookkeeping.
        if (readBuffer_.size() != len)
            readBuffer_.resize(len);
        bool copied = false;
        if (!s.index) {
            copied = s.records.copyMapped(recno, readBuffer_.data(), false);
        } else if (!sequential && s.records.heldReadsAlone() &&
                   s.records.copyMapped(recno, readBuffer_.data(), true)) {
            copied = true;
        } else if (const char *p = s.records.held(recno)) {
            std::memcpy(readBuffer_.data(), p, len);
            copied = true;
        }
        if (copied) {
            current_ = readBuffer_.data();
            return true;
        }
    }
    // Otherwise, under a read hold, the rows of a scope usually lie close together (appended
    // together), so a few kilobytes from this record on serve the next steps too; so it is
    // while a write batch keeps the records it reads.
    const bool held = readHolds_ > 0 || s.records.keeping();
    if ((sequential && readAhead_) || held) {
        if (!window_)
            window_ = std::make_unique<ReadWindow>();
        const size_t bytes = sequential && readAhead_ ? kWindowBytes : kHeldWindowBytes;
        uint32_t per = uint32_t(std::max<size_t>(1, bytes / len));
        uint32_t n = std::min(per, s.recordCount - recno + 1);
        // The buffer only grows: a window shorter than the last (at the file's end) must not
        // make the next one clear its bytes again before reading over them.
        if (window_->bytes.size() < size_t(n) * len)
            window_->bytes.resize(size_t(n) * len);
        window_->first = recno;
        window_->count = s.records.read(recno, n, window_->bytes.data());
        window_->generation = s.generation;
        if (window_->count == 0)
            return false;
        current_ = window_->bytes.data();
        return true;
    }
    readBuffer_.resize(len);
    const bool copied = !s.exclusive && !s.records.keeping() &&
                        s.records.copyMapped(recno, readBuffer_.data(), true);
    if (!copied && s.records.read(recno, 1, readBuffer_.data()) != 1)
        return false;
    current_ = readBuffer_.data();
    return true;
}

bool Table::visible()
{
    // Every step of a walk asks: the delete flag straight from the record, read once.
    if (env_.settings().hideDeleted && *currentBytes() == '*')
        return false;
    return !filter_ || filter_(*this);
}

bool Table::inScope(std::string_view key) const
{
    if (scopeLow_ && key.substr(0, scopeLow_->size()) < *scopeLow_)
        return false;
    if (scopeHigh_ && key.substr(0, scopeHigh_->size()) > *scopeHigh_)
        return false;
    return true;
}

bool Table::moveNatural(bool forward, bool startHere)
{
    TableShare &s = *share_;
    int64_t r = startHere ? int64_t(recno_) : int64_t(recno_) + (forward ? 1 : -1);
    for (;; r += forward ? 1 : -1) {
        if (r < 1)
            return false;
        if (r > int64_t(s.recordCount) && (s.exclusive || r > int64_t(s.refreshCount())))
            return false;
        place(uint32_t(r), true);
        if (visible())
            return true;
    }
}

bool Table::moveOrdered(bool forward, bool startHere)
{
    TableShare &s = *share_;
    const bool readsRecords = env_.settings().hideDeleted || filter_;
    if (!startHere && !(forward ? tag_->next() : tag_->prev()))
        return false;
    // A walk fetches the rows of the next keys ahead; a seek or a jump that lands on a row it
    // shows reads that row alone.
    bool walking = !startHere;
    for (;;) {
        if (tag_->eof() || tag_->bof())
            return false;
        if ((scopeLow_ || scopeHigh_) && !inScope(tag_->key()))
            return false;
        uint32_t r = tag_->recno();
        // Rows in key order lie all over the file: those read through the exclusive file's
        // mapping are fetched ahead.
        if (readsRecords && walking && s.exclusive)
            s.records.prefetch(tag_->recnoAhead(forward ? kRecordsAhead : -kRecordsAhead));
        if (r > s.recordCount && !s.exclusive)
            s.refreshCount();
        if (r >= 1 && r <= s.recordCount) { // an entry past the table's end is passed over
            place(r, false);
            if (visible())
                return true;
        }
        if (!(forward ? tag_->next() : tag_->prev()))
            return false;
        walking = true;
    }
}

bool Table::move(bool forward, bool startHere)
{
    return order_ >= 0 ? moveOrdered(forward, startHere) : moveNatural(forward, startHere);
}

void Table::goTop()
{
    check();
    post();
    bool ok;
    if (order_ >= 0) {
        // The top of a scope is the first key at or after its low bound, whether or not a key
        // starts with the bound itself.
        bool f = false;
        if (scopeLow_)
            tag_->seek(*scopeLow_, false, &f);
        else
            tag_->first();
        ok = !tag_->eof() && moveOrdered(true, true);
    } else {
        recno_ = 1;
        ok = moveNatural(true, true);
    }
    settleAfterJump(ok);
}

void Table::goBottom()
{
    check();
    post();
    refreshCountOutsideHold();
    bool ok;
    if (order_ >= 0) {
        if (scopeHigh_) {
            ok = tag_->seekLast(*scopeHigh_, false) && !tag_->eof();
            if (!ok) { // no key starts with the bound: stand before the first key after it
                bool f = false;
                tag_->seek(*scopeHigh_, false, &f);
                ok = tag_->eof() ? tag_->last() : tag_->prev();
            }
        } else {
            ok = tag_->last();
        }
        ok = ok && moveOrdered(false, true);
    } else {
        recno_ = share_->recordCount;
        ok = moveNatural(false, true);
    }
    settleAfterJump(ok);
}

void Table::goTo(uint32_t recno)
{
    check();
    post();
    if (recno > share_->recordCount && !share_->exclusive)
        share_->refreshCount();
    if (recno < 1 || recno > share_->recordCount) {
        setEof();
        bof_ = false;
        return;
    }
    place(recno, false);
    eof_ = bof_ = false;
    syncTagToRecord();
}

void Table::skip(int64_t n)
{
    check();
    post();
    if (n == 0) { // the current record is read again at the next look
        if (!eof_)
            place(recno_, false);
        return;
    }
    if (eof_ && n > 0)
        return;
    if (eof_) { // from EOF one step back is the last row
        goBottom();
        ++n;
        if (eof_)
            return;
    }
    bof_ = false;
    bool forward = n > 0;
    for (int64_t i = 0; i < (forward ? n : -n); ++i) {
        uint32_t from = recno_;
        std::string fromKey; // where a step back past the first row returns to
        if (!forward && order_ >= 0)
            fromKey = tag_->key();
        if (move(forward, false))
            continue;
        if (forward) {
            setEof();
        } else { // stays on the first row, with BOF set
            bof_ = true;
            if (order_ >= 0)
                tag_->goTo(fromKey, from);
            place(from, false);
        }
        return;
    }
}

// ---- orders ----

bool Table::hasIndex() const
{
    return share_ && share_->index && orders_;
}

std::vector<std::string> Table::tagNames() const
{
    std::vector<std::string> names;
    if (hasIndex())
        for (const TagInfo &t : share_->index->tags())
            names.push_back(t.name);
    return names;
}

std::string Table::order() const
{
    if (order_ < 0 || !hasIndex())
        return {};
    const TagInfo *tag = share_->index->tagInfo(order_);
    return tag ? tag->name : std::string();
}

void Table::syncTagToRecord()
{
    if (order_ < 0 || eof_ || !tag_)
        return;
    tag_->goTo(share_->index->keyOf(order_, *this), recno_);
}

bool Table::setOrder(std::string_view tag)
{
    check();
    post();
    int n = hasIndex() && !tag.empty() ? share_->index->tagNumber(tag) : -1;
    if (n < 0) {
        order_ = -1;
        tag_.reset();
        return false;
    }
    order_ = n;
    tag_ = share_->index->cursor(n);
    syncTagToRecord();
    return true;
}

// ---- seek and scope ----

namespace {

std::string encodeKey(std::string_view utf8, CodePage cp)
{
    Encoded e = fromUtf8(utf8, cp);
    if (!e.ok)
        return {}; // a key with a character the file cannot hold matches nothing
    return std::move(e.bytes);
}

} // namespace

bool Table::seek(std::string_view keyUtf8, const SeekOptions &o)
{
    check();
    post();
    found_ = false;
    if (order_ < 0) {
        setEof();
        return false;
    }
    const Settings &st = env_.settings();
    bool exact = o.exact.value_or(st.exact), soft = o.soft.value_or(st.softSeek);
    bool showDeleted = o.showDeleted.value_or(!st.hideDeleted);
    std::string key = encodeKey(keyUtf8, share_->codePage);
    const TagInfo *tag = share_->index->tagInfo(order_);
    if (!tag)
        throw Error(ErrorCode::CorruptIndex, "В индексе больше нет тега текущего порядка",
                    share_->indexPath);
    const TagInfo &info = *tag;
    if (exact && info.keyType == 'C' && int(key.size()) < info.keyLength)
        key.append(size_t(info.keyLength - int(key.size())), ' ');
    if (int(key.size()) > info.keyLength)
        key.resize(size_t(info.keyLength));

    bool hit = false;
    if (o.last)
        tag_->seekLast(key, exact);
    else
        tag_->seek(key, exact, &hit);
    auto matches = [&] {
        std::string_view k = tag_->key();
        return exact ? k == key : k.substr(0, key.size()) == key;
    };
    // Keys after the first one past the match cannot match either: a miss reads no record.
    if (!soft && (tag_->eof() || !matches())) {
        setEof();
        return false;
    }
    share_->records.prefetch(tag_->recno()); // the hidden-deleted rule reads it next
    // Skip rows that are hidden (deleted, filtered out, outside the scope) among the matches.
    bool saved = env_.settings().hideDeleted;
    env_.settings().hideDeleted = !showDeleted;
    bool positioned = false;
    try {
        positioned = !tag_->eof() && moveOrdered(!o.last, true);
    } catch (...) {
        env_.settings().hideDeleted = saved;
        throw;
    }
    env_.settings().hideDeleted = saved;
    found_ = positioned && matches();
    if (found_ || (soft && positioned)) {
        eof_ = bof_ = false;
        return found_;
    }
    setEof();
    return false;
}

void Table::setScope(std::optional<std::string> low, std::optional<std::string> high)
{
    check();
    scopeLow_.reset();
    scopeHigh_.reset();
    if (low)
        scopeLow_ = encodeKey(*low, share_->codePage);
    if (high)
        scopeHigh_ = encodeKey(*high, share_->codePage);
}

void Table::clearScope()
{
    scopeLow_.reset();
    scopeHigh_.reset();
}

// ---- filter, locate, count ----

void Table::setFilter(RowPredicate predicate, std::string text)
{
    check();
    filter_ = std::move(predicate);
    filterText_ = std::move(text);
    filterExpr_.reset();
}

void Table::clearFilter()
{
    filter_ = nullptr;
    filterText_.clear();
    filterExpr_.reset();
}

uint32_t Table::locate(const RowPredicate &condition)
{
    for (goTop(); !eof_; skip(1))
        if (condition(*this)) {
            found_ = true;
            return recno_;
        }
    found_ = false;
    return 0;
}

uint32_t Table::countRows()
{
    check();
    post();
    uint32_t savedRecno = recno_;
    bool savedEof = eof_, savedBof = bof_;
    bool plain = order_ < 0 && !filter_ && !env_.settings().hideDeleted;
    uint32_t n = 0;
    if (plain) {
        n = recCount();
    } else {
        ReadHold hold(*this);
        for (goTop(); !eof_; skip(1))
            ++n;
    }
    if (savedEof)
        setEof();
    else
        goTo(savedRecno);
    bof_ = savedBof;
    return n;
}

} // namespace xbase
