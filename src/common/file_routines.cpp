#include "common/file_routines.h"

#include "common/codepage_text.h"
#include "xbase/error.h"
#include "xbase/file_io.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace common {
namespace {

constexpr qint64 kBlock = 64 * 1024;

QString describe(const QString &what, const QString &fileName, const QString &reason)
{
    return QStringLiteral("%1 «%2»: %3").arg(what, QDir::toNativeSeparators(fileName), reason);
}

void openSource(QFile &in)
{
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(
            describe(QStringLiteral("Не могу открыть файл"), in.fileName(), in.errorString()));
}

void openTarget(QSaveFile &out)
{
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(
            describe(QStringLiteral("Не могу создать файл"), out.fileName(), out.errorString()));
}

void writeAll(QSaveFile &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw FileError(
            describe(QStringLiteral("Не могу записать в файл"), out.fileName(), out.errorString()));
}

void readFailed(QFile &in)
{
    throw FileError(
        describe(QStringLiteral("Не могу прочитать файл"), in.fileName(), in.errorString()));
}

void commit(QSaveFile &out)
{
    if (!out.commit())
        throw FileError(
            describe(QStringLiteral("Не могу записать в файл"), out.fileName(), out.errorString()));
}

// Copies source to dest block by block, passing each block through `convert`.
template <typename Convert>
qint64 copyBlocks(QFile &in, const QString &dest, qint64 count, Convert convert)
{
    QSaveFile out(dest);
    openTarget(out);
    qint64 copied = 0;
    while (copied < count) {
        QByteArray block = in.read(std::min(kBlock, count - copied));
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                readFailed(in);
            break;
        }
        convert(block);
        writeAll(out, block);
        copied += block.size();
    }
    commit(out);
    return copied;
}

} // namespace

void DeleteFileIfExists(const QString &fileName)
{
    if (QFile::exists(fileName))
        QFile::remove(fileName);
}

qint64 CopyFileStream(const QString &source, const QString &dest, qint64 offset, qint64 count)
{
    QFile in(source);
    openSource(in);
    if (offset > 0 && !in.seek(offset))
        readFailed(in);
    const qint64 wanted = count > 0 ? count : std::max<qint64>(in.size() - offset, 0);
    return copyBlocks(in, dest, wanted, [](QByteArray &) {});
}

void CopyFileToOem(const QString &source, const QString &dest)
{
    QFile in(source);
    openSource(in);
    copyBlocks(in, dest, in.size(), [](QByteArray &block) {
        for (char &b : block)
            b = AnsiByteToOem(static_cast<unsigned char>(b));
    });
}

int InsertFirstLine(const QString &fileName, const QByteArray &line)
{
    QFile in(fileName);
    openSource(in);
    const QByteArray content = in.readAll();
    if (in.error() != QFileDevice::NoError)
        readFailed(in);
    in.close();

    QByteArray text = line + "\r\n";
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the file ends its last line
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        text += l + "\r\n";
    }
    QSaveFile out(fileName);
    openTarget(out);
    writeAll(out, text);
    commit(out);
    return int(line.size());
}

bool ReadRegularFile(const QString &fileName, qint64 maxBytes, QByteArray &bytes, QString &error)
{
    try {
        xbase::readRegularFile(QFile::encodeName(fileName).toStdString(),
                               quint64(std::max<qint64>(maxBytes, 0)), bytes);
        return true;
    } catch (const xbase::Error &e) {
        error = QString::fromStdString(e.what());
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("Не хватает памяти, чтобы прочитать файл ") +
                QDir::toNativeSeparators(fileName);
    }
    bytes.clear();
    return false;
}

std::optional<QByteArray> ReadFileHead(const QString &fileName, qsizetype count)
{
    try {
        const xbase::File file(QFile::encodeName(fileName).toStdString(),
                               xbase::File::Mode::ReadOnly);
        QByteArray head(std::max<qsizetype>(count, 0), '\0');
        head.resize(qsizetype(file.readAt(0, head.data(), size_t(head.size()))));
        return head;
    } catch (const xbase::Error &) {
        return std::nullopt;
    }
}

QString CurrentPath()
{
    return QDir::currentPath() + QLatin1Char('/');
}

QString StripCurrentPath(const QString &fileName)
{
    QString unified = fileName;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString current = CurrentPath();
    if (!unified.startsWith(current))
        return fileName;
    QString rest = unified.mid(current.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rest;
}

} // namespace common
