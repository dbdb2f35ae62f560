#include "xbase/cdx_index.h"

#include "xbase/cdx_cursor.h"
#include "xbase/error.h"
#include "xbase/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase {

using namespace cdx;

struct CdxIndex::Tag
{
    TagInfo info;
    uint32_t header = 0;
    std::unique_ptr<Tree> tree;
    mutable std::unique_ptr<CdxKeyExpr> key; // compiled on first use
    std::string blankKey; // a blank record's key, when made of fields alone (once known)
};

struct CdxIndex::State
{
    std::string path;
    CdxOptions options;
    std::unique_ptr<PageFile> file;
    std::unique_ptr<Tree> directory;
    std::vector<std::unique_ptr<Tag>> tags;    // creation order
    std::vector<std::string> oldKeys, newKeys; // reused by recordChanged
    std::vector<std::unique_ptr<Tag>> retired; // tags another process removed
    // The memory of the last bulk build, for the next one (tags are built one after another).
    KeySet spareKeys;
    uint64_t directoryEpoch = 0; // the file's epoch the tag list was read in
};

namespace {

// The most memory an index keeps from one bulk build for the next (a million rows of keys of
// a hundred bytes).
constexpr size_t kSpareKeysAtMost = size_t(256) << 20;

[[noreturn]] void damaged(const std::string &path, const std::string &what)
{
    throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: " + what, path);
}

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// Whether a tag header keeps the expression as it is (its pool ends texts at a zero byte and
// holds at most kMaxExpressionLength bytes of key expression).
bool storableExpression(const std::string &expression)
{
    if (expression.empty() || expression.size() > size_t(kMaxExpressionLength))
        return false;
    TagHeader h;
    h.keyLength = 1;
    h.keyExpression = expression;
    return decodeTagHeader(encodeTagHeader(h)).keyExpression == expression;
}

// Control bytes of a text written as \xNN, so that a message shows them.
std::string visibleText(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto b = uint8_t(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Whether two images of a record hold the same fields (the delete flag aside).
bool sameFields(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && !a.empty() &&
           std::memcmp(a.data() + 1, b.data() + 1, a.size() - 1) == 0;
}

// Whether two images of a record agree on the bytes a key reads (CdxKeyExpr::reads).
bool sameReads(std::string_view a, std::string_view b, const CdxKeyExpr &k)
{
    if (!k.readsKnown || a.size() != b.size())
        return false;
    for (const auto &[offset, length] : k.reads)
        if (offset + length > a.size() || std::memcmp(a.data() + offset, b.data() + offset, length))
            return false;
    return true;
}

std::string trimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return std::string(s.substr(0, n));
}

int openFile(const std::string &path, int flags)
{
    try {
        return openRegularFile(path, flags);
    } catch (const Error &e) {
        const int err = e.sysErrno;
        if (e.code == ErrorCode::FileNotFound)
            throw Error(ErrorCode::IndexMissing, "Не найден индексный файл " + path, path, err);
        if (e.code == ErrorCode::AccessDenied)
            throw Error(ErrorCode::AccessDenied, "Нет доступа к индексному файлу " + path, path,
                        err);
        throw Error(ErrorCode::Io, "Не удалось открыть индексный файл " + path + ": " + e.what(),
                    path, err);
    }
}

} // namespace

CdxIndex::CdxIndex(std::unique_ptr<State> state) : s_(std::move(state)) {}
CdxIndex::~CdxIndex()
{
    // The page file writes what it keeps when it closes: entries kept for later go in first,
    // or, when they cannot, the file keeps its unfinished-write mark.
    try {
        applyLater();
    } catch (...) {
        s_->file->keepMark();
    }
}

const std::string &CdxIndex::path() const
{
    return s_->path;
}
PageFile &CdxIndex::pages()
{
    return *s_->file;
}

std::unique_ptr<CdxIndex> CdxIndex::open(const std::string &path, const CdxOptions &options)
{
    auto st = std::make_unique<State>();
    st->path = path;
    st->options = options;
    int fd = openFile(path, options.readOnly ? O_RDONLY : O_RDWR);
    st->file = std::make_unique<PageFile>(fd, path, options.lock);
    if (options.cacheBytes)
        st->file->setCacheBytes(options.cacheBytes);
    st->directory = std::make_unique<Tree>(*st->file, 0, kTagNameLength, ' ');
    std::unique_ptr<CdxIndex> index(new CdxIndex(std::move(st)));
    index->loadDirectory();
    return index;
}

std::unique_ptr<CdxIndex> CdxIndex::create(const std::string &path, const CdxOptions &options)
{
    auto st = std::make_unique<State>();
    st->path = path;
    st->options = options;
    int fd = openFile(path, O_RDWR | O_CREAT | O_TRUNC);
    st->file = std::make_unique<PageFile>(fd, path, options.lock);
    st->directory = std::make_unique<Tree>(*st->file, 0, kTagNameLength, ' ');
    std::unique_ptr<CdxIndex> index(new CdxIndex(std::move(st)));
    {
        Batch batch(*index->s_->file, true);
        index->writeFileHeader();
    }
    index->s_->file->flush();
    return index;
}

namespace {

// Reads whole pages of an index file without its page cache or lock, for the tag definitions
// of a file that may be damaged anywhere else.
class RawPages
{
public:
    explicit RawPages(const std::string &path) : path_(path), fd_(openFile(path, O_RDONLY))
    {
        struct stat st
        {
        };
        if (::fstat(fd_, &st) != 0) {
            int err = errno;
            ::close(fd_);
            throw Error(ErrorCode::Io, "Ошибка чтения индексного файла " + path, path, err);
        }
        size_ = uint64_t(st.st_size);
    }
    ~RawPages() { ::close(fd_); }
    RawPages(const RawPages &) = delete;
    RawPages &operator=(const RawPages &) = delete;

