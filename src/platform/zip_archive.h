// Zip archives: the one zip code of the program, over libzip. Month closing, the pay-month
// roll-back, the archive and restore of a base and the workbook filler all go through it.
//
// Writing: an archive is made from an ordered list of file masks under a root folder (or from
// entries held in memory) under a temporary name beside its target, then verified (reopened, its
// entries exactly the files that were meant, every entry read back whole with its CRC checked),
// fsynced and renamed over the target, and the folder fsynced. So the target is either the old
// file untouched or the new archive whole; a failure leaves no temporary file behind.
//
// Reading: the names of the entries are checked before anything is written: one name that could
// land outside the target folder refuses the whole archive. Extraction goes into an empty folder
// only, each file under a temporary name renamed when it is whole; on a failure every file and
// folder the extraction made is removed again.
//
// Every failure is a Russian text for the user; an empty text means success.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// One file mask as the operations write them: "dbf\*.dbf", "Sablon\*.*", "ARC\202501.zip".
// The folder part and the pattern ('*' and '?') are matched without regard to case; "*.*" also
// takes names without a point. A mask takes the files of its own folder, with `withSubfolders`
// those of every folder below it too, except the files whose names match a pattern of
// `leaveOut` (work files that only look like the ones the mask means).
struct ZipMask
{
    QString mask;
    bool withSubfolders = false;
    QStringList leaveOut = {};
};

// How a long run reports itself; the callers connect it to their progress sink. Every member
// may be left empty.
struct ZipProgress
{
    std::function<void(qint64 totalBytes)> started; // what is to be packed or unpacked
    std::function<void(int percent, const QString &item)>
        advanced;                          // overall 0..100, the file in hand
    std::function<bool()> cancelRequested; // asked between blocks
    std::function<void()> finished;        // the end, also of a failed run
};

struct ZipWriteOptions
{
    QString password;             // empty: no encryption; else AES-256 on every entry
    bool replaceExisting = false; // an existing file of the target's name may be replaced
    ZipProgress progress;
    // Packing from masks: receives the symbolic links met, which are never followed (may be
    // null).
    QStringList *skippedLinks = nullptr;
};

struct ZipMemoryEntry
{
    QString name; // with '/' between folders
    QByteArray data;
};

struct ZipEntryInfo
{
    QString name;              // decoded, with '/' between folders; a folder entry ends with '/'
    qint64 size = 0;           // unpacked, as the directory gives it
    qint64 compressedSize = 0; // packed
    bool encrypted = false;
    bool isFolder() const { return name.endsWith(QLatin1Char('/')); }
};

// The files the masks take under `root`, relative to it with '/' and in the case they have on
// disk: mask by mask in the given order, each mask's files sorted by name; a file named by two
// masks comes once, where its first mask puts it. A mask whose folder is missing takes nothing.
// Symbolic links, to files or folders, are not followed; the ones a mask met are named in
// `skippedLinks` (relative, '/'), each once.
QStringList MatchZipMasks(const QString &root, const std::vector<ZipMask> &masks,
                          QStringList *skippedLinks = nullptr);

// The sentence that names the links an archive left out, for the result message; empty when
// there were none.
QString SkippedLinksText(const QStringList &links);

// Packs the files of the masks under `root` into the archive `zipPath`, each stored under its
// relative name. An empty text on success, else why nothing was written.
QString WriteZipFromMasks(const QString &zipPath, const QString &root,
                          const std::vector<ZipMask> &masks, const ZipWriteOptions &options);

// The same for entries held in memory, stored in the given order.
QString WriteZipFromMemory(const QString &zipPath, const std::vector<ZipMemoryEntry> &entries,
                           const ZipWriteOptions &options);

// The reason a stored name may not be written under a folder, empty when it may: an empty name
// or component, an absolute name ("/x", "\x"), a drive ("C:"), a "." or ".." component, a
// control character. '/' and '\' both separate folders; one separator may end a folder's name.
QString CheckZipEntryName(const QString &name);

enum class ZipLayout
{
    StoredFolders, // every file under the folders stored with it
    Flat           // every file directly in the target folder
};

// Reads one archive. Names are decoded as stored: UTF-8 when an entry carries the UTF-8 flag,
// else the DOS code page (archives made on the original platform); AES and the traditional
// PKWARE encryption are read with the password given to open().
class ZipReader
{
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens the archive and lists it; every entry's name is checked. False with error() set.
    bool open(const QString &zipPath, const QString &password = {});
    // The same for an archive held in memory (a workbook read from a field, fuzzing).
    bool openData(const QByteArray &bytes, const QString &password = {});
    void close();

    const QString &error() const { return error_; }
    const std::vector<ZipEntryInfo> &entries() const { return entries_; }
    // The index of the entry of this name ('/' or '\' between folders, case ignored), or -1.
    int find(const QString &name) const;

    // Reads entry `index` whole into `out`, checking its CRC. False with error() set.
    bool read(int index, QByteArray &out);
    // Extracts every file into `folder`, which must be empty (it is made when missing). Two
    // files that would land on one name refuse the archive. On a failure (a wrong password, a
    // damaged entry, a full disk, a cancel) nothing extracted stays. False with error() set.
    bool extractAll(const QString &folder, ZipLayout layout, const ZipProgress &progress = {});

private:
    struct Handle;
    bool openHandle(const QString &password);
    bool list();
    bool fail(const QString &text);

    std::unique_ptr<Handle> handle_;
    QString path_;
    QString error_;
    std::vector<ZipEntryInfo> entries_;
};

// For tests: called with the temporary archive after it was written and before it is verified;
// a hook that damages the file shows that the verify catches it. Empty by default.
using ZipVerifyHook = std::function<void(const QString &temporaryArchive)>;
void SetZipVerifyHook(ZipVerifyHook hook);

} // namespace platform
