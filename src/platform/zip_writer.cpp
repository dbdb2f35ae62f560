// Writing zip archives: packed under a temporary name beside the target, verified, fsynced and
// renamed over it, so the target is never an unfinished archive.
#include "platform/zip_archive.h"
#include "platform/zip_internal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

using zipdetail::ErrorText;
using zipdetail::SystemErrorText;

namespace {

// Tables shrink to a tenth at low levels already; zlib's default level took three times as long
// for an archive a fifth smaller.
constexpr zip_uint32_t kDeflateLevel = 3;

// One hook for the whole process, held in a function-local static: SetZipVerifyHook assigns
// through this reference, and writeArchive tests and calls the same object.
ZipVerifyHook &verifyHook()
{
    static ZipVerifyHook hook;
    return hook;
}

// What one entry is packed from: a file on disk or bytes in memory.
struct EntrySource
{
    QString name;
    QString filePath; // empty for an entry held in memory
    // Points at bytes owned by the caller of WriteZipFromMemory, which must stay in place until
    // writeArchive returns.
    const QByteArray *data = nullptr;
    // Used three times: for the progress total, for the size told to libzip and for the length
    // verify expects. A file that grows or shrinks after it was measured therefore fails
    // verification.
    qint64 size = 0;
    time_t mtime = 0;
};

// The run as a whole: bytes packed so far, the cancel, the first file that could not be read.
struct PackRun
{
    explicit PackRun(const ZipProgress &p) : progress(p) {}

    // A reference into the caller's ZipWriteOptions, so the options must outlive the run.
    const ZipProgress &progress;
    qint64 total = 0;
    qint64 done = 0;
    // Starts at -1 so that the first report goes out even at 0 percent.
    int lastPercent = -1;
    bool cancelled = false;
    QString readError;

