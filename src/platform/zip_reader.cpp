// Reading zip archives: listing with every name checked, reading one entry, extracting every
// entry into an empty folder so that a failure leaves nothing behind.
#include "platform/zip_archive.h"
#include "platform/zip_internal.h"

#include "xbase/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

using zipdetail::ErrorText;
using zipdetail::SystemErrorText;

struct ZipReader::Handle
{
    zip_t *za = nullptr;
    QByteArray data; // an archive held in memory must outlive the handle
    // The password as UTF-8, and for one with Russian letters also as the Windows and the DOS
    // code page write it: archives made on the original platform used one of those.
    std::vector<QByteArray> passwords;
    std::vector<zip_uint16_t> encryption; // each entry's method
    ~Handle()
    {
        if (za)
            zip_discard(za);
    }
};

namespace {

std::vector<QByteArray> passwordForms(const QString &password)
{
    std::vector<QByteArray> forms;
    if (password.isEmpty())
        return forms;
    forms.push_back(password.toUtf8());
    for (xbase::CodePage cp : {xbase::CodePage::Cp1251, xbase::CodePage::Cp866}) {
        QByteArray bytes;
        bool ok = true;
        for (QChar c : password) {
            const int b = xbase::fromUnicode(c.unicode(), cp);
            ok = ok && b >= 0;
            bytes += char(b);
        }
        if (ok && bytes != forms.front() &&
            std::find(forms.begin(), forms.end(), bytes) == forms.end())
            forms.push_back(bytes);
    }
    return forms;
}

// Where the bytes of one entry go; reset() starts the entry over (another password is tried).
struct EntrySink
{
    std::function<bool()> reset;
    std::function<bool(const char *data, qint64 size)> write;
};

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

void ZipReader::close()
{
    handle_.reset();
    entries_.clear();
    error_.clear();
}

bool ZipReader::fail(const QString &text)
{
    error_ = text;
    return false;
}

bool ZipReader::open(const QString &zipPath, const QString &password)
{
    close();
    path_ = zipPath;
    const QFileInfo info(zipPath);
    if (!info.exists())
        return fail(QStringLiteral("Не нахожу архив %1").arg(zipPath));
    if (info.size() == 0)
        return fail(QStringLiteral("Архив %1 поврежден").arg(zipPath));
    handle_ = std::make_unique<Handle>();
    return openHandle(password);
}

bool ZipReader::openData(const QByteArray &bytes, const QString &password)
{
    close();
    path_ = QStringLiteral("(в памяти)");
    if (bytes.isEmpty())
        return fail(QStringLiteral("Архив %1 поврежден").arg(path_));
    handle_ = std::make_unique<Handle>();
    handle_->data = bytes;
    return openHandle(password);
}

// Opens the archive of the new handle: the bytes it holds, else the file path_ names.
bool ZipReader::openHandle(const QString &password)
{
    handle_->passwords = passwordForms(password);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src =
        handle_->data.isEmpty()
            ? zip_source_file_create(QFile::encodeName(path_).constData(), 0, -1, &error)
            : zip_source_buffer_create(handle_->data.constData(),
                                       zip_uint64_t(handle_->data.size()), 0, &error);
    if (src) {
        handle_->za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!handle_->za)
            zip_source_free(src);
    }
    if (!handle_->za) {
        const QString text = ErrorText(&error, path_);
        zip_error_fini(&error);
        handle_.reset();
        return fail(text);
    }
    zip_error_fini(&error);
    return list();
}

// Lists the entries and checks every name: one bad name refuses the archive.
bool ZipReader::list()
{
    zip_t *za = handle_->za;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const char *strict = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_STRICT);
        if (!raw || !strict || zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) {
            const QString text = ErrorText(zip_get_error(za), path_);
            close();
            return fail(text);
        }
        // libzip hands a name flagged as UTF-8 back unchanged when asked to follow the format
        // strictly, and converts any other non-ASCII name from its default code page.
        const QByteArray rawName(raw);
        const bool utf8 = isAscii(rawName) || rawName == QByteArray(strict);
        const QString name = zipdetail::DecodeName(rawName, utf8);
        const QString check = CheckZipEntryName(name);
        if (!check.isEmpty()) {
            close();
            return fail(QStringLiteral("Архив %1 не может быть распакован. %2").arg(path_, check));
        }
        entries_.push_back(
            {name, qint64(st.size), qint64(st.comp_size), st.encryption_method != ZIP_EM_NONE});
        handle_->encryption.push_back(st.encryption_method);
    }
    return true;
}

