#include "xbase/environment.h"

#include "xbase/cdx_opener.h"
#include "xbase/error.h"
#include "xbase/table.h"
#include "xbase/table_share.h"

namespace xbase {
namespace {

bool hasExtension(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// The path with '/' for '\\', as resolvePath reads it. Resolving a name changes only the case
// of its letters, never where a dot stands, so whether it has an extension shows without a
// look at the disk.
std::string withSlashes(std::string path)
{
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string withExtension(const std::string &dbfPath, const char *ext)
{
    size_t slash = dbfPath.find_last_of('/');
    size_t dot = dbfPath.find_last_of('.');
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? dbfPath.substr(0, dot)
                           : dbfPath;
    // Keep the case style of the table's own name for its companions.
    bool upperExt = dot != std::string::npos && dot + 1 < dbfPath.size() &&
                    std::isupper(static_cast<unsigned char>(dbfPath[dot + 1]));
    std::string e = ext;
    if (upperExt)
        for (char &c : e)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return resolvePath(base + e);
}

Error sharingViolation(const std::string &path)
{
    return Error(ErrorCode::SharingViolation,
                 "Файл " + path + " открыт другим пользователем или другим окном программы", path);
}

} // namespace

std::string structuralIndexPath(const std::string &dbfPath)
{
    return withExtension(dbfPath, ".cdx");
}

uint32_t TableShare::refreshCount()
{
    if (writeBatches > 0)
        return recordCount;
    uint64_t size = dbf.size();
    uint64_t n =
        size > header.headerLength ? (size - header.headerLength) / header.recordLength : 0;
    recordCount = uint32_t(std::min<uint64_t>(n, kMaxRecords));
    return recordCount;
}

Environment::Environment() : indexOpener_(cdxIndexOpener()) {}

Environment::~Environment() = default;

std::string Environment::tablePath(const std::string &path)
{
    // A name without an extension always means the table's .dbf, so only that name is looked
    // for: the bare name is never there, and looking for it listed the folder.
    const std::string p = withSlashes(path);
    return resolvePath(hasExtension(p) ? p : p + ".dbf");
}

void Environment::forget(const TableShare *share)
{
    for (auto it = shares_.begin(); it != shares_.end();) {
        auto alive = it->second.lock();
        if (!alive || alive.get() == share)
            it = shares_.erase(it);
        else
            ++it;
    }
}

namespace {

void openMemo(TableShare &s)
{
    if (!s.header.hasMemoFields())
        return;
    s.memoPath = withExtension(s.dbfPath, ".fpt");
    if (!fileExists(s.memoPath))
        throw Error(ErrorCode::FileNotFound, "Не нахожу файл примечаний " + s.memoPath, s.memoPath);
    s.memo = MemoFile(s.memoPath, !s.writable);
}

// Opens the structural index when the caller wants its orders. A table opened by a name with
// an extension (or without its index) leaves it closed; its first write opens it, so that the
// index stays current whatever name the table was opened by (Table::openIndexForWrites).
void openIndex(Environment &env, TableShare &s, const OpenOptions &o, bool explicitExtension)
{
    s.indexPath = structuralIndexPath(s.dbfPath);
    if (!o.openIndex || explicitExtension || s.index)
        return;
    bool present = fileExists(s.indexPath);
    if (!present || !env.indexOpener()) {
        if (o.requireIndex)
            throw Error(ErrorCode::IndexMissing, "Не нахожу индексный файл " + s.indexPath,
                        s.indexPath);
        return;
    }
    IndexOpenInfo info{s.indexPath, &s.header.fields,         s.codePage, s.exclusive, !s.writable,
                       false,       env.settings().lockWaitMs};
    info.cacheBytes = env.settings().indexCacheBytes;
    s.index = env.indexOpener()(info);
}

// What a writer that died half way may leave at the end of the file: the header's count behind
// the records (it died between writing a record and the count, or an exclusive one before it
// counted its appends), and part of a record it was appending (a write cut short). Neither is a
// posted row: a post returns only once its record is whole. The cut record goes and the count
// is the file's whole records, written again for other programs that trust the header. In
// shared use this is done under the header lock (an append going on elsewhere holds it, and
// finishes its record and the count itself).
bool partOfARecordAtTheEnd(const TableShare &s, uint64_t size)
{
    return size > s.recordOffset(s.recordCount + 1) + 1;
}

void cutAtTheEnd(TableShare &s)
{
    const uint64_t end = s.recordOffset(s.recordCount + 1);
    s.dbf.writeAt(end, &kEndOfFile, 1);
    s.dbf.truncate(end + 1);
}

void repairTheEnd(TableShare &s)
{
    if (s.exclusive) {
        if (partOfARecordAtTheEnd(s, s.dbf.size()))
            cutAtTheEnd(s);
        writeHeaderCount(s.dbf, s.recordCount);
        return;
    }
    if (!s.dbf.tryLock(kHeaderLockOffset, 1, true))
        return;
    try {
        s.refreshCount();
        if (partOfARecordAtTheEnd(s, s.dbf.size()))
            cutAtTheEnd(s);
        if (readDbfHeader(s.dbf).recordCount != s.recordCount)
            writeHeaderCount(s.dbf, s.recordCount);
    } catch (...) {
        s.dbf.unlock(kHeaderLockOffset, 1);
        throw;
    }
    s.dbf.unlock(kHeaderLockOffset, 1);
}

bool wantsOrders(const OpenOptions &o, bool explicitExtension)
{
    return o.openIndex && !explicitExtension;
}

} // namespace

std::unique_ptr<Table> Environment::open(const OpenOptions &o)
{
    bool explicitExtension = hasExtension(withSlashes(o.path));
    std::string path = tablePath(o.path);
    if (!fileExists(path))
        throw Error(ErrorCode::FileNotFound, "Не нахожу файл " + path, path);
    File probe;
    bool writable = true;
    try {
        probe = File(path, File::Mode::ReadWrite);
    } catch (const Error &e) {
        if (e.code != ErrorCode::AccessDenied || !o.readOnly)
            throw;
        probe = File(path, File::Mode::ReadOnly);
        writable = false;
    }
    auto id = probe.identity();
    auto it = shares_.find(id);
    if (it != shares_.end()) {
        if (auto share = it->second.lock()) {
            if (share->exclusive || o.exclusive)
                throw sharingViolation(path);
            if (!share->writable && !o.readOnly)
                throw Error(ErrorCode::AccessDenied, "Нет права записи в файл " + path, path);
            // A file first opened without its index gets it now for this cursor's orders.
            if (!share->index && fileExists(share->indexPath))
                openIndex(*this, *share, o, explicitExtension);
            return std::unique_ptr<Table>(
                new Table(*this, share, o.readOnly, wantsOrders(o, explicitExtension)));
        }
        shares_.erase(it);
    }
    auto share = std::make_shared<TableShare>();
    share->env = this;
    share->dbfPath = path;
    share->dbf = std::move(probe);
    share->identity = id;
    share->codePage = o.codePage;
    share->exclusive = o.exclusive;
    share->writable = writable;
    if (!share->dbf.tryLock(kShareModeOffset, 1, o.exclusive))
        throw sharingViolation(path);
    share->header = readDbfHeader(share->dbf);
    const uint64_t size = share->dbf.size();
    share->refreshCount();
    if (writable && !o.readOnly &&
        (share->header.recordCount != share->recordCount || partOfARecordAtTheEnd(*share, size)))
        repairTheEnd(*share);
    share->records.open(&share->dbf, share->header.headerLength, share->header.recordLength,
                        share->exclusive, share->recordCount);
    openMemo(*share);
    openIndex(*this, *share, o, explicitExtension);
    shares_[id] = share;
    return std::unique_ptr<Table>(
        new Table(*this, share, o.readOnly || !writable, wantsOrders(o, explicitExtension)));
}

void Environment::createTable(const std::string &path, std::vector<FieldInfo> fields,
                              CodePage codePage)
{
    checkFieldDefinitions(fields);
    std::string target = tablePath(path);
    if (fileExists(target)) {
        // Replacing an open table would pull the file from under its cursors.
        File probe(target, File::Mode::ReadOnly);
        if (shares_.count(probe.identity()) && shares_[probe.identity()].lock())
            throw sharingViolation(target);
    }
    DbfHeader h;
    h.fields = std::move(fields);
    h.version = h.hasMemoFields() ? kVersionMemo : kVersionPlain;
    h.recordLength = uint16_t(h.fields.back().offset + h.fields.back().length);
    h.codePageMark = codePage == CodePage::Cp866 ? kCodePageMark866 : kCodePageMark1251;
    std::string bytes = buildDbfHeader(h);
    bytes += kEndOfFile;
    File f(target, File::Mode::Create);
    if (!f.tryLock(kShareModeOffset, 1, true))
        throw sharingViolation(target);
    f.truncate(0);
    f.writeAt(0, bytes.data(), bytes.size());
    if (h.hasMemoFields())
        MemoFile::create(withExtension(target, ".fpt"));
    // A structural index left from an earlier table of that name would not match the new one.
    std::string index = withExtension(target, ".cdx");
    if (fileExists(index))
        ::remove(index.c_str());
}

bool Environment::canOpenExclusive(const std::string &path)
{
    try {
        std::string p = tablePath(path);
        File f(p, File::Mode::ReadOnly);
        auto it = shares_.find(f.identity());
        if (it != shares_.end() && it->second.lock())
            return false;
        // A read-only descriptor cannot take a write lock; test with a read-write one when
        // the file allows it, else with the read lock a writer would refuse.
        try {
            File rw(p, File::Mode::ReadWrite);
            return rw.tryLock(kShareModeOffset, 1, true);
        } catch (const Error &) {
            return f.tryLock(kShareModeOffset, 1, false);
        }
    } catch (const Error &) {
        return false;
    }
}

} // namespace xbase