    // Reports only when the whole percent changes. With a total of 2000, reaching 500 bytes
    // reports 25, and reaching 510 is still 25 and stays silent. The cap at 100 covers a file that
    // grew after it was measured, and a total of 0 counts as 100 instead of dividing by zero.
    void advance(qint64 bytes, const QString &item)
    {
        done += bytes;
        const int percent = total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100;
        if (progress.advanced && percent != lastPercent) {
            lastPercent = percent;
            progress.advanced(percent, item);
        }
    }
    // Once the answer is yes it stays yes and the callback is not asked again; pack reads
    // `cancelled` later to choose its message.
    bool cancelNow()
    {
        if (!cancelled && progress.cancelRequested && progress.cancelRequested())
            cancelled = true;
        return cancelled;
    }
};

// libzip asks for a few kilobytes at a time; a file is read in pieces this large, so packing a
// base in a shared folder takes a few round trips to the server per megabyte, not hundreds.
constexpr size_t kFileReadBytes = size_t(1) << 20;

// The state of one entry's source while libzip reads it.
struct SourceState
{
    PackRun *run;
    const EntrySource *entry;
    // -1 while no file is open, and throughout for an entry held in memory; readSource picks its
    // branch by this.
    int fd = -1;
    qint64 offset = 0;
    std::unique_ptr<char[]> readAhead; // of the file: `taken` of its `filled` given to libzip
    size_t size = 0, filled = 0, taken = 0;
    zip_error_t error;
};

// Keeps the codes in the state, where libzip fetches them with ZIP_SOURCE_ERROR, and returns the
// -1 by which a source callback signals failure.
zip_int64_t failSource(SourceState *s, int zipCode, int systemCode)
{
    zip_error_set(&s->error, zipCode, systemCode);
    return -1;
}

// Hands libzip up to `len` bytes and returns how many were given; 0 means the end of the entry. A
// short count is allowed, so a request that crosses the end of the read-ahead gets just what is
// left there, and the next call refills it. The cancel is polled here, which lets it stop the
// packing in the middle of a large file.
zip_int64_t readSource(SourceState *s, void *data, zip_uint64_t len)
{
    if (s->run->cancelNow())
        return failSource(s, ZIP_ER_CANCELLED, 0);
    ssize_t n = 0;
    if (s->fd >= 0) {
        // Everything read so far has been handed over. At the end of the file read returns 0,
        // which leaves `filled` and `taken` both 0 and makes n 0 below.
        if (s->taken == s->filled) {
            if (!s->readAhead) {
                // The file's size and a byte more, so that its end is seen in the same read.
                s->size = size_t(std::clamp<qint64>(s->entry->size + 1, 1, kFileReadBytes));
                // Allocated at the first read and not at open. An empty file gets 1 byte, a
                // 300-byte file 301, and a file of several megabytes the 1 MiB limit.
                s->readAhead.reset(new char[s->size]);
            }
            ssize_t got = 0;
            do
                got = ::read(s->fd, s->readAhead.get(), s->size);
            while (got < 0 && errno == EINTR);
            if (got < 0) {
                // Saved first, because building the message may change errno.
                const int err = errno;
                s->run->readError = QStringLiteral("Не могу прочитать файл %1: %2")
                                        .arg(s->entry->filePath, SystemErrorText(err));
                return failSource(s, ZIP_ER_READ, err);
            }
            s->filled = size_t(got);
            s->taken = 0;
        }
        n = ssize_t(std::min(size_t(len), s->filled - s->taken));
        if (n > 0)
            std::memcpy(data, s->readAhead.get() + s->taken, size_t(n));
        s->taken += size_t(n);
    } else {
        n = ssize_t(std::min<qint64>(qint64(len), s->entry->size - s->offset));
        std::memcpy(data, s->entry->data->constData() + s->offset, size_t(n));
        s->offset += n;
    }
    s->run->advance(n, s->entry->name);
    return n;
}

// Called by libzip for each step in the life of a source. An entry is opened, read until 0 and
// closed; STAT may come before it is opened, and FREE comes last.
zip_int64_t sourceCallback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *s = static_cast<SourceState *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Rewinds, so that a source opened again is read from its first byte.
        s->offset = 0;
        s->filled = s->taken = 0;
        if (!s->entry->filePath.isEmpty()) {
            s->fd = ::open(QFile::encodeName(s->entry->filePath).constData(), O_RDONLY | O_CLOEXEC);
            if (s->fd < 0) {
                const int err = errno;
                s->run->readError = QStringLiteral("Не могу открыть файл %1: %2")
                                        .arg(s->entry->filePath, SystemErrorText(err));
                return failSource(s, ZIP_ER_OPEN, err);
            }
        }
        return 0;
    case ZIP_SOURCE_READ:
        return readSource(s, data, len);
    case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0)
            ::close(s->fd);
        s->fd = -1;
        s->readAhead.reset();
        s->filled = s->taken = 0;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->entry->size);
        st->mtime = s->entry->mtime;
        // libzip takes only the fields flagged in `valid`; the others keep the defaults of
        // zip_stat_init.
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    // The state made in pack ends here. The descriptor is still open only if no CLOSE came before.
    case ZIP_SOURCE_FREE:
        if (s->fd >= 0)
            ::close(s->fd);
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // No seek command is offered, so libzip has to read the source from front to back. The -1
        // ends the argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return failSource(s, ZIP_ER_OPNOTSUPP, 0);
    }
}