    uint64_t size() const { return size_; }
    std::string read(uint64_t offset, size_t length) const
    {
        if (offset % kPageSize || offset + length > size_)
            damaged(path_, "ссылка на смещение " + std::to_string(offset) + " за пределами файла");
        std::string out(length, '\0');
        size_t done = 0;
        while (done < length) {
            ssize_t n = ::pread(fd_, out.data() + done, length - done, off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                damaged(path_, "файл не читается");
            done += size_t(n);
        }
        return out;
    }
    Node node(uint32_t offset) const
    {
        try {
            return decodeNode(read(offset, kPageSize), kTagNameLength, ' ');
        } catch (const FormatError &e) {
            damaged(path_, "список тегов: " + e.what);
        }
    }

private:
    std::string path_;
    int fd_;
    uint64_t size_ = 0;
};

} // namespace

std::vector<TagInfo> CdxIndex::readTagDefinitions(const std::string &path)
{
    RawPages file(path);
    if (file.size() < kHeaderSize + kPageSize)
        damaged(path, "файл слишком короткий");
    TagHeader fileHeader;
    try {
        fileHeader = decodeTagHeader(file.read(0, kHeaderSize));
    } catch (const FormatError &e) {
        damaged(path, "заголовок: " + e.what);
    }
    if (fileHeader.keyLength != kTagNameLength)
        damaged(path, "нет списка тегов");
    // Down the directory's first children to its first leaf, then along its leaves; every
    // step bounded, since nothing here is trusted.
    const size_t pages = file.size() / kPageSize;
    uint32_t offset = fileHeader.root;
    Node n = file.node(offset);
    for (int depth = 0; !n.leaf(); ++depth) {
        if (depth > 16 || n.size() == 0)
            damaged(path, "список тегов не читается");
        n = file.node(offset = n.children.front());
    }
    std::map<uint32_t, std::string> byOffset;
    for (size_t steps = 0;; ++steps) {
        if (steps > pages)
            damaged(path, "цикл в списке тегов");
        for (size_t i = 0; i < n.size(); ++i) {
            std::string name = trimRight(n.key(i, kTagNameLength));
            if (name.empty() || byOffset.count(n.recnos[i]))
                damaged(path, "неверная запись тега " + name);
            for (const auto &[o, other] : byOffset)
                if (other == name)
                    damaged(path, "два тега с именем " + name);
            byOffset[n.recnos[i]] = name;
        }
        if (n.right == kNone)
            break;
        n = file.node(offset = n.right);
    }
    std::vector<TagInfo> tags;
    for (const auto &[at, name] : byOffset) {
        TagHeader h;
        try {
            h = decodeTagHeader(file.read(at, kHeaderSize));
        } catch (const FormatError &e) {
            damaged(path, "тег " + name + ": " + e.what);
        }
        if (h.keyExpression.empty())
            damaged(path, "тег " + name + ": нет выражения ключа");
        TagInfo t;
        t.name = name;
        t.expression = h.keyExpression;
        t.keyLength = h.keyLength;
        t.descending = h.descending;
        tags.push_back(std::move(t));
    }
    return tags;
}

// A fresh file header and an empty directory; the file must be empty.
void CdxIndex::writeFileHeader()
{
    PageFile &f = *s_->file;
    TagHeader h;
    h.keyLength = kTagNameLength;
    h.options = kOptCompact | kOptCompound | kOptStructure;
    f.appendRaw(encodeTagHeader(h));
    s_->directory->makeEmpty();
}

// Reads the tag list: names and header offsets from the directory, then each tag's header.
void CdxIndex::loadDirectory()
{
    PageFile &f = *s_->file;
    Batch batch(f, false);
    if (f.fileSize() < kHeaderSize + kPageSize)
        damaged(s_->path, "файл слишком короткий");
    TagHeader fileHeader;
    try {
        fileHeader = decodeTagHeader(f.readRaw(0, kHeaderSize));
    } catch (const FormatError &e) {
        damaged(s_->path, "заголовок: " + e.what);
    }
    if (fileHeader.keyLength != kTagNameLength)
        damaged(s_->path, "нет списка тегов");
    adoptDirectory(readDirectory());
    s_->directoryEpoch = f.epoch();
}

// The directory's entries by header offset (creation order), every rule of it checked.
std::map<uint32_t, std::string> CdxIndex::readDirectory() const
{
    PageFile &f = *s_->file;
    std::map<uint32_t, std::string> byOffset;
    for (const std::string &p : s_->directory->check([&](std::string_view key, uint32_t offset) {
             std::string name = trimRight(key);
             if (name.empty() || offset % kPageSize || offset < kHeaderSize ||
                 offset + kHeaderSize > f.endOffset())
                 damaged(s_->path, "неверная запись тега " + name);
             for (auto &[o, n] : byOffset)
                 if (n == name)
                     damaged(s_->path, "два тега с именем " + name);
             byOffset[offset] = name;
         }))
        damaged(s_->path, "список тегов: " + p);
    return byOffset;
}

// Makes the tag list match the directory. A tag still there keeps its object, so cursors on it
// and tag numbers stay valid; a tag rebuilt elsewhere is followed to its new header; objects of
// tags gone from the file are kept for cursors that may still stand on them.
void CdxIndex::adoptDirectory(const std::map<uint32_t, std::string> &byOffset) const
{
    PageFile &f = *s_->file;
    std::vector<std::unique_ptr<Tag>> old = std::move(s_->tags);
    s_->tags.clear();
    for (const auto &entry : byOffset) {
        const uint32_t offset = entry.first;
        const std::string &name = entry.second;
        auto same = std::find_if(old.begin(), old.end(),
                                 [&](const auto &t) { return t && t->info.name == name; });
        if (same != old.end() && (*same)->header == offset) {
            s_->tags.push_back(std::move(*same));
            continue;
        }
        TagHeader h;
        try {
            h = decodeTagHeader(f.readRaw(offset, kHeaderSize));
        } catch (const FormatError &e) {
            damaged(s_->path, "тег " + name + ": " + e.what);
        }
        auto t = std::make_unique<Tag>();
        t->info.name = name;
        t->info.expression = h.keyExpression;
        t->info.keyLength = h.keyLength;
        t->info.descending = h.descending;
        t->header = offset;
        if (s_->options.layout && s_->options.compiler) {
            // A stored expression that no longer compiles (a damaged byte, a field the table
            // lost) means the tag cannot be kept: index damage, which a rebuild mends.
            try {
                t->info.keyType = keyExpr(*t).type;
            } catch (const Error &e) {
                if (e.isIndexDamage())
                    throw;
                damaged(s_->path, "тег " + name + ": выражение ключа [" + h.keyExpression +
                                      "] не читается: " + e.what());
            }
        } else {
            t->info.keyType = 'C';
        }
        if (t->info.keyType != 'C' && h.keyLength != (t->info.keyType == 'L' ? 1 : 8))
            damaged(s_->path, "тег " + name + ": длина ключа не соответствует выражению");
        char trail = trailByte(t->info.keyType);
        if (same != old.end()) {
            t->tree = std::move((*same)->tree);
            t->tree->relocate(offset, h.keyLength, trail);
            same->reset();
        } else {
            t->tree = std::make_unique<Tree>(f, offset, h.keyLength, trail);
        }
        s_->tags.push_back(std::move(t));
    }
    for (auto &t : old)
        if (t)
            s_->retired.push_back(std::move(t));
}

// Inside a batch: when another process changed the file, its tag directory may have changed
// too (a tag added or rebuilt there); the tag list follows it. Reading the directory's pages
// again only happens after such a change.
void CdxIndex::refreshDirectory() const
{
    PageFile &f = *s_->file;
    if (f.epoch() == s_->directoryEpoch)
        return;
    Tree &dir = *s_->directory;
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (Pos p = dir.first(); p.valid(); p = dir.next(p))
        entries.emplace_back(dir.recnoAt(p), trimRight(dir.keyAt(p)));
    std::sort(entries.begin(), entries.end());
    bool same = entries.size() == s_->tags.size();
    for (size_t i = 0; same && i < entries.size(); ++i)
        same =
            entries[i].first == s_->tags[i]->header && entries[i].second == s_->tags[i]->info.name;
    if (!same)
        adoptDirectory(readDirectory());
    s_->directoryEpoch = f.epoch();
}

std::vector<TagInfo> CdxIndex::tags() const
{
    std::vector<TagInfo> out;
    for (const auto &t : s_->tags)
        out.push_back(t->info);
    return out;
}

const TagInfo *CdxIndex::tagInfo(int tag) const
{
    return tag >= 0 && size_t(tag) < s_->tags.size() ? &s_->tags[size_t(tag)]->info : nullptr;
}

int CdxIndex::tagNumber(std::string_view name) const
{
    if (s_->options.lock == LockPolicy::Shared) {
        Batch batch(*s_->file, false);
        refreshDirectory();
    }
    std::string want = upperAscii(trimRight(name));
    for (size_t i = 0; i < s_->tags.size(); ++i)
        if (s_->tags[i]->info.name == want)
            return int(i);
    return -1;
}

CdxIndex::Tag &CdxIndex::tag(int number) const
{
    if (number < 0 || size_t(number) >= s_->tags.size())
        throw Error(ErrorCode::IndexMissing, "Нет тега с номером " + std::to_string(number),
                    s_->path);
    return *s_->tags[number];
}

const CdxKeyExpr &CdxIndex::keyExpr(Tag &t) const
{
    if (t.key)
        return *t.key;
    if (!s_->options.layout || !s_->options.compiler)
        throw Error(ErrorCode::Unsupported, "Ключи тега " + t.info.name + " нельзя вычислить",
                    s_->path);
    CdxKeyExpr k = s_->options.compiler(t.info.expression, *s_->options.layout);
    if (k.length < 1 || k.length > kMaxKeyLength || !k.eval)
        throw Error(ErrorCode::BadExpression,
                    "Invalid index expression [" + t.info.expression + "]", s_->path);
    if (t.info.keyLength != 0 && k.length != t.info.keyLength) // a stored tag's, as read
        damaged(s_->path, "тег " + t.info.name + ": длина ключа не соответствует выражению");
    t.key = std::make_unique<CdxKeyExpr>(std::move(k));
    return *t.key;
}

std::string CdxIndex::keyOf(int number, const RecordSource &record) const
{
    std::string out;
    keyExpr(tag(number)).eval(record, out);
    return out;
}

std::unique_ptr<TagCursor> CdxIndex::cursor(int number)
{
    if (s_->options.lock == LockPolicy::Shared) {
        Batch batch(*s_->file, false);
        refreshDirectory();
    }
    Tag &t = tag(number);
    return std::make_unique<CdxCursor>(*s_->file, *t.tree, t.info.descending);
}

void CdxIndex::recordChanged(uint32_t recno, const RecordSource *before, const RecordSource &after)
{
    // Every key is computed before the first page changes, so an expression that fails leaves
    // the index as it was.
    Batch batch(*s_->file, true);
    refreshDirectory();
    std::vector<std::string> &oldKeys = s_->oldKeys, &newKeys = s_->newKeys;
    size_t n = s_->tags.size();
    oldKeys.resize(n);
    newKeys.resize(n);
    const bool fieldsAsBefore = before && sameFields(before->record(), after.record());
    for (size_t i = 0; i < n; ++i) {
        const CdxKeyExpr &k = keyExpr(*s_->tags[i]);
        // The key stays when what it is made of stays: nothing to change. (A reserved record's
        // keys held aside are those of its bytes before too.)
        if (before &&
            ((fieldsAsBefore && k.fieldsOnly) || sameReads(before->record(), after.record(), k))) {
            oldKeys[i].clear();
            newKeys[i].clear();
            continue;
        }
        k.eval(after, newKeys[i]);
        if (!before)
            continue;
        // A reserved record's keys held aside are those of the record now: no need to
        // evaluate them again.
        if (const std::string *held = s_->tags[i]->tree->heldKey(recno))
            oldKeys[i] = *held;
        else
            k.eval(*before, oldKeys[i]);
    }
    // New records of bulk appends: their entries go in later, together and in order.
    const bool later = !before && s_->file->keepingBack();
    for (size_t i = 0; i < n; ++i) {
        Tag &t = *s_->tags[i];
        if (later) {
            t.tree->insertLater(newKeys[i], recno);
            continue;
        }
        if (before) {
            if (oldKeys[i] == newKeys[i])
                continue;
            if (!t.tree->remove(oldKeys[i], recno))
                damaged(s_->path,
                        "в теге " + t.info.name + " нет ключа записи " + std::to_string(recno));
        }
        t.tree->insert(newKeys[i], recno);
    }
}

void CdxIndex::recordReserved(uint32_t recno, const RecordSource &record)
{
    Batch batch(*s_->file, true);
    refreshDirectory();
    std::vector<std::string> &keys = s_->newKeys;
    size_t n = s_->tags.size();
    keys.resize(n);
    // A reservation is a blank record: keys of fields alone are those of every reservation.
    const bool blank =
        s_->options.layout && sameFields(record.record(), s_->options.layout->record());
    for (size_t i = 0; i < n; ++i) { // every key first: an expression that fails changes nothing
        Tag &t = *s_->tags[i];
        const CdxKeyExpr &k = keyExpr(t);
        if (blank && k.fieldsOnly && !t.blankKey.empty()) {
            keys[i] = t.blankKey;
            continue;
        }
        k.eval(record, keys[i]);
        if (blank && k.fieldsOnly)
            t.blankKey = keys[i];
    }
    for (size_t i = 0; i < n; ++i)
        s_->tags[i]->tree->hold(keys[i], recno);
}

bool CdxIndex::holdsLater() const
{
    for (const auto &t : s_->tags)
        if (t->tree->hasLater())
            return true;
    return false;
}

// Entries kept for later (and those held aside) go into their trees.
void CdxIndex::applyLater()
{
    if (!holdsLater())
        return;
    Batch batch(*s_->file, true);
    for (const auto &t : s_->tags)
        t->tree->applyLater();
}

void CdxIndex::flush()
{
    applyLater();
    s_->file->flush();
}

void CdxIndex::setKeepBack(bool on)
{
    s_->file->setKeepBack(on);
}

void CdxIndex::markHeldChanges()
{
    // A shared index changes its pages (and so puts the mark on the file) with the keys held
    // aside, before the rows they belong to are written.
    if (s_->file->policy() == LockPolicy::Shared) {
        if (s_->file->writing())
            applyLater();
        return;
    }
    s_->file->markHeldChanges(holdsLater());
}

void CdxIndex::keepMark() noexcept
{
    s_->file->keepMark();
}

void CdxIndex::holdRead()
{
    s_->file->beginRead();
}

uint64_t CdxIndex::othersChanges() const
{
    // The page file's epoch moves when the file was found changed by another process, or could
    // not be trusted after a failure of this one.
    return s_->file->epoch();
}

void CdxIndex::holdWrite()
{
    s_->file->beginWrite();
}

void CdxIndex::releaseWrite()
{
    if (s_->file->outermost() && s_->file->policy() == LockPolicy::Shared && holdsLater()) {
        try {
            applyLater(); // keys held aside are written with the batch
        } catch (...) {
            s_->file->abort();
            s_->file->keepMark();
            throw;
        }
    }
    s_->file->end();
}

void CdxIndex::abandonWrite() noexcept
{
    const bool held =
        s_->file->outermost() && s_->file->policy() == LockPolicy::Shared && holdsLater();
    s_->file->abort();
    if (!held)
        return;
    // The batch's reserved rows may reach the file without their keys: the index keeps its
    // mark and is rebuilt rather than trusted.
    for (const auto &t : s_->tags)
        t->tree->dropHeld();
    s_->file->keepMark();
}

void CdxIndex::releaseRead() noexcept
{
    try {
        s_->file->end();
    } catch (...) {
        s_->file->abort(); // a read batch has nothing to write; leave it all the same
    }
}

void CdxIndex::collectKeys(Tag &t, const RecordVisitor &allRecords, KeySet &keys,
                           const std::function<void(int)> &percent)
{
    const CdxKeyExpr &k = keyExpr(t);
    keys.keyLength = k.length;
    if (recordHint_) {
        keys.reserve(recordHint_);
    }
    keys.shareRepeatedKeys();
    std::string key;
    std::vector<char> bytes(size_t(k.length) + 8);
    const size_t step = std::max<size_t>(recordHint_ / 50, 1000);
    size_t untilPercent = step;
    allRecords([&](const RecordSource &rec) {
        if (k.fromBytes && k.fromBytes(rec.record(), bytes.data())) {
            keys.add({bytes.data(), size_t(k.length)}, rec.recno());
        } else {
            k.eval(rec, key);
            if (int(key.size()) != k.length)
                key.resize(k.length, trailByte(k.type));
            keys.add(key, rec.recno());
        }
        if (--untilPercent == 0) {
            untilPercent = step;
            if (percent && recordHint_)
                percent(int(std::min<size_t>(keys.size() * 60 / recordHint_, 60)));
        }
    });
    keys.sort();
    if (percent)
        percent(75);
}

void CdxIndex::writeTag(Tag &t, const KeySet &keys, const std::function<void(int)> &percent)
{
    PageFile &f = *s_->file;
    TagHeader h;
    h.keyLength = uint16_t(t.info.keyLength);
    h.descending = t.info.descending;
    h.keyExpression = t.info.expression;
    t.header = f.appendRaw(encodeTagHeader(h));
    if (t.tree)
        t.tree->relocate(t.header, t.info.keyLength, trailByte(t.info.keyType));
    else
        t.tree = std::make_unique<Tree>(f, t.header, t.info.keyLength, trailByte(t.info.keyType));
    t.tree->build(keys, [&](int p) {
        if (percent)
            percent(75 + p / 4);
    });
}

void CdxIndex::addTag(const std::string &name, const std::string &expression, bool descending,
                      const RecordVisitor &allRecords, const TagProgress &progress)
{
    std::string tagName = upperAscii(trimRight(name));
    if (tagName.empty() || tagName.size() > size_t(kTagNameLength) ||
        tagName.find(' ') != std::string::npos)
        throw Error(ErrorCode::BadValue, "Недопустимое имя тега: " + name, s_->path);
    if (!storableExpression(expression))
        throw Error(ErrorCode::BadExpression,
                    "Invalid index expression [" + visibleText(expression) + "]", s_->path);
    auto t = std::make_unique<Tag>();
    t->info.name = tagName;
    t->info.expression = expression;
    t->info.descending = descending;
    const CdxKeyExpr &k = keyExpr(*t);
    t->info.keyType = k.type;
    t->info.keyLength = k.length;
    auto percent = [&](int p) {
        if (progress)
            progress(tagName, p);
    };
    percent(0);
    KeySet keys = std::move(s_->spareKeys);
    keys.clear();
    collectKeys(*t, allRecords, keys, percent);

    {
        Batch batch(*s_->file, true);
        insertTag(std::move(t), keys, percent);
    }
    // A finished build is written through at once, so it survives whatever comes next.
    flush();
    if (keys.memoryBytes() <= kSpareKeysAtMost)
        s_->spareKeys = std::move(keys);
}

void CdxIndex::insertTag(std::unique_ptr<Tag> t, const KeySet &keys,
                         const std::function<void(int)> &percent)
{
    const std::string tagName = t->info.name;
    int existing = tagNumber(tagName);
    if (existing >= 0) {
        // The old tag's header and tree go to the free list (a tree that does not check
        // out is left where it is: freeing what another tag may use would be worse).
        Tag &old = *s_->tags[existing];
        s_->directory->remove(padCharKey(old.info.name, kTagNameLength), old.header);
        std::vector<uint32_t> pages;
        if (old.tree->check({}, &pages).empty()) {
            pages.push_back(old.header);
            pages.push_back(old.header + kPageSize);
            for (uint32_t page : pages)
                s_->file->release(page);
        }
        t->tree = std::move(old.tree); // cursors on the old tag follow the new one
        s_->tags.erase(s_->tags.begin() + existing);
    }
    writeTag(*t, keys, percent);
    s_->directory->insert(padCharKey(tagName, kTagNameLength), t->header);
    s_->tags.push_back(std::move(t));
}

size_t CdxIndex::countKeys(int number)
{
    Tree &tree = *tag(number).tree;
    Batch batch(*s_->file, false);
    size_t n = 0;
    for (Pos p = tree.first(); p.valid(); p = tree.next(p))
        ++n;
    return n;
}

std::vector<std::string> CdxIndex::check(const RecordVisitor *allRecords)
{
    std::vector<std::string> problems;
    Batch batch(*s_->file, false);
    std::vector<uint32_t> reached{0, kPageSize}; // the file header
    for (const std::string &p : s_->directory->check({}, &reached))
        problems.push_back("список тегов: " + p);
    for (auto &t : s_->tags) {
        reached.push_back(t->header);
        reached.push_back(t->header + kPageSize);
        std::vector<std::pair<std::string, uint32_t>> walked;
        for (const std::string &p : t->tree->check(
                 [&](std::string_view key, uint32_t recno) {
                     if (allRecords)
                         walked.emplace_back(key, recno);
                 },
                 &reached))
            problems.push_back(t->info.name + ": " + p);
        if (!allRecords)
            continue;
        KeySet expected;
        try {
            collectKeys(*t, *allRecords, expected, {});
        } catch (const Error &e) {
            problems.push_back(t->info.name + ": " + e.what());
            continue;
        }
        size_t mismatches = 0;
        if (walked.size() != expected.size())
            problems.push_back(t->info.name + ": ключей " + std::to_string(walked.size()) +
                               ", записей " + std::to_string(expected.size()));
        for (size_t i = 0; i < std::min(walked.size(), expected.size()); ++i) {
            const KeySet::Item &want = expected.items[i];
            if (walked[i].first != expected.key(want.index) || walked[i].second != want.recno) {
                if (++mismatches == 1)
                    problems.push_back(t->info.name + ": ключ записи " +
                                       std::to_string(want.recno) + " не совпадает с индексом");
            }
        }
    }
    checkPages(reached, problems, nullptr);
    return problems;
}

void CdxIndex::verifyTagList()
{
    std::vector<std::string> problems;
    std::vector<uint32_t> lost;
    {
        Batch batch(*s_->file, false);
        std::vector<uint32_t> reached{0, kPageSize};
        s_->directory->check({}, &reached);
        for (auto &t : s_->tags) {
            reached.insert(reached.end(), {t->header, t->header + kPageSize});
            t->tree->check({}, &reached);
        }
        checkPages(reached, problems, &lost);
    }
    if (!lost.empty())
        damaged(s_->path, "список тегов потерял " + std::to_string(lost.size()) +
                              " тег(а) (заголовок по смещению " + std::to_string(lost.front()) +
                              "); по этому списку индекс перестраивать нельзя, теги пропадут");
}

// Every page of the file is the file header, a page of the directory, a tag header, a page of
// a tag or a free page. A page nothing reaches is damage; a tag header among them is a tag the
// directory lost (its keys would answer "not found", and a reindex by the directory would drop
// it for good).
void CdxIndex::checkPages(std::vector<uint32_t> reached, std::vector<std::string> &problems,
                          std::vector<uint32_t> *lost)
{
    PageFile &f = *s_->file;
    const uint64_t size = f.fileSize();
    const size_t pages = size / kPageSize;
    auto le32 = [](const std::string &b, size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
               uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
    };
    try {
        uint32_t free = le32(f.readRaw(4, 4), 0);
        for (size_t steps = 0; free != 0 && free != kNone; ++steps) {
            if (!validPageOffset(free, size) || free < kHeaderSize || steps > pages) {
                problems.push_back("список свободных страниц: неверная ссылка " +
                                   std::to_string(free));
                break;
            }
            reached.push_back(free);
            free = le32(f.readRaw(free, 4), 0);
        }
    } catch (const Error &e) {
        problems.push_back(std::string("список свободных страниц: ") + e.what());
    }
    std::vector<bool> used(pages, false);
    for (uint32_t p : reached) {
        if (p % kPageSize || p / kPageSize >= pages)
            continue;
        if (used[p / kPageSize])
            problems.push_back("страница " + std::to_string(p) + " используется дважды");
        used[p / kPageSize] = true;
    }
    size_t stray = 0;
    uint32_t firstStray = 0;
    for (size_t i = 0; i < pages; ++i) {
        if (used[i])
            continue;
        if (stray++ == 0)
            firstStray = uint32_t(i * kPageSize);
        if (i + 1 >= pages || used[i + 1])
            continue;
        TagHeader h;
        try {
            h = decodeTagHeader(f.readRaw(i * kPageSize, kHeaderSize));
        } catch (const FormatError &) {
            continue;
        }
        const bool plausible =
            (h.options & (kOptCompact | kOptCompound)) == (kOptCompact | kOptCompound) &&
            !h.keyExpression.empty() && validPageOffset(h.root, size) &&
            std::none_of(h.keyExpression.begin(), h.keyExpression.end(),
                         [](char c) { return uint8_t(c) < 0x20; });
        if (plausible && lost)
            lost->push_back(uint32_t(i * kPageSize));
        if (plausible)
            problems.push_back("заголовок тега по смещению " + std::to_string(i * kPageSize) +
                               " (ключ " + h.keyExpression + ") потерян списком тегов");
    }
    if (stray)
        problems.push_back("страниц, которые не принадлежат ни одному тегу и не свободны: " +
                           std::to_string(stray) + " (первая " + std::to_string(firstStray) + ")");
}

} // namespace xbase
