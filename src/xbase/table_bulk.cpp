// Table cursor: operations over the whole table (append from another table, zap, pack, index
// builds).
#include "xbase/error.h"
#include "xbase/record_buffer.h"
#include "xbase/table.h"
#include "xbase/table_share.h"

#include <cstring>
#include <unistd.h>

namespace xbase {
namespace {

// A full scan (a tag's build) reads its records this many bytes at a time, in either use: the
// copy costs less than the first touch of every page of the exclusive file's mapping.
constexpr size_t kScanChunkBytes = 256 * 1024;

// An unlisted mark yields the fallback. appendFrom passes the target's own code page there, so a
// source with an unknown mark is copied without translation.
CodePage codePageOfMark(uint8_t mark, CodePage fallback)
{
    switch (mark) {
    case 0x26:
    case 0x65:
        return CodePage::Cp866;
    case 0xC9:
    case 0x57:
        return CodePage::Cp1251;
    default:
        return fallback;
    }
}

} // namespace

// The callers run this before posting or writing anything, so a refusal leaves both the files and
// an edit in progress as they were.
void Table::requireExclusive(const char *what) const
{
    check();
    if (!share_->exclusive)
        throw Error(ErrorCode::SharingViolation,
                    std::string(what) + " требует монопольного доступа к таблице " +
                        share_->dbfPath,
                    share_->dbfPath);
}

// Visits the records in file order, deleted ones included; the callback does its own filtering.
// One RecordBuffer is refilled for each call, so a callback that needs the bytes afterwards copies
// them, as pack does.
void Table::forEachRecord(const std::function<void(const RecordSource &)> &fn)
{
    TableShare &s = *share_;
    size_t len = s.header.recordLength;
    uint32_t count = s.exclusive ? s.recordCount : s.refreshCount();
    // With 100-byte records a chunk holds 262144 / 100 = 2621 of them. The floor of 1 keeps the
    // loop moving when a record is longer than a chunk.
    uint32_t per = uint32_t(std::max<size_t>(1, kScanChunkBytes / len));
    std::string chunk;
    RecordBuffer rec(s.header.fields, s.codePage, &s.memo);
    for (uint32_t first = 1; first <= count; first += per) {
        // The last chunk is cut to what remains: for 3000 records and 2621 per chunk, the second
        // starts at 2622 and takes 379.
        uint32_t n = std::min(per, count - first + 1);
        chunk.resize(size_t(n) * len);
        // A read may deliver fewer records than asked, so it is repeated from where it stopped.
        // Zero means the file ends before the record count does, and without the throw this loop
        // would never finish.
        for (uint32_t got = 0; got < n;) {
            const uint32_t more = s.records.read(first + got, n - got, chunk.data() + got * len);
            if (more == 0)
                throw Error(ErrorCode::CorruptTable,
                            "Файл повреждён (неожиданный конец файла): " + s.dbfPath, s.dbfPath);
            got += more;
        }
        for (uint32_t i = 0; i < n; ++i) {
            rec.set(std::string_view(chunk).substr(size_t(i) * len, len), first + i);
            fn(rec);
        }
    }
}

void Table::rebuildOpenIndex(const TagProgress &progress)
{
    if (!share_->index)
        return;
    share_->index->verifyTagList();
    // The tag list comes from the index about to be replaced; replaceIndex is done with it before
    // it lets that index go.
    replaceIndex(share_->index->tags(), progress);
}

// Builds the tags into "<index>.new", fsyncs it and renames it over the index file; the old
// index stays open and whole until the rename succeeded.
void Table::replaceIndex(const std::vector<TagInfo> &tags, const TagProgress &progress)
{
    TableShare &s = *share_;
    if (!env_.indexOpener())
        throw Error(ErrorCode::Unsupported, "Индексы недоступны", s.dbfPath);
    if (s.indexPath.empty())
        s.indexPath = structuralIndexPath(s.dbfPath);
    const std::string fresh = s.indexPath + ".new";
    // The order is remembered by name, because a tag's number may differ in the new index.
    const std::string order = this->order();
    s.busy = true;
    std::unique_ptr<TableIndex> built;
    try {
        IndexOpenInfo info{fresh, &s.header.fields,          s.codePage, true, false,
                           true,  env_.settings().lockWaitMs};
        built = env_.indexOpener()(info);
        for (const TagInfo &t : tags) {
            built->setRecordCountHint(s.recordCount);
            built->addTag(
                t.name, t.expression, t.descending,
                [this](const auto &visit) { forEachRecord(visit); }, progress);
        }
        built->flush();
        // The new index is closed before the rename and opened again under its final path, this
        // time with create off.
        built.reset();
        replaceFiles({{fresh, s.indexPath}});
        info.path = s.indexPath;
        info.create = false;
        built = env_.indexOpener()(info);
    } catch (...) {
        s.busy = false;
        ::unlink(fresh.c_str());
        throw;
    }
    // The tag cursor was made by the old index, so it goes before the assignment below destroys
    // that index.
    tag_.reset();
    order_ = -1;
    s.index = std::move(built);
    s.busy = false;
    // Bit 0 of header byte 28 tells that a structural index accompanies the table. Only this byte
    // is written, and only when the bit was clear.
    if ((s.header.tableFlags & 0x01) == 0) {
        s.header.tableFlags |= 0x01;
        char flags = char(s.header.tableFlags);
        s.dbf.writeAt(28, &flags, 1);
    }
    // The same order again; the callers place the cursor afterwards.
    if (int n = order.empty() ? -1 : s.index->tagNumber(order); n >= 0) {
        // If the new index lacks the remembered tag, order_ stays -1 and the cursor follows no
        // tag.
        order_ = n;
        tag_ = s.index->cursor(n);
    }
}

void Table::createTag(const std::string &name, const std::string &expression, bool descending,
                      const TagProgress &progress)
{
    requireExclusive("Создание индекса");
    checkWritable();
    post();
    writeKeptBack(); // the index is written below: the rows it speaks of go first
    // A table opened without its structural index gets it here, so the new tag joins the existing
    // file; the branch below creates one only when there is still no index.
    openIndexForWrites();
    orders_ = true;
    TableShare &s = *share_;
    if (!s.index) {
        if (!env_.indexOpener())
            throw Error(ErrorCode::Unsupported, "Индексы недоступны", s.dbfPath);
        s.indexPath = structuralIndexPath(s.dbfPath);
        IndexOpenInfo info{s.indexPath, &s.header.fields,          s.codePage, true, false,
                           true,        env_.settings().lockWaitMs};
        s.index = env_.indexOpener()(info);
        s.header.tableFlags |= 0x01;
        char flags = char(s.header.tableFlags);
        s.dbf.writeAt(28, &flags, 1);
    }
    s.index->setRecordCountHint(s.recordCount);
    s.busy = true;
    try {
        s.index->addTag(
            name, expression, descending, [this](const auto &visit) { forEachRecord(visit); },
            progress);
    } catch (...) {
        s.busy = false;
        throw;
    }
    s.busy = false;
}

void Table::reindex(const TagProgress &progress)
{
    requireExclusive("Перестроение индекса");
    post();
    writeKeptBack(); // the index is written below: the rows it speaks of go first
    rebuildOpenIndex(progress);
    goTop();
}

// Unlike the overload above, this one takes the complete new tag list from the caller and also
// builds an index when none is open.
void Table::reindex(const std::vector<TagInfo> &tags, const TagProgress &progress)
{
    requireExclusive("Перестроение индекса");
    post();
    writeKeptBack();
    replaceIndex(tags, progress);
    goTop();
}

void Table::zap()
{
    requireExclusive("Удаление всех записей");
    checkWritable();
    post();
    writeKeptBack(); // the index is written below: the rows it speaks of go first
    openIndexForWrites();
    TableShare &s = *share_;
    s.records.reset(0); // the rows kept back go with the others
    // An empty table is the header plus one end-of-file byte. The count is then zeroed both in
    // memory and in the header.
    s.dbf.truncate(s.header.headerLength);
    char eof = kEndOfFile;
    s.dbf.writeAt(s.header.headerLength, &eof, 1);
    s.recordCount = 0;
    writeHeaderCount(s.dbf, 0);
    if (s.memo.isOpen())
        s.memo.clear();
    ++s.generation;
    // The tags survive a zap: they are built again over no records.
    rebuildOpenIndex({});
    goTop();
}

// Copies the undeleted rows and their memo values into ".pack" files, swaps these in under the
// table's names, and points the share at them. Records after a deleted one get new numbers, so the
// index is rebuilt last.
void Table::pack(const TagProgress &progress)
{
    requireExclusive("Упаковка");
    checkWritable();
    post();
    writeKeptBack(); // the index is written below: the rows it speaks of go first
    openIndexForWrites();
    TableShare &s = *share_;
    std::string tmpDbf = s.dbfPath + ".pack", tmpMemo = s.memoPath + ".pack";
    bool withMemo = s.memo.isOpen();
    try {
        File fresh(tmpDbf, File::Mode::Create);
        fresh.truncate(0);
        // The new file is held exclusively before it gets the table's name, so nobody can open
        // it half-way through the swap.
        if (!fresh.tryLock(kShareModeOffset, 1, true))
            throw Error(ErrorCode::SharingViolation, "Не могу захватить файл " + tmpDbf, tmpDbf);
        std::string header(s.header.headerLength, '\0');
        s.dbf.readExact(0, header.data(), header.size(), int(ErrorCode::CorruptTable));
        // The header is copied byte for byte, still with the old record count; writeHeaderCount
        // corrects it once the scan has shown how many rows stay.
        fresh.writeAt(0, header.data(), header.size());
        MemoFile freshMemo;
        if (withMemo) {
            MemoFile::create(tmpMemo, s.memo.blockSize());
            freshMemo = MemoFile(tmpMemo, false);
        }
        uint32_t kept = 0;
        std::string out;
        forEachRecord([&](const RecordSource &rec) {
            std::string_view bytes = rec.record();
            if (bytes[0] == '*')
                return;
            std::string row(bytes);
            for (size_t i = 0; withMemo && i < s.header.fields.size(); ++i) {
                const FieldInfo &f = s.header.fields[i];
                if (f.type != 'M' && f.type != 'G')
                    continue;
                std::string value = rec.memo(int(i));
                // Values are appended afresh, so blocks no kept row refers to are left behind. An
                // empty value takes no block and is stored as reference 0.
                uint32_t block = value.empty() ? 0 : freshMemo.append(value);
                std::string ref = formatMemoBlock(block, f.length);
                std::memcpy(row.data() + f.offset, ref.data(), ref.size());
            }
            out += row;
            ++kept;
            if (out.size() >= kScanChunkBytes) {
                // kept already counts the rows in out, so their size is subtracted again. With a
                // 296-byte header and 100-byte rows, the first write has 2622 rows and lands at
                // 296 + 262200 - 262200 = 296, the second at 262496.
                fresh.writeAt(header.size() + uint64_t(kept) * row.size() - out.size(), out.data(),
                              out.size());
                out.clear();
            }
        });
        uint64_t end = header.size() + uint64_t(kept) * s.header.recordLength;
        out += kEndOfFile;
        // The remaining rows and the end mark go out in one write. Three 100-byte rows after a
        // 296-byte header give end = 596 and 301 bytes in out, written at 596 + 1 - 301 = 296.
        fresh.writeAt(end + 1 - out.size(), out.data(), out.size());
        writeHeaderCount(fresh, kept);
        // Both files are swapped in one call: the new rows hold block numbers that are valid only
        // in the new memo file.
        std::vector<std::pair<std::string, std::string>> swaps{{tmpDbf, s.dbfPath}};
        if (withMemo)
            swaps.push_back({tmpMemo, s.memoPath});
        replaceFiles(swaps);
        auto oldId = s.identity;
        // Moving the open file in, rather than opening it by name, keeps the exclusive lock taken
        // above.
        s.dbf = std::move(fresh);
        s.records.reset(kept);
        s.identity = s.dbf.identity();
        if (withMemo)
            s.memo = MemoFile(s.memoPath, false);
        s.recordCount = kept;
        ++s.generation;
        // Shares are keyed by file identity, and the packed file has a different one, so the entry
        // moves to the new key.
        env_.shares_.erase(oldId);
        env_.shares_[s.identity] = share_;
    } catch (...) {
        ::unlink(tmpDbf.c_str());
        if (withMemo)
            ::unlink(tmpMemo.c_str());
        throw;
    }
    rebuildOpenIndex(progress);
    goTop();
}

// Each row goes through append and post, so locks, memos and index keys are handled as for a
// single edit. After a failure the rows already posted stay.
void Table::appendFrom(const std::string &sourcePath, const AppendFromOptions &options)
{
    check();
    checkWritable();
    post();
    OpenOptions so;
    so.path = sourcePath;
    so.readOnly = true;
    so.openIndex = false;
    std::unique_ptr<Table> src = env_.open(so);
    CodePage srcCp = codePageOfMark(src->share_->header.codePageMark, codePage());
    bool translate = options.convertCodePage && srcCp != codePage();

    const auto &to = fields();
    // Fields are matched by name; -1 marks a target field the source lacks, which keeps its blank
    // value.
    std::vector<int> from(to.size(), -1);
    for (size_t i = 0; i < to.size(); ++i)
        from[i] = src->fieldIndex(to[i].name);

    src->setReadAhead(true);
    // The count is taken once, so rows added to the source during the run are not copied.
    uint32_t count = src->recCount();
    bool hideDeleted = env_.settings().hideDeleted;
    for (uint32_t r = 1; r <= count; ++r) {
        src->place(r, true);
        if (hideDeleted && src->deleted())
            continue;
        append();
        try {
            // Deleted rows get here only when hideDeleted is off, and they keep their mark.
            buffer_[0] = src->record()[0] == '*' ? '*' : ' ';
            for (size_t i = 0; i < to.size(); ++i)
                if (from[i] >= 0)
                    copyFieldFrom(*src, from[i], int(i), translate ? &srcCp : nullptr);
            post();
        } catch (...) {
            // When post itself failed it has already cancelled the row, and this call does
            // nothing.
            cancel();
            throw;
        }
    }
}

// The order of the branches matters: memo targets come first, as their raw bytes are only a block
// reference into the source's file; then identical layouts are copied unchanged; the rest convert
// by target type. Pairs the source's getters cannot read throw TypeMismatch.
void Table::copyFieldFrom(const Table &src, int sf, int tf, const CodePage *translateFrom)
{
    bool translate = translateFrom != nullptr;
    const FieldInfo &s = src.fields()[size_t(sf)];
    const FieldInfo &t = fields()[size_t(tf)];
    std::string_view raw = src.rawField(sf);
    auto isNum = [](char c) { return c == 'N' || c == 'F'; };
    auto isMemoType = [](char c) { return c == 'M' || c == 'G'; };
    if (isMemoType(t.type)) {
        std::string value = isMemoType(s.type) ? src.memo(sf) : std::string(raw);
        if (translate && t.type == 'M')
            value = fromUtf8(toUtf8(value, *translateFrom), codePage()).bytes;
        pendingMemos_[tf] = std::move(value);
    } else if (s.type == t.type && s.length == t.length && s.decimals == t.decimals &&
               !(translate && t.type == 'C')) {
        writeField(tf, raw);
    } else if (isNum(t.type)) {
        setNumber(tf, src.number(sf)); // text by VAL, numbers re-formatted for the new width
    } else if (t.type == 'C') {
        // Leading blanks are dropped, so "   12.50" is stored as "12.50" from the left edge. For
        // an all-blank number min() turns npos into the size, giving an empty text.
        if (isNum(s.type))
            writeField(
                tf, std::string_view(raw).substr(std::min(raw.find_first_not_of(' '), raw.size())));
        else if (s.type == 'D')
            writeField(tf, src.date(sf) ? formatDisplayDate(src.date(sf)) : std::string());
        else if (s.type == 'C' && translate)
            setText(tf, toUtf8(raw, *translateFrom));
        else if (isMemoType(s.type))
            writeField(tf, src.memo(sf));
        else
            writeField(tf, raw);
    } else if (t.type == 'D') {
        setDate(tf, src.date(sf));
    } else if (t.type == 'L') {
        setLogical(tf, src.logical(sf));
    }
}

// ---- expressions ----

void Table::setFilter(std::string_view condition)
{
    check();
    if (condition.find_first_not_of(' ') == std::string_view::npos) {
        clearFilter();
        return;
    }
    // The condition is compiled before any member changes, so one that fails to compile leaves the
    // previous filter in force.
    RowPredicate p = compileCondition(condition);
    filter_ = std::move(p);
    filterText_ = std::string(condition);
}

uint32_t Table::locate(std::string_view condition)
{
    check();
    return locate(compileCondition(condition));
}

} // namespace xbase