// A name beside the target that nobody else uses.
QString temporaryName(const QString &target)
{
    static int counter = 0;
    for (;;) {
        // Target a.zip in process 42 gives a.zip.part42-0, then a.zip.part42-1. Being in the same
        // folder keeps it on the target's file system, which rename needs.
        const QString name = target + QStringLiteral(".part%1-%2").arg(::getpid()).arg(counter++);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// An archive without entries: libzip removes such a file instead of writing it.
QString writeEmptyArchive(const QString &path, const QString &target)
{
    // The end-of-directory record alone: the signature, then 18 bytes that the initialiser leaves
    // zero, so its entry counts and directory size are all 0.
    static const char kEndOfDirectory[22] = {'P', 'K', 5, 6};
    QFile f(path);
    // NewOnly fails if the name has been taken since temporaryName looked, so a foreign file is
    // not overwritten.
    if (!f.open(QIODevice::NewOnly) || f.write(kEndOfDirectory, sizeof kEndOfDirectory) != 22)
        return QStringLiteral("Не могу записать архив %1: %2").arg(target, f.errorString());
    return {};
}

// Registers a source for every entry, then lets zip_close do the reading, compressing and writing.
// Returns an empty string on success, otherwise the text for the user. Messages name `target`,
// because the temporary name means nothing to the user.
QString pack(const QString &temp, const QString &target, const std::vector<EntrySource> &entries,
             const QString &password, PackRun &run)
{
    if (entries.empty())
        return writeEmptyArchive(temp, target);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za)
        return ErrorText(code, errno, target);
    const QByteArray secret = password.toUtf8();
    for (const EntrySource &e : entries) {
        // Points into `entries` and `run`, so both must stay unmoved until zip_close or
        // zip_discard has let go of the source.
        auto *state = new SourceState{&run, &e, -1, 0, {}, 0, 0, 0, {}};
        zip_error_init(&state->error);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *src = zip_source_function_create(sourceCallback, state, &error);
        if (!src) {
            // No source exists yet to own the state, so ZIP_SOURCE_FREE will not come and it is
            // released by hand.
            zip_error_fini(&state->error);
            delete state;
            zip_discard(za);
            return ErrorText(&error, target);
        }
        const zip_int64_t index =
            zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only on success. After a failure it is still ours, and
        // zip_source_free deletes the state through the callback.
        if (index < 0) {
            zip_source_free(src);
            const QString text = ErrorText(zip_get_error(za), target, e.name);
            zip_discard(za);
            return text;
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
            (!secret.isEmpty() && zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256,
                                                          secret.constData()) != 0)) {
            // The error belongs to the archive, so its text is taken before zip_discard frees it.
            // The source needs no freeing here, since the archive owns it by now.
            const QString text = ErrorText(zip_get_error(za), target, e.name);
            zip_discard(za);
            return text;
        }
    }
    // On success this also frees the archive. On failure the archive stays allocated, hence the
    // zip_discard below.
    if (zip_close(za) == 0)
        return {};
    QString text;
    // A cancel and an unreadable file both reach libzip as a failed source, so the run's own
    // record is asked first, and libzip's text serves for the rest.
    if (run.cancelled)
        text = QStringLiteral("Архивирование прервано пользователем. Архив %1 не записан.")
                   .arg(target);
    else if (!run.readError.isEmpty())
        text = run.readError;
    else
        text = ErrorText(zip_get_error(za), target);
    zip_discard(za);
    return text;
}

// Reopens the written archive: exactly the entries meant, in order, each read whole with its
// CRC (or its AES authentication code) checked.
QString verify(const QString &temp, const QString &target, const std::vector<EntrySource> &entries,
               const QString &password)
{
    const auto refuse = [&target](const QString &why) {
        return QStringLiteral("Записанный архив %1 не прошел проверку: %2. Архив не сохранен.")
            .arg(target, why);
    };
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(temp).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return refuse(ErrorText(code, errno, target));
    if (!password.isEmpty())
        zip_set_default_password(za, password.toUtf8().constData());
    QString why;
    // With the count equal and each index compared by name and size below, a missing, extra or
    // reordered entry is caught.
    if (zip_get_num_entries(za, 0) != zip_int64_t(entries.size()))
        why = QStringLiteral("в нем не те файлы");
    std::vector<char> buffer(1 << 16);
    for (zip_uint64_t i = 0; why.isEmpty() && i < entries.size(); ++i) {
        const EntrySource &e = entries[i];
        zip_stat_t st;
        // RAW gives the name bytes as stored, without libzip guessing an encoding; pack wrote them
        // as UTF-8.
        const char *name = zip_get_name(za, i, ZIP_FL_ENC_RAW);
        if (!name || QString::fromUtf8(name) != e.name || zip_stat_index(za, i, 0, &st) != 0 ||
            qint64(st.size) != e.size) {
            why = QStringLiteral("в нем не те файлы");
            break;
        }
        zip_file_t *f = zip_fopen_index(za, i, 0);
        if (!f) {
            why = ErrorText(zip_get_error(za), target, e.name);
            break;
        }
        qint64 read = 0;
        zip_int64_t n;
        // Must run until 0 and not stop at the expected size, because libzip compares the checksum
        // on reaching the end of the data and reports a mismatch as a negative count.
        while ((n = zip_fread(f, buffer.data(), buffer.size())) > 0)
            read += n;
        if (n < 0)
            why = ErrorText(zip_file_get_error(f), target, e.name);
        else if (read != e.size)
            why = QStringLiteral("файл %1 записан не полностью").arg(e.name);
        zip_fclose(f);
    }
    zip_discard(za);
    return why.isEmpty() ? QString() : refuse(why);
}

