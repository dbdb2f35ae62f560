// The engine's environment: the process-wide switches (soft seek, exact comparison, hiding of
// deleted rows), the registry of open tables and the entry points that open and create tables.
//
// One Environment per thread of use. Every file is opened once per Environment (a "share");
// each open() gives a cheap cursor on it, so two table objects of the program on one file
// behave like two handles on Windows: an exclusive open conflicts with any other, and a record
// locked through one cursor is locked for the other. Cursors refer to their environment:
// every Table an Environment gave out must be closed or destroyed before the Environment.
#pragma once

#include "xbase/codepage.h"
#include "xbase/record_source.h"
#include "xbase/table_index.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xbase {

class Table;
struct TableShare;

struct Settings
{
    bool softSeek = false;
    bool exact = false;
    bool hideDeleted = true;
    int lockWaitMs = 2000;      // how long a lock is retried before LockConflict
    bool syncEveryPost = false; // fsync after every post (hard commit)
    // How much memory each index opened from now on may keep of the pages it decoded (0: the
    // index layer's own bound). Its least recently used pages go beyond it.
    size_t indexCacheBytes = 0;
};

struct OpenOptions
{
    std::string path; // '\' accepted, components matched without regard to case
    bool exclusive = false;
    bool readOnly = false;
    CodePage codePage = CodePage::Cp866; // code page of the text in the file
    // The structural index <name>.cdx is opened when the name has no extension and the file
    // exists; with requireIndex a missing index file is an IndexMissing error. Opened otherwise,
    // the table offers no orders, but a write to it still keeps an existing index current.
    bool openIndex = true;
    bool requireIndex = false;
};

// How the structural index plugs in: the index layer registers a function that opens (or,
// with `create`, creates) the .cdx of a table.
struct IndexOpenInfo
{
    std::string path;
    const std::vector<FieldInfo> *fields = nullptr;
    CodePage codePage = CodePage::Cp866;
    bool exclusive = false;
    bool readOnly = false;
    bool create = false;
    int lockWaitMs = 2000;
    size_t cacheBytes = 0; // Settings::indexCacheBytes
};
using IndexOpener = std::function<std::unique_ptr<TableIndex>(const IndexOpenInfo &)>;

class Environment
{
public:
    Environment();
    ~Environment();
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    Settings &settings() { return settings_; }
    const Settings &settings() const { return settings_; }

    // Opens a table; ".dbf" is added to a name without extension. Errors: FileNotFound,
    // SharingViolation, CorruptTable, CorruptMemo, Unsupported, IndexMissing, CorruptIndex.
    std::unique_ptr<Table> open(const OpenOptions &options);
    // Creates a table (and its .fpt when a memo field exists); the table is not left open.
    // Fields are checked first: "Invalid field name. Field names must begin with a letter".
    void createTable(const std::string &path, std::vector<FieldInfo> fields,
                     CodePage codePage = CodePage::Cp866);
    // Whether the table could be opened exclusively now: false while any other table object
    // of this program or another process has it open. Never throws for a busy or missing file.
    bool canOpenExclusive(const std::string &path);

    void setAliasResolver(const AliasResolver *resolver) { aliases_ = resolver; }
    const AliasResolver *aliasResolver() const { return aliases_; }
    void setIndexOpener(IndexOpener opener) { indexOpener_ = std::move(opener); }
    const IndexOpener &indexOpener() const { return indexOpener_; }

    // The file name a table path resolves to ('\' to '/', case-insensitive match, ".dbf").
    static std::string tablePath(const std::string &path);

private:
    friend class Table;
    void forget(const TableShare *share);

    Settings settings_;
    const AliasResolver *aliases_ = nullptr;
    IndexOpener indexOpener_;
    std::map<std::pair<uint64_t, uint64_t>, std::weak_ptr<TableShare>> shares_;
};

} // namespace xbase