int ZipReader::find(const QString &name) const
{
    const QString wanted = zipdetail::NormalizedName(name);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (zipdetail::NormalizedName(entries_[i].name).compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// How streaming one entry ended: whole, stopped by the sink or the progress (a failed write, a
// cancel), or failed on the archive's side with the user's text.
struct Streamed
{
    bool stopped = false;
    QString error;
    bool ok() const { return !stopped && error.isEmpty(); }
};

// Streams entry `index` into the sink, trying each form of the password in turn. The CRC is
// checked by libzip at the end of the entry; a traditional encryption passes a wrong password
// one time in 256 and then decrypts garbage, which fails the inflate, the size or the CRC: any
// of these also moves on to the next form.
Streamed streamEntry(zip_t *za, zip_uint64_t index, const ZipEntryInfo &entry,
                     zip_uint16_t encryption, const std::vector<QByteArray> &passwords,
                     const QString &archive, const EntrySink &sink,
                     const std::function<bool(qint64)> &onBlock)
{
    // libzip 1.7 loses memory when asked to open an entry whose encryption it does not know.
    if (entry.encrypted && !zip_encryption_method_supported(encryption, 0))
        return {false, ErrorText(ZIP_ER_ENCRNOTSUPP, 0, archive, entry.name)};
    std::vector<QByteArray> tries;
    if (entry.encrypted)
        tries = passwords;
    else
        tries.emplace_back();
    if (tries.empty())
        return {false, ErrorText(ZIP_ER_NOPASSWD, 0, archive)};
    std::vector<char> buffer(1 << 16);
    Streamed result;
    for (size_t t = 0; t < tries.size(); ++t) {
        const bool last = t + 1 == tries.size();
        result.error.clear();
        if (!sink.reset())
            return {true, {}};
        zip_file_t *f = entry.encrypted
                            ? zip_fopen_index_encrypted(za, index, 0, tries[t].constData())
                            : zip_fopen_index(za, index, 0);
        if (!f) {
            const int code = zip_error_code_zip(zip_get_error(za));
            result.error = ErrorText(zip_get_error(za), archive, entry.name);
            zip_error_clear(za);
            if (code == ZIP_ER_WRONGPASSWD && !last)
                continue;
            return result;
        }
        qint64 total = 0;
        zip_int64_t n;
        while ((n = zip_fread(f, buffer.data(), buffer.size())) > 0) {
            total += n;
            // Never more than the directory promises: an entry that inflates past it is damaged
            // (or decrypted with a wrong password), and a reader must not run out of memory.
            if (total > entry.size)
                break;
            if (!sink.write(buffer.data(), n) || (onBlock && !onBlock(n))) {
                zip_fclose(f);
                return {true, {}};
            }
        }
        int code = ZIP_ER_OK;
        if (n < 0) {
            code = zip_error_code_zip(zip_file_get_error(f));
            result.error = ErrorText(zip_file_get_error(f), archive, entry.name);
            if (code == ZIP_ER_CRC && entry.encrypted)
                result.error =
                    QStringLiteral("Неверный пароль архива %1 или архив поврежден").arg(archive);
        } else if (total != entry.size) {
            result.error = ErrorText(ZIP_ER_INCONS, 0, archive, entry.name);
        }
        zip_fclose(f);
        if (result.error.isEmpty() || !entry.encrypted || last)
            return result;
    }
    return result;
}

} // namespace

bool ZipReader::read(int index, QByteArray &out)
{
    out.clear();
    if (!handle_ || index < 0 || size_t(index) >= entries_.size())
        return fail(QStringLiteral("В архиве %1 нет такого файла").arg(path_));
    EntrySink sink{[&out] {
                       out.clear();
                       return true;
                   },
                   [&out](const char *data, qint64 size) {
                       out.append(data, size);
                       return true;
                   }};
    const Streamed r =
        streamEntry(handle_->za, zip_uint64_t(index), entries_[size_t(index)],
                    handle_->encryption[size_t(index)], handle_->passwords, path_, sink, {});
    if (!r.ok()) {
        out.clear();
        return fail(r.error);
    }
    return true;
}

namespace {

// What an extraction made, removed again when it fails.
class Made
{
public:
    ~Made()
    {
        if (keep_)
            return;
        for (auto it = files_.rbegin(); it != files_.rend(); ++it)
            QFile::remove(*it);
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
            QDir().rmdir(*it);
    }
    void file(const QString &path) { files_.push_back(path); }
    void folder(const QString &path) { folders_.push_back(path); }
    void keep() { keep_ = true; }

private:
    std::vector<QString> files_, folders_;
    bool keep_ = false;
};

// One file being written under a temporary name.
class PartFile
{
public:
    explicit PartFile(QString path) : path_(std::move(path)) {}
    ~PartFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!done_)
            QFile::remove(path_);
    }
    bool reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                     0666);
        error_ = fd_ < 0 ? errno : 0;
        return fd_ >= 0;
    }
    bool write(const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error_ = errno;
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }
    // Closes the file and gives it its name.
    bool finish(const QString &target)
    {
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0 || ::rename(QFile::encodeName(path_).constData(),
                                QFile::encodeName(target).constData()) != 0) {
            error_ = errno;
            return false;
        }
        done_ = true;
        return true;
    }
    int error() const { return error_; }

