// Table cursor: field values, the edit state machine, record images and locks.
#include "xbase/cdx_index.h"
#include "xbase/error.h"
#include "xbase/record_buffer.h"
#include "xbase/table.h"
#include "xbase/table_share.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace xbase {

namespace {

// Commits the index's write batch, or abandons it when the scope is left by an exception.
class IndexWriteBatch
{
public:
    explicit IndexWriteBatch(TableIndex *index) : index_(index)
    {
        if (index_)
            index_->holdWrite();
    }
    ~IndexWriteBatch()
    {
        if (index_)
            index_->abandonWrite();
    }
    void commit()
    {
        TableIndex *index = std::exchange(index_, nullptr);
        if (index)
            index->releaseWrite();
    }
    IndexWriteBatch(const IndexWriteBatch &) = delete;
    IndexWriteBatch &operator=(const IndexWriteBatch &) = delete;

private:
    TableIndex *index_;
};

// The rows a write batch gathered reach the file after the index's mark: the keys of reserved
// rows held aside go into the index first (CdxIndex::recordReserved).
void writeGatheredRows(TableShare &s)
{
    if (s.index && s.records.holdsKept())
        s.index->markHeldChanges();
    s.records.writeKept();
}

bool isMemo(const FieldInfo &f)
{
    return f.type == 'M' || f.type == 'G';
}

std::string trimRight(std::string_view s)
{
    size_t end = s.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

std::string trimBoth(std::string_view s)
{
    size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    return trimRight(s.substr(start));
}

Error typeMismatch(const FieldInfo &f, const char *what)
{
    return Error(ErrorCode::TypeMismatch,
                 "Поле " + f.name + " типа " + std::string(1, f.type) + " не принимает " + what);
}

// Shortest text of a number (up to 15 significant digits), as a number written into a
// character field reads.
std::string numberText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

bool truthy(std::string_view text)
{
    std::string t = trimBoth(text);
    for (char &c : t)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return t == "T" || t == "TRUE" || t == "1" || t == "Y" || t == ".T." || t == "YES";
}

} // namespace

// ---- reading fields ----

std::string_view Table::rawField(int field) const
{
    const auto &fs = fields();
    if (field < 0 || size_t(field) >= fs.size())
        throw Error(ErrorCode::UnknownField, "Нет поля с номером " + std::to_string(field));
    return record().substr(size_t(fs[size_t(field)].offset), size_t(fs[size_t(field)].length));
}

std::string Table::memo(int field) const
{
    const auto &fs = fields();
    if (field < 0 || size_t(field) >= fs.size() || !isMemo(fs[size_t(field)]))
        return {};
    auto pending = pendingMemos_.find(field);
    if (pending != pendingMemos_.end())
        return pending->second;
    return readMemoOf(fs[size_t(field)], record(), &share_->memo);
}

std::string Table::text(int field) const
{
    std::string_view raw = rawField(field);
    const FieldInfo &f = fields()[size_t(field)];
    switch (f.type) {
    case 'C':
        return toUtf8(raw, codePage());
    case 'N':
    case 'F':
        return trimBoth(raw);
    case 'D':
        return formatDisplayDate(parseDbfDate(raw));
    case 'L':
        return parseLogical(raw[0]) ? "T" : "F";
    case 'M':
    case 'G':
        return memoText(field);
    default:
        return toUtf8(raw, codePage());
    }
}

double Table::number(int field) const
{
    std::string_view raw = rawField(field);
    const FieldInfo &f = fields()[size_t(field)];
    if (f.type == 'N' || f.type == 'F' || f.type == 'C')
        return parseNumber(raw);
    throw typeMismatch(f, "чтение числа");
}

int32_t Table::date(int field) const
{
    std::string_view raw = rawField(field);
    const FieldInfo &f = fields()[size_t(field)];
    if (f.type == 'D')
        return parseDbfDate(raw);
    if (f.type == 'C')
        return parseDisplayDate(raw);
    throw typeMismatch(f, "чтение даты");
}

bool Table::logical(int field) const
{
    std::string_view raw = rawField(field);
    const FieldInfo &f = fields()[size_t(field)];
    if (f.type == 'L')
        return parseLogical(raw[0]);
    if (f.type == 'C')
        return truthy(raw);
    throw typeMismatch(f, "чтение логического значения");
}

std::string Table::memoText(int field) const
{
    return toUtf8(memo(field), codePage());
}

bool Table::isEmpty(int field) const
{
    std::string_view raw = rawField(field);
    const FieldInfo &f = fields()[size_t(field)];
    switch (f.type) {
    case 'N':
    case 'F':
        return parseNumber(raw) == 0;
    case 'L':
        return !parseLogical(raw[0]);
    case 'M':
    case 'G':
        return memo(field).empty();
    default:
        return raw.find_first_not_of(' ') == std::string_view::npos;
    }
}

// ---- writing fields ----

void Table::checkEditing(const char *what) const
{
    check();
    if (state_ == State::Browse)
        throw Error(ErrorCode::NotPositioned,
                    std::string("Запись не в режиме редактирования: ") + what);
}

void Table::writeField(int field, std::string_view bytes)
{
    const FieldInfo &f = fields()[size_t(field)];
    std::memcpy(buffer_.data() + f.offset, bytes.data(), std::min<size_t>(bytes.size(), f.length));
    if (bytes.size() < size_t(f.length))
        std::memset(buffer_.data() + f.offset + bytes.size(), ' ', f.length - bytes.size());
}

// The field a setter writes: one of the table's, while the row is edited.
const FieldInfo &Table::fieldToSet(int field, const char *what) const
{
    const auto &fs = fields();
    if (field < 0 || size_t(field) >= fs.size())
        throw Error(ErrorCode::UnknownField, "Нет поля с номером " + std::to_string(field));
    checkEditing(what);
    return fs[size_t(field)];
}

void Table::setRaw(int field, std::string_view bytes)
{
    fieldToSet(field, "запись поля");
    writeField(field, bytes);
}

namespace {

Error unwritableCharacter(const FieldInfo &f, char32_t bad)
{
    std::string ch;
    appendUtf8(ch, bad);
    return Error(ErrorCode::BadValue, "В поле " + f.name + " нельзя записать символ «" + ch + "»");
}

} // namespace

// Setters write the field's bytes straight into the edit buffer (a row's fields are set by the
// dozen for every post), each once it is known to be right: a value refused leaves the field
// as it was.
void Table::setText(int field, std::string_view utf8)
{
    const FieldInfo &f = fieldToSet(field, "запись поля");
    char *at = buffer_.data() + f.offset;
    switch (f.type) {
    case 'C': {
        char text[kMaxCharWidth + 1];
        if (size_t(f.length) > sizeof text) { // a wider field than the program makes
            Encoded e = fromUtf8(utf8, codePage());
            if (!e.ok)
                throw unwritableCharacter(f, e.bad);
            writeField(field, e.bytes);
            break;
        }
        const EncodedInto e = fromUtf8Into(utf8, codePage(), text, size_t(f.length));
        if (!e.ok)
            throw unwritableCharacter(f, e.bad);
        std::memcpy(at, text, e.written);
        std::memset(at + e.written, ' ', size_t(f.length) - e.written);
        break;
    }
    case 'N':
    case 'F':
        setNumber(field, parseNumber(utf8));
        break;
    case 'D': {
        int32_t d = parseDisplayDate(utf8);
        if (d == 0 && utf8.find_first_not_of(" .") != std::string_view::npos)
            throw Error(ErrorCode::BadValue,
                        "Неверная дата для поля " + f.name + ": " + std::string(utf8));
        setDate(field, d);
        break;
    }
    case 'L':
        writeField(field, truthy(utf8) ? "T" : "F");
        break;
    case 'M':
    case 'G': {
        Encoded e = fromUtf8(utf8, codePage());
        if (!e.ok)
            throw unwritableCharacter(f, e.bad);
        pendingMemos_[field] = std::move(e.bytes);
        break;
    }
    default:
        throw typeMismatch(f, "текст");
    }
}

void Table::setNumber(int field, double value)
{
    const FieldInfo &f = fieldToSet(field, "запись поля");
    switch (f.type) {
    case 'N':
    case 'F':
        formatNumberInto(buffer_.data() + f.offset, value, f.length, f.decimals);
        break;
    case 'C': {
        std::string t = numberText(value);
        if (int(t.size()) > f.length)
            throw Error(ErrorCode::NumericOverflow,
                        "Число " + t + " не умещается в поле " + f.name);
        writeField(field, t);
        break;
    }
    case 'L':
        writeField(field, value != 0 ? "T" : "F");
        break;
    default:
        throw typeMismatch(f, "число");
    }
}

void Table::setDate(int field, int32_t jdn)
{
    const FieldInfo &f = fieldToSet(field, "запись поля");
    if (f.type == 'D' && f.length == 8)
        formatDbfDateInto(buffer_.data() + f.offset, jdn);
    else if (f.type == 'D')
        writeField(field, formatDbfDate(jdn));
    else if (f.type == 'C')
        writeField(field, jdn > 0 ? formatDisplayDate(jdn) : std::string());
    else
        throw typeMismatch(f, "дату");
}

void Table::setLogical(int field, bool value)
{
    const FieldInfo &f = fieldToSet(field, "запись поля");
    if (f.type != 'L' && f.type != 'C')
        throw typeMismatch(f, "логическое значение");
    writeField(field, value ? "T" : "F");
}

void Table::setMemoBytes(int field, std::string_view bytes)
{
    const FieldInfo &f = fieldToSet(field, "запись примечания");
    if (!isMemo(f))
        throw typeMismatch(f, "примечание");
    pendingMemos_[field] = std::string(bytes);
}

// ---- locks ----

void Table::acquireRecordLock(uint32_t recno)
{
    if (!takeRecordLock(recno, true))
        throw Error(ErrorCode::LockConflict,
                    "Запись " + std::to_string(recno) + " таблицы " + share_->dbfPath +
                        " занята другим пользователем",
                    share_->dbfPath);
}

// The record's lock for this cursor, waiting for it as the settings say or not at all; false
// when another holds it.
bool Table::takeRecordLock(uint32_t recno, bool wait)
{
    TableShare &s = *share_;
    if (s.exclusive || s.fileLockOwner == this)
        return true;
    auto it = s.recordLocks.find(recno);
    if (it != s.recordLocks.end() && it->second == this)
        return true;
    if (it != s.recordLocks.end() || (s.fileLockOwner && s.fileLockOwner != this))
        return false;
    if (s.batchFileLock) // a write batch's file lock keeps the record from other stations
        s.coveredLocks.insert(recno);
    else if (wait ? !s.dbf.lock(kHeaderLockOffset - recno, 1, true, env_.settings().lockWaitMs)
                  : !s.dbf.tryLock(kHeaderLockOffset - recno, 1, true))
        return false;
    s.recordLocks[recno] = this;
    ownLocks_.insert(recno);
    return true;
}

bool Table::lockRecord(uint32_t recno)
{
    check();
    try {
        acquireRecordLock(recno);
        return true;
    } catch (const Error &e) {
        if (e.code == ErrorCode::LockConflict)
            return false;
        throw;
    }
}

void Table::unlockRecord(uint32_t recno)
{
    if (!share_ || !ownLocks_.count(recno))
        return;
    if (!share_->coveredLocks.erase(recno))
        share_->dbf.unlock(kHeaderLockOffset - recno, 1);
    share_->recordLocks.erase(recno);
    ownLocks_.erase(recno);
}

bool Table::lockFile()
{
    check();
    TableShare &s = *share_;
    if (s.exclusive || s.fileLockOwner == this)
        return true;
    if (s.fileLockOwner)
        return false;
    for (const auto &[rec, owner] : s.recordLocks)
        if (owner != this)
            return false;
    if (s.batchFileLock)
        s.fileLockCovered = true;
    else if (!s.dbf.lock(kFileLockOffset, kFileLockLength, true, env_.settings().lockWaitMs))
        return false;
    s.fileLockOwner = this;
    fileLocked_ = true;
    return true;
}

void Table::unlockAll()
{
    if (!share_)
        return;
    // An exclusive open holds no locks, but unlocking is where the program lets others see
    // the table: what was kept back is written.
    if (share_->exclusive)
        writeKeptBack();
    releaseLocks();
}

void Table::releaseLocks()
{
    while (!ownLocks_.empty())
        unlockRecord(*ownLocks_.begin());
    implicitLock_ = false;
    if (fileLocked_) {
        if (!share_->fileLockCovered)
            share_->dbf.unlock(kFileLockOffset, kFileLockLength);
        share_->fileLockCovered = false;
        share_->fileLockOwner = nullptr;
        fileLocked_ = false;
    }
}

void Table::lockHeader()
{
    TableShare &s = *share_;
    if (headerLockDepth_++ > 0 || s.exclusive)
        return;
    if (s.writeBatches > 0) // a write batch holds it for every cursor of this process
        return;
    if (s.headerLockOwner && s.headerLockOwner != this) {
        --headerLockDepth_;
        throw Error(ErrorCode::LockConflict, "Заголовок таблицы " + s.dbfPath + " занят",
                    s.dbfPath);
    }
    if (!s.dbf.lock(kHeaderLockOffset, 1, true, env_.settings().lockWaitMs)) {
        --headerLockDepth_;
        throw Error(ErrorCode::LockConflict,
                    "Таблица " + s.dbfPath + " занята другим пользователем (добавление записи)",
                    s.dbfPath);
    }
    s.headerLockOwner = this;
}

void Table::unlockHeader()
{
    if (headerLockDepth_ == 0 || --headerLockDepth_ > 0 || share_->exclusive)
        return;
    if (share_->headerLockOwner != this) // taken for a write batch by another cursor
        return;
    share_->dbf.unlock(kHeaderLockOffset, 1);
    share_->headerLockOwner = nullptr;
}

void Table::withHeaderLock(const std::function<void()> &fn)
{
    check();
    checkWritable();
    lockHeader();
    try {
        fn();
    } catch (...) {
        unlockHeader();
        throw;
    }
    unlockHeader();
}

Table::WriteBatch::WriteBatch(Table &t, Rows rows) : t_(&t)
{
    t.beginWriteBatch(rows == Rows::Together);
}

Table::WriteBatch::~WriteBatch()
{
    if (!t_)
        return;
    try {
        finish();
    } catch (...) {
        // The index keeps its unfinished-write mark: it is rebuilt rather than trusted.
    }
}

void Table::WriteBatch::finish()
{
    if (Table *t = std::exchange(t_, nullptr))
        t->endWriteBatch();
}

void Table::beginWriteBatch(bool gatherRows)
{
    check();
    checkWritable();
    post();
    TableShare &s = *share_;
    lockHeader();
    if (s.writeBatches == 0 && !s.exclusive) {
        s.refreshCount(); // the count as it is now, taken once for the batch
        // With no record locked, the file lock is taken at once (never waited for): the
        // records need no lock of their own, and none of them can change under the batch.
        if (s.recordLocks.empty() && !s.fileLockOwner &&
            s.dbf.tryLock(kFileLockOffset, kFileLockLength, true)) {
            s.batchFileLock = true;
            s.records.keepWhileSoleWriter(true, s.recordCount, gatherRows);
        }
    }
    ++s.writeBatches;
    ++writeBatches_;
    try {
        if (s.index)
            s.index->holdWrite();
    } catch (...) {
        --writeBatches_;
        if (--s.writeBatches == 0)
            releaseBatchFileLock();
        unlockHeader();
        throw;
    }
}

// The file lock of the last write batch goes, except for what cursors still hold under it: a
// file lock taken meanwhile stays whole, record locks stay as their own bytes.
void Table::releaseBatchFileLock() noexcept
{
    TableShare &s = *share_;
    if (!s.batchFileLock)
        return;
    s.batchFileLock = false;
    if (s.records.holdsKept()) { // endWriteBatch could not write them: the table is unsound
        try {
            writeGatheredRows(s);
        } catch (...) {
            s.broken = true;
        }
    }
    s.records.keepWhileSoleWriter(false);
    if (s.fileLockCovered) {
        s.fileLockCovered = false; // the owner's file lock is this one from now on
        s.coveredLocks.clear();
        return;
    }
    uint64_t from = kFileLockOffset;
    // Record n is locked at kHeaderLockOffset - n: the highest record first.
    for (auto it = s.coveredLocks.rbegin(); it != s.coveredLocks.rend(); ++it) {
        const uint64_t at = kHeaderLockOffset - *it;
        if (at > from)
            s.dbf.unlock(from, at - from);
        from = at + 1;
    }
    if (kFileLockOffset + kFileLockLength > from)
        s.dbf.unlock(from, kFileLockOffset + kFileLockLength - from);
    s.coveredLocks.clear();
}

void Table::endWriteBatch()
{
    if (!share_ || writeBatches_ == 0)
        return; // closed inside the batch: close() let it go
    TableShare &s = *share_;
    --writeBatches_;
    std::exception_ptr failure;
    // The rows kept in memory reach the file before the index pages that name them; when they
    // cannot, the index keeps its unfinished-write mark and is rebuilt rather than trusted.
    if (s.writeBatches == 1) {
        try {
            writeGatheredRows(s);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    try {
        if (s.index && failure) {
            s.index->abandonWrite();
            // Part of the rows may be on the file, their index entries are not.
            s.index->keepMark();
        } else if (s.index) {
            s.index->releaseWrite();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (--s.writeBatches == 0) {
        // An exclusive table writes what the batch kept back (the rows are on disk already,
        // unless bulk appends keep them too: those are written when their buffer fills).
        if (s.exclusive && !s.records.keepingBack() && !failure) {
            try {
                writeKeptBack();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (s.headerCountStale && !s.exclusive) {
            try {
                writeHeaderCount(s.dbf, s.recordCount);
                s.headerCountStale = false;
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        releaseBatchFileLock();
    }
    unlockHeader();
    if (failure)
        std::rethrow_exception(failure);
}

void Table::writeBatchRows()
{
    check();
    writeGatheredRows(*share_);
}

void Table::releaseImplicitLock()
{
    if (implicitLock_)
        unlockRecord(recno_);
    implicitLock_ = false;
}

// ---- editing ----

void Table::checkWritable() const
{
    if (readOnly_)
        throw Error(ErrorCode::ReadOnly,
                    "Таблица " + share_->dbfPath + " открыта только для чтения", share_->dbfPath);
    checkNotHeld();
}

// The structural index of a table opened without it (by a name with an extension) is opened
// before the first write, so that the write keeps it current; an index that does not open
// refuses the write with its error.
void Table::openIndexForWrites()
{
    TableShare &s = *share_;
    if (s.index || s.indexPath.empty() || !env_.indexOpener() || s.indexAbsent)
        return;
    if (!fileExists(s.indexPath)) { // one look per exclusive open, not one per append
        s.indexAbsent = s.exclusive;
        return;
    }
    IndexOpenInfo info{s.indexPath, &s.header.fields,          s.codePage, s.exclusive, false,
                       false,       env_.settings().lockWaitMs};
    s.index = env_.indexOpener()(info);
}

void Table::writeRecord(uint32_t recno, std::string_view bytes)
{
    TableShare &s = *share_;
    if (s.records.keepingBack() && s.records.keeps(recno) && s.records.full())
        writeKeptBack(true); // the index's changes gather on, to be written in fewer passes
    // A record that goes to the file while index changes are kept back: the index file is
    // marked first (once), as it no longer matches the records on disk.
    if (s.index && !s.records.keeps(recno))
        s.index->markHeldChanges();
    // Shared appends wrote the end-of-file mark with the reserved record.
    s.records.write(recno, bytes, s.exclusive && recno == s.recordCount);
    ++s.generation;
}

void Table::indexChanged(uint32_t recno, const RecordSource *before, const RecordSource &after)
{
    if (share_->index)
        share_->index->recordChanged(recno, before, after);
}

void Table::edit()
{
    check();
    checkWritable();
    if (state_ != State::Browse)
        return;
    openIndexForWrites();
    if (eof_)
        throw Error(ErrorCode::NotPositioned, "Нет текущей записи для редактирования");
    bool owned = share_->exclusive || ownLocks_.count(recno_) || fileLocked_;
    acquireRecordLock(recno_);
    implicitLock_ = !owned;
    // Read the record again under its lock: the edit must start from what another workstation
    // may have posted since this cursor read it.
    TableShare &s = *share_;
    buffer_.resize(s.header.recordLength);
    try {
        if (s.records.read(recno_, 1, buffer_.data()) != 1)
            throw Error(ErrorCode::CorruptTable,
                        "Файл повреждён (неожиданный конец файла): " + s.dbfPath, s.dbfPath);
    } catch (...) {
        releaseImplicitLock();
        throw;
    }
    showBuffer();
    before_ = buffer_;
    pendingMemos_.clear();
    state_ = State::Edit;
}

uint32_t Table::appendBlank()
{
    TableShare &s = *share_;
    if (s.exclusive) {
        // Nobody else can see the file: the record is written once, at post (or as a deleted
        // blank at cancel), and the header count when the table is flushed or closed.
        if (s.recordCount >= kMaxRecords)
            throw Error(ErrorCode::Io, "Таблица " + s.dbfPath + " переполнена", s.dbfPath);
        s.recordCount += 1;
        s.headerCountStale = true;
        return s.recordCount;
    }
    // Under the header lock: the index's write batch begins first, and when it shows that no
    // other station wrote the index since this process's last append, nobody appended either
    // (every append puts its keys in every tag): the count that append left is the file's, and
    // the file's size is not asked. The new record's lock is then taken without waiting; should
    // another station's file lock hold it, the lock is waited for outside the index's lock.
    std::optional<IndexWriteBatch> batch;
    if (s.writeBatches == 0)
        batch.emplace(s.index.get());
    const bool known = batch && s.index && s.index->tagInfo(0) &&
                       s.lastAppend.index == s.index.get() &&
                       s.lastAppend.othersChanges == s.index->othersChanges() &&
                       s.lastAppend.count == s.recordCount;
    const uint32_t count = known ? s.recordCount : s.refreshCount();
    if (count >= kMaxRecords)
        throw Error(ErrorCode::Io, "Таблица " + s.dbfPath + " переполнена", s.dbfPath);
    const uint32_t recno = count + 1;
    if (!takeRecordLock(recno, !batch)) {
        batch.reset();
        acquireRecordLock(recno);
    }
    // The reserved record is a deleted blank with its keys, as a cancelled append leaves it:
    // a writer that dies before its post leaves neither a live blank row nor a row without keys.
    std::string bytes = reservedRecord();
    try {
        if (!batch)
            batch.emplace(s.index.get());
        RecordBuffer reserved(s.header.fields, s.codePage, &s.memo);
        reserved.set(bytes, recno);
        // When the batch's rows reach the file together, the reservation's keys are held aside
        // until then: its post replaces them before they ever change a page.
        auto *cdx = s.records.gathering() ? dynamic_cast<CdxIndex *>(s.index.get()) : nullptr;
        if (cdx)
            cdx->recordReserved(recno, reserved);
        else
            indexChanged(recno, nullptr, reserved);
        if (s.records.gathering()) { // the batch's rows reach the file together
            s.records.write(recno, bytes, false);
        } else {
            bytes += kEndOfFile;
            s.dbf.writeAt(s.recordOffset(recno), bytes.data(), bytes.size());
        }
        s.recordCount = recno;
        if (s.writeBatches > 0)
            s.headerCountStale = true; // written once when the batch ends
        else
            writeHeaderCount(s.dbf, recno);
        ++s.generation;
        batch->commit();
        if (s.index)
            s.lastAppend = {s.index.get(), s.index->othersChanges(), recno};
    } catch (...) {
        unlockRecord(recno);
        throw;
    }
    return recno;
}

std::string Table::reservedRecord() const
{
    std::string bytes = blank_;
    bytes[0] = '*';
    return bytes;
}

uint32_t Table::append()
{
    check();
    checkWritable();
    post();
    openIndexForWrites();
    uint32_t recno;
    lockHeader();
    try {
        recno = appendBlank();
    } catch (...) {
        unlockHeader();
        throw;
    }
    unlockHeader();
    implicitLock_ = !share_->exclusive && !fileLocked_;
    recno_ = recno;
    buffer_ = blank_;
    showBuffer();
    // A shared append changes the reserved record the file already holds; an exclusive one
    // writes a new record at post.
    if (share_->exclusive)
        before_.clear();
    else
        before_ = reservedRecord();
    pendingMemos_.clear();
    state_ = State::Append;
    eof_ = bof_ = false;
    return recno;
}

void Table::post()
{
    if (!share_ || state_ == State::Browse)
        return;
    check();
    checkNotHeld();
    TableShare &s = *share_;
    bool written = false;
    try {
        if (!pendingMemos_.empty()) {
            bool locked = s.exclusive || s.memo.lock(env_.settings().lockWaitMs);
            if (!locked)
                throw Error(ErrorCode::LockConflict,
                            "Файл примечаний " + s.memoPath + " занят другим пользователем",
                            s.memoPath);
            try {
                for (const auto &[field, bytes] : pendingMemos_) {
                    const FieldInfo &f = s.header.fields[size_t(field)];
                    uint32_t block = bytes.empty() ? 0 : s.memo.append(bytes);
                    writeField(field, formatMemoBlock(block, f.length));
                }
            } catch (...) {
                if (!s.exclusive)
                    s.memo.unlock();
                throw;
            }
            if (!s.exclusive)
                s.memo.unlock();
            pendingMemos_.clear();
        }
        // The record is written inside the index batch: the index carries its
        // unfinished-write mark from the first changed page until the batch is written, so a
        // writer that dies in between leaves an index reported as damaged, never one that
        // silently disagrees with the record.
        RecordBuffer before(s.header.fields, s.codePage, &s.memo);
        before.set(before_, recno_);
        keepIndexBack();
        {
            IndexWriteBatch batch(s.index.get());
            indexChanged(recno_, before_.empty() ? nullptr : &before, *this);
            writeRecord(recno_, buffer_);
            written = true;
            // The cursor is placed on the posted key inside the same index batch.
            syncTagToRecord();
            batch.commit();
        }
        if (env_.settings().syncEveryPost) {
            writeKeptBack(); // a hard commit writes the index with the row, as it always did
            s.records.flush();
            s.dbf.sync();
            if (s.memo.isOpen())
                s.memo.file().sync();
        }
    } catch (...) {
        if (written && !before_.empty()) {
            // Put the old bytes back so the record and its index entries agree again.
            try {
                writeRecord(recno_, before_);
            } catch (...) {
                s.broken = true;
            }
        }
        cancelAfterFailure();
        throw;
    }
    state_ = State::Browse;
    releaseImplicitLock();
}

void Table::cancelAfterFailure()
{
    try {
        cancel();
    } catch (...) {
        state_ = State::Browse;
        pendingMemos_.clear();
        releaseImplicitLock();
        if (share_)
            share_->broken = true;
    }
}

void Table::cancel()
{
    if (!share_ || state_ == State::Browse)
        return;
    pendingMemos_.clear();
    State was = state_;
    state_ = State::Browse;
    if (was == State::Append) {
        // A cancelled append leaves a deleted blank row, never a live empty one. A shared
        // append reserved it so already.
        buffer_ = reservedRecord();
        showBuffer();
        if (share_->exclusive) {
            try {
                keepIndexBack();
                IndexWriteBatch batch(share_->index.get());
                indexChanged(recno_, nullptr, *this);
                writeRecord(recno_, buffer_);
                batch.commit();
            } catch (...) {
                releaseImplicitLock();
                throw;
            }
        }
    } else if (!before_.empty()) {
        buffer_ = before_;
        showBuffer();
    }
    releaseImplicitLock();
}

void Table::remove()
{
    check();
    checkWritable();
    if (state_ != State::Browse) {
        buffer_[0] = '*';
        return;
    }
    if (eof_)
        throw Error(ErrorCode::NotPositioned, "Нет текущей записи для удаления");
    edit();
    buffer_[0] = '*';
    post();
}

void Table::recall()
{
    check();
    checkWritable();
    if (state_ != State::Browse) {
        buffer_[0] = ' ';
        return;
    }
    if (eof_)
        throw Error(ErrorCode::NotPositioned, "Нет текущей записи для восстановления");
    edit();
    buffer_[0] = ' ';
    post();
}

RecordImage Table::recordImage() const
{
    check();
    RecordImage image;
    image.bytes = std::string(record());
    const auto &fs = fields();
    for (size_t i = 0; i < fs.size(); ++i)
        if (isMemo(fs[i])) {
            std::string value = memo(int(i));
            if (!value.empty())
                image.memoValues[int(i)] = std::move(value);
        }
    return image;
}

void Table::putRecordImage(const RecordImage &image)
{
    checkEditing("запись образа записи");
    if (image.bytes.size() != buffer_.size())
        throw Error(ErrorCode::BadValue,
                    "Образ записи не подходит к структуре таблицы " + share_->dbfPath);
    // The delete mark is the row's own state; only the fields are copied.
    std::memcpy(buffer_.data() + 1, image.bytes.data() + 1, buffer_.size() - 1);
    const auto &fs = fields();
    for (size_t i = 0; i < fs.size(); ++i)
        if (isMemo(fs[i])) {
            // The source's block numbers belong to its own memo file and may be replaced there;
            // the value is copied and written as new blocks at post.
            auto it = image.memoValues.find(int(i));
            pendingMemos_[int(i)] = it == image.memoValues.end() ? std::string() : it->second;
        }
}

// What an exclusive table kept back: the index is marked, the rows and the header's count are
// written, then (unless only the rows' buffer is full) the index's changes, which clears the
// mark. While rows are on disk before their index entries the index stays marked: a crash
// then costs a rebuild of the index, never a row. Should the rows not reach the file, the index
// keeps its mark and is rebuilt at the next open.
void Table::writeKeptBack(bool rowsOnly)
{
    TableShare &s = *share_;
    if (s.records.holdsBack() && s.index)
        s.index->markHeldChanges();
    try {
        writeGatheredRows(s);
        s.records.flush();
        if (s.headerCountStale) {
            writeHeaderCount(s.dbf, s.recordCount);
            s.headerCountStale = false;
        }
    } catch (...) {
        if (s.index)
            s.index->keepMark();
        throw;
    }
    if (s.index && !rowsOnly)
        s.index->flush();
}

// An exclusive table's index keeps its changes back: the rows go to the file at their post,
// the index is marked once before the first of them, and its changed pages are written
// together at the end of a write batch, at flush, unlock and close (or when its cache needs
// the room). A writer killed meanwhile leaves every posted row and a marked index, which the
// next open rebuilds. An index opened or made anew (a first tag, a rebuild) does so from the
// first change of the next batch on.
void Table::keepIndexBack()
{
    TableShare &s = *share_;
    if (s.index && s.exclusive)
        s.index->setKeepBack(true);
}

void Table::setWriteBehind(bool on)
{
    check();
    TableShare &s = *share_;
    if (!s.exclusive)
        return;
    if (!on)
        writeKeptBack();
    s.records.setKeepBack(on);
    keepIndexBack(); // the index keeps its changes back either way (keepIndexBack)
}

void Table::flush()
{
    if (!share_)
        return;
    post();
    writeKeptBack();
}

void Table::close()
{
    if (!share_)
        return;
    std::exception_ptr failure;
    try {
        flush();
    } catch (...) {
        failure = std::current_exception();
    }
    releaseLocks();
    for (; writeBatches_ > 0; --writeBatches_) { // closed inside a write batch
        if (share_->index)
            share_->index->abandonWrite();
        if (--share_->writeBatches == 0)
            releaseBatchFileLock();
    }
    while (headerLockDepth_ > 0)
        unlockHeader();
    dropYieldingHolds();
    while (holdDepth_ > 0) // closed inside a hold: the other cursors may write again
        endReadHold(readHolds_ > 0);
    const TableShare *s = share_.get();
    bool last = share_.use_count() == 1;
    share_.reset();
    window_.reset();
    tag_.reset();
    current_ = blank_.data();
    currentViewed_ = false;
    if (last)
        env_.forget(s);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace xbase
