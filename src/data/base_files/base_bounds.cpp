#include "data/base_files/base_bounds.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

QString realPathOf(const QString &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        return {};
    return QFile::decodeName(buffer);
}

// The entry of `folder` named `name`: the exact name first, then the same name in other case.
QString entryNamed(const QString &folder, const QString &name)
{
    struct stat st;
    if (::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0)
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

InsideBase refused(const QString &reason)
{
    return {{}, reason};
}

bool removeEntry(int parent, const char *name, QString &error, const QString &shown);

// Empties the folder open as `fd` (closed here) entry by entry, never leaving it through a link.
bool emptyFolder(int fd, QString &error, const QString &shown)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        error = QStringLiteral("Не могу открыть папку %1").arg(shown);
        return false;
    }
    bool ok = true;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        ok = removeEntry(::dirfd(dir), e->d_name, error,
                         shown + QLatin1Char('/') + QFile::decodeName(e->d_name)) &&
             ok;
    }
    ::closedir(dir);
    return ok;
}

bool removeEntry(int parent, const char *name, QString &error, const QString &shown)
{
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = QStringLiteral("Не могу открыть папку %1").arg(shown);
            return false;
        }
        if (!emptyFolder(fd, error, shown))
            return false;
        if (::unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
            error = QStringLiteral("Не могу удалить папку %1").arg(shown);
            return false;
        }
        return true;
    }
    if (::unlinkat(parent, name, 0) != 0 && errno != ENOENT) {
        error = QStringLiteral("Не могу удалить файл %1").arg(shown);
        return false;
    }
    return true;
}

} // namespace

InsideBase ResolveInsideBase(const QString &baseFolder, const QString &relative)
{
    QString text = relative;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString quoted = QStringLiteral("«%1»").arg(relative);
    if (text.isEmpty())
        return refused(QStringLiteral("пустой путь"));
    if (text.startsWith(QLatin1Char('/')) || (text.size() > 1 && text[1] == QLatin1Char(':')))
        return refused(QStringLiteral("путь %1 не лежит в папке базы").arg(quoted));
    const QStringList parts = text.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return refused(QStringLiteral("путь %1 ведет за пределы папки базы").arg(quoted));

    const QString realBase = realPathOf(baseFolder);
    if (realBase.isEmpty())
        return refused(QStringLiteral("нет папки базы %1").arg(baseFolder));
    QString path = QDir::cleanPath(QDir(baseFolder).absolutePath());
    QString existing = path; // the deepest part of the path that exists
    bool onDisk = true;
    for (const QString &part : parts) {
        const QString found = onDisk ? entryNamed(path, part) : QString();
        onDisk = !found.isEmpty();
        path += QLatin1Char('/') + (onDisk ? found : part);
        if (!onDisk)
            continue;
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refused(QStringLiteral("на пути %1 символическая ссылка %2")
                               .arg(quoted, QDir(baseFolder).relativeFilePath(path)));
        existing = path;
    }
    const QString real = realPathOf(existing);
    if (real.isEmpty() || (real != realBase && !real.startsWith(realBase + QLatin1Char('/'))))
        return refused(QStringLiteral("путь %1 ведет за пределы папки базы").arg(quoted));
    return {path, {}};
}

QString DamagedJournalText(const QString &journalPath, const QString &reason)
{
    return QStringLiteral("Журнал незавершенной операции %1 поврежден: %2.")
        .arg(QDir::toNativeSeparators(journalPath), reason);
}

QString RemoveTreeWithoutLinks(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QByteArray parent = QFile::encodeName(QDir(clean).absolutePath().section('/', 0, -2));
    const QByteArray name = QFile::encodeName(QDir(clean).dirName());
    const int fd =
        ::open(parent.isEmpty() ? "/" : parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("Не могу открыть папку %1").arg(folder);
    QString error;
    removeEntry(fd, name.constData(), error, QDir::toNativeSeparators(folder));
    ::close(fd);
    return error;
}

} // namespace data
