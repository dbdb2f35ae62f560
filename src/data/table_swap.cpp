// The journaled replacement of a table's files.
#include "data/table_swap.h"

#include "data/base_files/base_bounds.h"
#include "data/base_files/step_hook.h"

#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/file_io.h"
#include "xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace data {

namespace {

SwapFaultHook &faultHook()
{
    static SwapFaultHook hook;
    return hook;
}

const char kJournalHeader[] = "mardian-swap 1";
const QString kJournalSuffix = QStringLiteral(".upgrade");
const QString kScratchSuffix = QStringLiteral(".upgrade.new");
const QString kRefusedSuffix = QStringLiteral(".refused");
const QString kTempPrefix = QStringLiteral("~upg-");
// A journal names at most three renames and two removals of short names: anything near this
// size is not one.
constexpr qint64 kJournalLimit = 64 * 1024;

QByteArray encoded(const QString &folder, const QString &name)
{
    return QFile::encodeName(QDir(folder).filePath(name));
}

std::string local(const QString &folder, const QString &name)
{
    return encoded(folder, name).toStdString();
}

bool removeIfThere(const std::string &path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// ---- the journal file: opened without following a link, locked like the engine's files ----

class JournalFile
{
public:
    JournalFile() = default;
    ~JournalFile() { close(); }
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;
    JournalFile(JournalFile &&o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    JournalFile &operator=(JournalFile &&o) noexcept
    {
        close();
        fd_ = std::exchange(o.fd_, -1);
        return *this;
    }

    // Creates the file (a name that exists, a link included, is an error).
    static JournalFile create(const QByteArray &path, QString &error)
    {
        JournalFile f;
        f.fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (f.fd_ < 0)
            error = QStringLiteral("Не могу записать журнал замены файлов %1: %2")
                        .arg(QFile::decodeName(path), systemError(errno));
        return f;
    }

    // Opens an existing journal. `missing` when there is none; `refusal` when it is no regular
    // file (a link, a folder, a device) or too large to be a journal.
    static JournalFile open(const QByteArray &path, bool &missing, QString &refusal)
    {
        JournalFile f;
        missing = false;
        f.fd_ = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (f.fd_ < 0) {
            const int err = errno;
            missing = err == ENOENT;
            refusal = err == ELOOP ? QStringLiteral("это символическая ссылка")
                                   : QStringLiteral("не открывается (%1)").arg(systemError(err));
            return f;
        }
        struct stat st;
        if (::fstat(f.fd_, &st) != 0 || !S_ISREG(st.st_mode))
            refusal = QStringLiteral("это не обычный файл");
        else if (st.st_size > kJournalLimit)
            refusal = QStringLiteral("он больше %1 байт").arg(kJournalLimit);
        return f;
    }

    bool isOpen() const { return fd_ >= 0; }

    // The swap's lock: held by whoever carries the journal out.
    bool tryLock()
    {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        int rc;
        while ((rc = ::fcntl(fd_, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {
        }
        return rc == 0;
    }

    bool lockWithin(int waitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::chrono::microseconds pause(500);
        while (!tryLock()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(50000));
        }
        return true;
    }

    // The whole content, at most the journal limit.
    bool read(QByteArray &out) const
    {
        out.resize(kJournalLimit + 1);
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd_, out.data() + done, size_t(out.size() - done), done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            done += n;
        }
        out.truncate(done);
        return done <= kJournalLimit;
    }

    bool writeWhole(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(fd_, bytes.constData() + done, size_t(bytes.size() - done), done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            done += n;
        }
        return ::fsync(fd_) == 0;
    }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// ---- the journal's text and its rules ----

QString journalText(const TableSwap &swap)
{
    QString text = QString::fromLatin1(kJournalHeader) + QLatin1Char('\n');
    for (const auto &[fresh, target] : swap.replace)
        text += QStringLiteral("R\t%1\t%2\n").arg(fresh, target);
    for (const QString &target : swap.remove)
        text += QStringLiteral("D\t%1\n").arg(target);
    return text;
}

// One name of a file directly in the journal's folder.
bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    return true;
}

bool isTableExtension(const QString &suffix)
{
    for (const char *ext : {"dbf", "fpt", "cdx"})
        if (suffix.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A file of the table itself: <NAME>.dbf, .fpt or .cdx.
bool isTableFile(const QString &name, const QString &tableName)
{
    const QFileInfo info(name);
    return isPlainName(name) &&
           info.completeBaseName().compare(tableName, Qt::CaseInsensitive) == 0 &&
           isTableExtension(info.suffix());
}

// A new file of the table's rebuild for `target`: "~upg-<NAME>-..." with the target's extension.
bool isTempFor(const QString &name, const QString &target, const QString &tableName)
{
    return isPlainName(name) &&
           name.startsWith(kTempPrefix + tableName + QLatin1Char('-'), Qt::CaseInsensitive) &&
           QFileInfo(name).suffix().compare(QFileInfo(target).suffix(), Qt::CaseInsensitive) == 0;
}

// What an existing name of the folder is, without following it: "" for a regular file or no
// file at all, else why the journal may not touch it.
QString linkOrOdd(const QString &folder, const QString &name)
{
    struct stat st;
    if (::lstat(encoded(folder, name).constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("файл %1 - символическая ссылка").arg(name);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 - не обычный файл").arg(name);
    return {};
}

// On a folder that tells case apart, a target written in another case than the file of the
// folder would become a second file beside it: the reason, else empty.
QString otherCase(const QString &folder, const QString &name)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                       QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("он называет файл «%1», а в папке он называется «%2»")
                .arg(name, entry);
    return {};
}

// Reads a journal back and holds it to the rules; the reason it breaks them, else empty.
QString parseJournal(const QByteArray &bytes, TableSwap &swap)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != QLatin1String(kJournalHeader))
        return QStringLiteral("это не журнал замены файлов");
    QSet<QString> targets;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        const QString &target = parts.last();
        if (!isTableFile(target, swap.tableName) || targets.contains(target.toLower()))
            return QStringLiteral("он называет файл «%1» не своей таблицы").arg(target);
        targets.insert(target.toLower());
        if (parts.size() == 3 && parts[0] == QLatin1String("R")) {
            if (!isTempFor(parts[1], target, swap.tableName))
                return QStringLiteral("он называет файл «%1» не своей таблицы").arg(parts[1]);
            swap.replace.emplace_back(parts[1], target);
        } else if (parts.size() == 2 && parts[0] == QLatin1String("D")) {
            // A swap replaces the table itself; only its index and memo file may go.
            if (QFileInfo(target).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("он удаляет саму таблицу %1").arg(target);
            swap.remove.push_back(target);
        } else {
            return QStringLiteral("его строка %1 не читается").arg(i + 1);
        }
    }
    for (const auto &[fresh, target] : swap.replace)
        for (const QString &name : {fresh, target})
            if (QString odd = linkOrOdd(swap.folder, name); !odd.isEmpty())
                return odd;
    for (const QString &target : swap.remove)
        if (QString odd = linkOrOdd(swap.folder, target); !odd.isEmpty())
            return odd;
    for (const auto &[fresh, target] : swap.replace)
        if (QString odd = otherCase(swap.folder, target); !odd.isEmpty())
            return odd;
    return {};
}

// A journal that breaks the rules is renamed out of everyone's way; nothing it names is touched.
QString setAside(const QString &path, const QString &reason)
{
    const QString aside = path + kRefusedSuffix;
    QString text = DamagedJournalText(path, reason);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        return text + QStringLiteral(" Он отложен под именем %1; файлы таблицы не тронуты.")
                          .arg(QDir::toNativeSeparators(aside));
    return text + QStringLiteral(" Отложить его не удалось (%1); файлы таблицы не тронуты.")
                      .arg(systemError(errno));
}

// Writes the journal under a scratch name, locks it, makes it durable and gives it its name:
// the journal either exists whole or not at all. The returned file keeps the lock.
JournalFile writeJournal(const TableSwap &swap)
{
    const QString path = SwapJournalPath(swap.folder, swap.tableName);
    const QByteArray scratch = QFile::encodeName(path + QStringLiteral(".new"));
    removeIfThere(scratch.toStdString());
    QString error;
    JournalFile f = JournalFile::create(scratch, error);
    if (!f.isOpen())
        throw xbase::Error(xbase::ErrorCode::Io, error.toStdString(), scratch.toStdString());
    if (!f.tryLock())
        throw xbase::Error(xbase::ErrorCode::LockConflict, "Файл занят", scratch.toStdString());
    if (!f.writeWhole(journalText(swap).toUtf8()))
        throw xbase::Error(xbase::ErrorCode::Io, "Не могу записать журнал замены файлов",
                           scratch.toStdString(), errno);
    PassStep(QStringLiteral("Swap %1: journal scratch written").arg(swap.tableName));
    if (::rename(scratch.constData(), QFile::encodeName(path).constData()) != 0)
        throw xbase::Error(xbase::ErrorCode::Io, "Не могу записать журнал замены файлов",
                           path.toStdString(), errno);
    xbase::syncDirectoryOf(QFile::encodeName(path).toStdString());
    PassStep(QStringLiteral("Swap %1: journal written").arg(swap.tableName));
    return f;
}

// Carries out every step of a journal; each step may already have been done.
void applySwap(const TableSwap &swap)
{
    for (const auto &[fresh, target] : swap.replace) {
        const std::string from = local(swap.folder, fresh);
        const std::string to = local(swap.folder, target);
        if (xbase::fileExists(from))
            xbase::replaceFiles({{from, to}});
        // A backup that replaceFiles could not remove before a crash is the old file.
        removeIfThere(to + ".bak");
        PassStep(QStringLiteral("Swap %1: renamed %2").arg(swap.tableName, target));
        if (faultHook())
            faultHook()(target);
    }
    for (const QString &target : swap.remove) {
        const std::string path = local(swap.folder, target);
        if (!removeIfThere(path))
            throw xbase::Error(xbase::ErrorCode::Io, "Не могу удалить файл", path, errno);
    }
    xbase::syncDirectoryOf(local(swap.folder, QStringLiteral(".")));
}

void dropJournal(const TableSwap &swap, JournalFile &journal)
{
    const std::string path = local(swap.folder, swap.tableName + kJournalSuffix);
    removeIfThere(path);
    xbase::syncDirectoryOf(path);
    journal.close();
}

QString describe(const std::exception &e)
{
    return QString::fromStdString(e.what());
}

void join(QString &into, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!into.isEmpty())
        into += QLatin1Char('\n');
    into += text;
}

// ---- what rebuilds a crash interrupted leave ----

// A journal never given its name: its writer holds its lock until it is one.
void removeStaleScratch(const QString &folder, const QString &name)
{
    bool missing = false;
    QString odd;
    JournalFile f = JournalFile::open(encoded(folder, name), missing, odd);
    if (missing)
        return;
    if (!odd.isEmpty() || f.tryLock()) // a link or anything odd is no journal of a writer's
        removeIfThere(local(folder, name));
}

// The table a rebuild's file belongs to: "~upg-<NAME>-<n>[-<n>].<ext>" gives NAME.
QString tableOfTemp(const QString &name)
{
    QString rest = QFileInfo(name).completeBaseName().mid(kTempPrefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    return dash > 0 ? rest.left(dash).toUpper() : QString();
}

// Removes the leftovers of the table's rebuilds unless one may be running: proven over when
// the table opens shared (a rebuild holds it alone from its copy to the end of its swap) and,
// with it open, no swap journal is there (its renames may have begun on the new files).
void removeTempsIfIdle(const QString &folder, const QString &tableName)
{
    if (QFileInfo::exists(SwapJournalPath(folder, tableName)))
        return;
    xbase::Environment env;
    std::unique_ptr<xbase::Table> held;
    const QString dbf = QDir(folder).filePath(tableName + QStringLiteral(".dbf"));
    if (xbase::fileExists(xbase::resolvePath(dbf.toStdString()))) {
        xbase::OpenOptions o;
        o.path = dbf.toStdString();
        o.readOnly = true;
        o.openIndex = false;
        try {
            held = env.open(o);
        } catch (const std::exception &) {
            return; // held alone elsewhere, or unreadable: not ours to judge
        }
    }
    if (QFileInfo::exists(SwapJournalPath(folder, tableName)))
        return;
    RemoveSwapTemps(folder, tableName);
}

} // namespace

QString SwapJournalPath(const QString &folder, const QString &tableName)
{
    return QDir(folder).filePath(tableName + kJournalSuffix);
}

void SetSwapFaultHook(SwapFaultHook hook)
{
    faultHook() = std::move(hook);
}

QString SwapTempStem(const QString &folder, const QString &tableName)
{
    static int counter = 0;
    QDir dir(folder);
    for (;;) {
        const QString stem =
            QStringLiteral("%1%2-%3-%4").arg(kTempPrefix, tableName).arg(::getpid()).arg(++counter);
        if (!QFileInfo::exists(dir.filePath(stem + QStringLiteral(".dbf"))))
            return stem;
    }
}

void RemoveSwapTemps(const QString &folder, const QString &tableName)
{
    const QStringList stale =
        QDir(folder).entryList({kTempPrefix + tableName + QStringLiteral("-*")},
                               QDir::Files | QDir::System | QDir::Hidden | QDir::CaseSensitive);
    for (const QString &name : stale)
        if (tableOfTemp(name) == tableName.toUpper())
            removeIfThere(local(folder, name));
}

QStringList SwapLeftoverMasks()
{
    return {kTempPrefix + QLatin1Char('*'), QLatin1Char('*') + kScratchSuffix};
}

QString SwapTableFiles(const TableSwap &swap)
{
    // The new files must be on disk before the journal promises them.
    try {
        for (const auto &[fresh, target] : swap.replace) {
            xbase::File f(local(swap.folder, fresh), xbase::File::Mode::ReadOnly);
            f.sync();
        }
    } catch (const std::exception &e) {
        return describe(e);
    }
    JournalFile journal;
    try {
        journal = writeJournal(swap);
    } catch (const std::exception &e) {
        return describe(e); // no journal: the old files are untouched
    }
    try {
        applySwap(swap);
    } catch (const std::exception &e) {
        // The journal stays: the next start finishes the swap from it.
        return describe(e);
    }
    dropJournal(swap, journal);
    return {};
}

SwapOutcome FinishInterruptedSwap(const QString &folder, const QString &tableName, int waitMs)
{
    SwapOutcome out;
    TableSwap swap;
    swap.folder = folder;
    swap.tableName = tableName;
    const QString path = SwapJournalPath(folder, tableName);
    bool missing = false;
    QString refusal;
    JournalFile journal = JournalFile::open(QFile::encodeName(path), missing, refusal);
    if (missing)
        return out;
    if (!refusal.isEmpty()) {
        out.setAside = setAside(path, refusal);
        return out;
    }
    if (!journal.lockWithin(waitMs)) {
        // Another workstation is running this swap right now: the start leaves it to it, an
        // open may not read the table meanwhile.
        if (waitMs > 0)
            out.failure = QStringLiteral("Таблица %1 перестраивается на другом рабочем месте. "
                                         "Повторите действие немного позже.")
                              .arg(tableName);
        return out;
    }
    QByteArray bytes;
    if (!journal.read(bytes)) {
        out.setAside = setAside(path, QStringLiteral("он больше %1 байт").arg(kJournalLimit));
        return out;
    }
    if (QString reason = parseJournal(bytes, swap); !reason.isEmpty()) {
        journal.close();
        out.setAside = setAside(path, reason);
        return out;
    }
    try {
        applySwap(swap);
        dropJournal(swap, journal);
    } catch (const std::exception &e) {
        out.failure = describe(e);
    }
    return out;
}

SwapOutcome FinishInterruptedSwaps(const QString &folder)
{
    SwapOutcome all;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot | QDir::CaseSensitive,
        QDir::Name);
    QSet<QString> rebuilt; // tables with leftovers of a rebuild
    QSet<QString> refused; // tables whose journal was set aside: nothing of theirs is touched
    for (const QString &name : entries) {
        if (name.endsWith(kJournalSuffix)) {
            const QString table = name.chopped(kJournalSuffix.size());
            const SwapOutcome one = FinishInterruptedSwap(folder, table);
            join(all.failure, one.failure);
            join(all.setAside, one.setAside);
            if (!one.setAside.isEmpty())
                refused.insert(table.toUpper());
        } else if (name.endsWith(kScratchSuffix)) {
            removeStaleScratch(folder, name);
        } else if (name.startsWith(kTempPrefix) && !tableOfTemp(name).isEmpty()) {
            rebuilt.insert(tableOfTemp(name));
        }
    }
    for (const QString &table : rebuilt)
        if (!refused.contains(table))
            removeTempsIfIdle(folder, table);
    return all;
}

bool SwapJournalExists(const QString &dbfPath)
{
    const QFileInfo info(dbfPath);
    struct stat st;
    return ::lstat(
               QFile::encodeName(SwapJournalPath(info.path(), info.completeBaseName().toUpper()))
                   .constData(),
               &st) == 0;
}

SwapOutcome SettleSwapOf(const QString &dbfPath, int waitMs)
{
    const QFileInfo info(dbfPath);
    return FinishInterruptedSwap(info.path(), info.completeBaseName().toUpper(), waitMs);
}

} // namespace data