private:
    QString path_;
    int fd_ = -1;
    int error_ = 0;
    bool done_ = false;
};

struct Planned
{
    int index;
    QString folder; // relative, "" or ending with '/'
    QString leaf;   // empty for a folder entry
};

} // namespace

bool ZipReader::extractAll(const QString &folder, ZipLayout layout, const ZipProgress &progress)
{
    struct Finish
    {
        const ZipProgress &p;
        ~Finish()
        {
            if (p.finished)
                p.finished();
        }
    } finish{progress};
    if (!handle_)
        return fail(QStringLiteral("Архив не открыт"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Не могу создать папку %1").arg(folder));
    QDir dir(folder);
    if (!dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return fail(QStringLiteral("Папка %1 для распаковки архива не пуста").arg(folder));

    // Every name where it will land, folders merged without regard to case; two files on one
    // name (or a file on a folder's name) refuse the archive before anything is written.
    std::vector<Planned> plan;
    QHash<QString, QString> folders; // case-folded relative folder -> the folder as made
    QSet<QString> files;
    qint64 total = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ZipEntryInfo &e = entries_[i];
        QStringList parts = zipdetail::NormalizedName(e.name).split(QLatin1Char('/'));
        const QString leaf = e.isFolder() ? QString() : parts.takeLast();
        if (layout == ZipLayout::Flat) {
            if (e.isFolder())
                continue;
            parts.clear();
        }
        QString relative;
        for (const QString &p : parts) {
            const QString key = (relative + p).toCaseFolded();
            if (files.contains(key))
                return fail(QStringLiteral("В архиве %1 два файла с именем %2").arg(path_, e.name));
            auto it = folders.find(key);
            if (it == folders.end())
                it = folders.insert(key, relative + p);
            relative = it.value() + QLatin1Char('/');
        }
        if (!leaf.isEmpty()) {
            const QString key = (relative + leaf).toCaseFolded();
            if (files.contains(key) || folders.contains(key))
                return fail(QStringLiteral("В архиве %1 два файла с именем %2").arg(path_, e.name));
            files.insert(key);
            total += e.size;
        }
        plan.push_back({int(i), relative, leaf});
    }

    if (progress.started)
        progress.started(total);
    Made made;
    qint64 done = 0;
    int shown = -1;
    bool cancelled = false;
    int partCounter = 0;
    for (const Planned &p : plan) {
        // Folders first, each one made once.
        QString prefix;
        for (const QString &c : p.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            prefix += c + QLatin1Char('/');
            const QString path = dir.filePath(prefix);
            if (QFileInfo(path).isDir())
                continue;
            if (!QDir().mkdir(path))
                return fail(QStringLiteral("Не могу создать папку %1").arg(path));
            made.folder(path);
        }
        if (p.leaf.isEmpty())
            continue;
        const ZipEntryInfo &e = entries_[size_t(p.index)];
        QString part;
        do
            part = dir.filePath(p.folder + QStringLiteral(".unzip%1.part").arg(partCounter++));
        while (files.contains((p.folder + QFileInfo(part).fileName()).toCaseFolded()));
        PartFile out(part);
        EntrySink sink{[&out] { return out.reset(); },
                       [&out](const char *data, qint64 size) { return out.write(data, size); }};
        const auto onBlock = [&](qint64 bytes) {
            done += bytes;
            const int percent = total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100;
            if (progress.advanced && percent != shown) {
                shown = percent;
                progress.advanced(percent, e.name);
            }
            cancelled = progress.cancelRequested && progress.cancelRequested();
            return !cancelled;
        };
        const QString target = dir.filePath(p.folder + p.leaf);
        const Streamed r =
            streamEntry(handle_->za, zip_uint64_t(p.index), e, handle_->encryption[size_t(p.index)],
                        handle_->passwords, path_, sink, onBlock);
        if (cancelled)
            return fail(QStringLiteral("Распаковка архива %1 прервана пользователем").arg(path_));
        if (!r.error.isEmpty())
            return fail(r.error);
        if (r.stopped || !out.finish(target))
            return fail(QStringLiteral("Не могу записать файл %1: %2")
                            .arg(target, SystemErrorText(out.error())));
        made.file(target);
    }
    made.keep();
    return true;
}

} // namespace platform
