#include "data/base_files/durable_files.h"

#include "data/base_files/step_hook.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

QString WorkFolderOf(const QString &baseFolder)
{
    const common::ResolvedPath r = common::ResolveStoredPath(baseFolder, QStringLiteral("WORK"));
    return r.ok ? r.path : QDir(baseFolder).filePath(QStringLiteral("WORK"));
}

QString SyncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("Не могу открыть папку %1: %2").arg(folder, systemError(errno));
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (rc != 0)
        return QStringLiteral("Ошибка записи в папку %1: %2").arg(folder, systemError(rc));
    return {};
}

QString SyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("Не могу открыть файл %1: %2").arg(path, systemError(errno));
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (rc != 0)
        return QStringLiteral("Ошибка записи в файл %1: %2").arg(path, systemError(rc));
    return {};
}

QString WriteFileWhole(const QString &path, const QByteArray &bytes, const QString &step)
{
    const QString scratch = path + QStringLiteral(".tmp");
    const QByteArray name = QFile::encodeName(scratch);
    // The scratch lies in the shared folder: a link planted under its name is not followed, so
    // the write never empties a file elsewhere.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return QStringLiteral("Не могу записать файл %1: %2").arg(path, systemError(errno));
    qsizetype done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            break;
        }
        done += n;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && !step.isEmpty())
        PassStep(step + QStringLiteral(": scratch written"));
    if (err == 0 && ::rename(name.constData(), QFile::encodeName(path).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(name.constData());
        return QStringLiteral("Не могу записать файл %1: %2").arg(path, systemError(err));
    }
    if (!step.isEmpty())
        PassStep(step + QStringLiteral(": renamed"));
    return SyncFolder(QFileInfo(path).absolutePath());
}

QString CopyFileDurably(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return QStringLiteral("Не могу прочитать файл %1: %2").arg(from, systemError(errno));
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return QStringLiteral("Не могу записать файл %1: %2").arg(to, systemError(err));
    }
    int err = 0;
    for (;;) {
        const ssize_t n = ::sendfile(out, in, nullptr, 1 << 24);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            break;
        }
    }
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    if (err != 0)
        return QStringLiteral("Не могу записать файл %1: %2").arg(to, systemError(err));
    return {};
}

QString CopyFileWhole(const QString &from, const QString &to, const QString &step)
{
    // A file its owner made read-only stays as it is, also for the superuser, whom the rename
    // below would let through.
    struct stat st
    {
    };
    const QByteArray target = QFile::encodeName(to);
    if (::stat(target.constData(), &st) == 0 &&
        (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(target.constData(), W_OK) != 0))
        return QStringLiteral("Файл %1 защищен от записи").arg(to);
    const QString scratch = to + QStringLiteral(".tmp");
    QString error = CopyFileDurably(from, scratch);
    if (!error.isEmpty()) {
        ::unlink(QFile::encodeName(scratch).constData());
        return error;
    }
    if (!step.isEmpty())
        PassStep(step + QStringLiteral(": scratch written"));
    if (::rename(QFile::encodeName(scratch).constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(QFile::encodeName(scratch).constData());
        return QStringLiteral("Не могу записать файл %1: %2").arg(to, systemError(err));
    }
    if (!step.isEmpty())
        PassStep(step + QStringLiteral(": renamed"));
    return SyncFolder(QFileInfo(to).absolutePath());
}

QString RemoveFileDurably(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return QStringLiteral("Не могу удалить файл %1: %2").arg(path, systemError(errno));
    return SyncFolder(QFileInfo(path).absolutePath());
}

} // namespace data