// Flushes a file or a folder to the disk. Returns 0 or the errno of the failed step, which is
// taken before close can overwrite it.
int syncPath(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

// Gives the verified archive its name; without `replace` an existing target is kept.
QString giveName(const QString &temp, const QString &target, bool replace)
{
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    int rc;
    if (replace) {
        rc = ::rename(from.constData(), to.constData());
    } else {
        // Checks and renames in one step, so a target that appears after the test in writeArchive
        // is still kept.
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: under the base lock nobody writes the same name.
            if (QFileInfo::exists(target)) {
                // rc is still non-zero from renameat2, so this leads to the "already exists"
                // message below.
                errno = EEXIST;
            } else {
                rc = ::rename(from.constData(), to.constData());
            }
        }
    }
    if (rc == 0)
        return {};
    if (errno == EEXIST)
        return QStringLiteral("Архив %1 уже существует").arg(target);
    return QStringLiteral("Не могу записать архив %1: %2").arg(target, SystemErrorText(errno));
}

// A chain in which each step runs only while `error` is empty, so the text returned is that of the
// first failure. The order matters: verify must see the finished file, and the data must be on
// disk before the rename, or a crash could leave the target's name on an incomplete file.
QString writeArchive(const QString &zipPath, const std::vector<EntrySource> &entries,
                     const ZipWriteOptions &options)
{
    PackRun run(options.progress);
    for (const EntrySource &e : entries)
        run.total += e.size;
    if (options.progress.started)
        options.progress.started(run.total);
    QString error;
    const QFileInfo target(zipPath);
    // Spares packing a large archive in vain; giveName makes the binding check.
    if (!options.replaceExisting && target.exists())
        error = QStringLiteral("Архив %1 уже существует").arg(zipPath);
    else if (!target.dir().exists())
        error = QStringLiteral("Не нахожу папку %1").arg(target.dir().path());
    // Stays empty if the run failed before a name was chosen, which tells the cleanup below that
    // there is nothing to remove.
    QString temp;
    if (error.isEmpty()) {
        temp = temporaryName(zipPath);
        error = pack(temp, zipPath, entries, options.password, run);
    }
    // Runs between packing and checking, so whatever the hook does to the temporary file is seen
    // by verify.
    if (error.isEmpty() && verifyHook())
        verifyHook()(temp);
    if (error.isEmpty())
        error = verify(temp, zipPath, entries, options.password);
    if (error.isEmpty())
        if (const int err = syncPath(temp, false))
            error =
                QStringLiteral("Не могу записать архив %1: %2").arg(zipPath, SystemErrorText(err));
    if (error.isEmpty())
        error = giveName(temp, zipPath, options.replaceExisting);
    if (error.isEmpty())
        syncPath(target.dir().path(), true); // the new name is durable from here on
    else if (!temp.isEmpty())
        QFile::remove(temp);
    // Called after a failure too, so each `started` has its `finished`.
    if (options.progress.finished)
        options.progress.finished();
    return error;
}

} // namespace

// Paths relative to `root` become the entry names. A matched file that cannot be examined ends the
// call before any progress is reported or anything is written.
QString WriteZipFromMasks(const QString &zipPath, const QString &root,
                          const std::vector<ZipMask> &masks, const ZipWriteOptions &options)
{
    std::vector<EntrySource> entries;
    for (const QString &relative : MatchZipMasks(root, masks, options.skippedLinks)) {
        const QString path = QDir(root).filePath(relative);
        struct stat st;
        // stat follows links, so size and time are those of the file that will be read.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return QStringLiteral("Не могу прочитать файл %1: %2")
                .arg(path, SystemErrorText(errno));
        entries.push_back({relative, path, nullptr, qint64(st.st_size), st.st_mtime});
    }
    return writeArchive(zipPath, entries, options);
}

QString SkippedLinksText(const QStringList &links)
{
    if (links.isEmpty())
        return {};
    QStringList shown;
    for (const QString &l : links)
        shown << QDir::toNativeSeparators(l);
    return QStringLiteral("Символические ссылки не включены в архив: %1.")
        .arg(shown.join(QStringLiteral(", ")));
}

// All names are checked before anything is written, and one bad name refuses the whole archive.
// The entries share a single modification time, the moment of the call.
QString WriteZipFromMemory(const QString &zipPath, const std::vector<ZipMemoryEntry> &entries,
                           const ZipWriteOptions &options)
{
    const time_t now = QDateTime::currentSecsSinceEpoch();
    std::vector<EntrySource> sources;
    for (const ZipMemoryEntry &e : entries) {
        const QString check = CheckZipEntryName(e.name);
        if (!check.isEmpty())
            return check;
        sources.push_back({e.name, {}, &e.data, e.data.size(), now});
    }
    return writeArchive(zipPath, sources, options);
}

void SetZipVerifyHook(ZipVerifyHook hook)
{
    verifyHook() = std::move(hook);
}

} // namespace platform
